#include "common/files/UserFolders.h"

#include "TempFolder.h"
#include "tests/support/LinkedFolders.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <dirent.h>
#include <functional>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>

using namespace Qt::StringLiterals;

TEST(UserFolders, UserDirPathGroupsFromUser1001On)
{
    const struct
    {
        int number;
        QString subDir, folder;
    } cases[] = {
        {1, u"QV000001.DIR"_s, u"QV000001.DIR"_s},
        {1000, u"QV001000.DIR"_s, u"QV001000.DIR"_s},
        {1001, u"QV001001.DIR"_s, u"001000\\QV001001.DIR"_s},
        {1999, u"QV001999.DIR"_s, u"001000\\QV001999.DIR"_s},
        {2000, u"QV002000.DIR"_s, u"002000\\QV002000.DIR"_s},
        {12345, u"QV012345.DIR"_s, u"012000\\QV012345.DIR"_s},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(qv::subDirForNumber(c.number), c.subDir);
        EXPECT_EQ(qv::userNumberOfSubDir(c.subDir), c.number);
        EXPECT_EQ(qv::UserDirPath(c.subDir), c.folder) << c.number;
    }
    EXPECT_EQ(qv::freeSlotUserId(17), u"QV000017"_s);
    // Lower case is kept as stored.
    EXPECT_EQ(qv::UserDirPath(u"qv001001.dir"_s), u"001000\\qv001001.dir"_s);
}

TEST(UserFolders, UserNumberReadsDigitsUpToTheFirstOther)
{
    const struct
    {
        QString subDir;
        int number;
    } cases[] = {
        {u"QV00123X.DIR"_s, 123}, {u"QVX00123.DIR"_s, 0}, {u"QV"_s, 0}, {u""_s, 0}, {u"QV0012"_s, 12},
    };
    for (const auto& c : cases)
        EXPECT_EQ(qv::userNumberOfSubDir(c.subDir), c.number) << c.subDir.toStdString();
}

TEST(UserFolders, OnlyTheValidFormBuildsAFolder)
{
    TempFolder dir;
    dir.mkdir(u"Net/001000/qv001001.dir"_s);
    const QString net = dir.path(u"Net"_s) + u'/';
    const struct
    {
        QString subDir;
        std::optional<QString> folder;
    } cases[] = {
        {u"QV000001.DIR"_s, net + u"QV000001.DIR"_s},
        {u"qv000002.dir"_s, net + u"qv000002.dir"_s},
        {u"QV001001.DIR"_s, net + u"001000/qv001001.dir"_s},
        {u""_s, std::nullopt},
        {u"..\\x"_s, std::nullopt},
        {u"QV00001.DIR"_s, std::nullopt},
        {u"QV0000001.DIR"_s, std::nullopt},
        {u"QV000001.DIR\\..\\..\\etc"_s, std::nullopt},
        {u"QV000001.DIR "_s, std::nullopt},
        {u"QV000001.DIR\n"_s, std::nullopt},
        {u"QV00000\u0661.DIR"_s, std::nullopt},
        {u"XX000001.DIR"_s, std::nullopt},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(qv::isValidSubDir(c.subDir), c.folder.has_value()) << c.subDir.toStdString();
        EXPECT_EQ(qv::userFolder(net, c.subDir), c.folder) << c.subDir.toStdString();
    }
    EXPECT_EQ(qv::userFolder(dir.path(u"Net"_s).replace(u'/', u'\\') + u'\\', u"QV000003.DIR"_s),
              net + u"QV000003.DIR"_s);
}

TEST(UserFolders, FreeSlotsBeginWithZDash)
{
    EXPECT_TRUE(qv::isFreeSlotName(u"z-Free Slot"_s));
    EXPECT_TRUE(qv::isFreeSlotName(u"z-"_s));
    EXPECT_FALSE(qv::isFreeSlotName(u"Z-Smith"_s));
    EXPECT_FALSE(qv::isFreeSlotName(u"Oz-Smith"_s));
}

