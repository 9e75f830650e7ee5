#include "common/LogFiles.h"
#include "common/files/ReadBounds.h"
#include "common/files/UserFolders.h"

#include "TempFolder.h"

#include <QDir>
#include <QFile>
#include <cerrno>
#include <functional>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace {

// A network without a link: users 1, 2 and 1001 each with one alert log that says whose it is, and
// a folder outside NETDIR with a log of its own.
class UserLogs : public ::testing::Test
{
protected:
    void SetUp() override
    {
        dir.write(u"Net/QV000001.DIR/20261201.QVL"_s, "user 1");
        dir.write(u"Net/QV000002.DIR/20261201.QVL"_s, "user 2");
        dir.write(u"Net/QV000002.DIR/QV001001.DIR/20261201.QVL"_s, "user 2, a folder within");
        dir.write(u"Net/001000/QV001001.DIR/20261201.QVL"_s, "user 1001");
        dir.write(u"Net/QV001001.DIR/20261201.QVL"_s, "a misplaced folder");
        dir.write(u"Outside/Disk/20261201.QVL"_s, "another disk");
        dir.write(u"Outside/Thousand/QV001001.DIR/20261201.QVL"_s, "another disk, user 1001");
    }

    QString net(const QString& relative = {}) const { return dir.path(u"Net"_s) + u'/' + relative; }

    // Puts a link to target at name, what stood there moved aside first.
    void swapForLink(const QString& target, const QString& name) const
    {
        if (QFileInfo::exists(dir.path(name)) || QFileInfo(dir.path(name)).isSymLink()) {
            ASSERT_TRUE(QDir().rename(dir.path(name), dir.path(name + u".aside"_s))) << name.toStdString();
        }
        ASSERT_TRUE(QFile::link(dir.path(target), dir.path(name))) << name.toStdString();
    }

    TempFolder dir;
};

// What one user's logs gave: the bytes of each log read, and what was passed over or refused.
struct ReadOut
{
    QStringList read;
    QStringList named;
};

enum class Point
{
    BeforeOpening,           // after the reader began, before the user's folder is opened
    BetweenListingAndReading,
    BetweenTwoUsers, // another user read first through the same reader
};

ReadOut readUser(const qv::UserFolders& network, const QString& subDir, const std::function<void()>& betweenListingAndReading)
{
    ReadOut out;
    const qv::UserFolderToRead folder = network.toRead(subDir);
    if (!folder.readable()) {
        out.named << folder.refusal;
        return out;
    }
    const qv::UserLogs logs = qv::listUserLogs(folder, qv::AlertLogExtension);
    for (const qv::PassedOverLog& log : logs.passedOver)
        out.named << log.reason;
    if (betweenListingAndReading)
        betweenListingAndReading();
    for (const qv::LogFileEntry& entry : logs.logs) {
        const qv::OpenedLog log = qv::openUserLog(folder, entry.fileName);
        const auto bytes = qv::readUserLog(log);
        if (bytes)
            out.read << QString::fromLatin1(*bytes);
        else
            out.named << bytes.error();
    }
    return out;
}

} // namespace

