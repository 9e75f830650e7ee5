// What the job reads for a user: the files of the user's own folder as it stands when the job opens
// it, never what a link at a log's name leads to, nor another folder swapped in for it while the
// job runs; what it cannot read at a log's name is passed over and named, the other log of that day
// loads, and the job still ends "Database Updated." with UPDATED.DAT written.
#include "BuilderFixture.h"
#include "BuilderJob.h"
#include "HistoryTables.h"
#include "tests/support/Accounts.h"
#include "common/files/ReadBounds.h"
#include "tests/support/FileBytes.h"
#include "tests/support/LogWriter.h"
#include "tests/support/PipeDeadline.h"

#include <QDirIterator>
#include <QFileInfo>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace Qt::StringLiterals;
using namespace tessaron;
using namespace tessaron::test;
using qv::test::activityDataLine;
using qv::test::alertDataLine;
using qv::test::LogNameForm;
using qv::test::LogWriter;

namespace {

const QDate Today(2027, 1, 20);
const QChar Cr(13);

// Puts a symbolic link to target, as given, at path.
void linkAt(const QString& target, const QString& path)
{
    ASSERT_EQ(::symlink(QFile::encodeName(target).constData(), QFile::encodeName(path).constData()), 0)
        << path.toStdString();
}

// A network in a folder of its own with users 1 to n, and a program folder beside it.
class Network
{
public:
    Network(const QString& root, int users) : m_root(root)
    {
        QList<qv::UserRecord> slots;
        for (int user = 1; user <= users; ++user)
            slots << person(u"User"_s, QString::number(user));
        makeNetwork(netDir(), slots);
        QDir().mkpath(programDir());
    }

    QString root() const { return m_root; }
    QString netDir() const { return m_root + u"/net/"_s; }
    QString programDir() const { return m_root + u"/prog/"_s; }
    QString userFolder(int user) const { return netDir() + qv::subDirForNumber(user); }
    LogWriter logs(int user) const { return LogWriter(userFolder(user)); }

    // Alert and activity logs of the day for the user, with counts that tell users and days apart.
    void writeDay(int user, const QDate& day, LogNameForm form = LogNameForm::New) const
    {
        qv::test::AlertMinute minute;
        minute.keystrokes = user * 100 + day.day();
        logs(user).write(u"QVL"_s, day, {alertDataLine(9, day.day(), minute), u"User Entry: Ache -- Neck"_s}, form);
        logs(user).write(u"QVT"_s, day,
                         {activityDataLine(9, day.day(), u"Mail"_s, u"mail.exe"_s, {{8, user}, {65, day.day()}})},
                         form);
    }

    // A fresh create and load (or an update), reaching the points of the reading with readPoint.
    JobResult run(const ReadPointHook& readPoint = {}, bool fresh = true) const
    {
        JobRequest request = updateJobRequest(netDir(), programDir(), Today, 60000);
        request.createFresh = fresh;
        request.load = [readPoint](const LoadOptions& options, LoadProgress& progress) {
            LoadOptions reading = options;
            reading.readPoint = readPoint;
            return LoadHistoryDatabase(reading, progress);
        };
        RecordingProgress progress;
        return RunBuilderJob(request, progress);
    }

    std::map<QString, QStringList> tables() const { return tableRows(netDir() + qv::HistoryDbFileName); }

    // The rows of a query, sorted (see qv::sortedRows).
    QStringList rows(const QString& sql, const QVariantList& params = {}) const
    {
        auto db = qv::Database::openReadOnly(netDir() + qv::HistoryDbFileName);
        EXPECT_TRUE(db.ok()) << db.error().toStdString();
        auto found = db ? qv::sortedRows(db.value(), sql, params) : qv::Expected<QStringList>(db.status());
        EXPECT_TRUE(found.ok()) << found.error().toStdString();
        return found ? *found : QStringList();
    }

    int count(const QString& sql) const
    {
        auto db = qv::Database::openReadOnly(netDir() + qv::HistoryDbFileName);
        EXPECT_TRUE(db.ok()) << db.error().toStdString();
        return db ? db.value().value(sql)->toInt() : -1;
    }

