// Every whole-file reader of the four programs, given a file over its bound as a workstation can
// make one in a second: one byte over, a sparse file of 12 GB, and a small file that grows past the
// bound while it is read. Each is refused with the words the user is shown (the file, its size
// and the bound), reads at most one byte past the bound, and writes nothing.
//
// The same readers, given what a workstation user puts where a file is expected: a named pipe, a
// folder, a link to a device, a link that leads nowhere, and a file the program's account may not
// read (read as an ordinary account: the super-user reads every file). Each is named for what it
// is (in the reader's words, or those of a check before the read that names the same), never
// taken for a missing file that keeps its default without a word; no reader waits on the pipe.
#include "builder/BuilderFiles.h"
#include "builder/frmPellaxis.h"
#include "common/AppContext.h"
#include "common/IniFolder.h"
#include "common/IniFile.h"
#include "common/Language.h"
#include "common/MasterUpgrade.h"
#include "common/files/FolderWalk.h"
#include "common/files/ReadBounds.h"
#include "common/files/SiteDatabases.h"
#include "common/files/UserFolders.h"
#include "common/report/GridFile.h"
#include "common/report/ReportGraph.h"
#include "common/report/ReportGrid.h"
#include "common/ui/PictureFile.h"
#include "console/ConsoleState.h"
#include "console/LogArchive.h"
#include "console/NetworkList.h"
#include "console/SettingsProfile.h"
#include "console/UserSettings.h"
#include "console/UserTransfer.h"
#include "manager/AnalysisKinds.h"
#include "manager/BatchFile.h"
#include "manager/ManagerFiles.h"
#include "shell/DataItemDictionary.h"
#include "shell/ShellState.h"
#include "shell/StartUp.h"
#include "tests/support/Accounts.h"
#include "tests/support/FileBytes.h"
#include "tests/support/PipeDeadline.h"
#include "tests/support/RefusedFiles.h"
#include "tests/support/TestPrompter.h"
#include "verifier/LogCheck.h"
#include "verifier/SettingsFile.h"
#include "verifier/StartUp.h"

#include <QDateTime>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QTemporaryDir>
#include <functional>
#include <optional>
#include <sys/stat.h>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// The name, size and time of every entry below root but one: two equal snapshots mean nothing
// else was written, made or removed there. (Files are not read: one of them is 12 GB.)
QMap<QString, QString> snapshotBesides(const QString& root, const QString& except)
{
    QMap<QString, QString> entries;
    QDirIterator it(root, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        if (path == except)
            continue;
        const QFileInfo info = it.fileInfo();
        entries[path] = u"%1 %2"_s.arg(info.size()).arg(info.lastModified().toMSecsSinceEpoch());
    }
    return entries;
}

// The bytes of every file below root but one: what a step may read besides that file (the small
// files it reads on its way, INIPATH.TXT and QVNET.INI among them).
qint64 bytesBesides(const QString& root, const QString& except)
{
    qint64 bytes = 0;
    QDirIterator it(root, QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        if (path != except)
            bytes += it.fileInfo().size();
    }
    return bytes;
}

// How the file under test is made.
enum class Shape
{
    OneByteOver,   // the bound and one byte more (sparse)
    TwelveGb,      // a sparse file of 12 GB
    GrowsWhileRead // three bytes when opened, the bound and 4 KB more once its size was looked at
};

constexpr qint64 TwelveGb = qint64(12) << 30;

const struct
{
    const char* name;
    Shape shape;
} Shapes[] = {
    {"one byte over", Shape::OneByteOver},
    {"12 GB sparse", Shape::TwelveGb},
    {"grows while read", Shape::GrowsWhileRead},
};