// A network whose user folders and thousand folders are links of every kind: to another disk
// (read there), to NETDIR, to a thousand folder, to another user's folder, two to one folder
// outside and one to nothing. Real folders: QV000001.DIR, 001000/QV001001.DIR, and the folders
// the thousand links below lead through.
class LinkedUserFolders : public ::testing::Test
{
protected:
    void SetUp() override
    {
        dir.write(u"Net/QV000001.DIR/LAST.INI"_s, "1");
        dir.write(u"Net/001000/QV001001.DIR/LAST.INI"_s, "1001");
        dir.write(u"Other/U2/LAST.INI"_s, "2");
        dir.write(u"Other/T3/QV003001.DIR/LAST.INI"_s, "3001");
        dir.mkdir(u"Other/Shared"_s);
        // Misplaced folders that the thousand links 004000 and 005000 lead to.
        dir.mkdir(u"Net/QV004001.DIR"_s);
        dir.mkdir(u"Net/001000/QV005001.DIR"_s);
        link(u"Other/U2"_s, u"Net/QV000002.DIR"_s);
        link(u"Other/T3"_s, u"Net/003000"_s);
        link(u"Net"_s, u"Net/QV000004.DIR"_s);
        link(u"Net/001000"_s, u"Net/QV000005.DIR"_s);
        link(u"Net/QV000001.DIR"_s, u"Net/QV000006.DIR"_s);
        link(u"Other/Shared"_s, u"Net/QV000007.DIR"_s);
        link(u"Other/Shared"_s, u"Net/QV000008.DIR"_s);
        link(u"Other/Gone"_s, u"Net/QV000009.DIR"_s);
        link(u"Net/001000/QV001001.DIR"_s, u"Net/QV000010.DIR"_s);
        link(u"Net"_s, u"Net/004000"_s);
        link(u"Net/001000"_s, u"Net/005000"_s);
    }

    void link(const QString& target, const QString& name) const
    {
        ASSERT_TRUE(QFile::link(dir.path(target), dir.path(name))) << name.toStdString();
    }

    QString net(const QString& relative = {}) const { return dir.path(u"Net"_s) + u'/' + relative; }

    TempFolder dir;
};

