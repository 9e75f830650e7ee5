/*
 * Tests that polling RestoreWatch on a program folder asks for a restore when the marker file
 * appears, and removes the marker. When the given callback returns false, the marker stays on
 * disk; each poll then compares against the marker first seen, so it is acted on once and warned
 * about once. A later write, shown here by a new modification time, counts as a fresh marker.
 */
#include "RestoreWatch.h"
#include "common/TextFile.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using namespace corvanta;

namespace {

class LauncherTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        // The trailing slash matters: marker paths are built by appending the file name directly.
        m_programDir = m_dir.path() + u"/"_s;
    }

    QTemporaryDir m_dir;
    QString m_programDir;
};

TEST_F(LauncherTest, RestoreWatchDeletesTheMarkerAndAsksForARestore)
{
    RestoreWatch watch(m_programDir);
    EXPECT_FALSE(watch.poll().restore);

    ASSERT_TRUE(qv::writeTextLines(m_programDir + u"RESTORE.cvt"_s, {QString()}).ok());
    const RestoreWatch::Tick tick = watch.poll();
    EXPECT_TRUE(tick.restore);
    EXPECT_TRUE(tick.warning.isEmpty());
    EXPECT_FALSE(QFile::exists(m_programDir + u"RESTORE.cvt"_s));
    EXPECT_FALSE(watch.poll().restore);
}

TEST_F(LauncherTest, AMarkerThatStaysIsActedOnOnceAndWarnedOnce)
{
    // The callback returns false for every path, and the test expects this to keep the marker on
    // disk.
    RestoreWatch watch(m_programDir, [](const QString&) { return false; });
    const QString marker = m_programDir + RestoreMarkerName;
    ASSERT_TRUE(qv::writeTextLines(marker, {QString()}).ok());

    const RestoreWatch::Tick first = watch.poll();
    EXPECT_TRUE(first.restore);
    EXPECT_TRUE(first.warning.contains(marker)) << first.warning.toStdString();
    for (int i = 0; i < 3; ++i)
        EXPECT_FALSE(watch.poll().restore);

    // Written anew by a program that closed: one more restore, no second warning.
    QFile f(marker);
    ASSERT_TRUE(f.open(QIODevice::ReadWrite));
    // Moving the modification time five seconds ahead makes the marker differ from the one the
    // first poll saw.
    ASSERT_TRUE(f.setFileTime(QDateTime::currentDateTime().addSecs(5), QFileDevice::FileModificationTime));
    f.close();
    const RestoreWatch::Tick again = watch.poll();
    EXPECT_TRUE(again.restore);
    EXPECT_TRUE(again.warning.isEmpty());
    EXPECT_FALSE(watch.poll().restore);
}

} // namespace
