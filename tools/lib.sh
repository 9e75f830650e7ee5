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

# qv_usage USAGE "$@": reads a script's command line against its usage line (USAGE: the script,
# its options "[--name VALUE]" or "[--flag]", and its arguments, "NAME" or "[NAME]"). --help and -h
# print the usage and what the comment at the script's top says, and end the script with 0; an
# option the usage does not name, an option without its value, a VALUE of N that is not a count of
# 1 or more, or too many or too few arguments are refused with why and the usage, ending the script
# with 2. "--" ends the options. Call it first, before anything is installed, built or written.
# What it read is left for a script that reads its own options: QV_OPTIONS[--name] holds each
# option's value (empty for a flag) in either form, "--name VALUE" or "--name=VALUE", and QV_ARGS
# the arguments in order.
declare -A QV_OPTIONS=()
QV_ARGS=()
qv_usage() {
    local usage=$1
    shift
    QV_OPTIONS=()
    QV_ARGS=()
    local -A takes=()
    local fewest=0 most=0 option="" word bare words=()
    read -ra words <<<"$usage"
    for word in "${words[@]:1}"; do
        bare=${word//[\[\]]/}
        if [[ $bare == --* ]]; then
            takes[$bare]=""
            option=$bare
            [[ $word == *\] ]] && option=""
        elif [[ -n $option ]]; then
            takes[$option]=$bare
            option=""
        elif [[ $bare =~ ^[A-Z_]+$ ]]; then
            most=$((most + 1))
            [[ $word == \[* ]] || fewest=$((fewest + 1))
        fi
    done
    local arg
    for arg in "$@"; do
        [[ $arg == -- ]] && break
        if [[ $arg == --help || $arg == -h ]]; then
            echo "usage: $usage"
            echo
            sed -n '2,/^[^#]/{/^#/s/^# \{0,1\}//p}' "$0"
            exit 0
        fi
    done
    local count=0 name value
    while [ $# -gt 0 ]; do
        case $1 in
        --)
            shift
            QV_ARGS+=("$@")
            count=$((count + $#))
            break
            ;;
        -?*)
            name=${1%%=*}
            value=""
            if [[ ! -v takes[$name] ]]; then
                qv_refuse "$usage" "unknown option $1"
            elif [[ -z ${takes[$name]} ]]; then
                [[ $1 == *=* ]] && qv_refuse "$usage" "$name takes no value"
            else
                if [[ $1 == *=* ]]; then
                    value=${1#*=}
                elif [ $# -ge 2 ]; then
                    value=$2
                    shift
                else
                    qv_refuse "$usage" "$name needs a value ($name ${takes[$name]})"
                fi
                if [[ ${takes[$name]} == N && ! $value =~ ^-?[0-9]+$ ]]; then
                    qv_refuse "$usage" "$name needs a whole number, not \"$value\""
                elif [[ ${takes[$name]} == N && ! $value =~ ^0*[1-9][0-9]*$ ]]; then
                    qv_refuse "$usage" "$name needs 1 or more, not $value"
                fi
            fi
            QV_OPTIONS[$name]=$value
            ;;
        *)
            QV_ARGS+=("$1")
            count=$((count + 1))
            ;;
        esac
        shift
    done
    if [ $count -lt $fewest ]; then
        qv_refuse "$usage" "too few arguments"
    elif [ $count -gt $most ]; then
        qv_refuse "$usage" "too many arguments"
    fi
}

qv_refuse() {
    echo "${0##*/}: $2" >&2
    echo "usage: $1 (--help says more)" >&2
    exit 2
}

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
