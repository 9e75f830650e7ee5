/*
 * Checks the path helpers against real files in a temporary folder. It covers backslashes turned
 * into slashes, names matched one component at a time without regard to case, hidden dot files and
 * listings. It also covers copies that keep the modification time and lose nothing on failure, a
 * copy read through a folder descriptor opened earlier, and whether one path lies inside another.
 * Each test builds its own tree with TempFolder, dangling links included, so every check rests on
 * what actually stands on disk.
 */
#include "common/files/Paths.h"

#include "TempFolder.h"
#include "common/files/FolderWalk.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

TEST(Paths, BackslashesBecomeSlashes)
{
    // Only the separators change: the drive letter and the trailing separator are kept as given.
    EXPECT_EQ(qv::localPath(u"F:\\QV\\QV000001.DIR\\"_s), u"F:/QV/QV000001.DIR/"_s);
}

TEST(Paths, NetDirFolderEndsWithASlashUnlessEmpty)
{
    EXPECT_EQ(qv::netDirFolder(u"F:\\QV"_s), u"F:/QV/"_s);
    // A path that already ends in a slash gets no second one.
    EXPECT_EQ(qv::netDirFolder(u"/srv/qv/"_s), u"/srv/qv/"_s);
    EXPECT_EQ(qv::netDirFolder(u"F:\\QV\\"_s), u"F:/QV/"_s);
    // An empty setting stays empty instead of becoming a lone slash.
    EXPECT_EQ(qv::netDirFolder(QString()), QString());
}

TEST(Paths, ResolvesEachExistingComponentWithoutCase)
{
    TempFolder dir;
    // write creates the folders on the way, so this one call lays down the whole tree the cases
    // resolve against.
    dir.write(u"Net/001000/QV001001.DIR/LAST.INI"_s, "x");
    const QString root = dir.root();
    const struct
    {
        QString given, resolved;
    } cases[] = {
        {u"net/001000/qv001001.dir/last.ini"_s, u"Net/001000/QV001001.DIR/LAST.INI"_s},
        {u"NET\\001000\\Qv001001.Dir"_s, u"Net/001000/QV001001.DIR"_s},
        // What does not exist keeps the caller's spelling.
        {u"net/New/Sub/File.Txt"_s, u"Net/New/Sub/File.Txt"_s},
        {u"net/001000/qv001001.dir/New.ini"_s, u"Net/001000/QV001001.DIR/New.ini"_s},
        {u"Net/"_s, u"Net/"_s},
    };
    // The root is prepended to both sides, so only the part below it is matched without case; the
    // last case shows that a trailing slash survives.
    for (const auto& c : cases)
        EXPECT_EQ(qv::resolvePath(root + c.given), root + c.resolved) << c.given.toStdString();
}

