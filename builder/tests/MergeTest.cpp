#include "BuilderFixture.h"
#include "NetworkMerge.h"

#include "common/files/FolderWalk.h"
#include "common/files/ReadBounds.h"
#include "tests/support/DamagedPages.h"
#include "tests/support/FileBytes.h"
#include "tests/support/PipeDeadline.h"
#include "tests/support/TreeSnapshot.h"

#include <QDateTime>
#include <QFileInfo>
#include <functional>
#include <sys/stat.h>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using namespace tessaron;
using namespace tessaron::test;

namespace {

const QDateTime OldTime(QDate(2025, 1, 2), QTime(10, 30, 0));

class MergeTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        QDir().mkpath(netDir());
        qv::addNetworkFolder(netDir()); // as Tessaron makes its NETDIR one
    }

    QString path(const QString& relative) const { return m_root.path() + u'/' + relative; }
    QString netDir() const { return path(u"merged/"_s); }

    void writeOldFile(const QString& relative, const QByteArray& bytes)
    {
        writeBytes(path(relative), bytes);
        QFile file(path(relative));
        ASSERT_TRUE(file.open(QIODevice::ReadWrite));
        ASSERT_TRUE(file.setFileTime(OldTime, QFileDevice::FileModificationTime));
    }

    // Network 1: three real users around a free slot; network 2: one user and one above 1000.
    void makeTwoNetworks()
    {
        makeNetwork(path(u"net1/"_s), {person(u"Adams"_s, u"Ann"_s, u"A"_s), person(QString(), QString()),
                                       person(u"Baker"_s, u"Bob"_s), person(u"Clark"_s, u"Cy"_s)});
        makeNetwork(path(u"net2/"_s), {person(u"Davis"_s, u"Di"_s)});
        qv::UserRecord evans = person(u"Evans"_s, QString()); // no first name, no middle initial
        evans.subDir = u"QV001001.DIR"_s;
        addUser(path(u"net2/"_s), evans);
        writeOldFile(u"net1/QV000001.DIR/20250102.QVL"_s, "alert log of Adams\r\n");
        writeOldFile(u"net1/QV000001.DIR/.hidden"_s, "hidden\r\n");
        writeOldFile(u"net1/QV000001.DIR/old/20200101.QVL"_s, "in a sub-folder\r\n");
        writeOldFile(u"net2/001000/QV001001.DIR/TALY005.QVT"_s, "activity log of Evans\r\n");
    }

    QList<NetworkEntry> twoNetworks() const
    {
        // The second folder lacks its trailing separator, as a hand-written list may.
        return {{path(u"net1/"_s), u"AB"_s, u"Sales"_s}, {path(u"net2"_s), u"CD"_s, u"Support"_s}};
    }

    QTemporaryDir m_root;
    RecordingProgress m_progress;
};