TEST_F(UserLogs, NothingOfAnotherFolderIsReadForAUserWhereverALinkIsPut)
{
    const struct
    {
        const char* name;
        QString subDir;
        QString target; // relative to the temporary folder
        QString at;
        // What the user reads when the link is there before the folder is opened, and when it comes
        // between listing and reading.
        QStringList readBefore;
        QStringList readBetween;
        QString namedBefore; // a part of what is named, empty when nothing is
        QString namedBetween;
    } cases[] = {
        {"a log linked to another user's log", u"QV000001.DIR"_s, u"Net/QV000002.DIR/20261201.QVL"_s,
         u"Net/QV000001.DIR/20261201.QVL"_s, {}, {},
         u"20261201.QVL is a link to "_s, u"20261201.QVL is a link to "_s},
        {"a log linked outside NETDIR", u"QV000001.DIR"_s, u"Outside/Disk/20261201.QVL"_s,
         u"Net/QV000001.DIR/20261201.QVL"_s, {}, {},
         u"; a user's logs are read only as files of the user's own folder"_s,
         u"; a user's logs are read only as files of the user's own folder"_s},
        {"a log linked to a folder", u"QV000001.DIR"_s, u"Net/QV000002.DIR"_s, u"Net/QV000001.DIR/20261201.QVL"_s,
         {}, {}, u"20261201.QVL is a link to "_s, u"20261201.QVL is a link to "_s},
        {"a user folder linked to another user's", u"QV000001.DIR"_s, u"Net/QV000002.DIR"_s, u"Net/QV000001.DIR"_s,
         {}, {u"user 1"_s}, u"the folder of user 2: it is read for no user."_s, {}},
        {"a user folder linked to NETDIR", u"QV000001.DIR"_s, u"Net"_s, u"Net/QV000001.DIR"_s, {}, {u"user 1"_s},
         u"the network folder: it is read for no user."_s, {}},
        {"a user folder linked outside, to another disk", u"QV000001.DIR"_s, u"Outside/Disk"_s,
         u"Net/QV000001.DIR"_s, {u"another disk"_s}, {u"user 1"_s}, {}, {}},
        {"a thousand folder linked to another user's folder", u"QV001001.DIR"_s, u"Net/QV000002.DIR"_s,
         u"Net/001000"_s, {}, {u"user 1001"_s}, u"the folder of user 2: "_s, {}},
        {"a thousand folder linked to NETDIR", u"QV001001.DIR"_s, u"Net"_s, u"Net/001000"_s, {}, {u"user 1001"_s},
         u"the network folder: "_s, {}},
        {"a thousand folder linked outside, to another disk", u"QV001001.DIR"_s, u"Outside/Thousand"_s,
         u"Net/001000"_s, {u"another disk, user 1001"_s}, {u"user 1001"_s}, {}, {}},
    };
    const Point points[] = {Point::BeforeOpening, Point::BetweenListingAndReading, Point::BetweenTwoUsers};
    for (const auto& c : cases) {
        for (const Point point : points) {
            SCOPED_TRACE(testing::Message() << c.name << ", point " << int(point));
            SetUp(); // each case on a network of its own
            const QString root = dir.root();
            const qv::UserFolders network(net());
            const auto swap = [&] { swapForLink(c.target, c.at); };
            ReadOut out;
            if (point == Point::BetweenListingAndReading) {
                out = readUser(network, c.subDir, swap);
            } else {
                if (point == Point::BetweenTwoUsers) {
                    EXPECT_EQ(readUser(network, u"QV000002.DIR"_s, {}).read, QStringList{u"user 2"_s});
                }
                swap();
                out = readUser(network, c.subDir, {});
            }
            const bool between = point == Point::BetweenListingAndReading;
            EXPECT_EQ(out.read, between ? c.readBetween : c.readBefore);
            const QString named = between ? c.namedBetween : c.namedBefore;
            if (named.isEmpty()) {
                EXPECT_TRUE(out.named.isEmpty()) << out.named.join(u'\n').toStdString();
            } else {
                ASSERT_EQ(out.named.size(), 1) << out.named.join(u'\n').toStdString();
                EXPECT_TRUE(out.named.first().contains(named)) << out.named.first().toStdString();
            }
            // A fresh network each time.
            QDir(root).removeRecursively();
            QDir().mkpath(root);
        }
    }
}

TEST_F(UserLogs, AHardLinkIsAFileOfTheFolderAndANetworkWithoutLinksReadsAsBefore)
{
    ASSERT_TRUE(QFile::exists(net(u"QV000002.DIR/20261201.QVL"_s)));
    ASSERT_EQ(::link(QFile::encodeName(net(u"QV000002.DIR/20261201.QVL"_s)).constData(),
                     QFile::encodeName(net(u"QV000001.DIR/20261202.QVL"_s)).constData()),
              0);
    dir.write(u"Net/qv000003.dir/taly335.qvl"_s, "user 3, old form, other letter case");
    // NETDIR as given, and reached through a link (a mounted share), read alike.
    ASSERT_TRUE(QFile::link(dir.path(u"Net"_s), dir.path(u"Share"_s)));
    for (const QString& netDir : QStringList{net(), dir.path(u"Share"_s) + u'/'}) {
        SCOPED_TRACE(netDir.toStdString());
        const qv::UserFolders network(netDir);
        EXPECT_EQ(readUser(network, u"QV000001.DIR"_s, {}).read, (QStringList{u"user 1"_s, u"user 2"_s}));
        EXPECT_EQ(readUser(network, u"QV000003.DIR"_s, {}).read,
                  QStringList{u"user 3, old form, other letter case"_s});
        EXPECT_EQ(readUser(network, u"QV001001.DIR"_s, {}).read, QStringList{u"user 1001"_s});
        EXPECT_TRUE(readUser(network, u"QV000002.DIR"_s, {}).named.isEmpty());
    }
}

