# Shared by the README's commands: install what is missing, then configure and build.
# Sourced, not run.

QV_ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
QV_BUILD=${QV_BUILD:-$QV_ROOT/build}

# What the build links and runs, nothing more: the compiler and build tools; Qt Widgets, Sql,
# PrintSupport and Test (qt6-base-dev), Charts (whose CMake package needs Qt6OpenGL's, from
# libqt6opengl6-dev, which qt6-base-dev only recommends), and the SQLite driver the programs load; GoogleTest
# and GoogleMock; Google Benchmark; sqlite3, with which a test reads the demo network, and the
# SQLite library's header (libsqlite3-dev), with which a test counts a killed job's writes, the
# summary report benchmark measures its floor and the history reader adds its STDEV and VAR. Window
# tests run on Qt's offscreen platform, so no X server is needed.
QV_PACKAGES=(
    g++ cmake ninja-build
    qt6-base-dev qt6-charts-dev libqt6opengl6-dev libqt6sql6-sqlite
    libgtest-dev libgmock-dev libbenchmark-dev
    sqlite3 libsqlite3-dev
)

qv_install_missing() {
    local missing=()
    for p in "${QV_PACKAGES[@]}"; do
        dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
    done
    [ ${#missing[@]} -eq 0 ] && return 0
    echo "Installing: ${missing[*]}"
    local sudo=""
    if [ "$(id -u)" -ne 0 ]; then
        if ! command -v sudo >/dev/null; then
            echo "Missing packages need root to install, and sudo is not there: run as root once." >&2
            return 1
        fi
        sudo=sudo
    fi
    $sudo apt-get update -qq
    DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
}

# qv_build [TARGET...]: configures when needed, then builds the targets named (everything when none).
qv_build() {
    local werror=OFF
    [ -n "${CI:-}" ] && werror=ON
    # Configure once; again only when CI finds a build made without warnings as errors.
    if [ ! -f "$QV_BUILD/build.ninja" ] ||
        { [ $werror = ON ] && ! grep -q '^QV_WERROR:BOOL=ON$' "$QV_BUILD/CMakeCache.txt"; }; then
        cmake -S "$QV_ROOT" -B "$QV_BUILD" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQV_WERROR=$werror
    fi
    cmake --build "$QV_BUILD" -j "$(nproc)" ${1:+--target "$@"}
}