    bool stampsWritten() const
    {
        return QFileInfo::exists(netDir() + u"UPDATED.DAT"_s) && QFileInfo::exists(programDir() + u"UPDATED.DAT"_s);
    }

private:
    QString m_root;
};

// A log of user 158 that is a link, to user 83's log of the
// day, to a log outside NETDIR or to a folder, is no log of user 158: passed over and named, nothing
// of it loaded or noted for user 158, user 158's other log of the day loaded, and the job completes.
TEST(LogReads, ALogThatIsALinkIsPassedOverAndNamed)
{
    const QDate day(2026, 12, 12);
    const struct
    {
        const char* name;
        QString target; // relative to the user's folder, or below the test's folder
    } cases[] = {
        {"to another user's log", u"../QV000083.DIR/20261212.QVT"_s},
        {"to a log outside NETDIR", u"<root>/outside/20261212.QVT"_s},
        {"to a folder", u"../QV000083.DIR"_s},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir root;
        const Network network(root.path(), 158);
        network.writeDay(83, day);
        network.writeDay(158, day);
        const QString linked = network.userFolder(158) + u"/20261212.QVT"_s;
        ASSERT_TRUE(QFile::remove(linked));
        QDir().mkpath(root.path() + u"/outside"_s);
        ASSERT_TRUE(QFile::copy(network.userFolder(83) + u"/20261212.QVT"_s, root.path() + u"/outside/20261212.QVT"_s));
        const QString target = QString(c.target).replace(u"<root>"_s, root.path());
        linkAt(target, linked);

        const JobResult result = network.run();
        EXPECT_EQ(result.finalStatus().toStdString(), "Database Updated.") << result.problemMessage().toStdString();
        EXPECT_TRUE(network.stampsWritten());
        const QString named = u"user 158, 20261212 (20261212.QVT): %1 is a link to %2; a user's logs are read only "
                              u"as files of the user's own folder"_s.arg(linked, target);
        EXPECT_EQ(result.load.passedOverLogs, QStringList{named});
        EXPECT_TRUE(result.problemMessage().contains(
            u"1 log name(s) were passed over; what stands there was not read:"_s + Cr + named))
            << result.problemMessage().toStdString();

        EXPECT_EQ(network.count(u"SELECT COUNT(*) FROM ActivitySystem WHERE User_Num = 158"_s), 0);
        EXPECT_GT(network.count(u"SELECT COUNT(*) FROM ActivitySystem WHERE User_Num = 83"_s), 0);
        EXPECT_GT(network.count(u"SELECT COUNT(*) FROM AlertSystem WHERE User_Num = 158"_s), 0);
        EXPECT_EQ(network.count(u"SELECT COUNT(*) FROM LoadedLogs WHERE User_Num = 158 AND Log_Kind = 'QVT'"_s), 0);
        EXPECT_EQ(network.count(u"SELECT COUNT(*) FROM LoadedLogs WHERE User_Num = 158"_s), 1);
    }
}

// A user's folder swapped for a link while the job runs (moved aside, the link put at its name, and
// put back once the job has gone on to the next user), at each point of the reading: once the job
// has opened the folder it reads the user's own logs through it, wherever the link leads; a link
// there before the folder is opened is judged then, for the whole job: one to NETDIR or to another
// user's folder is read for no user, and one elsewhere is read in the alert pass and named when the
// activity pass finds the user's own folder back. Nothing of another user's folder is ever loaded
// for the user.
TEST(LogReads, AUserFolderSwappedForALinkWhileTheJobRunsIsNeverReadAsTheUsers)
{
    QTemporaryDir root;
    const auto writeUser = [](const Network& network, int user) {
        for (int day = 6; day <= 8; ++day)
            network.writeDay(user, QDate(2026, 4, day), day == 8 ? LogNameForm::Old : LogNameForm::New);
    };
    const auto writeNetwork = [&writeUser](const Network& network) {
        for (int user = 1; user <= 3; ++user)
            writeUser(network, user);
    };
    const Network plain(root.path() + u"/plain"_s, 3);
    writeNetwork(plain);
    ASSERT_EQ(plain.run().finalStatus().toStdString(), "Database Updated.");
    const auto expected = plain.tables();
    const auto userRows = [](const Network& network, int user) {
        return network.rows(u"SELECT Data_Date, Data_Hour, Keystrokes FROM AlertSystem WHERE User_Num = ?"_s, {user});
    };

    enum class Read
    {
        Own,          // the user's own logs, as without the link
        ForNoUser,    // none of the user's logs are loaded (the folder is judged once for the job); named
        WhereItLeads, // the folder outside NETDIR is read as the user's; the activity pass finds another
                      // folder there, named with the activity logs not loaded
    };
    enum class Target
    {
        AnotherUser,
        NetDir,
        Outside,
    };
    const struct
    {
        const char* name;
        ReadPoint point;
        Target target;
        Read read;
    } cases[] = {
        {"before the folder is opened, to another user's folder", ReadPoint::BeforeFolder, Target::AnotherUser,
         Read::ForNoUser},
        {"before the folder is opened, to NETDIR", ReadPoint::BeforeFolder, Target::NetDir, Read::ForNoUser},
        {"before the folder is opened, outside NETDIR", ReadPoint::BeforeFolder, Target::Outside, Read::WhereItLeads},
        {"before the listing, to another user's folder", ReadPoint::BeforeListing, Target::AnotherUser, Read::Own},
        {"before the listing, to NETDIR", ReadPoint::BeforeListing, Target::NetDir, Read::Own},
        {"before the listing, outside NETDIR", ReadPoint::BeforeListing, Target::Outside, Read::Own},
        {"before the reading, to another user's folder", ReadPoint::BeforeReading, Target::AnotherUser, Read::Own},
        {"before the reading, to NETDIR", ReadPoint::BeforeReading, Target::NetDir, Read::Own},
        {"before the reading, outside NETDIR", ReadPoint::BeforeReading, Target::Outside, Read::Own},
    };
    int round = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString caseRoot = root.path() + u"/case%1"_s.arg(++round);
        const Network network(caseRoot, 3);
        writeNetwork(network);
        // Outside NETDIR: a folder that holds user 1's logs.
        const QString outside = caseRoot + u"/outside"_s;
        ASSERT_TRUE(QDir().rename(network.userFolder(1), outside));
        writeUser(network, 1);
        const QString target = c.target == Target::AnotherUser ? network.userFolder(1)
                               : c.target == Target::NetDir    ? network.netDir()
                                                               : outside;
        const QString folder = network.userFolder(3);
        const QString aside = caseRoot + u"/aside"_s;
        bool swapped = false;
        bool done = false;
        const ReadPointHook swap = [&](ReadPoint point, int user) {
            if (swapped && point == ReadPoint::BeforeFolder) {
                ASSERT_TRUE(QFile::remove(folder));
                ASSERT_TRUE(QDir().rename(aside, folder));
                swapped = false;
                done = true;
            }
            if (!done && !swapped && user == 3 && point == c.point) {
                ASSERT_TRUE(QDir().rename(folder, aside));
                linkAt(target, folder);
                swapped = true;
            }
        };
        const JobResult result = network.run(swap);
        ASSERT_TRUE(done);

        switch (c.read) {
        case Read::Own: {
            EXPECT_EQ(result.finalStatus().toStdString(), "Database Updated.") << result.problemMessage().toStdString();
            const QString differences = tableDifferences(expected, network.tables());
            EXPECT_TRUE(differences.isEmpty()) << differences.toStdString();
            break;
        }
        case Read::ForNoUser:
            EXPECT_EQ(result.finalStatus().toStdString(),
                      "Database Updated with problems: 1 user folder(s) read for no user.");
            ASSERT_EQ(result.load.foldersNotRead.size(), 1);
            EXPECT_TRUE(result.load.foldersNotRead[0].startsWith(u"user 3: "_s + folder + u" leads to "_s))
                << result.load.foldersNotRead[0].toStdString();
            EXPECT_TRUE(userRows(network, 3).isEmpty());
            EXPECT_EQ(userRows(network, 1), userRows(plain, 1));
            EXPECT_EQ(network.count(u"SELECT COUNT(*) FROM ActivitySystem WHERE User_Num = 3"_s), 0);
            break;
        case Read::WhereItLeads:
            EXPECT_EQ(result.finalStatus().toStdString(),
                      "Database Updated with problems: 1 user folder(s) changed while read.");
            EXPECT_EQ(result.load.foldersChanged,
                      QStringList{u"user 3: "_s + folder +
                                  u" changed while the job read it (it is now another folder): its activity logs "
                                  u"(QVT) were not loaded."_s});
            EXPECT_EQ(userRows(network, 3), userRows(plain, 1));
            EXPECT_EQ(network.count(u"SELECT COUNT(*) FROM ActivitySystem WHERE User_Num = 3"_s), 0);
            break;
        }
    }
}