// One listing answers for many names exactly as resolvePath answers for each: the exact name
// while it exists, else the first entry named alike in name order (a dangling link included).
TEST(Paths, FolderListingFindsWhatResolvePathFinds)
{
    TempFolder dir;
    dir.write(u"Net/Plain.RPT"_s, "x");
    // TWO.rpt and two.RPT differ only in case, so "two.rpt" has two candidates, and both functions
    // must pick the same one.
    dir.write(u"Net/TWO.rpt"_s, "x");
    dir.write(u"Net/two.RPT"_s, "x");
    dir.write(u"Net/Sub/Inner.RPT"_s, "x");
    // Two dangling links: Dangling.RPT alone, and DUP.RPT beside a regular dup.rpt, so a link that
    // leads nowhere still counts as an entry when names collide.
    ASSERT_TRUE(QFile::link(dir.path(u"gone"_s), dir.path(u"Net/Dangling.RPT"_s)));
    ASSERT_TRUE(QFile::link(dir.path(u"gone"_s), dir.path(u"Net/DUP.RPT"_s)));
    dir.write(u"Net/dup.rpt"_s, "x");
    // Names beyond ASCII fold by code point; an ASCII name may match one of them (the Kelvin sign
    // folds to 'k').
    dir.write(u"Net/\u00C4rger.RPT"_s, "x");
    dir.write(u"Net/\u212Aey.RPT"_s, "x");
    const QString net = dir.root() + u"Net/"_s;
    const qv::FolderListing listing(net);
    for (const QString& name : {u"Plain.RPT"_s, u"plain.rpt"_s, u"two.rpt"_s, u"TWO.rpt"_s, u"two.RPT"_s,
                                u"Sub"_s, u"SUB"_s, u"dangling.rpt"_s, u"Dangling.RPT"_s, u"dup.rpt"_s,
                                u"Dup.Rpt"_s, u"Missing.RPT"_s, u"Plain.RP"_s, u"\u00E4rger.rpt"_s,
                                u"\u00C4RGER.RPT"_s, u"key.rpt"_s, u"KEY.RPT"_s, u"\u212Aey.rpt"_s}) {
        const QFileInfo* entry = listing.find(name);
        // When the listing finds nothing, the expected path is the name as given, because
        // resolvePath keeps a missing name's spelling; "Plain.RP" checks that a mere prefix does
        // not match.
        EXPECT_EQ(entry ? net + entry->fileName() : net + name, qv::resolvePath(net + name)) << name.toStdString();
    }
    // A listing of a folder that does not exist finds nothing instead of failing.
    EXPECT_EQ(qv::FolderListing(net + u"Gone/"_s).find(u"Plain.RPT"_s), nullptr);
}

TEST(Paths, HiddenFilesAreDotFiles)
{
    TempFolder dir;
    dir.write(u".hidden"_s, "x");
    dir.write(u"Plain"_s, "x");
    dir.mkdir(u"Folder"_s);
    dir.mkdir(u".cache"_s);
    QFile::link(dir.path(u"gone"_s), dir.path(u"Dangling"_s));
    // "plain" finds Plain: the match ignores case.
    EXPECT_TRUE(qv::fileExists(dir.path(u"plain"_s)));
    EXPECT_FALSE(qv::fileExists(dir.path(u".hidden"_s)));
    EXPECT_TRUE(qv::fileExists(dir.path(u".HIDDEN"_s), true));
    // Even with dot names allowed, a folder is not a file.
    EXPECT_FALSE(qv::fileExists(dir.path(u"folder"_s), true));
    EXPECT_TRUE(qv::folderExists(dir.path(u"FOLDER"_s)));
    EXPECT_FALSE(qv::folderExists(dir.path(u"plain"_s)));
    // The dangling link appears in neither list, and dot entries are listed like any other.
    EXPECT_EQ(qv::listFiles(dir.root()), (QStringList{u".hidden"_s, u"Plain"_s}));
    EXPECT_EQ(qv::listFolders(dir.root()), (QStringList{u".cache"_s, u"Folder"_s}));
}

TEST(Paths, CopyKeepsTheLastWriteTimeAndReplacesTheTarget)
{
    TempFolder dir;
    const QString source = dir.write(u"TALY001.QVL"_s, "new");
    // A fixed stamp far from now, so a copy that took the current time cannot match by chance.
    const QDateTime stamp(QDate(1998, 3, 14), QTime(9, 5, 7));
    {
        // The block closes the file before the copy reads it.
        QFile file(source);
        ASSERT_TRUE(file.open(QIODevice::ReadWrite));
        ASSERT_TRUE(file.setFileTime(stamp, QFileDevice::FileModificationTime));
    }
    // The target already exists in another case; the copy must overwrite it and not create a
    // second file.
    dir.write(u"Target/taly001.qvl"_s, "old contents");
    ASSERT_TRUE(qv::copyFileKeepTime(source, dir.path(u"target/TALY001.QVL"_s)).ok());
    EXPECT_EQ(dir.read(u"Target/taly001.qvl"_s), QByteArray("new"));
    EXPECT_EQ(QFileInfo(dir.path(u"Target/taly001.qvl"_s)).lastModified(), stamp);
}

