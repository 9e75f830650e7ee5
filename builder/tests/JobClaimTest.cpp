// The claim that keeps a second job away from a history database while one runs.
#include "BuilderFixture.h"
#include "JobClaim.h"
#include "common/files/ReadBounds.h"

#include <QSysInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <unistd.h>

using namespace Qt::StringLiterals;
using namespace tessaron;
using namespace tessaron::test;

namespace {

const QDateTime Started(QDate(2026, 3, 12), QTime(8, 30, 5));

ClaimTimes quick(int staleAfterMs)
{
    ClaimTimes times;
    times.refreshMs = 40;
    times.staleAfterMs = staleAfterMs;
    times.watchPauseMs = 10;
    return times;
}

class JobClaimTest : public ::testing::Test
{
protected:
    QString folder() const { return m_dir.path() + u'/'; }
    QString claimPath() const { return folder() + JobClaimFileName; }
    ClaimHolder holderOnFile() const { return ReadClaimHolder(readBytes(claimPath())); }

    qv::Expected<std::unique_ptr<JobClaim>> take(const ClaimTimes& times)
    {
        return JobClaim::take(folder(), Started, times, [this](const QString& text) { m_watching << text; });
    }

    QTemporaryDir m_dir;
    QStringList m_watching;
};

// The claim names the machine, the process and the start of its job, and goes with the job.
TEST_F(JobClaimTest, AClaimNamesItsJobAndEndsWithIt)
{
    {
        auto claim = take(quick(60000));
        ASSERT_TRUE(claim) << claim.error().toStdString();
        const ClaimHolder holder = holderOnFile();
        EXPECT_EQ(holder.machine, QSysInfo::machineHostName());
        EXPECT_EQ(holder.process, QString::number(::getpid()));
        EXPECT_EQ(holder.started, u"2026-03-12 08:30:05"_s);
        EXPECT_FALSE(holder.id.isEmpty());
        EXPECT_TRUE(claim.value()->check());
        EXPECT_TRUE(m_watching.isEmpty());
    }
    EXPECT_FALSE(QFileInfo::exists(claimPath()));
}

// A second job finds the first one's claim changing as its job refreshes it, says who runs the
// update since when, and leaves the claim alone.
TEST_F(JobClaimTest, ALiveClaimStopsTheNextJob)
{
    auto first = take(quick(60000));
    ASSERT_TRUE(first);
    const QByteArray firstBytes = readBytes(claimPath());

    auto second = take(quick(60000));
    ASSERT_FALSE(second);
    EXPECT_EQ(second.error(), u"Another update of the history database is running on %1 since 2026-03-12 08:30:05."_s.arg(
                                  QSysInfo::machineHostName()));
    EXPECT_EQ(holderOnFile().id, ReadClaimHolder(firstBytes).id);
    EXPECT_TRUE(first.value()->check());
}

// A killed job's claim stays unchanged: the next job takes it over once it has watched it that
// long, saying meanwhile what it waits for.
TEST_F(JobClaimTest, AClaimUnchangedWhileWatchedIsTakenOver)
{
    writeBytes(claimPath(), "Tessaron update of the history database\nMachine: desk-7\nProcess: 4242\n"
                            "Started: 2026-03-11 17:02:00\nClaim: killed\nRefreshed: 0000000012\n");
    auto claim = take(quick(1000));
    ASSERT_TRUE(claim) << claim.error().toStdString();
    EXPECT_EQ(holderOnFile().machine, QSysInfo::machineHostName());
    EXPECT_TRUE(claim.value()->check());
    ASSERT_FALSE(m_watching.isEmpty());
    EXPECT_EQ(m_watching.first(), u"Is the update on desk-7 since 2026-03-11 17:02:00 still running? (0 of 1 s)"_s);
    // Nothing is left beside it from the takeover.
    EXPECT_EQ(QDir(folder()).entryList(QDir::Files | QDir::Hidden), QStringList({JobClaimFileName}));
}

// A file at the claim's name too large to be a claim (a sparse file of 12 GB) is not read: it is
// watched by its size and time like a killed job's claim, and taken over once unchanged that long.
TEST_F(JobClaimTest, AFileTooLargeForAClaimIsTakenOverUnread)
{
    {
        QFile planted(claimPath());
        ASSERT_TRUE(planted.open(QIODevice::WriteOnly) && planted.resize(qint64(12) << 30));
    }
    const qint64 readBefore = qv::bytesReadFromFiles();
    auto claim = take(quick(300));
    ASSERT_TRUE(claim) << claim.error().toStdString();
    EXPECT_EQ(holderOnFile().machine, QSysInfo::machineHostName());
    EXPECT_LT(qv::bytesReadFromFiles() - readBefore, 64 * 1024) << "the planted file is not read";
    EXPECT_EQ(QDir(folder()).entryList(QDir::Files | QDir::Hidden), QStringList({JobClaimFileName}));
}

// A job whose claim is no longer its own, because another job took it over or it was removed or
// replaced, is told so by check(), and at its end leaves the file as it finds it.
TEST_F(JobClaimTest, AJobWhoseClaimIsTakenOrGoneIsStopped)
{
    const struct
    {
        const char* name;
        const char* bytes; // nullptr: removed
        const char* said;
    } cases[] = {
        {"taken over", "Machine: desk-9\nProcess: 77\nStarted: 2026-03-12 09:00:00\nClaim: other\n",
         "was taken over by desk-9 (process 77, since 2026-03-12 09:00:00)"},
        {"removed", nullptr, "was removed."},
        {"replaced", "something else", "was replaced."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        {
            auto claim = take(quick(60000));
            ASSERT_TRUE(claim);
            if (c.bytes)
                replaceBytes(claimPath(), c.bytes);
            else
                ASSERT_TRUE(QFile::remove(claimPath()));
            const qv::Status held = claim.value()->check();
            ASSERT_FALSE(held);
            EXPECT_TRUE(held.error().contains(QString::fromLatin1(c.said))) << held.error().toStdString();
            EXPECT_TRUE(held.error().contains(QDir::toNativeSeparators(claimPath())));
            EXPECT_TRUE(held.error().endsWith(u"This update stopped and wrote nothing more."_s));
        }
        EXPECT_EQ(readBytes(claimPath()), QByteArray(c.bytes ? c.bytes : ""));
        QFile::remove(claimPath());
    }
}

// A folder where no file can be created is named with the system's reason at once.
TEST_F(JobClaimTest, AFolderThatCannotBeWrittenIsNamed)
{
    const QString missing = folder() + u"gone/"_s;
    const auto claim = JobClaim::take(missing, Started, quick(60000), {});
    ASSERT_FALSE(claim);
    EXPECT_EQ(claim.error(), u"Tessaron cannot write the folder %1 (No such file or directory), so it cannot "
                             "update the history database there. Nothing was changed."_s
                                 .arg(QDir::toNativeSeparators(missing)));
}

} // namespace
