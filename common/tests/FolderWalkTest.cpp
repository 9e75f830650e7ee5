/*
 * Checks how the file layer walks the folders below a registered network folder (NETDIR). Each
 * kind of replacement, append, removal, copy, move, folder making and cut-back is refused when a
 * level of the path below NETDIR is a link; the message names the link and the tree is left as it
 * was. A fixture builds NETDIR with user folders, a thousand folder, Samples, and a folder outside
 * it, and the tests place links with a helper. Other tests show that ordinary spellings of NETDIR
 * still reach their files, and that links outside NETDIR are followed. They also check that a file
 * standing in for a folder and a link being copied from are named, and how link messages and
 * NETDIR spellings come out.
 */
#include "common/files/FolderWalk.h"

#include "TempFolder.h"
#include "common/files/FileReplacement.h"
#include "common/IniFile.h"
#include "common/files/OwnFiles.h"
#include "common/files/Paths.h"
#include "common/TextFile.h"
#include "common/files/UserFolders.h"
#include "tests/support/TreeSnapshot.h"

#include <QDir>
#include <QFile>
#include <fcntl.h>
#include <unistd.h>
#include <functional>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// One way a program writes below NETDIR, given the file's path and the temporary folder that
// holds NETDIR and the files the copy and the move take.
struct Write
{
    const char* name;
    // It takes the file's path and the temporary folder's root; only the copy and the move use the
    // root, to find their source.
    std::function<qv::Status(const QString& path, const QString& root)> run;
};

// An empty set of site databases, passed to the writes that take one.
const qv::SiteDatabases NoDatabases;

// Ten ways of changing the tree, and a link below NETDIR must stop each of them.
const Write Writes[] = {
    {"replacement", [](const QString& path, const QString&) { return qv::replaceFileBytes(path, "new\r\n"); }},
    {"own-file replacement",
     [](const QString& path, const QString&) { return qv::replaceOwnFile(path, "new\r\n", NoDatabases); }},
    {"settings write",
     [](const QString& path, const QString&) {
         // The own-file settings write goes through the INI layer, so that layer too is held to
         // the same walk as the plain replacement.
         return qv::IniFile(path).ownFile(NoDatabases).write(u"MAIN"_s, u"LEVELS"_s, u"3"_s);
     }},
    {"append", [](const QString& path, const QString&) { return qv::appendFileBytes(path, "added\r\n"); }},
    {"own-file append",
     [](const QString& path, const QString&) { return qv::appendOwnTextLines(path, {u"added"_s}, NoDatabases, qv::SettingsBound); }},
    {"removal", [](const QString& path, const QString&) { return qv::removeFile(path); }},
    {"copy onto it",
     [](const QString& path, const QString& root) {
         // The source lies outside NETDIR, so only the target's path holds the link.
         return qv::copyFileKeepTime(root + u"outside-source.txt"_s, path);
     }},
    {"move onto it",
     [](const QString& path, const QString& root) { return qv::moveFile(root + u"net/moved.txt"_s, path); }},
    {"folder made in it", [](const QString& path, const QString&) { return qv::makeFolders(path + u".d/inner"_s); }},
    {"cut back", [](const QString& path, const QString&) { return qv::cutBack(qv::AppendPoint{path, 0, {}}); }},
};

// A network folder (NETDIR) with two users, a thousand folder, Samples, and a folder outside it;
// a link is put at one level below NETDIR.
class FolderWalk : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // NETDIR ends in a slash, so paths below it are formed by appending.
        net = dir.mkdir(u"net"_s) + u'/';
        // NETDIR is registered before any write, so the walk treats these paths as lying below a
        // network folder.
        qv::addNetworkFolder(net);
        dir.write(u"net/QV000001.DIR/LAST.INI"_s, "[MAIN]\r\nLEVELS=1\r\n");
        dir.write(u"net/QV000001.DIR/PRNOTES.TXT"_s, "user 1\r\n");
        // A folder beside LAST.INI, so the folder-making write meets an existing level when it
        // goes through a link to QV000001.DIR.
        dir.write(u"net/QV000001.DIR/LAST.INI.d/keep"_s, "x");
        dir.write(u"net/001000/QV001001.DIR/LAST.INI"_s, "[MAIN]\r\nLEVELS=2\r\n");
        dir.write(u"net/Samples/Design.Rep"_s, "preview");
        dir.write(u"net/LAST.INI"_s, "netdir's own\r\n");
        dir.write(u"net/PRNOTES.TXT"_s, "netdir's notes\r\n");
        // The source of the move, which must still be here after a refused move.
        dir.write(u"net/moved.txt"_s, "to move");
        dir.write(u"outside/QV001002.DIR/LAST.INI"_s, "[MAIN]\r\nLEVELS=4\r\n");
        dir.write(u"outside/LAST.INI"_s, "[MAIN]\r\nLEVELS=5\r\n");
        dir.write(u"outside/PRNOTES.TXT"_s, "outside notes\r\n");
        dir.write(u"outside-source.txt"_s, "source");
    }

    void link(const QString& at, const QString& target)
    {
        ASSERT_TRUE(QFile::link(target, dir.path(at))) << at.toStdString();
    }

    TempFolder dir;
    QString net;
};