// A log that changes between the listing and the reading (its time moved to another day, removed,
// put back as a link to another user's log) is named as changed and not loaded under the day the
// listing gave it, nor under the user from another folder; the next run loads what stands there then.
TEST(LogReads, ALogChangedBetweenTheListingAndTheReadingIsNamedAndLeftToTheNextRun)
{
    const QDate day(2026, 12, 11); // TALY345
    const struct
    {
        const char* name;
        std::function<void(const QString& path)> change;
        QString why; // <path> stands for the log's path
        QStringList days; // user 1's day totals after the next run: Data_Date|Keystrokes
    } cases[] = {
        {"its time moved to another day",
         [](const QString& path) {
             ASSERT_TRUE(LogWriter::setLastWrite(path, QDateTime(QDate(2025, 6, 1), QTime(12, 0))));
         },
         u"<path> changed while it was read: its time now dates it 2024-12-10; the next run loads it."_s,
         {u"20241210|111"_s}},
        {"removed", [](const QString& path) { ASSERT_TRUE(QFile::remove(path)); },
         u"<path> changed while it was read: it is no longer there."_s, {}},
        {"put back as a link to another user's log",
         [](const QString& path) {
             ASSERT_TRUE(QFile::remove(path));
             linkAt(u"../QV000002.DIR/TALY345.QVL"_s, path);
         },
         u"<path> is a link to ../QV000002.DIR/TALY345.QVL; a user's logs are read only as files of the user's "
         u"own folder"_s,
         {}},
    };
    int round = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir root;
        const Network network(root.path() + u"/case%1"_s.arg(++round), 2);
        for (const int user : {1, 2})
            network.writeDay(user, day, LogNameForm::Old);
        const QString path = network.userFolder(1) + u"/TALY345.QVL"_s;
        bool changed = false;
        const JobResult first = network.run([&](ReadPoint point, int user) {
            if (!changed && point == ReadPoint::BeforeReading && user == 1) {
                c.change(path);
                changed = true;
            }
        });
        EXPECT_EQ(first.finalStatus().toStdString(), "Database Updated.") << first.problemMessage().toStdString();
        EXPECT_EQ(first.load.passedOverLogs,
                  QStringList{u"user 1, 20261211 (TALY345.QVL): "_s + QString(c.why).replace(u"<path>"_s, path)});
        const QString userDays =
            u"SELECT Data_Date, Keystrokes FROM AlertSystem WHERE User_Num = 1 AND Data_Hour = '00'"_s;
        EXPECT_TRUE(network.rows(userDays).isEmpty());
        EXPECT_EQ(network.run({}, false).finalStatus().toStdString(), "Database Updated.");
        EXPECT_EQ(network.rows(userDays), c.days);
    }
}