TEST_F(LinkedUserFolders, ALinkIsReadWhereItLeadsUnlessItReachesAnotherPlaceOfTheNetwork)
{
    using Use = qv::UserFolderUse;
    const QString shared = QFileInfo(dir.path(u"Other/Shared"_s)).canonicalFilePath();
    const struct
    {
        const char* name;
        QString subDir;
        Use use;
        QString folder; // relative to NETDIR
        bool exists;
        QString refusal;
    } cases[] = {
        {"an ordinary folder", u"QV000001.DIR"_s, Use::Own, u"QV000001.DIR"_s, true, {}},
        {"an ordinary folder in its thousand folder", u"QV001001.DIR"_s, Use::Own, u"001000/QV001001.DIR"_s, true, {}},
        {"a missing folder", u"QV000011.DIR"_s, Use::Own, u"QV000011.DIR"_s, false, {}},
        {"a user folder linked to another disk", u"QV000002.DIR"_s, Use::Own, u"QV000002.DIR"_s, true, {}},
        {"a thousand folder linked to another disk", u"QV003001.DIR"_s, Use::Own, u"003000/QV003001.DIR"_s, true, {}},
        {"a dangling link", u"QV000009.DIR"_s, Use::Own, u"QV000009.DIR"_s, false, {}},
        {"a user folder linked to NETDIR", u"QV000004.DIR"_s, Use::ReadForNoUser, {}, false,
         net(u"QV000004.DIR leads to "_s) + dir.path(u"Net"_s) + u", the network folder: it is read for no user."_s},
        {"a user folder linked to a thousand folder", u"QV000005.DIR"_s, Use::ReadForNoUser, {}, false,
         net(u"QV000005.DIR leads to "_s) + net(u"001000, a thousand folder: it is read for no user."_s)},
        {"a user folder linked to another user's", u"QV000006.DIR"_s, Use::ReadForNoUser, {}, false,
         net(u"QV000006.DIR leads to "_s) + net(u"QV000001.DIR, the folder of user 1: it is read for no user."_s)},
        {"a user folder linked to a user's in a thousand folder", u"QV000010.DIR"_s, Use::ReadForNoUser, {}, false,
         net(u"QV000010.DIR leads to "_s) +
             net(u"001000/QV001001.DIR, the folder of user 1001: it is read for no user."_s)},
        {"the first of two links to one folder", u"QV000007.DIR"_s, Use::ReadForNoUser, {}, false,
         net(u"QV000007.DIR leads to "_s) + shared + u", where "_s + net(u"QV000008.DIR"_s) +
             u", the folder of user 8, leads too: it is read for no user."_s},
        {"the second of two links to one folder", u"QV000008.DIR"_s, Use::ReadForNoUser, {}, false,
         net(u"QV000008.DIR leads to "_s) + shared + u", where "_s + net(u"QV000007.DIR"_s) +
             u", the folder of user 7, leads too: it is read for no user."_s},
        {"a thousand folder linked to NETDIR", u"QV004001.DIR"_s, Use::ReadForNoUser, {}, false,
         net(u"004000 leads to "_s) + dir.path(u"Net"_s) + u", the network folder: "_s +
             net(u"004000/QV004001.DIR is read for no user."_s)},
        {"a thousand folder linked to another thousand folder", u"QV005001.DIR"_s, Use::ReadForNoUser, {}, false,
         net(u"005000 leads to "_s) + net(u"001000, a thousand folder: "_s) +
             net(u"005000/QV005001.DIR is read for no user."_s)},
        {"no user folder name", u"QV00001.DIR"_s, Use::NotAFolderName, {}, false, {}},
    };
    const qv::UserFolders network(net());
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString folder = c.folder.isEmpty() ? QString() : net(c.folder);
        const qv::UserFolderToRead reads[] = {network.toRead(c.subDir), qv::userFolderToRead(net(), c.subDir)};
        for (const qv::UserFolderToRead& read : reads) {
            EXPECT_EQ(read.use, c.use);
            EXPECT_EQ(read.folder.toStdString(), folder.toStdString());
            EXPECT_EQ(read.exists, c.exists);
            EXPECT_EQ(read.handle.isOpen(), c.exists);
            EXPECT_EQ(read.refusal.toStdString(), c.refusal.toStdString());
        }
    }
    // What a linked folder holds is read there.
    EXPECT_EQ(dir.read(u"Net/QV000002.DIR/LAST.INI"_s), "2");
    EXPECT_EQ(dir.read(u"Net/003000/QV003001.DIR/LAST.INI"_s), "3001");
}

// Each folder is judged when it is opened, whatever the network held when the reader began: a
// folder linked since is read for no user, and a user number asks for the user folder of that
// number.
TEST_F(LinkedUserFolders, EachFolderIsJudgedWhenItIsOpened)
{
    const qv::UserFolders network(dir.path(u"Net"_s).replace(u'/', u'\\'));
    EXPECT_EQ(network.toRead(1).folder.toStdString(), net(u"QV000001.DIR"_s).toStdString());
    EXPECT_EQ(network.toRead(6).use, qv::UserFolderUse::ReadForNoUser);
    EXPECT_EQ(network.toRead(u"qv001001.dir"_s).folder.toStdString(), net(u"001000/QV001001.DIR"_s).toStdString());
    link(u"Net/QV000001.DIR"_s, u"Net/QV000012.DIR"_s);
    EXPECT_EQ(network.toRead(12).use, qv::UserFolderUse::ReadForNoUser);
    EXPECT_EQ(qv::userFolderToRead(net(), u"QV000012.DIR"_s).use, qv::UserFolderUse::ReadForNoUser);
}

TEST(UserFolders, NoNetworkHasNoFolderToRead)
{
    const qv::UserFolderToRead read = qv::userFolderToRead(QString(), u"QV000001.DIR"_s);
    EXPECT_EQ(read.use, qv::UserFolderUse::Own);
    EXPECT_TRUE(read.folder.isEmpty());
    EXPECT_FALSE(read.exists);
}

