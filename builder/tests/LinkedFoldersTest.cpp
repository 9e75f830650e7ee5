// A user folder or thousand folder that is a link is loaded wherever it leads; one that leads to
// NETDIR or to another user's folder is read for no user and named.
#include "tests/support/LinkedFolders.h"

#include "BuilderFixture.h"
#include "BuilderJob.h"
#include "HistoryTables.h"
#include "tests/support/LogWriter.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using namespace tessaron;
using namespace tessaron::test;
using qv::test::activityDataLine;
using qv::test::alertDataLine;
using qv::test::LogNameForm;
using qv::test::LogWriter;

namespace {

const QDate Today(2026, 4, 20);

// A network in root: users 1 to 3 and 1001, each with alert and activity logs of a few days.
class LinkedNetwork
{
public:
    explicit LinkedNetwork(const QString& root) : m_root(root) {}

    QString netDir() const { return m_root + u"/net/"_s; }
    QString programDir() const { return m_root + u"/prog/"_s; }
    QString userFolder(int user) const
    {
        return netDir() + (user > 1000 ? u"001000/"_s : QString()) + qv::subDirForNumber(user);
    }

    void make() const
    {
        makeNetwork(netDir(), {person(u"Adams"_s, u"Ann"_s), person(u"Baker"_s, u"Bob"_s),
                               person(u"Clark"_s, u"Cy"_s)});
        qv::UserRecord high = person(u"High"_s, u"Hal"_s);
        high.subDir = u"QV001001.DIR"_s;
        addUser(netDir(), high);
        QDir().mkpath(programDir());
        for (const int user : {1, 2, 3, 1001})
            writeDays(user, 6, 8);
    }

    // Logs of both kinds for days first to last of April, the last one in the old name form.
    void writeDays(int user, int first, int last) const
    {
        const LogWriter logs(userFolder(user));
        for (int day = first; day <= last; ++day) {
            const LogNameForm form = day == last ? LogNameForm::Old : LogNameForm::New;
            qv::test::AlertMinute minute;
            minute.keystrokes = user * 10 + day;
            logs.write(u"QVL"_s, QDate(2026, 4, day), {alertDataLine(9, day, minute)}, form);
            logs.write(u"QVT"_s, QDate(2026, 4, day),
                       {activityDataLine(9, day, u"Mail"_s, u"mail.exe"_s, {{8, user}, {65, day}})}, form);
        }
    }

    JobResult run(bool fresh) const
    {
        JobRequest request = updateJobRequest(netDir(), programDir(), Today, 60000);
        request.createFresh = fresh;
        RecordingProgress progress;
        return RunBuilderJob(request, progress);
    }

private:
    QString m_root;
};

TEST(LinkedFolders, AUserFolderAndAThousandFolderLinkedElsewhereLoadAsWithoutLinks)
{
    QTemporaryDir root;
    const LinkedNetwork plain(root.path() + u"/plain"_s);
    const LinkedNetwork linked(root.path() + u"/linked"_s);
    for (const LinkedNetwork* network : {&plain, &linked})
        network->make();
    // Elsewhere (another disk at a site): user 2's folder and the thousand folder of user 1001.
    qv::test::moveAndLinkBack(linked.userFolder(2), root.path() + u"/elsewhere/QV000002.DIR"_s);
    qv::test::moveAndLinkBack(linked.netDir() + u"001000"_s, root.path() + u"/elsewhere/001000"_s);
    if (::testing::Test::HasFatalFailure())
        return;

    for (const bool fresh : {true, false}) {
        SCOPED_TRACE(fresh ? "fresh create" : "update");
        if (!fresh) {
            // New days for the update, written through the links.
            for (const LinkedNetwork* network : {&plain, &linked}) {
                network->writeDays(2, 9, 10);
                network->writeDays(1001, 9, 10);
            }
        }
        for (const LinkedNetwork* network : {&plain, &linked}) {
            const JobResult result = network->run(fresh);
            EXPECT_EQ(result.finalStatus().toStdString(), "Database Updated.")
                << result.problemMessage().toStdString();
        }
        const auto expected = tableRows(plain.netDir() + u"TALYDATA.MDB"_s);
        ASSERT_GT(expected.at(u"AlertSystem"_s).size(), 0);
        const QString differences =
            tableDifferences(expected, tableRows(linked.netDir() + u"TALYDATA.MDB"_s));
        EXPECT_TRUE(differences.isEmpty()) << differences.toStdString();
    }
}

// A user folder that leads to NETDIR or to another user's folder is read for no user: the job loads
// nothing for it, names both paths, and the other user's days are loaded once, as that user's.
TEST(LinkedFolders, AUserFolderLinkedToNetdirOrAnotherUsersFolderIsReadForNoUser)
{
    QTemporaryDir root;
    const LinkedNetwork network(root.path());
    network.make();
    const struct
    {
        const char* name;
        QString target;
        QString where; // where the refusal says the link leads
    } cases[] = {
        {"to NETDIR", network.netDir(), network.netDir()},
        {"to another user's folder", network.userFolder(1),
         network.userFolder(1) + u", the folder of user 1"_s},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        qv::test::replaceWithLink(network.userFolder(3), c.target);
        const JobResult result = network.run(true);
        EXPECT_EQ(result.finalStatus().toStdString(),
                  "Database Updated with problems: 1 user folder(s) read for no user.");
        ASSERT_EQ(result.load.foldersNotRead.size(), 1);
        const QString named = result.load.foldersNotRead[0];
        EXPECT_TRUE(named.startsWith(u"user 3: "_s + network.userFolder(3) + u" leads to "_s))
            << named.toStdString();
        EXPECT_TRUE(named.contains(c.where)) << named.toStdString();
        EXPECT_TRUE(result.problemMessage().contains(named)) << result.problemMessage().toStdString();
        EXPECT_FALSE(QFileInfo::exists(network.programDir() + u"UPDATED.DAT"_s));

        auto db = qv::Database::openReadOnly(network.netDir() + u"TALYDATA.MDB"_s);
        ASSERT_TRUE(db.ok());
        EXPECT_EQ(db.value().value(u"SELECT COUNT(*) FROM AlertSystem WHERE User_Num = 3"_s)->toInt(), 0);
        EXPECT_EQ(db.value()
                      .value(u"SELECT COUNT(DISTINCT Data_Date) FROM AlertSystem WHERE User_Num = 1"_s)
                      ->toInt(),
                  3);
    }
}

} // namespace