// A log read to compare it with what was loaded is read again when its day is loaded (its bytes
// are not kept meanwhile): one that holds other bytes by then is named and not loaded, and its
// day keeps the rows it had.
TEST(LogReads, ALogThatChangesOnceItIsComparedIsNotLoadedFromOtherBytes)
{
    const QDate day(2026, 12, 11); // TALY345
    QTemporaryDir root;
    const Network network(root.path(), 1);
    network.writeDay(1, day, LogNameForm::Old);
    ASSERT_EQ(network.run().finalStatus().toStdString(), "Database Updated.");
    const QString userDays = u"SELECT Data_Date, Keystrokes FROM AlertSystem WHERE User_Num = 1 AND Data_Hour = '00'"_s;
    const QStringList loaded = network.rows(userDays);
    ASSERT_EQ(loaded, QStringList{u"20261211|111"_s});

    // The log grows, so the update reads it to compare it with its note; then, before its day is
    // loaded again, it is written over with other bytes of the same day.
    const QString path = network.userFolder(1) + u"/TALY345.QVL"_s;
    const QDateTime noon(day, QTime(12, 0));
    qv::test::AlertMinute more;
    more.keystrokes = 50;
    LogWriter(network.userFolder(1))
        .write(u"QVL"_s, day,
               {alertDataLine(9, day.day(), {111}), u"User Entry: Ache -- Neck"_s, alertDataLine(10, 0, more)},
               LogNameForm::Old, qv::test::LineEnd::CrLf, noon.addSecs(60));
    const JobResult update = network.run(
        [&](ReadPoint point, int user) {
            if (point == ReadPoint::BeforeLoading && user == 1) {
                writeBytes(path, "001 100000 999 0 0 0 0 0 0 0 0 0 0\r\n");
                ASSERT_TRUE(LogWriter::setLastWrite(path, noon.addSecs(120)));
            }
        },
        false);
    EXPECT_EQ(update.finalStatus().toStdString(), "Database Updated.") << update.problemMessage().toStdString();
    EXPECT_TRUE(update.load.passedOverLogs.contains(
        u"user 1, 20261211 (TALY345.QVL): "_s + path +
        u" changed while it was read: it no longer holds what it held when it was first read, and is not loaded "
        u"this run."_s))
        << update.load.passedOverLogs.join(u'\n').toStdString();
    EXPECT_EQ(network.rows(userDays), loaded) << "nothing of the other bytes loaded";
}