class FileBounds : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        for (const QString& folder : {program, ini, net, QString(net + u"QV000001.DIR/"_s)})
            ASSERT_TRUE(QDir().mkpath(folder));
        // An ordinary account reaches every folder; only the file planted is kept from it.
        for (const QString& folder : {m_dir.path(), program, ini, net, QString(net + u"QV000001.DIR/"_s)})
            ASSERT_EQ(::chmod(QFile::encodeName(folder).constData(), 0755), 0);
        // The programs make their NETDIR a network folder when they read it.
        qv::addNetworkFolder(net);
        // A console in the program folder: Vexlor starts in network mode.
        qv::test::writeBytes(program + u"corvanta"_s, "#!/bin/sh\n");
        qv::test::writeBytes(ini + u"QVNET.INI"_s, "[MAIN]\r\nNETDIR="_ba + QFile::encodeName(net) + "\r\n");
        // A saved group analysis, whose graph file is one of the files read.
        qv::ReportGraph graph;
        ASSERT_TRUE(pellaxis::WriteGroupActivity(net, u"Weekly"_s, pellaxis::NewGroupActivity(u"Co"_s), graph, site));
    }
    void TearDown() override { qv::setAfterSizeLookedAt({}); }

    // Makes the file in its shape; returns the size the refusal names.
    qint64 make(const QString& path, Shape shape, const qv::ReadBound& bound)
    {
        QFile::remove(path);
        switch (shape) {
        case Shape::OneByteOver:
            qv::test::writeSparse(path, bound.bytes + 1);
            return bound.bytes + 1;
        case Shape::TwelveGb:
            qv::test::writeSparse(path, TwelveGb);
            return TwelveGb;
        case Shape::GrowsWhileRead: {
            qv::test::writeBytes(path, "x\r\n");
            const qint64 grown = bound.bytes + 4096;
            qv::setAfterSizeLookedAt([path, grown](const QString& read) {
                if (QFileInfo(read).canonicalFilePath() == QFileInfo(path).canonicalFilePath() &&
                    QFileInfo(path).size() < grown)
                    QFile::resize(path, grown);
            });
            return grown;
        }
        }
        return 0;
    }

    // A reader of a file by name, and what the user is shown when it has read.
    struct Reader
    {
        const char* name;
        qv::ReadBound bound;
        QString path;
        std::function<QString()> told;
        bool sizeSaid = true; // a file over its bound is named with its size by this step
    };
    QList<Reader> readers();
    // The programs that do not read INIPATH.TXT for the step read this network's QVNET.INI.
    void prepare(const Reader& kind)
    {
        if (!kind.path.endsWith(u"INIPATH.TXT"_s))
            qv::test::writeBytes(program + u"INIPATH.TXT"_s, QFile::encodeName(ini) + "\r\n");
    }

    QTemporaryDir m_dir;
    const QString root = m_dir.path() + u'/';
    const QString program = root + u"program/"_s;
    const QString ini = root + u"ini/"_s;
    const QString net = root + u"net/"_s;
    const qv::SiteDatabases site = qv::SiteDatabases::inNetwork(net, u"MASTER.MDB"_s);
};