TEST_F(MergeTest, TwoNetworksGiveRenumberedUsersGroupsAndCopiedFolders)
{
    makeTwoNetworks();
    // What an earlier network left in the merged folder.
    writeBytes(path(u"merged/TALYDATA.MDB"_s), "old history");
    writeBytes(path(u"merged/QV000009.DIR/20240101.QVL"_s), "old log");
    writeBytes(path(u"merged/001000/QV001500.DIR/20240101.QVL"_s), "old log above 1000");
    writeBytes(path(u"merged/Samples/Old.Rep"_s), "preview");
    writeBytes(path(u"merged/NETWORKS.LST"_s), "\"x\",\"y\",\"z\"\r\n");

    const auto merged = MergeNetworks(netDir(), twoNetworks(), m_progress);
    ASSERT_TRUE(merged.ok()) << merged.error().toStdString();
    EXPECT_EQ(merged->usersMerged, 5);
    EXPECT_TRUE(merged->problems.isEmpty()) << merged->problems.join(u'\n').toStdString();

    QStringList rows;
    for (const qv::UserRecord& user : usersBySubDir(netDir() + u"MASTER.MDB"_s))
        rows << user.subDir + u' ' + user.userId + u' ' + user.lastName;
    EXPECT_EQ(rows, QStringList({u"QV000001.DIR AB000001 Adams"_s, u"QV000002.DIR AB000003 Baker"_s,
                                 u"QV000003.DIR AB000004 Clark"_s, u"QV000004.DIR CD000001 Davis"_s,
                                 u"QV000005.DIR CD001001 Evans"_s}));

    EXPECT_EQ(memberIds(groupMembers(netDir() + u"Everyone.grp"_s)),
              QStringList({u"QV000001.DIR=AB000001"_s, u"QV000002.DIR=AB000003"_s, u"QV000003.DIR=AB000004"_s,
                           u"QV000004.DIR=CD000001"_s, u"QV000005.DIR=CD001001"_s}));
    EXPECT_EQ(
        memberIds(groupMembers(netDir() + u"Sales.Grp"_s)),
        QStringList({u"QV000001.DIR=AB000001"_s, u"QV000002.DIR=AB000003"_s, u"QV000003.DIR=AB000004"_s}));
    const auto support = groupMembers(netDir() + u"Support.Grp"_s);
    EXPECT_EQ(memberIds(support), QStringList({u"QV000004.DIR=CD000001"_s, u"QV000005.DIR=CD001001"_s}));
    // Empty name parts are stored as the console stores them, as one blank.
    ASSERT_EQ(support.size(), 2);
    EXPECT_EQ(support[1].lastName, u"Evans"_s);
    EXPECT_EQ(support[1].firstName, u" "_s);
    EXPECT_EQ(support[1].middleInit, u" "_s);

    // Files are copied with their last-write time, hidden ones included, sub-folders not;
    // the user above 1000 is found in its thousand-level folder.
    const QFileInfo copied(path(u"merged/QV000001.DIR/20250102.QVL"_s));
    ASSERT_TRUE(copied.exists());
    EXPECT_EQ(copied.lastModified(), OldTime);
    EXPECT_TRUE(QFileInfo::exists(path(u"merged/QV000001.DIR/.hidden"_s)));
    EXPECT_FALSE(QFileInfo::exists(path(u"merged/QV000001.DIR/old"_s)));
    EXPECT_EQ(readBytes(path(u"merged/QV000005.DIR/TALY005.QVT"_s)), QByteArray("activity log of Evans\r\n"));
    EXPECT_EQ(QFileInfo(path(u"merged/QV000005.DIR/TALY005.QVT"_s)).lastModified(), OldTime);
    for (const QString& folder : {u"QV000002.DIR"_s, u"QV000003.DIR"_s, u"QV000004.DIR"_s})
        EXPECT_TRUE(QFileInfo(path(u"merged/"_s + folder)).isDir()) << folder.toStdString();

    // The earlier content is gone, thousand-level folders included; the list file stays.
    for (const QString& gone : {u"TALYDATA.MDB"_s, u"QV000009.DIR"_s, u"001000"_s, u"Samples"_s})
        EXPECT_FALSE(QFileInfo::exists(path(u"merged/"_s + gone))) << gone.toStdString();
    EXPECT_TRUE(QFileInfo::exists(path(u"merged/NETWORKS.LST"_s)));
    // The old networks are only read.
    EXPECT_EQ(usersBySubDir(path(u"net1/MASTER.MDB"_s)).size(), 4);

    EXPECT_EQ(m_progress.statuses(),
              QStringList({u"Merging: "_s + path(u"net1/"_s), u"Merging: "_s + path(u"net2"_s)}));
    EXPECT_EQ(m_progress.databaseValues(), QList<int>({0, 50}));
    // Network 1 has four slots (one free), network 2 two.
    EXPECT_EQ(m_progress.executeValues(), QList<int>({25, 50, 75, 50, 100}));
}