// Makes the folder's tree (the folder included) the given account's, links as links.
void ownTree(const QString& folder, uid_t user, gid_t group)
{
    ASSERT_EQ(::lchown(QFile::encodeName(folder).constData(), user, group), 0);
    QDirIterator it(folder, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext())
        ASSERT_EQ(::lchown(QFile::encodeName(it.next()).constData(), user, group), 0) << it.filePath().toStdString();
}

// What stands at a new-form log's name beside the old-form log of the same day and cannot be read
// (what is no file, a file the job's account may not read, a sparse file of 12 GB) is passed over
// and named: the old-form log loads as it would alone, every other log of the network loads as
// without it, and the job ends "Database Updated." with UPDATED.DAT written.
TEST(LogReads, WhatCannotBeReadAtALogsNameIsPassedOverAndTheDaysOtherLogLoads)
{
    using qv::test::NoGroup;
    using qv::test::Nobody;
    const QDate day(2026, 12, 11);
    QTemporaryDir root;
    const auto writeNetwork = [&day](const Network& network) {
        network.writeDay(1, day, LogNameForm::Old);
        network.writeDay(1, day.addDays(1));
        network.writeDay(2, day);
    };
    const Network plain(root.path() + u"/plain"_s, 2);
    writeNetwork(plain);
    ASSERT_EQ(plain.run().finalStatus().toStdString(), "Database Updated.");
    const auto expected = plain.tables();
    ASSERT_EQ(expected.at(u"LoadedLogs"_s).size(), 6);

    const bool superUser = ::geteuid() == 0;
    const struct
    {
        const char* name;
        std::function<void(const QString& path)> plant;
        QString why; // <path> stands for the name's path
        bool unreadable = false;
        QString fileName = u"20261211.QVL"_s;
        int date = 20261211; // the day the name is listed under
    } cases[] = {
        {"a named pipe", [](const QString& path) { qv::test::makePipe(path); },
         u"Cannot read <path>: it is a named pipe, not a file"_s},
        {"a named pipe at an old-form name, dated by its own time beside the next day's log",
         [&day](const QString& path) {
             qv::test::makePipe(path);
             const timespec times[2] = {{0, UTIME_OMIT}, {QDateTime(day.addDays(1), QTime(12, 0)).toSecsSinceEpoch(), 0}};
             ASSERT_EQ(::utimensat(AT_FDCWD, QFile::encodeName(path).constData(), times, AT_SYMLINK_NOFOLLOW), 0);
         },
         u"Cannot read <path>: it is a named pipe, not a file"_s, false, u"TALY346.QVL"_s, 20261212},
        {"a folder", [](const QString& path) { ASSERT_TRUE(QDir().mkpath(path)); }, u"Cannot read <path>: it is a folder"_s},
        {"a link that leads nowhere", [](const QString& path) { linkAt(u"gone.QVL"_s, path); },
         u"<path> is a link to gone.QVL; a user's logs are read only as files of the user's own folder"_s},
        {"a log the job may not read",
         [](const QString& path) {
             writeBytes(path, QByteArray("001 090000 5 0 0 0 0 0 0 0 0 0 0\r\n"));
             ASSERT_TRUE(QFile::setPermissions(path, QFileDevice::Permissions()));
         },
         u"Cannot read <path>: Permission denied"_s, true},
        {"a sparse log of 12 GB",
         [](const QString& path) {
             QFile file(path);
             ASSERT_TRUE(file.open(QIODevice::WriteOnly));
             ASSERT_TRUE(file.resize(qint64(12) << 30));
         },
         u"<path> is 12 GB, more than the 64 MB a day log may hold here; it is not read."_s},
    };
    int round = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const Network network(root.path() + u"/case%1"_s.arg(++round), 2);
        writeNetwork(network);
        const QString path = network.userFolder(1) + u'/' + c.fileName;
        c.plant(path);
        if (HasFatalFailure())
            return;

        JobResult result;
        {
            const qv::test::PipeDeadline deadline({path}, std::chrono::seconds(30));
            std::optional<qv::test::EffectiveAccount> account;
            // The super-user reads every file: the job runs as an ordinary account then.
            if (c.unreadable && superUser) {
                ASSERT_TRUE(QFile::setPermissions(root.path(), QFile::permissions(root.path()) | QFileDevice::ExeOther));
                ownTree(network.root(), Nobody, NoGroup);
                account.emplace(Nobody, NoGroup);
            }
            result = network.run();
        }
        EXPECT_EQ(result.finalStatus().toStdString(), "Database Updated.") << result.problemMessage().toStdString();
        EXPECT_TRUE(network.stampsWritten());
        const QString named =
            u"user 1, %1 (%2): "_s.arg(c.date).arg(c.fileName) + QString(c.why).replace(u"<path>"_s, path);
        EXPECT_EQ(result.load.passedOverLogs, QStringList{named});
        EXPECT_TRUE(result.load.failedDays.isEmpty()) << result.load.failedDays.join(u'\n').toStdString();
        EXPECT_TRUE(result.problemMessage().contains(named)) << result.problemMessage().toStdString();
        const QString differences = tableDifferences(expected, network.tables());
        EXPECT_TRUE(differences.isEmpty()) << differences.toStdString();
    }
}