QList<FileBounds::Reader> FileBounds::readers()
{
    return {
        {"the console's INIPATH.TXT", qv::SettingsBound, program + u"INIPATH.TXT"_s,
         [&] { return corvanta::readStartupFiles(program, ini).iniPathRefused; }},
        {"Pellaxis's INIPATH.TXT", qv::SettingsBound, program + u"INIPATH.TXT"_s,
         [&] {
             pellaxis::ProgramState state;
             return pellaxis::readNetworkFolders(state, program).error();
         }},
        {"Vexlor's INIPATH.TXT", qv::SettingsBound, program + u"INIPATH.TXT"_s,
         [&] { return vexlor::readNetworkSetup(program).error(); }},
        {"MASTER.ALT", qv::SettingsBound, program + u"MASTER.ALT"_s,
         [&] { return corvanta::readStartupFiles(program, ini).warnings.join(u'\n'); }},
        {"LANGUAGE.SET", qv::SettingsBound, net + u"LANGUAGE.SET"_s,
         [&] {
             QString unread;
             corvanta::mainWindowLanguageCode(qv::qvnetIniPath(ini), net, &unread);
             return unread;
         }},
        {"QVA.DLL", qv::SettingsBound, program + u"QVA.DLL"_s,
         [&] {
             QString unread;
             corvanta::alphaText(program, &unread);
             return unread;
         }},
        {"the archive's location", qv::SettingsBound, program + u"QVARCH.Set"_s,
         [&] {
             QString unread;
             corvanta::readArchiveLocation(program, &unread);
             return unread;
         }},
        {"a language file", qv::LanguageFileBound, program + u"Pelax.FRA"_s,
         [&] { return qv::loadLanguageFor(u"Pellaxis"_s, program, u"Pelax"_s, u"FRA"_s).warning; }},
        {"Vexlor's settings", qv::SettingsBound, program + vexlor::SettingsFileName,
         [&] { return vexlor::ReadSettings(program + vexlor::SettingsFileName).unread; }},
        {"LOGCHECK.INI", qv::SettingsBound, ini + u"LOGCHECK.INI"_s,
         [&] { return vexlor::readLogCheckKey(ini + u"LOGCHECK.INI"_s).error(); }},
        {"a settings profile", qv::SettingsBound, root + u"OFFICE.QVP"_s,
         [&] {
             corvanta::UserSettings settings;
             return corvanta::loadProfile(root + u"OFFICE.QVP"_s, {}, settings).file.error();
         }},
        {"a user's LAST.INI", qv::SettingsBound, net + u"QV000001.DIR/LAST.INI"_s,
         [&] {
             const qv::UserFolderToRead folder = qv::userFolderToRead(net, u"QV000001.DIR"_s);
             return corvanta::loadUserSettings(qv::userFilePlace(folder, corvanta::LastIniName), site).why;
         }},
        {"QVNET.INI", qv::SettingsBound, ini + u"QVNET.INI"_s,
         [&] { return corvanta::readNetDir(qv::qvnetIniPath(ini)).error(); }},
        {"Tessaron.SET", qv::SettingsBound, program + tessaron::JobSettingsFileName,
         [&] { return tessaron::ReadJobSettings(program + tessaron::JobSettingsFileName).error(); }},
        {"Tessaron's UPDATED.DAT", qv::SettingsBound, program + tessaron::UpdatedStampFileName,
         [&] { return tessaron::ReadUpdatedStamp(program + tessaron::UpdatedStampFileName).error(); }},
        {"KEYS.MAX", qv::SettingsBound, program + tessaron::KeyLimitFileName,
         [&] { return tessaron::ReadKeyCodeLimit(program + tessaron::KeyLimitFileName).error(); }},
        {"NETDIR's UPDATED.DAT", qv::SettingsBound, net + u"UPDATED.DAT"_s,
         [&] {
             QString refused;
             pellaxis::readUpdatedStamp(net, &refused);
             return refused;
         }},
        {"the console's network list", qv::ListFileBound, ini + corvanta::NetworkListFileName,
         [&] { return corvanta::LoadNetworkList(ini).error; }},
        {"Tessaron's network list", qv::ListFileBound, net + tessaron::NetworkListFileName,
         [&] { return tessaron::ReadNetworkList(net + tessaron::NetworkListFileName).error(); }},
        {"a user import", qv::ListFileBound, root + u"QVUSERS.PRN"_s,
         [&] {
             return corvanta::importUsers(net + u"MASTER.MDB"_s, root + u"QVUSERS.PRN"_s,
                                          root + u"ImportResults.Txt"_s, QDateTime::currentDateTime())
                 .error();
         }},
        {"the user definitions", qv::ListFileBound, net + qv::UserDefsFileName,
         [&] { return qv::UpdateMasterDatabase(net).error(); }},
        {"the data-item dictionary", qv::ListFileBound, program + u"PELLAXIS.DIR"_s,
         [&] { return pellaxis::ReadDataItemDictionary(program).warning; }},
        {"an analysis's graph file", qv::GraphFileBound, net + u"Weekly.gsp"_s,
         [&] {
             qv::ReportGraph graph;
             return pellaxis::ReadGroupActivity(net, u"Weekly"_s, graph).status().error();
         }},
        {"Tessaron's logo", qv::PictureBound, program + tessaron::LogoFileName,
         [&] {
             qv::TestPrompter prompter;
             qv::AppContext context;
             context.programDir = program;
             context.prompter = &prompter;
             const tessaron::frmPellaxis window(context);
             return prompter.messageTexts().join(u'\n');
         }},
        // Chosen at start, read when a report is built (which says its size then).
        {"Pellaxis's logo", qv::PictureBound, net + u"Logo.Bmp"_s,
         [&] {
             pellaxis::ProgramState state;
             state.NetDir = net;
             QStringList refused;
             pellaxis::findDefaultLogo(state, program, &refused);
             return refused.join(u'\n');
         },
         false},
        {"a logo", qv::PictureBound, net + u"Logo.Bmp"_s, [&] { return qv::readPicture(net + u"Logo.Bmp"_s).error(); }},
        {"a report file", qv::ReportFileBound, net + u"Samples.Rep"_s,
         [&] {
             qv::ReportGrid grid;
             return qv::loadGrid(grid, net + u"Samples.Rep"_s).error();
         }},
        {"graph settings", qv::GraphFileBound, net + u"Weekly.gsp"_s,
         [&] {
             qv::ReportGraph graph;
             return graph.load(net + u"Weekly.gsp"_s).error();
         }},
        {"an analysis", qv::AnalysisFileBound, net + u"Weekly.RPT"_s,
         [&] { return pellaxis::ReadDetailActivity(net, u"Weekly"_s).status().error(); }},
        {"a batch", qv::AnalysisFileBound, net + u"Monday.RPB"_s,
         [&] { return pellaxis::ReadBatchReport(net, u"Monday"_s).status().error(); }},
    };
}

