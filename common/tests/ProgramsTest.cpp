#include "common/Programs.h"

#include "tests/support/StandInProgram.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using namespace qv;

namespace {

class StartProgram : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        // The trailing slash lets names be appended directly, as the expected starter calls show.
        m_programDir = m_dir.path() + u"/"_s;
    }

    void makeProgram(const QString& name, const QByteArray& body, bool executable = true)
    {
        ASSERT_TRUE(qv::writeStandInProgram(m_programDir + name, body, executable));
    }

    QTemporaryDir m_dir;
    QString m_programDir;
};

TEST_F(StartProgram, StartsOnlyAnExecutableOfTheProgramFolder)
{
    makeProgram(AnalysisProgram, "");
    // This one is present but not executable, so it is refused before the starter is called.
    makeProgram(VerifierProgram, "", false);
    makeProgram(u"TESSARON"_s, "");

    QStringList started;
    auto starter = [&](const QString& program, const QString& workingDir) {
        started.append(program + u" in "_s + workingDir);
        return !program.endsWith(u"TESSARON"_s);
    };
    EXPECT_TRUE(startProgram(m_programDir, AnalysisProgram, starter).ok());

    qv::Status notExecutable = startProgram(m_programDir, VerifierProgram, starter);
    EXPECT_FALSE(notExecutable.ok());
    EXPECT_TRUE(notExecutable.error().contains(VerifierProgram));
    // ConsoleProgram was never made, so it fails without a call to the starter.
    EXPECT_FALSE(startProgram(m_programDir, ConsoleProgram, starter).ok());

    qv::Status refused = startProgram(m_programDir, BuilderProgram, starter);
    EXPECT_FALSE(refused.ok());
    EXPECT_TRUE(refused.error().contains(u"could not be started"_s));

    EXPECT_EQ(started, (QStringList{m_programDir + AnalysisProgram + u" in "_s + m_programDir,
                                    m_programDir + u"TESSARON in "_s + m_programDir}));
}

TEST_F(StartProgram, TheDetachedStarterRunsTheProgram)
{
    makeProgram(AnalysisProgram, "echo started > started.txt");
    ASSERT_TRUE(startProgram(m_programDir, AnalysisProgram, detachedStarter()).ok());
    // The detached start returns before the script runs, so the file is polled for up to five
    // seconds.
    EXPECT_TRUE(QTest::qWaitFor([&] { return QFile::exists(m_programDir + u"started.txt"_s); }, 5000));
}

} // namespace
