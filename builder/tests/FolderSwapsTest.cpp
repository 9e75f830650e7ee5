// A user folder or a thousand folder swapped for a link and back while the job runs, at each point
// where it matters: every user is either loaded whole or named in the closing box with what was
// not loaded, and the job says "Database Updated." only when no one is named.
#include "BuilderFixture.h"
#include "BuilderJob.h"
#include "HistoryTables.h"
#include "tests/support/LinkedFolders.h"
#include "tests/support/LogWriter.h"

#include <QProcess>
#include <QRegularExpression>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <random>
#include <thread>
#include <unistd.h>
#include <optional>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using namespace tessaron;
using namespace tessaron::test;
using qv::test::activityDataLine;
using qv::test::alertDataLine;
using qv::test::LogNameForm;
using qv::test::LogWriter;

namespace {

const QDate Today(2027, 1, 20);
const QList<int> Users{1, 2, 3, 1001, 1002};

// A network of users 1 to 3 in NETDIR and 1001 and 1002 in the thousand folder 001000, each with
// three days of alert and activity logs whose counts tell users and days apart.
class SwapNetwork
{
public:
    // far: the users in thousand folders, all on the roster.
    explicit SwapNetwork(const QString& root, const QList<int>& far = {1001, 1002}) : m_root(root)
    {
        makeNetwork(netDir(), {person(u"One"_s, u"A"_s), person(u"Two"_s, u"B"_s), person(u"Three"_s, u"C"_s)});
        for (const int user : far) {
            qv::UserRecord record = person(u"Far"_s, QString::number(user));
            record.subDir = qv::subDirForNumber(user);
            addUser(netDir(), record);
        }
        QDir().mkpath(programDir());
        for (const int user : QList<int>{1, 2, 3} + far) {
            for (int day = 6; day <= 8; ++day) {
                const QDate date(2026, 4, day);
                const LogNameForm form = day == 8 ? LogNameForm::Old : LogNameForm::New;
                qv::test::AlertMinute minute;
                minute.keystrokes = user * 100 + day;
                const LogWriter logs(userFolder(user));
                logs.write(u"QVL"_s, date, {alertDataLine(9, day, minute)}, form);
                logs.write(u"QVT"_s, date, {activityDataLine(9, day, u"Mail"_s, u"mail.exe"_s, {{8, user}, {65, day}})},
                           form);
            }
        }
    }

    QString netDir() const { return m_root + u"/net/"_s; }
    QString programDir() const { return m_root + u"/prog/"_s; }
    QString userFolder(int user) const
    {
        return netDir() + qv::UserDirPath(qv::subDirForNumber(user)).replace(u'\\', u'/');
    }

    JobResult run(const ReadPointHook& readPoint = {}, const qv::LevelStepHook& levelStep = {}) const
    {
        JobRequest request = updateJobRequest(netDir(), programDir(), Today, 60000);
        request.createFresh = true;
        request.load = [readPoint, levelStep](const LoadOptions& options, LoadProgress& progress) {
            LoadOptions reading = options;
            reading.readPoint = readPoint;
            reading.levelStep = levelStep;
            return LoadHistoryDatabase(reading, progress);
        };
        RecordingProgress progress;
        return RunBuilderJob(request, progress);
    }

    // What the history holds of the user's alert logs (the error keys aside: they come from the
    // activity logs) and of its activity logs.
    QStringList alertRows(int user) const
    {
        return rows(u"SELECT Data_Date, Data_Hour, Keystrokes FROM AlertSystem WHERE User_Num = ?"_s, user) +
               rows(u"SELECT Data_Date, File_Name FROM LoadedLogs WHERE User_Num = ? AND Log_Kind = 'QVL'"_s, user);
    }
    QStringList activityRows(int user) const
    {
        return rows(u"SELECT Data_Date, Data_Hour, Key_Num, Key_Count FROM ActivitySystem WHERE User_Num = ?"_s,
                    user) +
               rows(u"SELECT Data_Date, File_Name FROM LoadedLogs WHERE User_Num = ? AND Log_Kind = 'QVT'"_s, user);
    }

private:
    QStringList rows(const QString& sql, int user) const
    {
        auto db = qv::Database::openReadOnly(netDir() + qv::HistoryDbFileName);
        EXPECT_TRUE(db.ok()) << db.error().toStdString();
        auto found = db ? qv::sortedRows(db.value(), sql, {user}) : qv::Expected<QStringList>(db.status());
        EXPECT_TRUE(found.ok()) << found.error().toStdString();
        return found ? *found : QStringList();
    }