TEST_F(FolderWalk, NothingIsWrittenThroughALinkAtAnyLevelBelowNetdir)
{
    const struct
    {
        const char* name;
        QString link;   // the level that is a link, relative to the temporary folder
        QString target; // where it leads
        QString file;   // the file written, relative to NETDIR
    } levels[] = {
        {"user folder to another user's folder", u"net/QV000004.DIR"_s, u"QV000001.DIR"_s, u"QV000004.DIR/LAST.INI"_s},
        {"user folder to NETDIR", u"net/QV000004.DIR"_s, u"."_s, u"QV000004.DIR/PRNOTES.TXT"_s},
        {"user folder to a folder outside", u"net/QV000004.DIR"_s, u"../outside"_s, u"QV000004.DIR/LAST.INI"_s},
        {"thousand folder to a folder outside", u"net/002000"_s, u"../outside"_s, u"002000/QV001002.DIR/LAST.INI"_s},
        {"Samples to NETDIR", u"net/Samples2"_s, u"."_s, u"Samples2/LAST.INI"_s},
        {"user folder in other letter case", u"net/QV000004.DIR"_s, u"QV000001.DIR"_s, u"qv000004.dir/last.ini"_s},
    };
    // Each level puts its link in place and tries every write through it, then removes the link
    // before the next level reuses the name.
    for (const auto& level : levels) {
        link(level.link, level.target);
        for (const Write& write : Writes) {
            SCOPED_TRACE(std::string(level.name) + ", " + write.name);
            // The snapshot covers the whole temporary folder, so the comparison shows that nothing
            // changed anywhere, outside NETDIR included.
            const auto before = qv::test::snapshotTree(dir.root());
            const qv::Status written = write.run(net + level.file, dir.root());
            ASSERT_FALSE(written.ok());
            // Whatever the write was, the message must name the link by its full path.
            EXPECT_TRUE(written.error().contains(dir.path(level.link) + u" is a link to "_s))
                << written.error().toStdString();
            EXPECT_EQ(qv::test::snapshotTree(dir.root()), before);
        }
        // QFile::remove deletes the link itself, not what it leads to.
        QFile::remove(dir.path(level.link));
    }
}

TEST_F(FolderWalk, AnOrdinarySiteIsWrittenAsBefore)
{
    // NETDIR reached through a link (a mounted share), names in other letter case, and NETDIR
    // spelt with empty steps: each reaches the same files.
    link(u"share"_s, u"net"_s);
    // The share is registered as a network folder too, so paths through it are walked as paths
    // below NETDIR.
    qv::addNetworkFolder(dir.path(u"share"_s));
    // Four spellings: NETDIR itself, the share in lower case, empty and dot steps, and
    // backslashes; the last reaches the thousand folder's user.
    const QStringList spellings{net + u"QV000001.DIR/LAST.INI"_s, dir.path(u"share/qv000001.dir/last.ini"_s),
                                 dir.root() + u"/net//QV000001.DIR/./LAST.INI"_s,
                                dir.path(u"net\\001000\\QV001001.DIR\\LAST.INI"_s)};
    for (const QString& path : spellings) {
        SCOPED_TRACE(path.toStdString());
        // Each path is replaced and then appended to, so the file ends up with the replaced line
        // followed by the added one.
        ASSERT_TRUE(qv::replaceFileBytes(path, "replaced\r\n").ok());
        ASSERT_TRUE(qv::appendFileBytes(path, "added\r\n").ok());
        // resolvePath turns the spelling into the real path, so the bytes can be read back
        // whatever letter case it used.
        EXPECT_EQ(qv::test::readBytes(qv::resolvePath(path)), "replaced\r\nadded\r\n");
    }
    EXPECT_EQ(dir.read(u"net/QV000001.DIR/LAST.INI"_s), "replaced\r\nadded\r\n");
    // A folder made below NETDIR, and a file removed from it.
    ASSERT_TRUE(qv::makeFolders(net + u"002000/QV002001.DIR"_s).ok());
    ASSERT_TRUE(qv::replaceFileBytes(net + u"002000/QV002001.DIR/LAST.INI"_s, "new").ok());
    EXPECT_TRUE(qv::removeFile(net + u"002000/QV002001.DIR/LAST.INI"_s).ok());
    EXPECT_FALSE(QFileInfo::exists(net + u"002000/QV002001.DIR/LAST.INI"_s));
    // With true as its second argument, removing a file that is not there reports success.
    EXPECT_TRUE(qv::removeFile(net + u"002000/QV002001.DIR/gone"_s, true).ok());
}

