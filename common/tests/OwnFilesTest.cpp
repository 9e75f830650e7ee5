/*
 * Tests the writers and readers for a program's own files, each checked against the site's
 * databases. Every writer in the Writers table meets each name from PlantedCases. The test checks
 * the refusal text, that MASTER.MDB and notes.txt keep their bytes and MASTER.MDB its inode, that
 * the planted thing stays, and that no temporary file is left. Other tests cover a folder opened
 * once that stays the target after it is renamed, appends undone with cutBackOwnFile, text with a
 * NUL byte, pipes and folders named by readers and writers, and database modules that refuse a
 * history or survey database that is the user database under another name.
 */
#include "common/files/OwnFiles.h"
#include "tests/support/ReadValue.h"

#include "TempFolder.h"
#include "common/files/FileReplacement.h"
#include "common/files/FolderWalk.h"
#include "common/HistoryDatabase.h"
#include "common/IniFile.h"
#include "common/MasterUpgrade.h"
#include "common/files/SaveTarget.h"
#include "common/TextFile.h"
#include "common/UserDatabase.h"
#include "tests/support/PipeDeadline.h"
#include "tests/support/PlantedNames.h"

#include <QFile>
#include <QFileInfo>
#include <functional>
#include <gtest/gtest.h>
#include <sys/stat.h>

using namespace Qt::StringLiterals;

namespace {

using qv::test::AtName;
using qv::test::inodeOf;
using qv::test::kindAt;
using qv::test::Planted;
using qv::test::PlantedCases;

// One way a program writes a file of its own.
struct Writer
{
    const char* name;
    std::function<qv::Status(const QString& path, const qv::SiteDatabases& site)> write;
};

// The last four entries first open the file's folder with openFolderForWriting and address the
// file through placeIn. The read entries write nothing but are in the table so that they meet the
// same planted names.
const Writer Writers[] = {
    {"whole-file replacement",
     [](const QString& path, const qv::SiteDatabases& site) { return qv::replaceOwnFile(path, "new\r\n", site); }},
    {"streamed replacement",
     [](const QString& path, const qv::SiteDatabases& site) {
         return qv::writeOwnFileWith(path, site, [](QIODevice& device) {
             device.write("streamed\r\n");
             return qv::Status();
         });
     }},
    {"append",
     [](const QString& path, const qv::SiteDatabases& site) {
         return qv::appendOwnTextLines(path, {u"\"MAIN\",\"STARTWINDOWS\",\"YES\""_s}, site, qv::SettingsBound);
     }},
    {"settings write",
     [](const QString& path, const qv::SiteDatabases& site) {
         // ownFile ties the settings file to the site's databases before the write, so it gets the
         // same checks as the other writers.
         return qv::IniFile(path).ownFile(site).write(u"MAIN"_s, u"WINDOWCOLOR"_s, u"BLUE"_s);
     }},
    {"text read before a rewrite",
     [](const QString& path, const qv::SiteDatabases& site) { return qv::readOwnTextFile(path, site, qv::SettingsBound).status(); }},
    // The same writers at a place of a folder opened once, as a save of several files takes it.
    {"replacement in a folder opened once",
     [](const QString& path, const qv::SiteDatabases& site) {
         const QFileInfo info(path);
         return qv::replaceOwnFile(qv::placeIn(qv::openFolderForWriting(info.path()), info.fileName()), "new\r\n",
                                   site);
     }},
    {"append in a folder opened once",
     [](const QString& path, const qv::SiteDatabases& site) {
         const QFileInfo info(path);
         return qv::appendOwnTextLines(qv::placeIn(qv::openFolderForWriting(info.path()), info.fileName()),
                                       {u"\"MAIN\",\"STARTWINDOWS\",\"YES\""_s}, site, qv::SettingsBound);
     }},
    {"settings write in a folder opened once",
     [](const QString& path, const qv::SiteDatabases& site) {
         const QFileInfo info(path);
         return qv::IniFile(path)
             .ownFileIn(qv::openFolderForWriting(info.path()), site)
             .write(u"MAIN"_s, u"WINDOWCOLOR"_s, u"BLUE"_s);
     }},
    {"text read in a folder opened once",
     [](const QString& path, const qv::SiteDatabases& site) {
         const QFileInfo info(path);
         return qv::readOwnTextFile(qv::placeIn(qv::openFolderForWriting(info.path()), info.fileName()), site,
                                    qv::SettingsBound)
             .status();
     }},
};

// A network folder with its user database and a user folder, and a text file beside them.
class OwnFiles : public ::testing::Test
{
protected:
    // The folder QV000001.DIR is the user folder; MASTER.MDB's bytes are saved so that every
    // refusal can show it was not touched; notes.txt is another file a planted name can lead to.
    void SetUp() override
    {
        dir.mkdir(u"net/QV000001.DIR"_s);
        ASSERT_TRUE(qv::UserDatabase::create(master()).ok());
        masterBytes = dir.read(u"net/MASTER.MDB"_s);
        dir.write(u"net/notes.txt"_s, "kept\r\n");
    }