namespace {

// A network of two users, one in NETDIR and one in its thousand folder, and a folder outside it.
class TwoUserFolders : public ::testing::Test
{
protected:
    void SetUp() override
    {
        dir.write(u"Net/QV000001.DIR/LAST.INI"_s, "1");
        dir.write(u"Net/001000/QV001001.DIR/LAST.INI"_s, "1001");
        dir.mkdir(u"Other/Elsewhere"_s);
    }

    QString net(const QString& relative = {}) const { return dir.path(u"Net"_s) + u'/' + relative; }

    TempFolder dir;
};

} // namespace

// What stands at a level's name when it is looked at and is then changed before it is opened: a
// folder that cannot be opened as it was looked at (swapped for a link and back, renamed away) is
// read for no user and said, at the user folder and at its thousand folder alike; a link that
// stays is judged where it leads.
TEST_F(TwoUserFolders, ALevelChangedBetweenItsLookAndItsOpenIsReadForNoUser)
{
    enum class Change
    {
        LinkAndBack,  // a link to NETDIR at the look, the folder back before the link is looked for
        LinkStays,    // a link to NETDIR at the look, still there
        LinkOutside,  // a link to a folder outside NETDIR at the look, still there
        RenamedAway,  // renamed away at the look
    };
    const struct
    {
        const char* name;
        QString level; // relative to NETDIR
        QString subDir;
        Change change;
        bool exists;
        QString refusal; // <net> stands for NETDIR with a final '/'
    } cases[] = {
        {"user folder swapped for a link and back", u"QV000001.DIR"_s, u"QV000001.DIR"_s, Change::LinkAndBack, false,
         u"<net>QV000001.DIR changed while it was opened: it is read for no user."_s},
        {"thousand folder swapped for a link and back", u"001000"_s, u"QV001001.DIR"_s, Change::LinkAndBack, false,
         u"<net>001000 changed while it was opened: <net>001000/QV001001.DIR is read for no user."_s},
        {"user folder renamed away", u"QV000001.DIR"_s, u"QV000001.DIR"_s, Change::RenamedAway, false,
         u"<net>QV000001.DIR changed while it was opened: it is read for no user."_s},
        {"thousand folder renamed away", u"001000"_s, u"QV001001.DIR"_s, Change::RenamedAway, false,
         u"<net>001000 changed while it was opened: <net>001000/QV001001.DIR is read for no user."_s},
        {"user folder swapped for a link to NETDIR", u"QV000001.DIR"_s, u"QV000001.DIR"_s, Change::LinkStays, false,
         u"<net>QV000001.DIR leads to <NET>, the network folder: it is read for no user."_s},
        // No QV001001.DIR in NETDIR: the thousand folder's link is judged all the same.
        {"thousand folder swapped for a link to NETDIR", u"001000"_s, u"QV001001.DIR"_s, Change::LinkStays, false,
         u"<net>001000 leads to <NET>, the network folder: <net>001000/QV001001.DIR is read for no user."_s},
        {"user folder swapped for a link outside", u"QV000001.DIR"_s, u"QV000001.DIR"_s, Change::LinkOutside, true,
         {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString level = net(c.level);
        const QString target = c.change == Change::LinkOutside ? dir.path(u"Other/Elsewhere"_s) : net();
        qv::test::FolderSwap swap(level, target);
        int looks = 0;
        const qv::UserFolders folders(net(), [&](qv::LevelStep step, const QString& path) {
            if (path != level)
                return;
            if (step == qv::LevelStep::Looked) {
                ++looks;
                if (c.change == Change::RenamedAway)
                    ASSERT_TRUE(QDir().rename(level, level + u".away"_s));
                else
                    swap.toLink();
            } else if (c.change == Change::LinkAndBack) {
                swap.back();
            }
        });
        const qv::UserFolderToRead read = folders.toRead(c.subDir);
        EXPECT_EQ(looks, 1);
        EXPECT_EQ(read.exists, c.exists);
        EXPECT_EQ(read.handle.isOpen(), c.exists);
        EXPECT_EQ(read.use, c.exists ? qv::UserFolderUse::Own : qv::UserFolderUse::ReadForNoUser);
        EXPECT_EQ(read.refusal.toStdString(),
                  QString(c.refusal).replace(u"<net>"_s, net()).replace(u"<NET>"_s, net().chopped(1)).toStdString());
        // Put back for the next case.
        if (c.change == Change::RenamedAway) {
            ASSERT_TRUE(QDir().rename(level + u".away"_s, level));
        }
    }
    // Nothing changed: each is its user's own, as ever; a name where nothing stands is missing.
    const qv::UserFolders folders(net());
    for (const QString& subDir : {u"QV000001.DIR"_s, u"QV001001.DIR"_s}) {
        EXPECT_TRUE(folders.toRead(subDir).exists) << subDir.toStdString();
        EXPECT_TRUE(folders.toRead(subDir).refusal.isEmpty()) << subDir.toStdString();
    }
    const qv::UserFolderToRead missing = folders.toRead(u"QV001002.DIR"_s);
    EXPECT_EQ(missing.use, qv::UserFolderUse::Own);
    EXPECT_FALSE(missing.exists);
}

// A folder and a link to NETDIR exchanged at a level's name in one step each way (something always
// stands there), from either state and at every combination of the steps inside the opening: the
// level is opened as the user's own folder, judged where the link leads, or said as changed while
// it was opened, and never taken for a missing folder.
TEST_F(TwoUserFolders, ALevelExchangedWithALinkIsNeverAMissingFolder)
{
    const struct
    {
        const char* name;
        QString level; // relative to NETDIR
        QString subDir;
    } levels[] = {
        {"user folder", u"QV000001.DIR"_s, u"QV000001.DIR"_s},
        {"thousand folder", u"001000"_s, u"QV001001.DIR"_s},
    };
    const qv::LevelStep steps[] = {qv::LevelStep::Looked, qv::LevelStep::NotOpened, qv::LevelStep::NotFollowed};
    for (const auto& l : levels) {
        const QString level = net(l.level);
        const QString own = net(qv::UserDirPath(l.subDir).replace(u'\\', u'/'));
        struct stat info{};
        ASSERT_EQ(::stat(QFile::encodeName(own).constData(), &info), 0);
        const qv::FileIdentity ownIdentity{quint64(info.st_dev), quint64(info.st_ino)};
        for (const bool linkFirst : {false, true}) {
            for (int exchanges = 0; exchanges < 8; ++exchanges) { // bit i: an exchange at steps[i]
                SCOPED_TRACE(testing::Message() << l.name << (linkFirst ? ", the link first" : ", the folder first")
                                                << ", exchanges " << exchanges);
                qv::test::FolderSwap swap(level, net());
                if (linkFirst)
                    swap.toLink();
                const qv::UserFolders folders(net(), [&](qv::LevelStep step, const QString& path) {
                    const auto at = std::find(std::begin(steps), std::end(steps), step) - std::begin(steps);
                    if (path != level || (exchanges & (1 << at)) == 0)
                        return;
                    if (swap.isLinked())
                        swap.back();
                    else
                        swap.toLink();
                });
                const qv::UserFolderToRead read = folders.toRead(l.subDir);
                swap.back();
                EXPECT_FALSE(read.use == qv::UserFolderUse::Own && !read.exists) << "taken for a missing folder";
                if (read.use == qv::UserFolderUse::Own) {
                    EXPECT_EQ(read.identity, ownIdentity) << "another folder read as the user's";
                } else {
                    EXPECT_TRUE(read.refusal.endsWith(u" is read for no user."_s)) << read.refusal.toStdString();
                }
            }
        }
    }
}

// A folder opened again in a later pass is read only while it is the folder the first pass
// judged; anything else is a change said with how it stands now, except a folder missing both
// times. A folder read for no user at first stays so, whatever stands there later.
TEST_F(TwoUserFolders, ALaterPassReadsAFolderOnlyAsTheFirstJudgedIt)
{
    using Change = qv::FolderChange;
    const QString one = net(u"QV000001.DIR"_s);
    const struct
    {
        const char* name;
        std::function<void()> before; // the network as the first pass finds it
        std::function<void()> between;
        Change change;
        bool read;
        QString how; // <net> stands for NETDIR with a final '/'
    } cases[] = {
        {"the same folder", [] {}, [] {}, Change::None, true, {}},
        {"missing both times", [&] { QDir(one).removeRecursively(); }, [] {}, Change::None, false, {}},
        {"another folder renamed into its place", [] {},
         [&] {
             ASSERT_TRUE(QDir().rename(one, dir.path(u"Other/Old"_s)));
             dir.write(u"Net/QV000001.DIR/LAST.INI"_s, "other");
         },
         Change::Another, false, u"it is now another folder"_s},
        {"gone", [] {}, [&] { ASSERT_TRUE(QDir().rename(one, dir.path(u"Other/Old"_s))); }, Change::Gone, false,
         u"it is no longer there"_s},
        {"come since", [&] { ASSERT_TRUE(QDir().rename(one, dir.path(u"Other/Old"_s))); },
         [&] { ASSERT_TRUE(QDir().rename(dir.path(u"Other/Old"_s), one)); }, Change::Come, false,
         u"it was not there when it was first opened"_s},
        {"now a link to NETDIR", [] {}, [&] { qv::test::replaceWithLink(one, net()); }, Change::NowRefused, false,
         u"<net>QV000001.DIR leads to <NET>, the network folder: it is read for no user."_s},
        {"read for no user at first, a folder of its own later", [&] { qv::test::replaceWithLink(one, net()); },
         [&] {
             ASSERT_TRUE(QFile::remove(one));
             dir.mkdir(u"Net/QV000001.DIR"_s);
         },
         Change::None, false, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QFileInfo at(one);
        if (at.isSymLink()) {
            ASSERT_TRUE(QFile::remove(one));
        }
        QDir(one).removeRecursively();
        QDir(dir.path(u"Other/Old"_s)).removeRecursively();
        dir.write(u"Net/QV000001.DIR/LAST.INI"_s, "1");
        c.before();
        const qv::UserFolders folders(net());
        const qv::FolderJudgement judged = qv::judgementOf(folders.toRead(1));
        c.between();
        const qv::UserFolderAgain again = qv::againAsJudged(folders.toRead(1), judged);
        EXPECT_EQ(again.change, c.change);
        EXPECT_EQ(again.read.handle.isOpen(), c.read);
        EXPECT_EQ(again.read.readable(), c.read || (c.change == Change::None && judged.use == qv::UserFolderUse::Own));
        EXPECT_EQ(again.how.toStdString(),
                  QString(c.how).replace(u"<net>"_s, net()).replace(u"<NET>"_s, net().chopped(1)).toStdString());
        if (c.change != Change::None) {
            EXPECT_EQ(again.folder.toStdString(), one.toStdString());
        }
        if (judged.use == qv::UserFolderUse::ReadForNoUser) {
            EXPECT_EQ(again.read.refusal, judged.refusal);
        }
    }
}

namespace {

// The descriptors the process has open (the listing's own included).
int openDescriptors()
{
    DIR* fds = ::opendir("/proc/self/fd");
    if (!fds)
        return -1;
    int count = 0;
    while (const dirent* entry = ::readdir(fds))
        count += entry->d_name[0] != '.';
    ::closedir(fds);
    return count;
}

// The highest descriptor number the process has open.
int highestDescriptor()
{
    int highest = -1;
    const QStringList names = QDir(u"/proc/self/fd"_s).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::System);
    for (const QString& name : names)
        highest = std::max(highest, name.toInt());
    return highest;
}

// Lowers the process's limit of open descriptors to `more` past the highest open now, and puts the
// old limit back when it goes.
class DescriptorLimit
{
public:
    explicit DescriptorLimit(int more)
    {
        ::getrlimit(RLIMIT_NOFILE, &m_old);
        const rlimit lowered{rlim_t(highestDescriptor() + 1 + more), m_old.rlim_max};
        m_set = ::setrlimit(RLIMIT_NOFILE, &lowered) == 0;
    }
    ~DescriptorLimit() { ::setrlimit(RLIMIT_NOFILE, &m_old); }
    bool isSet() const { return m_set; }

private:
    rlimit m_old{};
    bool m_set = false;
};

} // namespace

// A site of 999 thousand folders (001000 to 999000, the most six-digit user numbers allow) whose
// user folders are links to folders on another disk: the look at the network that a link calls for
// holds a bounded number of folders open at a time, so that it runs whole under a limit of a few
// descriptors, and a link in the last thousand folder to the thousand folder before it is still
// found.
TEST(UserFolders, ALookAtNineHundredNinetyNineThousandFoldersHoldsFewFoldersOpen)
{
    TempFolder dir;
    const QString net = dir.path(u"Net"_s) + u'/';
    for (int thousand = 1; thousand <= 999; ++thousand) {
        const QString user = qv::subDirForNumber(thousand * 1000 + 1);
        const QString outside = dir.mkdir(u"Other/"_s + user);
        const QString folder = dir.mkdir(u"Net/"_s + qv::UserDirPath(user).section(u'\\', 0, 0));
        ASSERT_TRUE(QFile::link(outside, folder + u'/' + user)) << user.toStdString();
    }
    // User 999002 is a link to the thousand folder 998000.
    ASSERT_TRUE(QFile::link(net + u"998000"_s, net + u"999000/QV999002.DIR"_s));

    constexpr int Budget = 16;
    const int before = openDescriptors();
    int most = before;
    const DescriptorLimit limit(Budget);
    ASSERT_TRUE(limit.isSet());
    const qv::UserFolders folders(net, [&](qv::LevelStep, const QString&) { most = std::max(most, openDescriptors()); });
    for (const int user : {1001, 500001, 998001}) {
        const qv::UserFolderToRead read = folders.toRead(user);
        EXPECT_EQ(read.use, qv::UserFolderUse::Own) << user << ": " << read.refusal.toStdString();
        EXPECT_TRUE(read.exists) << user;
    }
    const qv::UserFolderToRead linked = folders.toRead(999002);
    EXPECT_EQ(linked.use, qv::UserFolderUse::ReadForNoUser);
    EXPECT_EQ(linked.refusal.toStdString(),
              QString(net + u"999000/QV999002.DIR leads to "_s + net + u"998000, a thousand folder: it is read for no user."_s)
                  .toStdString());
    EXPECT_LE(most - before, Budget);
}

// A thousand folder changed during a job when its openings (its state at the start first) differ,
// except one that was not there and then came as a folder: the first user of a new thousand.
TEST(UserFolders, AThousandFolderChangedWhenItsOpeningsDiffer)
{
    using enum qv::ThousandSeen;
    const qv::FileIdentity x{1, 10};
    const qv::FileIdentity y{1, 11};
    const struct
    {
        const char* name;
        QList<std::pair<qv::ThousandSeen, qv::FileIdentity>> looks;
        bool changed;
    } cases[] = {
        {"one folder throughout", {{Folder, x}, {Folder, x}, {Folder, x}}, false},
        {"read for no user throughout", {{Refused, {}}, {Refused, {}}}, false},
        {"missing throughout", {{Missing, {}}, {Missing, {}}}, false},
        {"came as a folder", {{Missing, {}}, {Folder, x}, {Folder, x}}, false},
        {"renamed away", {{Folder, x}, {Missing, {}}}, true},
        {"renamed away and back", {{Folder, x}, {Missing, {}}, {Folder, x}}, true},
        {"away, then a link to NETDIR", {{Missing, {}}, {Refused, {}}}, true},
        {"came, then went", {{Missing, {}}, {Folder, x}, {Missing, {}}}, true},
        {"another folder renamed into its place", {{Folder, x}, {Folder, y}}, true},
        {"swapped for a link", {{Folder, x}, {Refused, {}}}, true},
    };
    for (const auto& c : cases) {
        qv::ThousandLooks looks;
        for (const auto& [how, identity] : c.looks)
            looks.seen(how, identity);
        EXPECT_EQ(looks.changed(), c.changed) << c.name;
    }
}