TEST_F(FolderWalk, OutsideNetdirAWriteFollowsLinksAsTheSystemDoes)
{
    link(u"linked-out"_s, u"outside"_s);
    ASSERT_TRUE(qv::replaceFileBytes(dir.path(u"linked-out/LAST.INI"_s), "through\r\n").ok());
    EXPECT_EQ(dir.read(u"outside/LAST.INI"_s), "through\r\n");
    // A path outside every registered network folder has no network folder; a path below NETDIR
    // gives NETDIR without its trailing slash.
    EXPECT_TRUE(qv::networkFolderOf(dir.path(u"linked-out/LAST.INI"_s)).isEmpty());
    EXPECT_EQ(qv::networkFolderOf(net + u"QV000001.DIR/LAST.INI"_s), dir.path(u"net"_s));
}

TEST_F(FolderWalk, ALevelThatIsNoFolderIsNamed)
{
    // A file stands where a user folder belongs, so the walk must name it rather than go into it.
    dir.write(u"net/QV000005.DIR"_s, "a file where a folder belongs");
    const qv::Status written = qv::replaceFileBytes(net + u"QV000005.DIR/LAST.INI"_s, "x");
    ASSERT_FALSE(written.ok());
    EXPECT_EQ(written.error(), net + u"QV000005.DIR is a file, not a folder"_s);
    // A missing folder is what the system says of it, naming the file.
    const qv::Status missing = qv::replaceFileBytes(net + u"QV000006.DIR/LAST.INI"_s, "x");
    // For a folder that is not there, the system's text is given with the full file path.
    EXPECT_EQ(missing.error(), u"Cannot write "_s + net + u"QV000006.DIR/LAST.INI: No such file or directory"_s);
}

TEST_F(FolderWalk, CopiesOutOfANetworkTakeOrdinaryFilesOnly)
{
    // A relative link inside NETDIR, under the name of a program file, that leads to a user's
    // settings file.
    link(u"net/QVSETUP.EXE"_s, u"QV000001.DIR/LAST.INI"_s);
    const QString target = dir.mkdir(u"disk"_s) + u"/QVSETUP.EXE"_s;
    // OrdinaryOnly refuses the link, and the target must not be made.
    const qv::Status copied = qv::copyFileKeepTime(net + u"QVSETUP.EXE"_s, target, qv::CopySource::OrdinaryOnly);
    ASSERT_FALSE(copied.ok());
    EXPECT_TRUE(copied.error().startsWith(u"Cannot copy "_s + net + u"QVSETUP.EXE: it is a link to "_s))
        << copied.error().toStdString();
    EXPECT_FALSE(QFileInfo::exists(target));
    // Below a network folder no file is read through a link at its name, by a copy that may take any
    // file either.
    const qv::Status any = qv::copyFileKeepTime(net + u"QVSETUP.EXE"_s, target);
    // Even without OrdinaryOnly, a source below a network folder is not read through a link; the
    // message gives where the link leads as it stores it.
    EXPECT_EQ(any.error(), u"Cannot copy "_s + net +
                               u"QVSETUP.EXE: it is a link to QV000001.DIR/LAST.INI, and no file in the network "
                               u"folder is read through a link"_s);
    EXPECT_FALSE(QFileInfo::exists(target));
}

TEST_F(FolderWalk, AUserFolderLinkIsLeftWhenItsUserIsDeleted)
{
    link(u"net/QV000004.DIR"_s, u"QV000001.DIR"_s);
    const auto before = qv::test::snapshotTree(dir.root());
    // Nothing is deleted, the refusal names the link, and the snapshot shows that the other user's
    // files stayed.
    const qv::UserFolderEmptying emptied = qv::emptyUserFolder(net, u"QV000004.DIR"_s);
    EXPECT_EQ(emptied.deleted, 0);
    EXPECT_EQ(emptied.refusedAt, net + u"QV000004.DIR"_s);
    EXPECT_TRUE(emptied.refusal.startsWith(net + u"QV000004.DIR is a link to "_s)) << emptied.refusal.toStdString();
    EXPECT_EQ(qv::test::snapshotTree(dir.root()), before);
}