TEST_F(FileBounds, EveryReaderRefusesAFileOverItsBoundNamingItsSizeAndWritesNothing)
{
    for (const Reader& kind : readers()) {
        if (!kind.sizeSaid)
            continue;
        prepare(kind);
        for (const auto& shape : Shapes) {
            SCOPED_TRACE(std::string(kind.name) + ", " + shape.name);
            const qint64 size = make(kind.path, shape.shape, kind.bound);
            const QMap<QString, QString> before = snapshotBesides(root, kind.path);
            const qint64 readBefore = qv::bytesReadFromFiles();

            const QString told = kind.told();

            EXPECT_LE(qv::bytesReadFromFiles() - readBefore, kind.bound.bytes + 1 + bytesBesides(root, kind.path));
            EXPECT_TRUE(told.contains(qv::tooLargeText(kind.path, size, kind.bound)))
                << told.toStdString() << "\n  expected: "
                << qv::tooLargeText(kind.path, size, kind.bound).toStdString();
            EXPECT_EQ(snapshotBesides(root, kind.path), before);
            EXPECT_EQ(QFileInfo(kind.path).size(), size);
            qv::setAfterSizeLookedAt({});
            QFile::remove(kind.path);
        }
    }
}

TEST_F(FileBounds, EveryReaderNamesWhatStandsAtTheNameOfItsFile)
{
    for (const Reader& kind : readers()) {
        prepare(kind);
        const bool belowNetwork = kind.path.startsWith(net);
        for (const qv::test::NotAFile& shape : qv::test::notFiles()) {
            SCOPED_TRACE(std::string(kind.name) + ", " + shape.name);
            const QString words = shape.plant(kind.path, belowNetwork);
            QString told;
            {
                std::optional<qv::test::PipeDeadline> deadline;
                if (shape.pipe)
                    deadline.emplace(QStringList{kind.path});
                std::optional<qv::test::OrdinaryAccount> account;
                if (shape.unreadable)
                    account.emplace();
                told = kind.told();
            }
            EXPECT_TRUE(told.contains(words) || (told.contains(kind.path) && told.contains(shape.stands(kind.path))))
                << "told: " << told.toStdString() << "\n  expected: " << words.toStdString();
            qv::test::NotAFile::remove(kind.path);
        }
    }
}