TEST_F(UserLogs, WhatIsNoFileOrIsOverTheBoundIsPassedOverAndNamed)
{
    ASSERT_EQ(::mkfifo(QFile::encodeName(net(u"QV000001.DIR/20261202.QVL"_s)).constData(), 0600), 0);
    dir.mkdir(u"Net/QV000001.DIR/20261203.QVL"_s);
    ASSERT_TRUE(QFile::link(dir.path(u"Gone"_s), net(u"QV000001.DIR/20261204.QVL"_s)));
    QFile sparse(net(u"QV000001.DIR/20261205.QVL"_s));
    ASSERT_TRUE(sparse.open(QIODevice::WriteOnly) && sparse.resize(12 * 1024 * qv::MegaByte));
    sparse.close();
    const qv::UserFolders network(net());
    const qv::UserFolderToRead folder = network.toRead(1);
    const qv::UserLogs logs = qv::listUserLogs(folder, u"qvl"_s);
    ASSERT_EQ(logs.logs.size(), 1);
    EXPECT_EQ(logs.logs.first().fileName, u"20261201.QVL"_s);
    EXPECT_EQ(logs.logs.first().stamp.size, 6);
    QStringList reasons;
    for (const qv::PassedOverLog& log : logs.passedOver)
        reasons << log.reason;
    const QString folderPath = net(u"QV000001.DIR/"_s);
    EXPECT_EQ(reasons, (QStringList{
                           u"Cannot read "_s + folderPath + u"20261202.QVL: it is a named pipe, not a file"_s,
                           u"Cannot read "_s + folderPath + u"20261203.QVL: it is a folder"_s,
                           folderPath + u"20261204.QVL is a link to "_s + dir.path(u"Gone"_s) +
                               u"; a user's logs are read only as files of the user's own folder"_s,
                           folderPath + u"20261205.QVL is 12 GB, more than the 64 MB a day log may hold here; it is not read."_s,
                       }));
    // A name asked for in other letter case is found in the folder's own listing.
    const qv::OpenedLog log = qv::openUserLog(folder, u"20261201.qvl"_s);
    ASSERT_TRUE(log.ok()) << log.status.error().toStdString();
    EXPECT_EQ(log.path, folderPath + u"20261201.QVL"_s);
    EXPECT_EQ(log.stamp.size, 6);
    EXPECT_EQ(qv::openUserLog(folder, u"20261209.QVL"_s).error, ENOENT);
}

// A site whose user folders are links to another disk is looked at once for them all while NETDIR
// and the thousand folders list the same folders; a link put there after that look is judged on a
// new one, whatever else changed beside it.
TEST_F(UserLogs, ALookAtTheNetworkTakenForOneLinkIsTakenAgainWhenNetDirChanges)
{
    dir.write(u"Outside/Disk3/20261201.QVL"_s, "user 3, another disk");
    swapForLink(u"Outside/Disk"_s, u"Net/QV000002.DIR"_s);
    swapForLink(u"Outside/Disk3"_s, u"Net/QV000003.DIR"_s);
    const qv::UserFolders network(net());
    EXPECT_EQ(readUser(network, u"QV000002.DIR"_s, {}).read, QStringList{u"another disk"_s});
    EXPECT_EQ(readUser(network, u"QV000003.DIR"_s, {}).read, QStringList{u"user 3, another disk"_s});
    swapForLink(u"Outside/Disk3"_s, u"Net/QV000004.DIR"_s);
    const ReadOut third = readUser(network, u"QV000003.DIR"_s, {});
    EXPECT_TRUE(third.read.isEmpty());
    ASSERT_EQ(third.named.size(), 1);
    EXPECT_TRUE(third.named.first().contains(u"the folder of user 4, leads too"_s)) << third.named.first().toStdString();
    // And in a thousand folder; files beside the databases come and go meanwhile.
    dir.write(u"Net/MASTER.MDB-journal"_s, "");
    EXPECT_EQ(readUser(network, u"QV001001.DIR"_s, {}).read, QStringList{u"user 1001"_s});
    swapForLink(u"Net/001000/QV001001.DIR"_s, u"Net/001000/QV001002.DIR"_s);
    EXPECT_EQ(network.toRead(1002).use, qv::UserFolderUse::ReadForNoUser);
}
