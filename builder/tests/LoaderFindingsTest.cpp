// The command-line loader says all that the window's closing box says of the same job: days that
// failed because the history could grow no further (a file size limit, which fails a write as a
// full disk does), with the system's reason and the engine's words, logs holding runs of NUL bytes,
// a log changed after its day was loaded. The network is put back as it was between
// the two doors, so that both jobs meet the same files.
#include "BuilderFixture.h"
#include "BuilderJob.h"
#include "HistoryTables.h"
#include "common/HistoryDatabase.h"
#include "tests/support/FileBytes.h"
#include "tests/support/FileSizeLimit.h"
#include "tests/support/LogWriter.h"

#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <csignal>
#include <gtest/gtest.h>
#include <sys/resource.h>

using namespace Qt::StringLiterals;
using namespace tessaron;
using namespace tessaron::test;
using qv::test::alertDataLine;
using qv::test::LogWriter;

namespace {

const QDate Today(2026, 6, 20);

// Copies the folder from into to (made anew), every file with its time.
void copyTree(const QString& from, const QString& to)
{
    QDir(to).removeRecursively();
    QProcess copy;
    copy.start(u"cp"_s, {u"-a"_s, from, to});
    ASSERT_TRUE(copy.waitForFinished(60000));
    ASSERT_EQ(copy.exitCode(), 0) << copy.readAllStandardError().toStdString();
}

// The lines a text holds, parted by CR or LF, without the empty ones and the counts of lines not
// listed (which only the box has, listing the first few).
QStringList linesOf(const QString& text)
{
    QStringList lines;
    for (const QString& line : QString(text).replace(QChar(13), u'\n').split(u'\n', Qt::SkipEmptyParts)) {
        if (!line.startsWith(u"... and "_s))
            lines << line;
    }
    return lines;
}

} // namespace

TEST(LoaderFindings, TheLoaderSaysAllThatTheClosingBoxSays)
{
    QTemporaryDir root;
    ASSERT_TRUE(root.isValid());
    const QString netDir = root.path() + u"/net/"_s;
    const QString programDir = root.path() + u"/program/"_s;
    QDir().mkpath(programDir);
    makeNetwork(netDir, {person(u"Adams"_s, u"Ann"_s), person(u"Baker"_s, u"Bob"_s), person(u"Clark"_s, u"Cy"_s)});
    const auto folder = [&netDir](int user) -> QString { return netDir + qv::subDirForNumber(user); };

    // User 1's day is loaded; then a minute of its alert log is changed, its length kept.
    const QDate loadedDay(2026, 6, 1);
    qv::test::AlertMinute minute;
    minute.keystrokes = 120;
    const QStringList alert{alertDataLine(9, 10, minute), alertDataLine(9, 11, minute)};
    LogWriter(folder(1)).write(u"QVL"_s, loadedDay, alert);
    ASSERT_TRUE(qv::CreateHistoryDatabase(netDir + qv::HistoryDbFileName).ok());
    runUpdate(netDir, programDir, Today);
    QStringList altered = alert;
    altered[1].replace(u" 0911"_s, u" 0912"_s);
    LogWriter(folder(1)).write(u"QVL"_s, loadedDay, altered, qv::test::LogNameForm::New, qv::test::LineEnd::CrLf,
                               QDateTime(loadedDay, QTime(23, 0)));

    // User 2's log holds a run of NUL bytes, as a workstation stopped while it wrote leaves it.
    const QByteArray line = (alertDataLine(10, 0, minute) + u"\r\n"_s).toLatin1();
    const QString nulLog = qv::test::writePieces(folder(2) + u"/20260602.QVL"_s,
                                                 {{line}, {QByteArray(4000, '\0')}, {line}});
    ASSERT_TRUE(LogWriter::setLastWrite(nulLog, QDateTime(QDate(2026, 6, 2), QTime(23, 0))));

    // User 3's days are more than the disk takes.
    qv::test::DayGenerator days;
    days.dataLines = 300;
    for (int day = 3; day <= 14; ++day) {
        const QDate date(2026, 6, day);
        LogWriter(folder(3)).write(u"QVL"_s, date, days.alertLog(date));
        LogWriter(folder(3)).write(u"QVT"_s, date, days.activityLog(date));
    }

    // Every file may grow to the history's present size and no more.
    const rlim_t limit = rlim_t(QFileInfo(netDir + qv::HistoryDbFileName).size());
    const QString kept = root.path() + u"/kept"_s;
    copyTree(root.path() + u"/net"_s, kept);

    // The window's job: the closing box's text and its details.
    QString box;
    QString details;
    qv::PromptKind kind = qv::PromptKind::Information;
    const QString ran = qv::test::runHereWithFileSizeLimit(limit, [&] {
        JobRequest request = updateJobRequest(netDir, QString(), Today, 60000);
        RecordingProgress progress;
        const JobResult result = RunBuilderJob(request, progress);
        box = result.problemMessage();
        details = result.problemDetails();
        kind = result.problemKind();
        return QString();
    });
    ASSERT_TRUE(ran.isEmpty()) << ran.toStdString();
    // The job met all three.
    EXPECT_TRUE(box.contains(u"could not be loaded into the history database"_s)) << box.toStdString();
    EXPECT_TRUE(box.contains(u"hold runs of NUL bytes"_s)) << box.toStdString();
    EXPECT_TRUE(box.contains(u"user 1, 20260601 (20260601.QVL)"_s)) << box.toStdString();
    EXPECT_TRUE(box.contains(nulLog)) << box.toStdString();
    EXPECT_TRUE(box.contains(u"Cannot write "_s + netDir + u"TALYDATA.MDB: File too large"_s)) << box.toStdString();
    EXPECT_FALSE(details.isEmpty()) << "the engine's words on the failed days";
    EXPECT_EQ(kind, qv::PromptKind::Exclamation);

    // The loader, on the network as it was before the window's job.
    copyTree(kept, root.path() + u"/net"_s);
    QProcess loader;
    loader.setChildProcessModifier([limit] {
        std::signal(SIGXFSZ, SIG_IGN);
        const rlimit small{limit, limit};
        ::setrlimit(RLIMIT_FSIZE, &small);
    });
    loader.start(QStringLiteral(TESSARON_LOAD_NETWORK),
                 {netDir, u"--update"_s, u"--today"_s, Today.toString(Qt::ISODate)});
    ASSERT_TRUE(loader.waitForFinished(120000)) << loader.errorString().toStdString();
    const QString said = QString::fromLocal8Bit(loader.readAllStandardOutput());
    EXPECT_EQ(loader.exitCode(), 1) << said.toStdString() << loader.readAllStandardError().toStdString();
    const QStringList loaderLines = linesOf(said);
    for (const QString& boxLine : linesOf(box) + linesOf(details))
        EXPECT_TRUE(loaderLines.contains(boxLine)) << boxLine.toStdString() << "\nis not in:\n" << said.toStdString();
    // Every failed day, not only the box's first five.
    const QRegularExpressionMatch failed = QRegularExpression(u"(\\d+) day\\(s\\) could not be loaded"_s).match(box);
    ASSERT_TRUE(failed.hasMatch()) << box.toStdString();
    EXPECT_GT(failed.captured(1).toInt(), 5);
    EXPECT_EQ(loaderLines.filter(QRegularExpression(u"^user \\d+, \\d{8} \\(\\w+\\.\\w+\\): "_s)).size(), failed.captured(1).toInt())
        << said.toStdString();
}