// A log with a block of NUL bytes before good lines, as a workstation that stopped while it wrote
// and then wrote on leaves it (or a sparse file of 63 MB): the NUL bytes are no lines, the line they
// cut is not loaded, nor is what follows them unless it is a whole line, and the whole lines around
// them load as the same lines without them do (with or without a line end between the cut line and
// the lines written after it). NUL bytes inside a number make up no minute of another hour. The log
// is named once, and the job completes; an Update over the same log loads nothing again and names
// nothing.
TEST(LogReads, ALogWithANulBlockLoadsItsWholeLinesAndIsNamedOnce)
{
    const QDate day(2026, 12, 11);
    qv::test::AlertMinute morning;
    morning.keystrokes = 40;
    morning.keyLevel = 1;
    qv::test::AlertMinute later;
    later.keystrokes = 7;
    const auto bytes = [](const QStringList& lines) { return (lines.join(u"\r\n"_s) + u"\r\n"_s).toLatin1(); };
    const QByteArray before = bytes({alertDataLine(9, 0, morning), u"User Entry: Ache -- Neck"_s});
    const QByteArray cut = alertDataLine(9, 1, morning).left(12).toLatin1();
    const QByteArray after = bytes({u"STA 2.1"_s, alertDataLine(10, 5, later)});
    const qint64 hole = 63 * qv::MegaByte - before.size() - after.size();
    // Five minutes of work, the fourth of them with 37 NUL bytes inside its keystrokes (1234): what
    // follows them reads as a data line of another hour.
    QStringList minutes;
    for (int minute = 30; minute < 35; ++minute) {
        qv::test::AlertMinute typed;
        typed.keystrokes = 1234;
        typed.keyWork = minute - 29;
        minutes << alertDataLine(8, minute, typed, minute - 29);
    }
    const QByteArray fourth = minutes[3].toLatin1();
    const qsizetype inNumber = fourth.indexOf(" 1234 ") + 3;
    const QByteArray nulInNumber = bytes(minutes.mid(0, 3)) + fourth.left(inNumber) + QByteArray(37, '\0') +
                                   fourth.mid(inNumber) + "\r\n" + bytes(minutes.mid(4));
    const QByteArray activityBefore = bytes(
        {u"User Project: Audit (Review)"_s, activityDataLine(9, 0, u"Mail"_s, u"mail.exe"_s, {{8, 2}, {65, 3}})});
    const QByteArray activityCut = activityDataLine(9, 1, u"Mail"_s, u"mail.exe"_s, {{8, 4}}).left(20).toLatin1();
    const QByteArray activityAfter =
        bytes({activityDataLine(10, 5, u"Budget.xls"_s, u"EXCEL"_s, {{46, 1}, {8, 5}}), u"User Notes: restarted"_s});
    // "001 0905 \"Doc\",\"APP\" 15 65,12 8,3" with NUL bytes inside its total: what follows them
    // reads as a data line of hour 00.
    const QByteArray activityLine = activityDataLine(9, 5, u"Doc"_s, u"APP"_s, {{65, 12}, {8, 3}}).toLatin1();
    const qsizetype inTotal = activityLine.indexOf(" 15 ") + 2;
    const QByteArray activityNulInNumber = activityBefore + activityLine.left(inTotal) + QByteArray(37, '\0') +
                                           activityLine.mid(inTotal) + "\r\n" + activityAfter;
    const QString cutWords = u", which are no lines: they were passed over with the 1 line they cut, and the lines "
                             u"around them read."_s;
    const QString plainWords = u", which are no lines: they were passed over and the lines around them read."_s;
    const struct
    {
        const char* name;
        QString extension;
        QList<qv::test::FilePiece> pieces;
        QByteArray lines; // the whole lines the log holds, without the NUL bytes and what they cut
        QString nul;      // how the report names them
    } cases[] = {
        {"a hole of 63 MB between whole lines",
         u"QVL"_s,
         {{before}, {{}, hole}, {after}},
         before + after,
         u"holds %1 of NUL bytes in 1 run"_s.arg(qv::fileSizeText(hole)) + plainWords},
        {"written NUL bytes that cut a data line, whole lines after them",
         u"QVL"_s,
         {{before + cut + QByteArray(70000, '\0') + after}},
         before + after,
         u"holds 68.4 KB of NUL bytes in 1 run"_s + cutWords},
        {"a hole that cuts a data line, a line end before the whole lines",
         u"QVL"_s,
         {{before + cut}, {{}, qv::MegaByte}, {"\r\n" + after}},
         before + after,
         u"holds 1 MB of NUL bytes in 1 run"_s + cutWords},
        {"NUL bytes inside a number of the fourth line",
         u"QVL"_s,
         {{nulInNumber}},
         bytes(minutes.mid(0, 3) + minutes.mid(4)),
         u"holds 37 bytes of NUL bytes in 1 run"_s + cutWords},
        {"an activity line cut by NUL bytes, whole lines after them",
         u"QVT"_s,
         {{activityBefore + activityCut + QByteArray(5000, '\0') + activityAfter}},
         activityBefore + activityAfter,
         u"holds 4.9 KB of NUL bytes in 1 run"_s + cutWords},
        {"NUL bytes inside the total of an activity line",
         u"QVT"_s,
         {{activityNulInNumber}},
         activityBefore + activityAfter,
         u"holds 37 bytes of NUL bytes in 1 run"_s + cutWords},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir root;
        const Network plain(root.path() + u"/plain"_s, 2);
        const Network damaged(root.path() + u"/damaged"_s, 2);
        const QDateTime written(day, QTime(23, 0));
        const QString name = u"/20261211."_s + c.extension;
        for (const Network* network : {&plain, &damaged}) {
            network->writeDay(2, day);
            const QString log = network->userFolder(1) + name;
            if (network == &plain)
                writeBytes(log, c.lines);
            else
                qv::test::writePieces(log, c.pieces);
            QFile file(log);
            ASSERT_TRUE(file.open(QIODevice::ReadWrite));
            ASSERT_TRUE(file.setFileTime(written, QFileDevice::FileModificationTime));
        }
        ASSERT_EQ(plain.run().finalStatus().toStdString(), "Database Updated.");

        const JobResult result = damaged.run();
        EXPECT_EQ(result.finalStatus().toStdString(), "Database Updated.") << result.problemMessage().toStdString();
        EXPECT_TRUE(damaged.stampsWritten());
        const QString named = u"user 1: "_s + damaged.userFolder(1) + name + u' ' + c.nul;
        EXPECT_EQ(result.load.logsWithNulRuns, QStringList{named});
        EXPECT_TRUE(result.problemMessage().contains(named)) << result.problemMessage().toStdString();
        EXPECT_TRUE(result.load.passedOverLogs.isEmpty());
        // The log's note is of the text it holds, the pieces of the cut line included: the rows are
        // those of its whole lines.
        const auto rows = [](const Network& network) {
            auto tables = network.tables();
            tables.erase(qv::LoadedLogsTableName);
            return tables;
        };
        const QString differences = tableDifferences(rows(plain), rows(damaged));
        EXPECT_TRUE(differences.isEmpty()) << differences.toStdString();

        const JobResult again = damaged.run({}, false);
        EXPECT_EQ(again.finalStatus().toStdString(), "Database Updated.") << again.problemMessage().toStdString();
        EXPECT_TRUE(again.load.logsWithNulRuns.isEmpty()) << again.load.logsWithNulRuns.join(u'\n').toStdString();
        EXPECT_EQ(again.load.daysLoaded, 0);
        const QString afterUpdate = tableDifferences(rows(plain), rows(damaged));
        EXPECT_TRUE(afterUpdate.isEmpty()) << afterUpdate.toStdString();
    }
}

} // namespace

