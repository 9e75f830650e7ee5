#include "common/files/UserFolders.h"

#include "TempFolder.h"

#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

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