TEST_F(MergeTest, AUserWhoseRowIsRefusedIsLeftOutWhole)
{
    // The same prefix and old number in two networks give the same User_Id; a last name that
    // merely begins with "z-" is a real user, the placeholder of free slots is not.
    makeNetwork(path(u"net1/"_s), {person(u"Adams"_s, u"Ann"_s)});
    makeNetwork(path(u"net2/"_s),
                {person(u"Twin"_s, u"Tim"_s), person(u"z-Zed"_s, u"Zoe"_s), person(QString(), QString())});
    const QList<NetworkEntry> networks = {{path(u"net1/"_s), u"AB"_s, u"One"_s},
                                          {path(u"net2/"_s), u"AB"_s, u"Two"_s}};

    const auto merged = MergeNetworks(netDir(), networks, m_progress);
    ASSERT_TRUE(merged.ok()) << merged.error().toStdString();
    EXPECT_EQ(merged->usersMerged, 2);
    ASSERT_EQ(merged->problems.size(), 1) << merged->problems.join(u'\n').toStdString();
    EXPECT_TRUE(merged->problems[0].contains(u"Twin"_s)) << merged->problems[0].toStdString();
    // The z- user is merged into Users but kept out of the group files, which take such names for
    // free slots: a notice names the user and both files.
    ASSERT_EQ(merged->notices.size(), 1);
    for (const QString& part : {u"z-Zed, Zoe"_s, u"QV000002.DIR"_s, u"Everyone.grp and Two.Grp"_s})
        EXPECT_TRUE(merged->notices[0].contains(part)) << merged->notices[0].toStdString();

    QStringList rows;
    for (const qv::UserRecord& user : usersBySubDir(netDir() + u"MASTER.MDB"_s))
        rows << user.subDir + u' ' + user.userId + u' ' + user.lastName;
    EXPECT_EQ(rows, QStringList({u"QV000001.DIR AB000001 Adams"_s, u"QV000002.DIR AB000002 z-Zed"_s}));
    EXPECT_EQ(memberIds(groupMembers(netDir() + u"Everyone.grp"_s)),
              QStringList({u"QV000001.DIR=AB000001"_s}));
    EXPECT_TRUE(groupMembers(netDir() + u"Two.Grp"_s).isEmpty());
    EXPECT_FALSE(QFileInfo::exists(path(u"merged/QV000003.DIR"_s)));
}

TEST_F(MergeTest, AnUnsoundListIsRefusedBeforeAnythingIsTouched)
{
    makeNetwork(path(u"net1/"_s), {person(u"Adams"_s, u"Ann"_s)});
    QDir().mkpath(path(u"empty"_s));
    makeNetwork(path(u"merged/inner/"_s), {person(u"Inner"_s, u"Ian"_s)});
    writeBytes(path(u"merged/MASTER.MDB"_s), "the merged network's current user database");
    // 2,000 users whose later pages are damaged: a list of them ends at the damage.
    QDir().mkpath(path(u"damaged"_s));
    qv::test::writeDamagedUsers(path(u"damaged/MASTER.MDB"_s));
    if (HasFatalFailure())
        return;

    struct Case
    {
        const char* name;
        NetworkEntry entry;
        QString expected; // part of the message
    };
    const QList<Case> cases = {
        {"the merged folder itself", {path(u"merged/"_s), u"AB"_s, u"G"_s}, u"lies inside it"_s},
        {"inside the merged folder", {path(u"merged/inner"_s), u"AB"_s, u"G"_s}, u"lies inside it"_s},
        {"missing folder", {path(u"nowhere/"_s), u"AB"_s, u"G"_s}, u"does not exist"_s},
        {"no user database", {path(u"empty/"_s), u"AB"_s, u"G"_s}, u"holds no MASTER.MDB"_s},
        {"users past the first pages damaged", {path(u"damaged/"_s), u"AB"_s, u"G"_s},
         path(u"damaged/MASTER.MDB"_s) + u" is damaged: "_s},
        {"parent in group name", {path(u"net1/"_s), u"AB"_s, u"../Sales"_s}, u"not a plain file name"_s},
        {"separator in group name", {path(u"net1/"_s), u"AB"_s, u"a\\b"_s}, u"not a plain file name"_s},
        {"dot-dot group name", {path(u"net1/"_s), u"AB"_s, u".."_s}, u"not a plain file name"_s},
        {"group of everyone", {path(u"net1/"_s), u"AB"_s, u"EVERYONE"_s}, u"kept for the group"_s},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A sound first record does not let a bad later one through.
        const QList<NetworkEntry> networks = {{path(u"net1/"_s), u"AB"_s, u"One"_s}, c.entry};
        const auto merged = MergeNetworks(netDir(), networks, m_progress);
        ASSERT_FALSE(merged.ok());
        EXPECT_TRUE(merged.error().contains(c.expected)) << merged.error().toStdString();
        EXPECT_EQ(readBytes(path(u"merged/MASTER.MDB"_s)),
                  QByteArray("the merged network's current user database"));
    }
    const auto none = MergeNetworks(netDir(), {}, m_progress);
    ASSERT_FALSE(none.ok());
    EXPECT_TRUE(none.error().contains(u"lists no network"_s));
    EXPECT_TRUE(m_progress.statuses().isEmpty());
}