// A log whose counts go past what the history's columns hold (an ordinary day repeated thousands of
// times) is no day's log: it is passed over within its day and named with the figure and the
// column, the day's other log loads, the job ends "Database Updated." with UPDATED.DAT written, and
// the log is not read or named again until it changes.
TEST(LogReads, ALogPastTheHistorysColumnsIsPassedOverAndNamedOnce)
{
    QTemporaryDir root;
    const Network network(root.path(), 1);
    const QDate day(2027, 1, 12);
    // A work minute in each of 33,000 lines of one hour (the minute repeats, as in copies of one day).
    const auto workMinutes = [](int count) {
        QStringList lines;
        for (int i = 1; i <= count; ++i) {
            qv::test::AlertMinute minute;
            minute.keyWork = i;
            lines << alertDataLine(10, i % 60, minute);
        }
        return lines;
    };
    const QStringList copies = workMinutes(33000) + QStringList{u"User Action: Eye Rest*270112 10"_s};
    const QString path = network.logs(1).write(u"QVL"_s, day, copies);
    qv::test::AlertMinute typed;
    typed.keystrokes = 40;
    network.logs(1).write(u"QVL"_s, day, {alertDataLine(11, 5, typed)}, LogNameForm::Old);
    network.writeDay(1, day.addDays(1));
    const QString named =
        u"user 1, %1 (%2): %3 holds 33000 keyboard work minutes in one hour (Key_Work_Mins), more than the "
        u"history can hold: it is not loaded."_s.arg(day.toString(u"yyyyMMdd"_s), QFileInfo(path).fileName(), path);

    const JobResult fresh = network.run();
    EXPECT_EQ(fresh.finalStatus().toStdString(), "Database Updated.") << fresh.problemMessage().toStdString();
    EXPECT_EQ(fresh.load.passedOverLogs, QStringList{named});
    EXPECT_TRUE(fresh.problemMessage().contains(named)) << fresh.problemMessage().toStdString();
    EXPECT_TRUE(fresh.load.failedDays.isEmpty()) << fresh.load.failedDays.join(u'\n').toStdString();
    EXPECT_TRUE(network.stampsWritten());
    // Nothing of it is written; the day's other log is loaded, and so is the next day.
    EXPECT_EQ(network.count(u"SELECT count(*) FROM QVSystemUsage"_s), 0);
    EXPECT_EQ(network.rows(u"SELECT DISTINCT Data_Date, Data_Hour FROM AlertSystem WHERE Data_Date = 20270112"_s),
              (QStringList{u"20270112|00"_s, u"20270112|12"_s}));
    EXPECT_EQ(network.count(u"SELECT count(*) FROM AlertSystem WHERE Data_Date = 20270113"_s), 2);

    QFile::remove(network.netDir() + u"UPDATED.DAT"_s);
    const JobResult again = network.run({}, false);
    EXPECT_EQ(again.finalStatus().toStdString(), "Database Updated.");
    EXPECT_TRUE(again.load.passedOverLogs.isEmpty()) << again.load.passedOverLogs.join(u'\n').toStdString();
    EXPECT_EQ(again.load.logsRead, 0);
    EXPECT_TRUE(network.stampsWritten());

    // Grown, it is read again, and named again.
    qv::test::AlertMinute more;
    more.keyWork = 33001;
    network.logs(1).write(u"QVL"_s, day, copies + QStringList{alertDataLine(10, 59, more)});
    EXPECT_EQ(network.run({}, false).load.passedOverLogs,
              QStringList{QString(named).replace(u"33000"_s, u"33001"_s)});
}