TEST(Paths, CopyFailuresLoseNothing)
{
    TempFolder dir;
    const QString source = dir.write(u"A.TXT"_s, "keep");
    EXPECT_FALSE(qv::copyFileKeepTime(dir.path(u"missing"_s), dir.path(u"B.TXT"_s)).ok());
    // "a.txt" resolves to A.TXT itself, so this copies a file onto itself; the next check shows
    // its contents survive the refusal.
    EXPECT_FALSE(qv::copyFileKeepTime(source, dir.path(u"a.txt"_s)).ok());
    EXPECT_EQ(dir.read(u"A.TXT"_s), QByteArray("keep"));
    EXPECT_FALSE(qv::copyFileKeepTime(source, dir.path(u"nofolder/B.TXT"_s)).ok());
}

// A copy out of a folder opened already copies that folder's file, also once the folder's path has
// been swapped for a link to another folder, and refuses a link at the name.
TEST(Paths, ACopyFromAnOpenFolderCopiesThatFoldersFile)
{
    TempFolder dir;
    dir.write(u"user/LOG.QVL"_s, "own");
    dir.write(u"other/LOG.QVL"_s, "another's");
    dir.mkdir(u"copy"_s);
    // The descriptor is taken before the path is swapped, so it keeps pointing at the original
    // folder whatever the name later leads to.
    const qv::FolderHandle user(::open(QFile::encodeName(dir.path(u"user"_s)).constData(), O_RDONLY | O_DIRECTORY));
    ASSERT_TRUE(user.isOpen());
    ASSERT_TRUE(QDir().rename(dir.path(u"user"_s), dir.path(u"aside"_s)));
    ASSERT_TRUE(QFile::link(dir.path(u"other"_s), dir.path(u"user"_s)));

    // The second argument names the file relative to the descriptor; the third is the path used in
    // messages, as the refusal below shows.
    const qv::Status copied = qv::copyFileKeepTimeAt(user.fd(), "LOG.QVL", dir.path(u"user/LOG.QVL"_s),
                                                     dir.path(u"copy/LOG.QVL"_s));
    ASSERT_TRUE(copied.ok()) << copied.error().toStdString();
    EXPECT_EQ(dir.read(u"copy/LOG.QVL"_s), QByteArray("own"));

    // This link is reached through the descriptor, and its target text is quoted as written in the
    // refusal.
    ASSERT_EQ(::symlink("../other/LOG.QVL", QFile::encodeName(dir.path(u"aside/LINK.QVL"_s)).constData()), 0);
    const qv::Status link = qv::copyFileKeepTimeAt(user.fd(), "LINK.QVL", dir.path(u"user/LINK.QVL"_s),
                                                   dir.path(u"copy/LINK.QVL"_s));
    EXPECT_EQ(link.error().toStdString(),
              u"Cannot copy %1: it is a link to ../other/LOG.QVL"_s.arg(dir.path(u"user/LINK.QVL"_s)).toStdString());
    EXPECT_FALSE(QFileInfo::exists(dir.path(u"copy/LINK.QVL"_s)));
}

TEST(Paths, IsInsideFollowsDotsAndLinks)
{
    TempFolder dir;
    dir.mkdir(u"Net/QV000001.DIR"_s);
    dir.mkdir(u"Other"_s);
    QFile::link(dir.path(u"Other"_s), dir.path(u"Net/link"_s));
    const QString net = dir.path(u"Net"_s);
    const struct
    {
        QString path;
        bool inside;
    } cases[] = {
        {u"Net/QV000001.DIR"_s, true}, {u"net/qv000001.dir/"_s, true},
        {u"Net/New.grp"_s, true},      {u"Net"_s, true},
        {u"Net/../Other"_s, false},    {u"Net/link/x"_s, false},
        {u"Network"_s, false},
    };
    // The cases cover a match regardless of case, a child that does not exist yet, the folder
    // itself, ".." climbing out, a link leading out, and Network, which shares Net's prefix
    // without lying below it.
    for (const auto& c : cases)
        EXPECT_EQ(qv::isInside(dir.path(c.path), net), c.inside) << c.path.toStdString();
}