TEST_F(MergeTest, ClearingKeepsTheListAndForeignFoldersAndRemovesSymlinksNotTheirTargets)
{
    writeBytes(path(u"outside/keep.txt"_s), "not part of the network");
    writeBytes(path(u"merged/Networks.Lst"_s), "list");
    // The merging job's claim on the history database stays while it runs.
    writeBytes(path(u"merged/TALYDATA.JOB"_s), "claim");
    writeBytes(path(u"merged/AdminNotes/a.txt"_s), "a folder the merge does not know");
    writeBytes(path(u"merged/QV000001.DIR/deep/deeper/x.QVL"_s), "nested");
    ASSERT_TRUE(QFile::link(path(u"outside"_s), path(u"merged/QV000002.DIR"_s)));

    const qv::Status cleared = ClearMergeFolder(netDir());
    ASSERT_TRUE(cleared.ok()) << cleared.error().toStdString();
    EXPECT_EQ(QDir(netDir()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name),
              QStringList({u"AdminNotes"_s, u"Networks.Lst"_s, u"TALYDATA.JOB"_s}));
    EXPECT_TRUE(QFileInfo::exists(path(u"outside/keep.txt"_s)));
}

// What a workstation does while the merge runs: after the first user is merged, it puts links
// at the names of the user folders the merge makes next.
class PlantingProgress : public RecordingProgress
{
public:
    std::function<void()> afterFirstUser;
    void executeProgress(int percent) override
    {
        RecordingProgress::executeProgress(percent);
        if (afterFirstUser)
            std::exchange(afterFirstUser, nullptr)();
    }
};

// The merge writes only into NETDIR's own user folders, and copies only ordinary files out of the
// listed networks' folders: a link put at a new user folder's name meanwhile, a file there named
// as the user database, a link or a pipe among a user's files: each is a problem of the merge,
// named, and nothing is written through it or copied from it.
TEST_F(MergeTest, NothingIsWrittenThroughALinkNorCopiedButOrdinaryFiles)
{
    makeTwoNetworks();
    writeOldFile(u"net1/QV000003.DIR/MASTER.MDB"_s, "a workstation's file named as the user database");
    writeOldFile(u"net1/QV000003.DIR/20250102.QVL"_s, "alert log of Baker");
    writeOldFile(u"outside/secret.txt"_s, "not part of any network");
    ASSERT_TRUE(QFile::link(path(u"outside/secret.txt"_s), path(u"net2/QV000001.DIR/linked.QVL"_s)));
    qv::test::makePipe(path(u"net2/QV000001.DIR/pipe.QVL"_s));

    PlantingProgress progress;
    QMap<QString, QByteArray> outsideBefore;
    progress.afterFirstUser = [&] {
        ASSERT_TRUE(QFile::link(u"."_s, path(u"merged/QV000002.DIR"_s)));
        ASSERT_TRUE(QFile::link(path(u"outside"_s), path(u"merged/QV000003.DIR"_s)));
        outsideBefore = qv::test::snapshotTree(path(u"outside/"_s));
    };
    const qv::test::PipeDeadline deadline({path(u"net2/QV000001.DIR/pipe.QVL"_s)});
    const auto merged = MergeNetworks(netDir(), twoNetworks(), progress);
    ASSERT_TRUE(merged.ok()) << merged.error().toStdString();

    const QString problems = merged->problems.join(u'\n');
    const QStringList expected{
         path(u"merged/QV000002.DIR"_s) + u" is a link to "_s, path(u"merged/QV000003.DIR"_s) + u" is a link to "_s,
          u"linked.QVL not copied: Cannot copy "_s + path(u"net2/QV000001.DIR/linked.QVL"_s) + u": it is a link to "_s,
          u"pipe.QVL not copied: Cannot copy "_s + path(u"net2/QV000001.DIR/pipe.QVL"_s) +
              u": it is a named pipe, not a file"_s};
    for (const QString& named : expected)
        EXPECT_TRUE(problems.contains(named)) << named.toStdString() << "\n" << problems.toStdString();
    // The merged user database is the one the merge made; the links and the folder outside stay.
    EXPECT_FALSE(readBytes(netDir() + u"MASTER.MDB"_s).startsWith("a workstation's file"));
    EXPECT_EQ(usersBySubDir(netDir() + u"MASTER.MDB"_s).size(), 5);
    EXPECT_TRUE(QFileInfo(path(u"merged/QV000002.DIR"_s)).isSymLink());
    EXPECT_EQ(qv::test::snapshotTree(path(u"outside/"_s)), outsideBefore);
    EXPECT_FALSE(QFileInfo::exists(path(u"merged/QV000004.DIR/linked.QVL"_s)));
    EXPECT_FALSE(QFileInfo::exists(path(u"merged/QV000004.DIR/pipe.QVL"_s)));
}