    QString m_root;
};

// The entry of a list that names the user, empty for none.
QString namedIn(const QStringList& list, int user)
{
    for (const QString& entry : list) {
        if (entry.startsWith(u"user %1: "_s.arg(user)))
            return entry;
    }
    return {};
}

// The thousand folder read for no user that names the user among the roster's users in it, empty
// for none.
QString thousandNaming(const QStringList& list, int user)
{
    static const QRegularExpression users(
        u"The roster's users whose folders lie in it( and were not read)? \\(those with days in the history first\\): "_s);
    for (const QString& entry : list) {
        const QRegularExpressionMatch found = users.match(entry);
        if (found.hasMatch() &&
            entry.mid(found.capturedEnd()).split(QRegularExpression(u"[^0-9]+"_s)).contains(QString::number(user)))
            return entry;
    }
    return {};
}

} // namespace

TEST(FolderSwaps, EveryUserIsLoadedWholeOrNamedWithWhatWasNotLoaded)
{
    QTemporaryDir root;
    const SwapNetwork plain(root.path() + u"/plain"_s);
    ASSERT_EQ(plain.run().finalStatus().toStdString(), "Database Updated.");

    enum class Point
    {
        BetweenPasses,    // before the user's folder is opened in pass 2; back before the next user's
        ListingToReading, // once the user's logs are listed; back before the next user's folder
        LookToOpen,       // inside the opening, once the level is looked at; back once its open failed
        LookToOpenStays,  // inside the opening, once the level is looked at; back before the next user's
        AwayInPass1,      // renamed away before the user's folder is opened in pass 1; back before the next
    };
    enum class Outcome
    {
        Whole,   // every log loaded, as without the swap
        NotRead, // read for no user: nothing loaded, named
        Changed, // its alert logs loaded, its activity logs not, named
        Came,    // no folder in pass 1: no folder for this job, nothing loaded; said calmly when pass 2 finds it
    };
    const struct
    {
        const char* name;
        bool thousand; // the thousand folder 001000, else the folder of user 2
        bool toNetDir; // the link leads to NETDIR, else to user 3's folder
        Point point;
        int pass;
        std::map<int, Outcome> outcomes; // users not listed are loaded whole
    } cases[] = {
        {"user folder to NETDIR between the passes", false, true, Point::BetweenPasses, 2, {{2, Outcome::Changed}}},
        {"user folder to a user's between the passes", false, false, Point::BetweenPasses, 2, {{2, Outcome::Changed}}},
        {"user folder between listing and reading, pass 1", false, true, Point::ListingToReading, 1, {}},
        {"user folder between listing and reading, pass 2", false, false, Point::ListingToReading, 2, {}},
        {"user folder inside the open and back, pass 1", false, true, Point::LookToOpen, 1, {{2, Outcome::NotRead}}},
        {"user folder inside the open and back, pass 2", false, true, Point::LookToOpen, 2, {{2, Outcome::Changed}}},
        {"user folder to a user's inside the open and back, pass 1", false, false, Point::LookToOpen, 1,
         {{2, Outcome::NotRead}}},
        {"user folder inside the open, left, pass 1", false, false, Point::LookToOpenStays, 1, {{2, Outcome::NotRead}}},
        {"user folder inside the open, left, pass 2", false, true, Point::LookToOpenStays, 2, {{2, Outcome::Changed}}},
        {"thousand folder to NETDIR between the passes", true, true, Point::BetweenPasses, 2,
         {{1001, Outcome::Changed}, {1002, Outcome::Changed}}},
        {"thousand folder to a user's between the passes", true, false, Point::BetweenPasses, 2,
         {{1001, Outcome::Changed}, {1002, Outcome::Changed}}},
        {"thousand folder between listing and reading, pass 1", true, true, Point::ListingToReading, 1, {}},
        {"thousand folder between listing and reading, pass 2", true, false, Point::ListingToReading, 2, {}},
        // The thousand folder is judged once for the job, at its first user.
        {"thousand folder inside the open and back, pass 1", true, true, Point::LookToOpen, 1,
         {{1001, Outcome::NotRead}, {1002, Outcome::NotRead}}},
        {"thousand folder inside the open and back, pass 2", true, false, Point::LookToOpen, 2,
         {{1001, Outcome::Changed}}},
        {"thousand folder inside the open, left, pass 1", true, true, Point::LookToOpenStays, 1,
         {{1001, Outcome::NotRead}, {1002, Outcome::NotRead}}},
        {"thousand folder inside the open, left, pass 2", true, false, Point::LookToOpenStays, 2,
         {{1001, Outcome::Changed}, {1002, Outcome::Changed}}},
        {"user folder away in pass 1", false, true, Point::AwayInPass1, 1, {{2, Outcome::Came}}},
        // A thousand folder away while its first user's folder was opened changed during the job:
        // that user is named with it, not taken for a new user's first login.
        {"thousand folder away in pass 1", true, true, Point::AwayInPass1, 1, {{1001, Outcome::NotRead}}},
    };
    int round = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const SwapNetwork network(root.path() + u"/case%1"_s.arg(++round));
        const int target = c.thousand ? 1001 : 2;
        const QString level = c.thousand ? network.netDir() + u"001000"_s : network.userFolder(2);
        qv::test::FolderSwap swap(level, c.toNetDir ? network.netDir() : network.userFolder(3));
        int pass = 0; // of the target user
        bool done = false;
        int moves = 0;
        const QString away = level + u".away"_s;
        const auto due = [&] { return !done && pass == c.pass; };
        const ReadPointHook readPoint = [&](ReadPoint point, int user) {
            if (point != ReadPoint::BeforeFolder && point != ReadPoint::BeforeReading)
                return;
            if (point == ReadPoint::BeforeFolder && swap.isLinked()) {
                swap.back();
                done = true;
            }
            if (point == ReadPoint::BeforeFolder && moves == 1) {
                ASSERT_TRUE(QDir().rename(away, level));
                ++moves;
                done = true;
            }
            if (user != target)
                return;
            if (point == ReadPoint::BeforeFolder)
                ++pass;
            const Point at = point == ReadPoint::BeforeFolder ? Point::BetweenPasses : Point::ListingToReading;
            if (c.point == at && due())
                swap.toLink();
            if (c.point == Point::AwayInPass1 && point == ReadPoint::BeforeFolder && due()) {
                ASSERT_TRUE(QDir().rename(level, away));
                ++moves;
            }
        };
        const qv::LevelStepHook levelStep = [&](qv::LevelStep step, const QString& path) {
            if (path != level || (c.point != Point::LookToOpen && c.point != Point::LookToOpenStays))
                return;
            if (step == qv::LevelStep::Looked && due()) {
                swap.toLink();
            } else if (step == qv::LevelStep::NotOpened && c.point == Point::LookToOpen && swap.isLinked()) {
                swap.back();
                done = true;
            }
        };
        const JobResult result = network.run(readPoint, levelStep);
        swap.back();
        ASSERT_EQ(swap.swaps() + moves, 2) << "the folder was changed and put back once";

        bool anyNamed = false;
        for (const int user : Users) {
            SCOPED_TRACE(testing::Message() << "user " << user);
            const QString notRead = user > 1000 && c.thousand ? thousandNaming(result.load.thousandFoldersNotRead, user)
                                                              : namedIn(result.load.foldersNotRead, user);
            const QString changed = namedIn(result.load.foldersChanged, user);
            const QString came = namedIn(result.load.foldersCome, user);
            const auto expected = c.outcomes.find(user);
            const Outcome outcome = expected == c.outcomes.end() ? Outcome::Whole : expected->second;
            const bool alertLoaded = outcome == Outcome::Whole || outcome == Outcome::Changed;
            EXPECT_EQ(!notRead.isEmpty(), outcome == Outcome::NotRead) << notRead.toStdString();
            EXPECT_EQ(!changed.isEmpty(), outcome == Outcome::Changed) << changed.toStdString();
            EXPECT_EQ(came, outcome == Outcome::Came ? u"user %1: %2 appeared while the job ran: its logs are loaded by "
                                                       u"the next update."_s.arg(user).arg(network.userFolder(user))
                                                     : QString());
            anyNamed = anyNamed || outcome == Outcome::NotRead || outcome == Outcome::Changed;
            // What the box says of the user is what the history holds.
            EXPECT_EQ(network.alertRows(user), alertLoaded ? plain.alertRows(user) : QStringList());
            EXPECT_EQ(network.activityRows(user), outcome == Outcome::Whole ? plain.activityRows(user) : QStringList());
            if (outcome == Outcome::NotRead) {
                EXPECT_TRUE(notRead.contains(u" is read for no user."_s) ||
                            notRead.contains(u" changed while the job read it."_s))
                    << notRead.toStdString();
                EXPECT_TRUE(result.problemMessage().contains(QChar(13) + notRead)) << result.problemMessage().toStdString();
            }
            if (outcome == Outcome::Changed) {
                EXPECT_TRUE(changed.startsWith(u"user %1: %2 changed while the job read it ("_s.arg(user).arg(
                    network.userFolder(user))))
                    << changed.toStdString();
                EXPECT_TRUE(changed.endsWith(u"): its activity logs (QVT) were not loaded."_s)) << changed.toStdString();
                EXPECT_TRUE(result.problemMessage().contains(
                    u"user folder(s) changed while the job read them; the logs each names were not loaded:"_s))
                    << result.problemMessage().toStdString();
                EXPECT_TRUE(result.problemMessage().contains(QChar(13) + changed)) << result.problemMessage().toStdString();
            }
        }
        EXPECT_EQ(result.finalStatus() == u"Database Updated."_s, !anyNamed) << result.finalStatus().toStdString();
        EXPECT_EQ(result.completed(), !anyNamed);
    }
}