    QString master() const { return dir.path(u"net/MASTER.MDB"_s); }
    QString own(const QString& name = u"LAST.INI"_s) const { return dir.path(u"net/QV000001.DIR/"_s + name); }
    // The site is the "net/" folder with MASTER.MDB as its user database, the file each refusal
    // must leave alone.
    qv::SiteDatabases site() const { return qv::SiteDatabases::inNetwork(dir.path(u"net/"_s), u"MASTER.MDB"_s); }

    // Gives the planting helper MASTER.MDB and notes.txt as the files that a planted link may lead
    // to.
    void plant(AtName at, const QString& path) const
    {
        qv::test::plant(at, path, master(), dir.path(u"net/notes.txt"_s));
    }

    TempFolder dir;
    QByteArray masterBytes;
};

TEST_F(OwnFiles, WhatAWorkstationPutsAtTheNameIsRefusedNamedAndLeftAsItIs)
{
    for (const Planted& planted : PlantedCases) {
        for (const Writer& writer : Writers) {
            SCOPED_TRACE(std::string(planted.name) + " met by the " + writer.name);
            const QString path = own(u"PLANTED.TXT"_s);
            plant(planted.at, path);
            // The kind at the name and MASTER.MDB's inode are recorded before the write, so the
            // checks below can show that nothing was replaced.
            const mode_t kind = kindAt(path);
            const ino_t masterInode = inodeOf(master());
            qv::Status written;
            {
                const qv::test::PipeDeadline deadline({path});
                written = writer.write(path, site());
            }
            ASSERT_FALSE(written.ok());
            // The error must hold the path followed at once by the planted case's own wording.
            EXPECT_TRUE(written.error().contains(path + QString::fromLatin1(planted.says))) << written.error().toStdString();
            EXPECT_EQ(dir.read(u"net/MASTER.MDB"_s), masterBytes);
            EXPECT_EQ(inodeOf(master()), masterInode);
            EXPECT_EQ(dir.read(u"net/notes.txt"_s), "kept\r\n");
            EXPECT_EQ(kindAt(path), kind) << "the name still holds what was planted";
            // QDir::Files leaves out folders, so a planted folder gives an empty list. Hidden and
            // System also catch temporary files with hidden names.
            EXPECT_EQ(QDir(dir.path(u"net/QV000001.DIR"_s)).entryList(QDir::Files | QDir::Hidden | QDir::System),
                      planted.at == AtName::Folder ? QStringList() : QStringList{u"PLANTED.TXT"_s})
                << "no temporary file left";
            // Each writer gets a freshly planted name, so no case leans on what the one before it
            // left.
            qv::test::unplant(planted.at, path);
        }
    }
}

TEST_F(OwnFiles, ASiteDatabaseNamedDirectlyIsRefusedByEveryWriter)
{
    for (const Writer& writer : Writers) {
        SCOPED_TRACE(writer.name);
        // The name is given in lower case and is still refused; the error uses the database's own
        // spelling, MASTER.MDB.
        const qv::Status written = writer.write(dir.path(u"net/master.mdb"_s), site());
        ASSERT_FALSE(written.ok());
        EXPECT_EQ(written.error(), master() + u" is the site's user database"_s);
        EXPECT_EQ(dir.read(u"net/MASTER.MDB"_s), masterBytes);
    }
}

TEST_F(OwnFiles, AnOrdinaryFileIsWrittenAndAHardLinkedNameIsPartedFromItsOtherFile)
{
    dir.write(u"net/QV000001.DIR/LAST.INI"_s, "[MAIN]\r\nLEVELS=5\r\n");
    // The new key is added to the existing [MAIN] section, and the file keeps its CRLF line ends.
    ASSERT_TRUE(qv::IniFile(own()).ownFile(site()).write(u"MAIN"_s, u"WINDOWCOLOR"_s, u"BLUE"_s).ok());
    EXPECT_EQ(dir.read(u"net/QV000001.DIR/LAST.INI"_s), "[MAIN]\r\nLEVELS=5\r\nWINDOWCOLOR=BLUE\r\n");

    // The first append creates QVSETUP.DEF and the second extends it, each line ending in CRLF.
    ASSERT_TRUE(qv::appendOwnTextLines(own(u"QVSETUP.DEF"_s), {u"one"_s}, site(), qv::SettingsBound).ok());
    ASSERT_TRUE(qv::appendOwnTextLines(own(u"QVSETUP.DEF"_s), {u"two"_s}, site(), qv::SettingsBound).ok());
    EXPECT_EQ(dir.read(u"net/QV000001.DIR/QVSETUP.DEF"_s), "one\r\ntwo\r\n");

    const QString other = dir.path(u"net/notes.txt"_s);
    const ino_t otherInode = inodeOf(other);
    // UPDATED.DAT is made a hard link to notes.txt. The write gives UPDATED.DAT new content, while
    // notes.txt keeps its bytes and inode, so the write did not go through the shared file.
    ASSERT_EQ(::link(QFile::encodeName(other).constData(), QFile::encodeName(own(u"UPDATED.DAT"_s)).constData()), 0);
    ASSERT_TRUE(qv::writeOwnTextLines(own(u"UPDATED.DAT"_s), {u"stamp"_s}, site()).ok());
    EXPECT_EQ(dir.read(u"net/QV000001.DIR/UPDATED.DAT"_s), "stamp\r\n");
    EXPECT_EQ(dir.read(u"net/notes.txt"_s), "kept\r\n");
    EXPECT_EQ(inodeOf(other), otherInode);
}

// A save opens the user's folder once. When the folder is then renamed aside and a link to another
// user's folder put at its name, everything the save reads and writes through that opening is a
// file of the folder it opened: the settings are rewritten from that folder's LAST.INI, the
// change record and the cut-back of it go there too, and the other user's folder is untouched.
TEST_F(OwnFiles, AFolderOpenedOnceIsTheFolderReadAndWrittenWhateverItsPathLeadsToSince)
{
    const QString net = dir.path(u"net"_s);
    qv::addNetworkFolder(net);
    dir.write(u"net/QV000001.DIR/LAST.INI"_s, "[MAIN]\r\nLEVELS=5\r\nOWNER=1\r\n");
    dir.write(u"net/QV000002.DIR/LAST.INI"_s, "[MAIN]\r\nOWNER=2\r\n");
    // The folder is opened before the rename and the link below, and every later placeIn goes
    // through this opening.
    const qv::WriteFolder folder = qv::openFolderForWriting(net + u"/QV000001.DIR"_s);
    ASSERT_TRUE(folder.status.ok()) << folder.status.error().toStdString();
    const QString aside = dir.path(u"aside"_s);
    // The opened folder moves to "aside", and a symbolic link to QV000002.DIR takes its old name.
    ASSERT_TRUE(QDir().rename(net + u"/QV000001.DIR"_s, aside));
    ASSERT_TRUE(QFile::link(net + u"/QV000002.DIR"_s, net + u"/QV000001.DIR"_s));

    const qv::WritePlace lastIni = qv::placeIn(folder, u"last.ini"_s);
    // The lower-case "last.ini" is found as LAST.INI and is given under the path as the folder was
    // opened, even though that path now leads to the other folder.
    EXPECT_EQ(lastIni.path, net + u"/QV000001.DIR/LAST.INI"_s) << "named as the folder was opened, spelt as found";
    EXPECT_EQ(qv::readOwnTextFile(lastIni, site(), qv::SettingsBound).value(),
              QByteArray("[MAIN]\r\nLEVELS=5\r\nOWNER=1\r\n"));
    qv::IniFile settings(lastIni.path);
    settings.ownFileIn(folder, site());
    EXPECT_EQ(qv::test::valueOf(settings.read(u"MAIN"_s, u"OWNER"_s)), u"1"_s);
    ASSERT_TRUE(settings.write(u"MAIN"_s, u"LOG"_s, u"YES"_s).ok());
    const qv::WritePlace setupDef = qv::placeIn(folder, u"QVSETUP.DEF"_s);
    ASSERT_TRUE(qv::appendOwnTextLines(setupDef, {u"first"_s}, site(), qv::SettingsBound).ok());
    // The point is taken after the first append, so the cut-back below drops only "second".
    const qv::OwnAppendPoint point = qv::ownAppendPoint(setupDef);
    ASSERT_TRUE(qv::appendOwnTextLines(setupDef, {u"second"_s}, site(), qv::SettingsBound).ok());
    ASSERT_TRUE(qv::cutBackOwnFile(point, setupDef).ok());

    // Every write landed in the renamed folder, and QV000002.DIR still holds only its own
    // untouched LAST.INI.
    EXPECT_EQ(qv::test::readBytes(aside + u"/LAST.INI"_s), "[MAIN]\r\nLEVELS=5\r\nOWNER=1\r\nLOG=YES\r\n");
    EXPECT_EQ(qv::test::readBytes(aside + u"/QVSETUP.DEF"_s), "first\r\n");
    EXPECT_EQ(QDir(net + u"/QV000002.DIR"_s).entryList(QDir::Files | QDir::Hidden), QStringList{u"LAST.INI"_s});
    EXPECT_EQ(dir.read(u"net/QV000002.DIR/LAST.INI"_s), "[MAIN]\r\nOWNER=2\r\n");
}

// An append undone when a later step of the same save fails: the file is cut back to what it held,
// or removed when the append made it; a link or another file put at the name meanwhile is named
// and left as it is, and what the link leads to keeps its bytes.
TEST_F(OwnFiles, AnAppendIsCutBackOnlyOnTheFileItWentTo)
{
    const QString file = own(u"QVSETUP.DEF"_s);
    dir.write(u"net/QV000001.DIR/QVSETUP.DEF"_s, "one\r\n");
    // The point records QVSETUP.DEF as it is before the append ("one\r\n"), and the cut-back
    // returns it to that.
    qv::OwnAppendPoint point = qv::ownAppendPoint(file);
    ASSERT_TRUE(qv::appendOwnTextLines(file, {u"two"_s}, site(), qv::SettingsBound).ok());
    ASSERT_TRUE(qv::cutBackOwnFile(point).ok());
    EXPECT_EQ(dir.read(u"net/QV000001.DIR/QVSETUP.DEF"_s), "one\r\n");

    ASSERT_TRUE(QFile::remove(file));
    // The file is missing when the point is taken, so the cut-back removes the file that the
    // append created.
    point = qv::ownAppendPoint(file);
    ASSERT_TRUE(qv::appendOwnTextLines(file, {u"two"_s}, site(), qv::SettingsBound).ok());
    ASSERT_TRUE(qv::cutBackOwnFile(point).ok());
    EXPECT_FALSE(QFileInfo::exists(file));

    const struct
    {
        const char* name;
        std::function<void()> swap; // what is put at the name after the append
        QString says;
    } cases[] = {
        {"a link", [&] { ASSERT_TRUE(QFile::link(master(), file)); }, u"it is a link to "_s + master()},
        {"another file", [&] { dir.write(u"net/QV000001.DIR/QVSETUP.DEF"_s, "another\r\n"); },
         u"it is no longer the file that was appended to"_s},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        dir.write(u"net/QV000001.DIR/QVSETUP.DEF"_s, "one\r\n");
        point = qv::ownAppendPoint(file);
        ASSERT_TRUE(qv::appendOwnTextLines(file, {u"two"_s}, site(), qv::SettingsBound).ok());
        // Moved aside, not removed: the file keeps its inode, which another file could reuse.
        ASSERT_TRUE(QFile::rename(file, file + u".old"_s));
        c.swap();
        // What now lies at the name is read first, so the check can show the refused cut-back left
        // it unchanged.
        const QByteArray there = qv::test::readBytes(file);
        EXPECT_EQ(qv::cutBackOwnFile(point).error(),
                  u"Cannot cut "_s + file + u" back to its old length: "_s + c.says);
        EXPECT_EQ(qv::test::readBytes(file), there);
        EXPECT_EQ(dir.read(u"net/MASTER.MDB"_s), masterBytes);
        // The moved-aside file, which was the one appended to, still holds both lines: a refused
        // cut-back changes no file at all.
        EXPECT_EQ(qv::test::readBytes(file + u".old"_s), "one\r\ntwo\r\n");
        ASSERT_TRUE(QFile::remove(file));
        ASSERT_TRUE(QFile::remove(file + u".old"_s));
    }
}

TEST_F(OwnFiles, AFileHoldingANulByteIsNoTextButEveryOtherByteIs)
{
    // Builds every byte from 0x80 to 0xFF so the read can show that none of them makes a file not
    // text.
    QByteArray windows1252;
    for (int byte = 0x80; byte <= 0xFF; ++byte)
        windows1252 += char(byte);
    dir.write(u"net/QV000001.DIR/PRNOTES.TXT"_s, windows1252 + "\r\n");
    const auto text = qv::readOwnTextFile(own(u"PRNOTES.TXT"_s), site(), qv::NotesLogBound);
    ASSERT_TRUE(text.ok()) << text.error().toStdString();
    EXPECT_EQ(text.value(), windows1252 + "\r\n");

    // The length 21 is given so the bytes after the NUL are kept: 8 for "[MAIN]\r\n", 8 for
    // "LEVELS=5", 3 for the NUL and the two bytes after it, and 2 for "\r\n".
    const QByteArray binary("[MAIN]\r\nLEVELS=5\0\x01\x02\r\n", 21);
    dir.write(u"net/QV000001.DIR/LAST.INI"_s, binary);
    const qv::Status written = qv::IniFile(own()).ownFile(site()).write(u"MAIN"_s, u"WINDOWCOLOR"_s, u"BLUE"_s);
    ASSERT_FALSE(written.ok());
    EXPECT_EQ(written.error(), own() + u" is not a text file; it was not changed"_s);
    EXPECT_EQ(dir.read(u"net/QV000001.DIR/LAST.INI"_s), binary);

    // A missing file is read without error, as an empty optional rather than an empty text.
    EXPECT_FALSE(qv::readOwnTextFile(own(u"MISSING.TXT"_s), site(), qv::NotesLogBound).value().has_value());
}

// Readers that every program uses meet a pipe where a file is expected: each names it at once.
TEST_F(OwnFiles, EveryReaderNamesAPipeInsteadOfWaitingOnIt)
{
    const QString pipe = own(u"TALYDATA.CHK"_s);
    qv::test::makePipe(pipe);
    const qv::test::PipeDeadline deadline({pipe});
    // Every reader gives this same message at once rather than opening the pipe.
    const QString named = u"Cannot read "_s + pipe + u": it is a named pipe, not a file"_s;
    EXPECT_EQ(qv::readFileBytes(pipe, qv::SettingsBound).error(), named);
    EXPECT_EQ(qv::readTextLines(pipe, qv::SettingsBound).error(), named);
    EXPECT_EQ(qv::countTextLines(pipe, qv::DayLogBound).error(), named);
    qv::TextLineReader reader(pipe, qv::DayLogBound);
    EXPECT_EQ(reader.status().error(), named);
    EXPECT_EQ(qv::IniFile(pipe).read(u"MAIN"_s, u"LEVELS"_s, u"none"_s).error(), named);
    // Appending and writing name the pipe with their own verb.
    EXPECT_EQ(qv::appendFileBytes(pipe, "x").error(),
              u"Cannot append to "_s + pipe + u": it is a named pipe, not a file"_s);
    EXPECT_EQ(qv::IniFile(pipe).write(u"MAIN"_s, u"LEVELS"_s, u"5"_s).error(),
              u"Cannot write "_s + pipe + u": it is a named pipe, not a file"_s);
}

TEST_F(OwnFiles, AFolderInAFilesPlaceIsNamedAFolderByTheWriters)
{
    // The folder is named like a file, and each writer refuses it as a folder.
    const QString folder = dir.mkdir(u"net/Samples/Weekly.gsp"_s);
    EXPECT_EQ(qv::writeFileBytes(folder, "x").error(), u"Cannot write "_s + folder + u": it is a folder"_s);
    EXPECT_EQ(qv::IniFile(folder).write(u"Main"_s, u"Type"_s, u"3"_s).error(),
              u"Cannot write "_s + folder + u": it is a folder"_s);
    EXPECT_EQ(qv::appendFileBytes(folder, "x").error(), u"Cannot append to "_s + folder + u": it is a folder"_s);
}

// The history, survey and user databases a program opens for writing must be files of their own.
TEST_F(OwnFiles, ADatabaseOpenedForWritingMustNotBeAnotherOfTheSitesDatabases)
{
    const QString history = dir.path(u"net/TALYDATA.MDB"_s);
    const QString survey = dir.path(u"net/SURVEY.MDB"_s);
    // Before any link exists, a history database that is not there yet and MASTER.MDB checked as
    // the user database both pass.
    EXPECT_TRUE(qv::checkSeparateDatabase(history, qv::SiteDatabase::History, site()).ok()) << "not there yet";
    EXPECT_TRUE(qv::checkSeparateDatabase(master(), qv::SiteDatabase::User, site()).ok());

    // The history name becomes a symbolic link and the survey name a hard link to MASTER.MDB; both
    // are refused with the same message.
    ASSERT_TRUE(QFile::link(master(), history));
    ASSERT_EQ(::link(QFile::encodeName(master()).constData(), QFile::encodeName(survey).constData()), 0);
    EXPECT_EQ(qv::checkSeparateDatabase(history, qv::SiteDatabase::History, site()).error(),
              history + u" is the same file as "_s + master() + u", the site's user database; nothing was written."_s);
    EXPECT_EQ(qv::checkSeparateDatabase(survey, qv::SiteDatabase::Survey, site()).error(),
              survey + u" is the same file as "_s + master() + u", the site's user database; nothing was written."_s);
    // Once another of the site's databases is the same file, MASTER.MDB itself is refused as the
    // user database.
    EXPECT_FALSE(qv::checkSeparateDatabase(master(), qv::SiteDatabase::User, site()).ok());

    // The user database named by MASTER.ALT may be MASTER.MDB itself.
    QFile::remove(history);
    QFile::remove(survey);
    // The site names its user database "Master.Mdb", which differs from MASTER.MDB only in case,
    // and checking MASTER.MDB against it passes.
    const qv::SiteDatabases alternate = qv::SiteDatabases::inNetwork(dir.path(u"net/"_s), u"Master.Mdb"_s);
    EXPECT_TRUE(qv::checkSeparateDatabase(master(), qv::SiteDatabase::User, alternate).ok());
}

// Every module that opens the user or the history database for writing refuses a file that is
// another of the site's databases under another name, before anything is written: with
// TALYDATA.MDB or SURVEY.MDB a link to MASTER.MDB, no write meant for one lands in the other.
TEST_F(OwnFiles, TheDatabaseModulesWriteNoDatabaseThatIsAnotherOfTheSites)
{
    const QString net = dir.path(u"net/"_s);
    dir.write(u"net/UserDefs.Prn"_s, "\"QV000001\",\"Leeds\",\"Sales\",\"Clerk\"\r\n");
    const QString history = dir.path(u"net/TALYDATA.MDB"_s);
    const QString survey = dir.path(u"net/SURVEY.MDB"_s);
    const ino_t masterInode = inodeOf(master());

    struct Planting
    {
        const char* name;
        QString path;
        const char* kind; // as the refusal names the planted database
        bool symbolic;
    };
    const Planting plantings[] = {
        {"history database as a symbolic link", history, "the site's history database", true},
        {"history database as a hard link", history, "the site's history database", false},
        {"survey database as a hard link", survey, "the site's survey database", false},
        {"survey database as a symbolic link", survey, "the site's survey database", true},
    };
    struct ModuleWrite
    {
        const char* name;
        bool historyOnly; // writes the history database, so meets only a link planted there
        std::function<qv::Status()> write;
    };
    const ModuleWrite writes[] = {
        {"user database opened for writing", false, [&] { return qv::UserDatabase::open(master()).status(); }},
        {"the console's upgrade", false, [&] { return qv::upgradeUserDatabaseOnce(net, u"MASTER.MDB"_s); }},
        {"the builder's upgrade", false, [&] { return qv::ModifyMasterDatabase(net); }},
        {"the builder's import", false, [&] { return qv::UpdateMasterDatabase(net).status(); }},
        {"history database created", true, [&] { return qv::CreateHistoryDatabase(history); }},
        {"history database opened for writing", true, [&] { return qv::openHistoryForWriting(history).status(); }},
    };
    for (const Planting& p : plantings) {
        SCOPED_TRACE(p.name);
        if (p.symbolic) {
            ASSERT_TRUE(QFile::link(master(), p.path));
        } else {
            plant(AtName::HardLinkToMaster, p.path);
        }
        for (const ModuleWrite& w : writes) {
            SCOPED_TRACE(w.name);
            if (w.historyOnly && p.path != history)
                continue;
            const qv::Status written = w.write();
            ASSERT_FALSE(written.ok());
            // History writers name the planted path first and the user database second;
            // user-database writers name MASTER.MDB first, then the planted path and its kind.
            const QString refusal =
                w.historyOnly ? QString(p.path + u" is the same file as "_s + master() +
                                        u", the site's user database; nothing was written."_s)
                              : QString(master() + u" is the same file as "_s + p.path + u", "_s +
                                        QString::fromLatin1(p.kind) + u"; nothing was written."_s);
            EXPECT_TRUE(written.error().endsWith(refusal)) << written.error().toStdString();
            EXPECT_EQ(dir.read(u"net/MASTER.MDB"_s), masterBytes);
            EXPECT_EQ(inodeOf(master()), masterInode);
            // The planted link stays in place, is still of its kind, and still leads to
            // MASTER.MDB.
            EXPECT_EQ(kindAt(p.path), p.symbolic ? S_IFLNK : S_IFREG);
            EXPECT_EQ(inodeOf(p.path), masterInode);
        }
        // UpdateDB also refuses while the link is there, and leaves no Master.V50 file behind.
        EXPECT_FALSE(qv::UpdateDB(master()));
        EXPECT_FALSE(QFileInfo::exists(dir.path(u"net/Master.V50"_s)));
        // Reading is no write: the file is still the user database to the readers.
        EXPECT_TRUE(qv::UserDatabase::open(master(), qv::Database::Access::ReadOnly).ok());
        ASSERT_TRUE(QFile::remove(p.path));
    }

    // The console's user database under the name in MASTER.ALT is the same database, and may be
    // the same file as MASTER.MDB.
    const QString alternate = dir.path(u"net/Other.Mdb"_s);
    // Other.Mdb is a hard link to MASTER.MDB, and opening it as the user database for writing
    // succeeds.
    plant(AtName::HardLinkToMaster, alternate);
    auto opened = qv::UserDatabase::open(alternate);
    EXPECT_TRUE(opened.ok()) << opened.error().toStdString();
}

} // namespace