// A file of a merged user's folder over the bound of its kind is not copied and is a problem of the
// merge, named with its size and the bound; the other files are copied, and the holes of a sparse
// file under its bound stay holes, so its copy takes the disk of its data, not of its size.
TEST_F(MergeTest, AFileOverItsBoundIsNotCopiedAndASparseFileKeepsItsHoles)
{
    makeTwoNetworks();
    const QString planted = qv::test::writeSparse(path(u"net1/QV000003.DIR/20250103.QVL"_s), qint64(12) << 30);
    const QString sparse = qv::test::writePieces(path(u"net1/QV000003.DIR/20250104.QVT"_s),
                                                 {{"001 0900 first\r\n"}, {{}, 60 * qv::MegaByte}, {"001 0901 last\r\n"}});
    const QString settings = qv::test::writeSparse(path(u"net1/QV000003.DIR/LAST.INI"_s), 16 * qv::MegaByte + 1);

    const auto merged = MergeNetworks(netDir(), twoNetworks(), m_progress);
    ASSERT_TRUE(merged.ok()) << merged.error().toStdString();
    EXPECT_EQ(merged->problems,
              (QStringList{u"Baker, Bob (QV000003.DIR): 20250103.QVL not copied: "_s + planted +
                               u" is 12 GB, more than the 64 MB a day log may hold here; it is not copied."_s,
                           u"Baker, Bob (QV000003.DIR): LAST.INI not copied: "_s + settings +
                               u" is 16777217 bytes, more than the 16 MB a settings file may hold here; it is not "
                               u"copied."_s}));
    const QString folder = path(u"merged/QV000002.DIR/"_s);
    EXPECT_FALSE(QFileInfo::exists(folder + u"20250103.QVL"_s));
    EXPECT_FALSE(QFileInfo::exists(folder + u"LAST.INI"_s));
    EXPECT_EQ(readBytes(folder + u"20250104.QVT"_s), readBytes(sparse));
    struct stat source{}, copy{};
    ASSERT_EQ(::stat(QFile::encodeName(sparse).constData(), &source), 0);
    ASSERT_EQ(::stat(QFile::encodeName(folder + u"20250104.QVT"_s).constData(), &copy), 0);
    EXPECT_LE(copy.st_blocks, source.st_blocks);
    EXPECT_EQ(copy.st_mtim.tv_sec, source.st_mtim.tv_sec);
    // The merge goes on: every user is merged.
    EXPECT_EQ(merged->usersMerged, 5);
}

} // namespace