// A link seen at a name is named with where it leads; one gone again (or no link any more) when
// where it leads is read is said as it was seen, never as "is a link to " and nothing.
TEST(LinkWords, ALinkGoneAgainIsSaidAsSeen)
{
    TempFolder dir;
    const QString target = dir.write(u"target.txt"_s, "t");
    const QString at = dir.path(u"name"_s);
    // The message for a name that was a link when seen but no longer one when where it led was
    // read.
    const QString gone = at + u" is a link that was gone again a moment later, when where it led was read "
                              u"(something is changing it)"_s;
    const struct
    {
        const char* name;
        std::function<void()> make;
        QString said;
        QString saidAt; // where it leads read through the folder: as the link holds it
    } cases[] = {
        {"a link, absolute", [&] { ASSERT_TRUE(QFile::link(target, at)); }, at + u" is a link to "_s + target,
         at + u" is a link to "_s + target},
        {"a link, relative",
         [&] { ASSERT_EQ(::symlink("target.txt", QFile::encodeName(at).constData()), 0); },
         at + u" is a link to "_s + target, at + u" is a link to target.txt"_s},
        {"gone again", [] {}, gone, gone},
        {"a folder again", [&] { dir.mkdir(u"name"_s); }, gone, gone},
    };
    // A handle on the folder, for the variant that reads the link relative to it.
    const qv::FolderHandle folder(::open(QFile::encodeName(dir.root()).constData(), O_RDONLY | O_DIRECTORY));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The cases run in order against the same name, each leaving it clear for the next; the
        // gone-again case makes nothing, and the folder case makes a folder there.
        c.make();
        // linkMessage gives a relative target as a full path, while linkMessageAt gives it as the
        // link holds it, as in the relative case.
        EXPECT_EQ(qv::linkMessage(at), c.said);
        EXPECT_EQ(qv::linkMessageAt(folder.fd(), "name", at), c.saidAt);
        // The name may hold a link, a folder, or nothing after the gone-again case; any of these
        // leaves it clear for the next case.
        ASSERT_TRUE(QFile::remove(at) || QDir(at).removeRecursively() || !QFileInfo::exists(at));
    }
}

TEST(NetDirSpelling, EmptyStepsAreOneFolder)
{
    const struct
    {
        QString stored, folder;
    } cases[] = {
        {u"/mnt/qv//net//"_s, u"/mnt/qv/net/"_s},  {u"/mnt/qv/./net"_s, u"/mnt/qv/net/"_s},
        {u"/mnt/qv/net/."_s, u"/mnt/qv/net/"_s},   {u"\\mnt\\qv\\net\\."_s, u"/mnt/qv/net/"_s},
        {u"/mnt/qv/net"_s, u"/mnt/qv/net/"_s},     {u"/mnt/qv/../qv/net/"_s, u"/mnt/qv/../qv/net/"_s},
    };
    // Empty and dot steps collapse, backslashes become slashes, and a trailing slash is added,
    // while a ".." step is left as written.
    for (const auto& c : cases)
        EXPECT_EQ(qv::netDirFolder(c.stored), c.folder) << c.stored.toStdString();
}

TEST(NetDirSpelling, TheCaseBlindLookupGoesPastEmptySteps)
{
    TempFolder dir;
    dir.write(u"net/MASTER.MDB"_s, "db");
    const QString expected = dir.path(u"net/MASTER.MDB"_s);
    const QStringList spellings{dir.root() + u"/net//Master.Mdb"_s, dir.root() + u"./net/./master.mdb"_s,
                                dir.root() + u"net/./MASTER.mdb"_s};
    for (const QString& spelt : spellings) {
        // resolvePath looks names up regardless of letter case and past empty and dot steps.
        const QString resolved = qv::resolvePath(spelt);
        // Comparing canonical paths lets the resolved spelling differ in form while still naming
        // the same file.
        EXPECT_EQ(QFileInfo(resolved).canonicalFilePath(), QFileInfo(expected).canonicalFilePath()) << spelt.toStdString();
        EXPECT_TRUE(QFileInfo(resolved).isFile()) << resolved.toStdString();
    }
}

} // namespace