// The thousand folder 001000 renamed aside, with a link to NETDIR put at its name or the folder put
// back, each step before a chosen user's folder is opened in either pass (a rename loop on a
// workstation meets the job at such slots): every roster user of it is loaded whole or named in the
// closing box with what was not loaded. Users whose every row is missing are named with the thousand
// folder however the link stands when the box is made; the words never say that no user of the
// roster has a folder in it.
TEST(FolderSwaps, AThousandFolderChangedDuringTheJobNamesEveryRosterUserNotRead)
{
    const QList<int> far{1001, 1060, 1205, 1209, 1303};
    QTemporaryDir root;
    const SwapNetwork plain(root.path() + u"/plain"_s, far);
    ASSERT_EQ(plain.run().finalStatus().toStdString(), "Database Updated.");

    struct Slot
    {
        int pass = 0;
        int user = 0; // before this user's folder is opened
    };
    const struct
    {
        const char* name;
        Slot aside;
        std::optional<Slot> link; // a link to NETDIR put at its name
        std::optional<Slot> back; // else the folder put back
        QList<int> withTheThousand; // the users named in the one line that names the thousand folder
    } cases[] = {
        {"aside before 1001, the link after 1001's check", {1, 1001}, Slot{1, 1002}, {}, far},
        {"aside before 1001, the link after 1060's check", {1, 1001}, Slot{1, 1061}, {}, far},
        {"aside before 1001, the link after 1303's check", {1, 1001}, Slot{2, 1}, {}, far},
        {"aside before 1001, back after its check", {1, 1001}, {}, Slot{1, 1002}, {1001}},
        // Opened before the change, the folder is read as it was for the rest of the pass; the next
        // pass names each user whose activity logs it could not read.
        {"aside and the link after 1001's check", {1, 1002}, Slot{1, 1002}, {}, {}},
        {"aside and the link in the second pass", {2, 1001}, Slot{2, 1002}, {}, {}},
        {"aside in the second pass, back after 1001's check", {2, 1001}, {}, Slot{2, 1002}, {}},
    };
    int round = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const SwapNetwork network(root.path() + u"/case%1"_s.arg(++round), far);
        const QString thousand = network.netDir() + u"001000"_s;
        const QString aside = thousand + u".aside"_s;
        int pass = 0;
        const auto at = [&pass](const std::optional<Slot>& slot, int user) {
            return slot && slot->pass == pass && slot->user == user;
        };
        const ReadPointHook readPoint = [&](ReadPoint point, int user) {
            if (point != ReadPoint::BeforeFolder)
                return;
            if (user == 1)
                ++pass;
            if (at(c.aside, user)) {
                ASSERT_TRUE(QDir().rename(thousand, aside));
            }
            if (at(c.link, user)) {
                ASSERT_TRUE(QFile::link(network.netDir(), thousand));
            }
            if (at(c.back, user)) {
                ASSERT_TRUE(QDir().rename(aside, thousand));
            }
        };
        const JobResult result = network.run(readPoint);

        const QString box = result.problemMessage();
        bool anyNamed = false;
        for (const int user : QList<int>{1, 2, 3} + far) {
            SCOPED_TRACE(testing::Message() << "user " << user);
            const QString withThousand = thousandNaming(result.load.thousandFoldersNotRead, user);
            const QString changed = namedIn(result.load.foldersChanged, user);
            EXPECT_EQ(!withThousand.isEmpty(), c.withTheThousand.contains(user)) << withThousand.toStdString();
            EXPECT_TRUE(withThousand.isEmpty() || changed.isEmpty()) << "named once";
            EXPECT_EQ(namedIn(result.load.foldersCome, user), QString()) << "no new user's first login";
            // What the box says of the user is what the history holds.
            if (!withThousand.isEmpty()) {
                EXPECT_EQ(network.alertRows(user), QStringList());
                EXPECT_EQ(network.activityRows(user), QStringList());
                EXPECT_TRUE(box.contains(QChar(13) + withThousand)) << box.toStdString();
            } else if (!changed.isEmpty()) {
                EXPECT_EQ(network.alertRows(user), plain.alertRows(user));
                EXPECT_EQ(network.activityRows(user), QStringList());
                EXPECT_TRUE(box.contains(QChar(13) + changed)) << box.toStdString();
            } else {
                EXPECT_EQ(network.alertRows(user), plain.alertRows(user)) << "loaded whole, or named";
                EXPECT_EQ(network.activityRows(user), plain.activityRows(user)) << "loaded whole, or named";
            }
            anyNamed = anyNamed || !withThousand.isEmpty() || !changed.isEmpty();
        }
        EXPECT_TRUE(anyNamed);
        for (const QString& line : result.load.thousandFoldersNotRead)
            EXPECT_FALSE(line.contains(u"No user of the roster has a folder in it."_s)) << line.toStdString();
        EXPECT_NE(result.finalStatus().toStdString(), "Database Updated.");
        EXPECT_FALSE(result.completed());
    }
}