// What stands at a marker's name decides on its own, nothing being read: only a file is the
// marker, and anything else there is said, as a reader says it.
TEST_F(FileBounds, AMarkerIsAFileAndAnythingElseAtItsNameIsSaid)
{
    const QString marker = program + u"Pelax.NO"_s;
    qv::test::writeBytes(program + u"pellaxis"_s, "#!/bin/sh\n");
    EXPECT_TRUE(corvanta::launchAvailability(program).analysis);
    qv::test::writeBytes(marker, "");
    const corvanta::LaunchAvailability off = corvanta::launchAvailability(program);
    EXPECT_FALSE(off.analysis);
    EXPECT_TRUE(off.markerRefused.isEmpty());
    for (const qv::test::NotAFile& shape : qv::test::notFiles()) {
        if (shape.unreadable)
            continue; // a marker is never read: one the account may not read is there all the same
        SCOPED_TRACE(shape.name);
        shape.plant(marker, false);
        const corvanta::LaunchAvailability said = corvanta::launchAvailability(program);
        EXPECT_TRUE(said.analysis);
        EXPECT_TRUE(said.markerRefused.startsWith(marker + u" is "_s)) << said.markerRefused.toStdString();
        EXPECT_TRUE(said.markerRefused.endsWith(u"the launch is offered."_s)) << said.markerRefused.toStdString();
        qv::test::NotAFile::remove(marker);
    }
}

// A save that reads a file and writes it back never writes one it refused to read for its size:
// the save is refused naming the file, its size and the bound, and the file stays as it was.
TEST_F(FileBounds, ASaveIntoAFileOverItsBoundIsRefusedNamingItsSizeAndWritesNothing)
{
    const QString qvnet = ini + u"QVNET.INI"_s;
    const QString lastIni = net + u"QV000001.DIR/LAST.INI"_s;
    const struct
    {
        const char* name;
        QString path;
        std::function<QString()> told;
    } saves[] = {
        {"a key written into QVNET.INI", qvnet,
         [&] { return qv::IniFile(qvnet).write(u"MAIN"_s, u"LASTUSER"_s, u"Ann"_s).error(); }},
        {"a key written into a user's own LAST.INI", lastIni,
         [&] {
             return qv::IniFile(lastIni).ownFile(site).write(u"MAIN"_s, u"LEVELS"_s, u"5"_s).error();
         }},
        {"User Save", lastIni,
         [&] {
             const corvanta::SettingsSaveResult saved =
                 corvanta::saveUserSettings(net + u"QV000001.DIR/"_s, corvanta::UserSettings{}, site);
             return QStringList{saved.folder.error(), saved.file.error(), saved.changeRecord.error()}.join(u'\n');
         }},
    };
    for (const auto& save : saves) {
        for (const auto& shape : Shapes) {
            SCOPED_TRACE(std::string(save.name) + ", " + shape.name);
            const qint64 size = make(save.path, shape.shape, qv::SettingsBound);
            const QMap<QString, QString> before = snapshotBesides(root, save.path);
            const qint64 readBefore = qv::bytesReadFromFiles();

            const QString told = save.told();

            EXPECT_LE(qv::bytesReadFromFiles() - readBefore, qv::SettingsBound.bytes + 1);
            EXPECT_TRUE(told.contains(qv::tooLargeText(save.path, size, qv::SettingsBound))) << told.toStdString();
            EXPECT_EQ(snapshotBesides(root, save.path), before);
            EXPECT_EQ(QFileInfo(save.path).size(), size);
            qv::setAfterSizeLookedAt({});
            QFile::remove(save.path);
        }
    }
}

} // namespace
