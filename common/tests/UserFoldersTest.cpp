#include "common/UserFolders.h"

#include "TempFolder.h"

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