// The command-line loader names what the window's box names: with 001000 renamed aside and a link
// to NETDIR put in, then taken out and the folder put back, over and over while the loader runs,
// every roster user of it that the history does not hold whole is named in what the loader prints.
TEST(FolderSwaps, TheLoaderNamesEveryRosterUserNotReadWhileAThousandFolderIsSwapped)
{
    const QList<int> far{1001, 1060, 1205, 1209, 1303};
    QTemporaryDir root;
    const SwapNetwork plain(root.path() + u"/plain"_s, far);
    ASSERT_EQ(plain.run().finalStatus().toStdString(), "Database Updated.");
    int roundsWithLosses = 0;
    for (int round = 0; round < 12; ++round) {
        SCOPED_TRACE(testing::Message() << "round " << round);
        const SwapNetwork network(root.path() + u"/round%1"_s.arg(round), far);
        const QByteArray thousand = QFile::encodeName(network.netDir() + u"001000"_s);
        const QByteArray aside = thousand + ".aside";
        const QByteArray netDir = QFile::encodeName(network.netDir());
        std::atomic<bool> stop{false};
        std::thread swapper([&] {
            std::mt19937 random{unsigned(round)};
            const auto pause = [&random] { std::this_thread::sleep_for(std::chrono::microseconds(random() % 3000)); };
            while (!stop) {
                if (std::rename(thousand.constData(), aside.constData()) != 0)
                    break;
                pause();
                const bool linked = ::symlink(netDir.constData(), thousand.constData()) == 0;
                pause();
                if (linked)
                    ::unlink(thousand.constData());
                if (std::rename(aside.constData(), thousand.constData()) != 0)
                    break;
                pause();
            }
        });
        QProcess loader;
        loader.start(QStringLiteral(TESSARON_LOAD_NETWORK),
                     {network.netDir(), u"--today"_s, Today.toString(Qt::ISODate)});
        const bool finished = loader.waitForFinished(120000);
        stop = true;
        swapper.join();
        ASSERT_TRUE(finished);
        const QStringList said = QString::fromUtf8(loader.readAllStandardOutput() + loader.readAllStandardError())
                                     .split(u'\n');
        ASSERT_TRUE(loader.exitCode() == 0 || loader.exitCode() == 1) << said.join(u'\n').toStdString();
        bool lost = false;
        for (const int user : far) {
            if (network.alertRows(user) == plain.alertRows(user) &&
                network.activityRows(user) == plain.activityRows(user))
                continue;
            lost = true;
            const bool named =
                !thousandNaming(said, user).isEmpty() ||
                std::any_of(said.cbegin(), said.cend(), [user](const QString& line) {
                    return line.contains(u"user %1: "_s.arg(user));
                });
            EXPECT_TRUE(named) << "user " << user << " not named: " << said.join(u'\n').toStdString();
        }
        roundsWithLosses += lost ? 1 : 0;
        for (const QString& line : said)
            EXPECT_FALSE(line.contains(u"No user of the roster has a folder in it."_s)) << line.toStdString();
    }
    // The loop met the loader: some users were not read in some round.
    EXPECT_GT(roundsWithLosses, 0);
}
