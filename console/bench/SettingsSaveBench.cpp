// Speed of a user's settings: loading one LAST.INI the workstation has grown to the bound of a
// settings file (16 MB), refusing one of 200 MB, saving one LAST.INI, a profile, and the pane's
// settings saved to every member of a group of 200 users, on files in a temporary folder.
#include "GroupSettingsSave.h"
#include "SettingsProfile.h"
#include "UserSettings.h"
#include "common/files/ReadBounds.h"
#include "common/files/UserFolders.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include "tests/support/BenchmarkMain.h"

#include <benchmark/benchmark.h>

using namespace Qt::StringLiterals;

namespace {

// A user's LAST.INI as the workstation leaves it: every key the console writes, and as many of
// the workstation's own around them.
QByteArray lastIni()
{
    QByteArray text = "; written by the workstation\r\n[MAIN]\r\nLEVELS=5\r\nLASTRUN=20260101\r\n"
                      "WINDOWCOLOR=DARK BLUE\r\nTIMECOLOR=RED\r\nICONSTARTUP=YES\r\nPERSISTANT=YES\r\n"
                      "STARTWINDOWS=YES\r\nALWAYSONTOP=YES\r\nLOG=YES\r\nTAKEFOCUS=YES\r\nBATTERY=YES\r\n"
                      "DATAONLY=YES\r\nCURRENTTIME=YES\r\nFULLSCREEN=YES\r\nSTARTUPSCREEN=NO\r\n"
                      "RESTSECS=Y\r\nMANDATORY1=YES\r\nMANDATORY2=NO\r\nMANDATORY3=YES\r\nMANDATORY4=NO\r\n"
                      "MANDATORY5=YES\r\nKALIMBO=/srv/packs/STRETCH2.KMB\r\nSTRETCHMINUTES=45\r\n"
                      "STRETCHIDLERESET=6\r\nALLOWANCESECONDS=12\r\nPWVER=abc\r\n";
    for (int i = 0; i < 20; ++i)
        text += "STATION" + QByteArray::number(i) + "=value " + QByteArray::number(i) + "\r\n";
    text += "\r\n[MESSAGES]\r\nBACKCOLOR=CYAN\r\n[SOUNDS]\r\nSOUNDOFF=YES\r\n"
            "[KEYBOARD]\r\nWORK=40\r\nREST=8\r\nRESTTIME=3\r\nWARN1=20\r\nWARN2=30\r\nWARN3=40\r\n"
            "WARN4=50\r\nWARN5=60\r\n[MOUSE]\r\nWORK=30\r\nREST=5\r\nRESTTIME=4\r\nWARN1=21\r\n"
            "WARN2=22\r\nWARN3=23\r\nWARN4=24\r\nWARN5=25\r\n";
    return text;
}

QString writeFile(const QString& path, const QByteArray& bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile out(path);
    if (!out.open(QIODevice::WriteOnly) || out.write(bytes) != bytes.size())
        qFatal("cannot write %s", qPrintable(path));
    return path;
}

corvanta::UserSettings settingsOf(const QString& path)
{
    std::optional<corvanta::UserSettings> loaded = corvanta::loadUserSettings(qv::placeForWriting(path), {}).settings;
    if (!loaded)
        qFatal("no settings in %s", qPrintable(path));
    loaded->colours[corvanta::TimerColour] = u"GREEN"_s;
    loaded->sliders[0] = u"99"_s;
    return *loaded;
}

// lastIni() with as many more of the workstation's own keys at the head of [MAIN], before the keys
// the console reads, as make it about bytes long (no longer).
QByteArray grownLastIni(qint64 bytes)
{
    const QByteArray text = lastIni();
    const qsizetype split = text.indexOf("[MAIN]\r\n") + 8;
    QByteArray grown = text.left(split);
    grown.reserve(bytes);
    const QByteArray key = "HISTORY0000000=20260101 0930 level 3 rest 120\r\n";
    for (int i = 0; grown.size() + key.size() + text.size() - split <= bytes; ++i)
        grown += "HISTORY" + QByteArray::number(i).rightJustified(7, '0') + key.mid(14);
    grown += text.mid(split);
    return grown;
}

// A LAST.INI at the bound of a settings file, read whole.
void loadOneUserAtTheBound(benchmark::State& state)
{
    QTemporaryDir dir;
    const QString path =
        writeFile(dir.path() + u"/QV000001.DIR/LAST.INI"_s, grownLastIni(qv::SettingsBound.bytes));
    const qv::SiteDatabases site = qv::SiteDatabases::inNetwork(dir.path(), u"MASTER.MDB"_s);
    for (auto _ : state) {
        if (!corvanta::loadUserSettings(qv::placeForWriting(path), site).settings)
            state.SkipWithError("the load failed");
    }
    state.SetBytesProcessed(state.iterations() * QFileInfo(path).size());
}

// A LAST.INI of 200 MB, refused for its size without being read.
void refuseOneUserOf200Mb(benchmark::State& state)
{
    QTemporaryDir dir;
    const QString path = writeFile(dir.path() + u"/QV000001.DIR/LAST.INI"_s, grownLastIni(200 * qv::MegaByte));
    const qv::SiteDatabases site = qv::SiteDatabases::inNetwork(dir.path(), u"MASTER.MDB"_s);
    for (auto _ : state) {
        const qint64 read = qv::bytesReadFromFiles();
        if (corvanta::loadUserSettings(qv::placeForWriting(path), site).settings || qv::bytesReadFromFiles() != read)
            state.SkipWithError("a LAST.INI of 200 MB was read");
    }
}

void oneUser(benchmark::State& state)
{
    QTemporaryDir dir;
    const QString folder = dir.path() + u"/QV000001.DIR/"_s;
    const corvanta::UserSettings settings = settingsOf(writeFile(folder + u"LAST.INI"_s, lastIni()));
    const qv::SiteDatabases site = qv::SiteDatabases::inNetwork(dir.path(), u"MASTER.MDB"_s);
    for (auto _ : state) {
        if (!corvanta::saveUserSettings(folder, settings, site).ok())
            state.SkipWithError("the save failed");
    }
}

void profile(benchmark::State& state)
{
    QTemporaryDir dir;
    const corvanta::UserSettings settings = settingsOf(writeFile(dir.path() + u"/LAST.INI"_s, lastIni()));
    const QString path = dir.path() + u"/OFFICE.QVP"_s;
    for (auto _ : state) {
        if (!corvanta::saveProfile(path, settings).ok())
            state.SkipWithError("the save failed");
    }
}

void group(benchmark::State& state)
{
    QTemporaryDir dir;
    const QString net = dir.path() + u'/';
    QList<qv::GroupMember> members;
    for (int n = 1; n <= int(state.range(0)); ++n) {
        const QString subDir = qv::subDirForNumber(n);
        writeFile(qv::userFolder(net, subDir).value() + u"/LAST.INI"_s, lastIni());
        members << qv::GroupMember{u"Surname%1"_s.arg(n), QString(), u"Ann"_s, subDir, u"ID%1"_s.arg(n)};
    }
    const corvanta::UserSettings settings =
        settingsOf(qv::userFolder(net, qv::subDirForNumber(1)).value() + u"/LAST.INI"_s);
    const qv::SiteDatabases site = qv::SiteDatabases::inNetwork(net, u"MASTER.MDB"_s);
    for (auto _ : state) {
        if (!corvanta::saveSettingsToGroup(members, net, settings, site).ok())
            state.SkipWithError("the save failed");
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

} // namespace

BENCHMARK(loadOneUserAtTheBound)->Unit(benchmark::kMillisecond);
BENCHMARK(refuseOneUserOf200Mb)->Unit(benchmark::kMicrosecond);
BENCHMARK(oneUser)->Unit(benchmark::kMillisecond);
BENCHMARK(profile)->Unit(benchmark::kMillisecond);
BENCHMARK(group)->Arg(200)->Unit(benchmark::kMillisecond)->MinTime(2.0);

int main(int argc, char** argv)
{
    return qv::bench::runBenchmarks(argc, argv);
}
