// Times every file reader of the programs on a damaged file of its costliest shape, at 1 MB and
// 10 MB, each through the function the program itself calls and against a plain read of the same
// bytes (the file read into memory whole), measured the same way in the same run: the best of a
// few rounds. A reader whose time grows faster than its file, or that costs many plain reads, or
// whose memory grows with what a damaged file declares, shows in the last line:
//   damaged files: worst growth R x for 10x the size (READER), worst P x a plain read at 10 MB
//   (READER), peak RSS M MB
// Besides, the verifier's detail report of a log holding one data line of 4 MB, and Pellaxis's
// start-up, as the program starts, with a 10 MB data-item dictionary of TAB names, up to its first
// window shown. Then Tessaron's load of one user day whose alert and activity logs each hold a
// day log of a damaged shape near the day-log bound (tiny lines, a NUL byte after every other byte,
// nothing but line ends, one line of digits, one data line whose counter is
// millions of digits): qv-load-network run on it as a child process, with its
// time and its peak memory (the child's own, from wait4). The files lie in a temporary folder
// removed however the run ends.
//
// usage: qv-bench-damaged [--rounds N] [--folder DIR] [--small] [--only TEXT]
//   --small: the same at 10 KB and 100 KB (a run of a second or two, for the tests)
//   --only TEXT: only the readers whose name holds TEXT, and neither of the two timings besides
#include "ProgramStart.h"
#include "common/ActivityLog.h"
#include "common/AlertLog.h"
#include "common/HistoryDatabase.h"
#include "common/IniFile.h"
#include "common/UserDatabase.h"
#include "common/files/UserFolders.h"
#include "common/report/GridFile.h"
#include "common/report/ReportGraph.h"
#include "common/report/ReportGrid.h"
#include "console/UserTransfer.h"
#include "logreports/ActivityReport.h"
#include "logreports/LogLists.h"
#include "logreports/LogReportDriver.h"
#include "manager/AnalysisFile.h"
#include "manager/AnalysisKinds.h"
#include "manager/BatchFile.h"
#include "manager/frmManager.h"
#include "shell/DataItemDictionary.h"
#include "shell/frmPellaxis.h"
#include "tests/support/LogCheckValues.h"
#include "tests/support/LogWriter.h"
#include "tests/support/NetworkBuilder.h"
#include "tests/support/ReportPictures.h"
#include "tests/support/TestPrompter.h"
#include "tools/BenchSupport.h"
#include "verifier/LogCheck.h"
#include "verifier/LogLoading.h"
#include "verifier/ReportDriver.h"

#include <QApplication>
#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <cstdio>
#include <functional>
#include <cerrno>
#include <fcntl.h>
#include <malloc.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char** environ;

using namespace Qt::StringLiterals;

namespace {

using qv::bench::peakRssMb;
using qv::bench::say;

constexpr qint64 MB = 1'000'000;

using qv::test::BenchKey;

const QDate LogDay(2026, 3, 9);

// bytes repeated up to size (the last copy cut short).
QByteArray repeated(const QByteArray& bytes, qint64 size)
{
    QByteArray out;
    out.reserve(size);
    while (out.size() < size)
        out += bytes;
    out.truncate(size);
    return out;
}

bool writeFile(const QString& path, const QByteArray& bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile out(path);
    return out.open(QIODevice::WriteOnly) && out.write(bytes) == bytes.size();
}

// The shapes the readers share.

// A log of one line without a line end: an alert data line's beginning, then NUL bytes, as a
// workstation leaves a log whose disk filled or whose writer died. The line readers scan the
// whole run for a line end that never comes, in blocks when they stream.
QByteArray oneLineWithoutLineEnds(qint64 size)
{
    const QByteArray start = "001 093000 41 0 3 0 12 0 0 0 0 0 ";
    return start + QByteArray(std::max<qint64>(0, size - start.size()), '\0');
}

// A log of nothing but line ends: the most lines a file of that size can hold, each of which a
// reader that keeps lines keeps.
QByteArray onlyLineEnds(qint64 size)
{
    return QByteArray(size, '\n');
}

// A genuine alert data line of the given length: its keystrokes field written with leading
// zeros (the same number, so the check value still holds).
QString longGenuineDataLine(qint64 length)
{
    qv::test::AlertMinute minute;
    minute.keystrokes = 41;
    minute.keyWork = 3;
    minute.mouseSeconds = 12;
    const QString body = qv::test::alertDataLine(9, 30, minute).chopped(1);
    QStringList fields = QString(body + qv::test::checkValueFor(body, BenchKey)).split(u' ');
    const qint64 shortLength = fields.join(u' ').size();
    fields[2] = QString(std::max<qint64>(0, length - shortLength), u'0') + fields[2];
    return fields.join(u' ');
}

// A log of one genuine minute (9:30), then nothing but line ends.
QByteArray minuteThenLineEnds(qint64 size)
{
    const QByteArray minute = longGenuineDataLine(0).toLatin1() + "\r\n";
    return minute + QByteArray(std::max<qint64>(0, size - minute.size()), '\n');
}

// What the readers need besides their file, made once in the temporary folder.
struct Fixture
{
    QString root;    // the temporary folder
    QString netDir;  // NETDIR of a network whose every user slot is taken, ending with '/'
    QString userDir; // the folder of its user 1, where the logs lie
    QString iniDir;  // the INI folder with LOGCHECK.INI
    vexlor::LogCheckKey key;
};

// One reader: the name the report gives it, the path of its file (in the fixture), the damaged
// file of about a size, and a read through the program's own entry that says whether the reader
// did what such a file asks of it (a read that quietly did nothing would measure nothing).
struct Reader
{
    QString name;
    std::function<QString(const Fixture&)> path;
    std::function<QByteArray(const Fixture&, qint64 size)> bytes;
    std::function<bool(const Fixture&, const QString& path)> read;
    // Removes what a read writes, after each round and outside its time (none when empty).
    std::function<void(const Fixture&)> tidy = {};
};

// The folder of user 1 opened for reading, as the analysis program opens it when the user is chosen.
qv::UserFolderToRead userOne(const Fixture& f)
{
    return qv::userFolderToRead(f.netDir, qv::subDirForNumber(1));
}

pellaxis::LogReportRequest logReport(const Fixture& f, const QString& entry)
{
    pellaxis::LogReportRequest r;
    r.entry = entry;
    r.items.fill(true);
    r.comments = true;
    r.includeIdle = true;
    r.subDir = qv::subDirForNumber(1);
    r.netDir = f.netDir;
    r.userNumber = 1;
    r.userName = u"Bench User"_s;
    r.dates = pellaxis::DateTexts::english();
    return r;
}

// The folder of the log at path as the verifier reads a folder of logs.
vexlor::ReadFolder logFolderOf(const QString& path)
{
    return vexlor::ReadFolder(vexlor::LogPlace::chosenFolder(QFileInfo(path).absolutePath()));
}

vexlor::LineDetailRequest lineDetailRequest()
{
    vexlor::LineDetailRequest r;
    r.entry = u"bench"_s;
    r.fromHour = 0;
    r.toHour = 24;
    return r;
}

// The data-item dictionary: records whose display names hold a TAB (left out, each counted and
// the first five named in the warning), each long enough that the 102 records the reader reads
// (101 and the one beyond the bound) span the whole file.
QByteArray dictionaryOfTabNames(qint64 size)
{
    constexpr int Records = pellaxis::DataItemDictionary::MaxItems + 1;
    const QByteArray rest = "\",\"Col\",\"H1\",\"H2\",\"H3\",\"\",\"#,##0\",\"\"\r\n";
    const qint64 nameLength = std::max<qint64>(2, size / Records - rest.size() - 1);
    const QByteArray record = '"' + repeated("Item\t", nameLength) + rest;
    return repeated(record, size);
}

QString alertLogPath(const Fixture& f)
{
    return f.userDir + qv::test::LogWriter::fileName(u"QVL"_s, LogDay, qv::test::LogNameForm::New);
}

QString activityLogPath(const Fixture& f)
{
    return f.userDir + qv::test::LogWriter::fileName(u"QVT"_s, LogDay, qv::test::LogNameForm::New);
}

QString importReportPath(const Fixture& f)
{
    return f.root + u"/program/ImportResults.Txt"_s;
}

std::vector<Reader> readers()
{
    std::vector<Reader> all;
    all.push_back({u"data-item dictionary (PELLAXIS.DIR, TAB names)"_s,
                   [](const Fixture& f) -> QString { return f.root + u"/program/PELLAXIS.DIR"_s; },
                   [](const Fixture&, qint64 size) -> QByteArray { return dictionaryOfTabNames(size); },
                   [](const Fixture&, const QString& path) {
                       const auto load = pellaxis::ReadDataItemDictionary(QFileInfo(path).absolutePath());
                       return load.dictionary.count == 0 && load.warning.contains(u"and 96 more"_s);
                   }});
    // Pellaxis's alert-log detail report, which streams the log as it builds.
    all.push_back(
        {u"alert log, streamed (Pellaxis detail report)"_s, alertLogPath,
         [](const Fixture&, qint64 size) -> QByteArray { return oneLineWithoutLineEnds(size); },
         [](const Fixture& f, const QString&) {
             const QString entry =
                 pellaxis::LoadFileListQVL(userOne(f), pellaxis::DateTexts::english()).entries.value(0);
             qv::ReportGrid grid;
             return pellaxis::GenerateReportQVL(logReport(f, entry), grid).ok();
         }});
    // The verifier's check of a day (the summary and all-users reports), streamed too: the line the
    // NUL bytes cut is no line as written and fails no day.
    all.push_back(
        {u"alert log, streamed (verifier's day check)"_s, alertLogPath,
         [](const Fixture&, qint64 size) -> QByteArray { return oneLineWithoutLineEnds(size); },
         [](const Fixture& f, const QString& path) {
             const vexlor::DayVerdict verdict =
                 vexlor::LoadCompLogs(logFolderOf(path), QFileInfo(path).fileName(), f.key);
             return verdict.error.isEmpty() && !verdict.failed();
         }});
    // The verifier's detail report: one genuine data line as long as the file, judged whole and
    // shown cut in its cell.
    all.push_back({u"verifier detail report (one data line)"_s, alertLogPath,
                   [](const Fixture&, qint64 size) -> QByteArray {
                       return longGenuineDataLine(size - 2).toLatin1() + "\r\n";
                   },
                   [](const Fixture& f, const QString& path) {
                       qv::ReportGrid grid;
                       const auto run = vexlor::RunDetailReport(
                           grid, logFolderOf(path), QFileInfo(path).fileName(), lineDetailRequest(), f.key);
                       return run && !run->anyFailed;
                   }});
    // Both detail reports of a log whose one genuine minute in the window is followed by nothing
    // but line ends: the most lines a file holds, each a comment row of Pellaxis's report (with
    // Comments on) and an event row of the verifier's.
    all.push_back(
        {u"alert log, line ends after a minute (Pellaxis detail report)"_s, alertLogPath,
         [](const Fixture&, qint64 size) -> QByteArray { return minuteThenLineEnds(size); },
         [](const Fixture& f, const QString& path) {
             const QString entry =
                 pellaxis::LoadFileListQVL(userOne(f), pellaxis::DateTexts::english()).entries.value(0);
             qv::ReportGrid grid;
             return pellaxis::GenerateReportQVL(logReport(f, entry), grid).ok() &&
                    grid.usedRows() > QFileInfo(path).size() - 200;
         }});
    all.push_back({u"alert log, line ends after a minute (verifier detail report)"_s, alertLogPath,
                   [](const Fixture&, qint64 size) -> QByteArray { return minuteThenLineEnds(size); },
                   [](const Fixture& f, const QString& path) {
                       qv::ReportGrid grid;
                       const auto run = vexlor::RunDetailReport(
                           grid, logFolderOf(path), QFileInfo(path).fileName(), lineDetailRequest(), f.key);
                       return run && !run->anyFailed && grid.usedRows() > QFileInfo(path).size() - 200;
                   }});
    // The history builder's alert and activity log readers, which hold a day's lines.
    all.push_back({u"alert log, whole (Tessaron)"_s, alertLogPath,
                   [](const Fixture&, qint64 size) -> QByteArray { return onlyLineEnds(size); },
                   [](const Fixture&, const QString& path) { return qv::ParseAlertLog(path).ok(); }});
    all.push_back({u"activity log (Tessaron)"_s, activityLogPath,
                   [](const Fixture&, qint64 size) -> QByteArray { return onlyLineEnds(size); },
                   [](const Fixture&, const QString& path) { return qv::ParseActivityLog(path, {}).ok(); }});
    // Pellaxis's activity detail report from 0:00, where every line without a time is a row, an
    // empty line too: the most lines a file holds, each a row of the report.
    all.push_back(
        {u"activity log (Pellaxis detail report)"_s, activityLogPath,
         [](const Fixture&, qint64 size) -> QByteArray { return onlyLineEnds(size); },
         [](const Fixture& f, const QString&) {
             const QString entry =
                 pellaxis::LoadFileListQVT(userOne(f), pellaxis::DateTexts::english()).entries.value(0);
             qv::ReportGrid grid;
             return pellaxis::GenerateReportQVT(logReport(f, entry), grid).ok();
         }});
    // A report preview of uniform pictures of 5000 x 5000 pixels (a few KB each as PNG): the
    // first one's header already passes the pixel budget, so the file is refused undecoded.
    all.push_back({u"report preview (.Rep, large uniform pictures)"_s,
                   [](const Fixture& f) -> QString { return f.netDir + u"Samples/damaged.Rep"_s; },
                   [](const Fixture& f, qint64 size) -> QByteArray {
                       const QByteArray png = qv::test::pngBytes(qv::test::uniformPicture(5000, 5000));
                       const QString path = f.root + u"/pictures.Rep"_s;
                       const int count = int(std::max<qint64>(1, size / png.size()));
                       QByteArray bytes;
                       if (qv::test::reportWithPictures(path, count, png))
                           bytes = qv::test::readBytes(path);
                       QFile::remove(path);
                       return bytes;
                   },
                   [](const Fixture&, const QString& path) {
                       qv::ReportGrid grid;
                       const qv::Status loaded = qv::loadGrid(grid, path);
                       return !loaded && loaded.error().contains(u"pixels"_s);
                   }});
    // Graph settings of as many value keys as the file holds, within the graph's bounds, so that
    // every one is parsed and stored.
    all.push_back({u"graph settings (.gsp, value keys)"_s,
                   [](const Fixture& f) -> QString { return f.netDir + u"damaged.gsp"_s; },
                   [](const Fixture&, qint64 size) -> QByteArray {
                       QByteArray bytes = "[Main]\r\nTitle=Damaged\r\n";
                       for (int i = 0; bytes.size() < size; ++i)
                           bytes += "Value" + QByteArray::number(i / 100000 + 1) + '.' +
                                    QByteArray::number(i % 100000 + 1) + "=1.5\r\n";
                       return bytes;
                   },
                   [](const Fixture&, const QString& path) {
                       qv::ReportGraph graph;
                       return graph.load(path).ok() && graph.title() == u"Damaged"_s;
                   }});
    // An INI file of nothing but line ends before its section, the key looked for at its end:
    // every line is passed over.
    all.push_back({u"INI file (QVNET.INI, line ends)"_s,
                   [](const Fixture& f) -> QString { return f.root + u"/ini/QVNET.INI"_s; },
                   [](const Fixture&, qint64 size) -> QByteArray {
                       const QByteArray key = "[MAIN]\r\nLASTUSER=QV000001.DIR\r\n";
                       return onlyLineEnds(size - key.size()) + key;
                   },
                   [](const Fixture&, const QString& path) {
                       const auto lastUser = qv::IniFile(path).read(u"MAIN"_s, u"LASTUSER"_s);
                       return lastUser && *lastUser == u"QV000001.DIR"_s;
                   }});
    // LOGCHECK.INI with its eight keys after a section of comment lines.
    all.push_back({u"LOGCHECK.INI (comment lines)"_s,
                   [](const Fixture& f) -> QString { return f.iniDir + u"LOGCHECK.INI"_s; },
                   [](const Fixture& f, qint64 size) -> QByteArray {
                       const QString keys = f.root + u"/keys.ini"_s;
                       qv::test::writeLogCheckIni(keys, BenchKey);
                       QByteArray bytes = qv::test::readBytes(keys);
                       QFile::remove(keys);
                       const qsizetype header = bytes.indexOf('\n') + 1;
                       const QByteArray comment = "; damaged\r\n";
                       return bytes.insert(header, comment.repeated((size - bytes.size()) / comment.size()));
                   },
                   [](const Fixture&, const QString& path) { return vexlor::readLogCheckKey(path).ok(); }});
    // A saved summary analysis holding the most periods a count may declare, each as long as the
    // file allows: every value is read.
    all.push_back({u"saved analysis (.RPT, the most periods)"_s,
                   [](const Fixture& f) -> QString { return f.netDir + u"Damaged.RPT"_s; },
                   [](const Fixture& f, qint64 size) -> QByteArray {
                       constexpr int Periods = 32767;
                       pellaxis::SummaryActivityState state = pellaxis::NewSummaryActivity(15, u"Bench"_s);
                       const QString period(int(std::max<qint64>(1, size / Periods - 4)), u'p');
                       for (int i = 0; i < Periods; ++i)
                           state.periods.append(period);
                       const QString folder = f.root + u"/write/"_s;
                       QDir().mkpath(folder);
                       QByteArray bytes;
                       if (pellaxis::WriteSummaryActivity(
                               folder, u"Damaged"_s, state,
                               qv::SiteDatabases::inNetwork(folder, qv::MasterDbFileName)))
                           bytes = qv::test::readBytes(folder + u"Damaged.RPT"_s);
                       QDir(folder).removeRecursively();
                       return bytes;
                   },
                   [](const Fixture& f, const QString&) {
                       const auto kind = pellaxis::ReadAnalysisKind(f.netDir, u"Damaged"_s);
                       return kind && pellaxis::ReadSummaryActivity(f.netDir, u"Damaged"_s).ok();
                   }});
    // A batch of the most entries a count may declare, each name as long as the file allows.
    all.push_back({u"batch (.RPB, the most entries)"_s,
                   [](const Fixture& f) -> QString { return f.netDir + u"Damaged.RPB"_s; },
                   [](const Fixture&, qint64 size) -> QByteArray {
                       constexpr int Entries = 32767;
                       const qint64 length = std::clamp<qint64>(size / Entries - 4, 1, 200);
                       QByteArray bytes = "1\r\n" + QByteArray::number(Entries) + "\r\n";
                       for (int i = 0; bytes.size() < size; ++i)
                           bytes += '"' + QByteArray::number(i) + QByteArray(length, 'b') + "\"\r\n";
                       return bytes;
                   },
                   [](const Fixture& f, const QString&) {
                       return pellaxis::ReadBatchReport(f.netDir, u"Damaged"_s).ok();
                   }});
    // The console's user import: short records, none of which finds a free slot, so that every
    // record costs its own report line.
    all.push_back({u"user import (no free slot)"_s,
                   [](const Fixture& f) -> QString { return f.root + u"/program/QVUSERS.PRN"_s; },
                   [](const Fixture&, qint64 size) -> QByteArray {
                       return repeated("\"Doe\",\"Jo\",\"Q\",\"J1\"\r\n", size);
                   },
                   [](const Fixture& f, const QString& path) {
                       const auto summary =
                           corvanta::importUsers(f.netDir + u"MASTER.MDB"_s, path, importReportPath(f),
                                                 QDateTime::currentDateTime());
                       return summary && summary->imported == 0 && summary->failed > 0;
                   },
                   // The report, several times the file, is the program's to keep: removing it is
                   // the benchmark's work.
                   [](const Fixture& f) { QFile::remove(importReportPath(f)); }});
    return all;
}

struct Timing
{
    double reader = 1e9; // seconds, the best round
    double plain = 1e9;
};

// Leaves nothing of the last round in the processor's caches before each timed read, as when a
// program opens a file: a 1 MB file and what a reader makes of it would otherwise stay there from
// round to round while 10 MB do not, and every reader, the plain read too, would seem to grow
// faster than its file. Its memory is taken and touched once, before anything else, so that the
// peak it adds to the process is exactly its size, which the report takes off again.
class CacheCooler
{
public:
    static constexpr std::size_t Bytes = 64 << 20; // past the last-level cache of today's processors

    CacheCooler() : m_scratch(Bytes, 1) {}

    void cool()
    {
        for (std::size_t i = 0; i < m_scratch.size(); i += 64)
            m_scratch[i] = char(m_scratch[i] + 1);
    }

    // The process's peak RSS without this memory.
    double readersPeakRssMb() const { return peakRssMb() - double(Bytes) / (1 << 20); }

private:
    std::vector<char> m_scratch;
};

// Exits when the reader fails what its file asks of it.
Timing measure(const Fixture& f, const Reader& reader, qint64 size, int rounds, CacheCooler& cooler)
{
    const QString path = reader.path(f);
    if (!writeFile(path, reader.bytes(f, size))) {
        std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
        std::exit(1);
    }
    Timing t;
    for (int round = 0; round < rounds; ++round) {
        cooler.cool();
        qv::bench::timed(t.plain, [&] {
            QFile file(path);
            return file.open(QIODevice::ReadOnly) && file.read(file.size() + 1).size() > 0;
        });
        cooler.cool();
        if (!qv::bench::timed(t.reader, [&] { return reader.read(f, path); })) {
            std::fprintf(stderr, "%s: the reader did not do what the file asks\n", qPrintable(reader.name));
            std::exit(1);
        }
        if (reader.tidy)
            reader.tidy(f);
    }
    QFile::remove(path);
    return t;
}

QString milliseconds(double seconds)
{
    return u"%1 ms"_s.arg(seconds * 1000, 0, 'f', seconds < 0.01 ? 2 : 1);
}

QString megabytes(qint64 size)
{
    return size >= MB ? u"%1 MB"_s.arg(size / MB) : u"%1 KB"_s.arg(size / 1000);
}

// The verifier's detail report of a log of one genuine data line of length characters.
double detailReportOfLongLine(const Fixture& f, qint64 length, int rounds)
{
    const QString path = alertLogPath(f);
    if (!writeFile(path, longGenuineDataLine(length).toLatin1() + "\r\nStretch Alert\r\n")) {
        std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
        std::exit(1);
    }
    double best = 1e9;
    for (int round = 0; round < rounds; ++round) {
        qv::ReportGrid grid;
        if (!qv::bench::timed(best, [&] {
                const auto run = vexlor::RunDetailReport(grid, logFolderOf(path), QFileInfo(path).fileName(),
                                                         lineDetailRequest(), f.key);
                return run && !run->anyFailed;
            })) {
            std::fprintf(stderr, "the detail report of the long line failed\n");
            std::exit(1);
        }
    }
    QFile::remove(path);
    return best;
}

// Pellaxis started as the program starts (its start-up function, every subsystem wired, the
// warnings answered at once) on a network whose program folder holds a dictionary of TAB names
// of the given size, until the manager, its first window, is shown. The best of the rounds.
double startUpWithDictionary(const QString& folder, qint64 size, int rounds)
{
    qv::NetworkBuilder network(folder);
    if (!network.writeIniFiles() || !network.writeUsers(qv::NetworkBuilder::demoUsers()) ||
        !qv::CreateHistoryDatabase(network.netDir() + u"TALYDATA.MDB"_s) ||
        !writeFile(network.programDir() + u"PELLAXIS.DIR"_s, dictionaryOfTabNames(size))) {
        std::fprintf(stderr, "cannot write the start-up network\n");
        std::exit(1);
    }
    qv::TestPrompter prompter;
    qv::AppContext context;
    context.programDir = network.programDir();
    context.prompter = &prompter;
    double best = 1e9;
    for (int round = 0; round < rounds; ++round) {
        pellaxis::ProgramStart program(context);
        std::unique_ptr<pellaxis::frmPellaxis> editor;
        const bool shown = qv::bench::timed(best, [&] {
            editor = program.start(QString(folder + u"/run"_s));
            QCoreApplication::processEvents();
            return editor && program.manager().window() && program.manager().window()->isVisible();
        });
        const bool warned = prompter.messageTexts().join(u' ').contains(u"and 96 more"_s);
        if (!shown || !warned) {
            std::fprintf(stderr, "start-up did not show its window with the dictionary's warning: %s\n",
                         qPrintable(prompter.messageTexts().join(u" | "_s)));
            std::exit(1);
        }
        prompter.clear();
    }
    return best;
}

Fixture makeFixture(const QString& root)
{
    Fixture f;
    f.root = root;
    f.netDir = root + u"/net/"_s;
    f.iniDir = root + u"/ini/"_s;
    QDir().mkpath(f.netDir + u"Samples"_s);
    QDir().mkpath(f.iniDir);
    QDir().mkpath(root + u"/program"_s);
    // Every slot taken: the import finds no free one.
    QList<qv::UserRecord> slots;
    for (int user = 1; user <= 20; ++user) {
        qv::UserRecord record;
        record.lastName = u"User%1"_s.arg(user);
        record.firstName = u"Bench"_s;
        record.userId = u"B%1"_s.arg(user);
        record.subDir = qv::subDirForNumber(user);
        slots.append(record);
    }
    const QString keyPath = f.iniDir + u"LOGCHECK.INI"_s;
    if (!qv::createMasterDatabase(f.netDir, slots).ok() || !qv::test::writeLogCheckIni(keyPath, BenchKey)) {
        std::fprintf(stderr, "cannot write the benchmark's network\n");
        std::exit(1);
    }
    f.userDir = *qv::userFolder(f.netDir, qv::subDirForNumber(1)) + u'/';
    const auto key = vexlor::readLogCheckKey(keyPath);
    if (!key) {
        std::fprintf(stderr, "%s\n", qPrintable(key.error()));
        std::exit(1);
    }
    f.key = *key;
    return f;
}

struct Worst
{
    double value = 0;
    QString reader;

    void take(double v, const QString& name)
    {
        if (v > value) {
            value = v;
            reader = name;
        }
    }
};

} // namespace

// What a child process took: its time, its own peak memory, and whether it ended with 0.
struct ChildRun
{
    bool ok = false;
    double seconds = 0;
    double peakMb = 0;
    double floorMb = 0; // the part of peakMb that may be this process's own size when it started the child
    double seenMb = 0;  // the highest peak of its own the child showed while it ran, looked at every 2 ms
};

namespace {

// The high-water mark of a running process's memory (VmHWM, its own since it started its
// program), in MB; 0 when it cannot be read.
double highWaterMb(pid_t pid)
{
    QFile status(u"/proc/%1/status"_s.arg(pid));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').value(0).toDouble() / 1024.0;
    }
    return 0;
}

} // namespace

// Runs program with args, its output into outputPath, and waits for it.
ChildRun runChild(const QString& program, const QStringList& args, const QString& outputPath)
{
    std::vector<QByteArray> words{QFile::encodeName(program)};
    for (const QString& arg : args)
        words.push_back(arg.toLocal8Bit());
    std::vector<char*> argv;
    for (QByteArray& word : words)
        argv.push_back(word.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    const QByteArray output = QFile::encodeName(outputPath);
    posix_spawn_file_actions_addopen(&actions, 1, output.constData(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_adddup2(&actions, 1, 2);
    ChildRun run;
    QElapsedTimer clock;
    clock.start();
    pid_t pid = 0;
    const int spawned = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0)
        return run;
    int status = 0;
    rusage usage{};
    for (;;) {
        const pid_t ended = ::wait4(pid, &status, WNOHANG, &usage);
        if (ended == pid || (ended < 0 && errno != EINTR))
            break;
        run.seenMb = std::max(run.seenMb, highWaterMb(pid));
        ::usleep(2000);
    }
    run.seconds = clock.nsecsElapsed() / 1e9;
    run.peakMb = double(usage.ru_maxrss) / 1024.0;
    run.ok = WIFEXITED(status) && WEXITSTATUS(status) == 0;
    return run;
}

// Tessaron's load of one user day whose alert and activity logs each hold bytes: a network of that
// day written by qv-load-network --generate, its logs then replaced, and loaded by qv-load-network
// into a fresh history. Exits when a run fails.
// A child started by posix_spawn shares this process's memory until it runs its program, and the
// system counts this process's peak memory into the child's own: before a child is measured, what
// this process holds is let go and its peak set back to what it holds now (Linux' clear_refs), so
// that the child's peak is its own, or this process's present size where that is larger.
double settlePeakMemory()
{
#ifdef __GLIBC__
    malloc_trim(0);
#endif
    QFile clear(u"/proc/self/clear_refs"_s);
    if (clear.open(QIODevice::WriteOnly))
        clear.write("5");
    QFile status(u"/proc/self/status"_s);
    if (status.open(QIODevice::ReadOnly)) {
        for (const QByteArray& line : status.readAll().split('\n')) {
            if (line.startsWith("VmRSS:"))
                return line.mid(6).trimmed().split(' ').value(0).toDouble() / 1024.0;
        }
    }
    return 0;
}

ChildRun loadOfDay(const QString& root, const QString& name, QByteArray bytes)
{
    const QString netDir = root + u"/load-"_s + name;
    const QString output = root + u"/load-"_s + name + u".txt"_s;
    const QString program = QStringLiteral(QV_LOAD_NETWORK);
    const auto failed = [&output](const char* what) {
        QFile said(output);
        said.open(QIODevice::ReadOnly);
        std::fprintf(stderr, "%s\n%s", what, said.readAll().constData());
        std::exit(1);
    };
    if (!runChild(program, {u"--generate"_s, netDir, u"--users"_s, u"1"_s, u"--days"_s, u"1"_s, u"--lines"_s, u"1"_s},
                  output)
             .ok)
        failed("cannot write the network of one user day");
    int logs = 0;
    QDirIterator found(netDir, {u"*.QVL"_s, u"*.QVT"_s}, QDir::Files, QDirIterator::Subdirectories);
    while (found.hasNext()) {
        if (!writeFile(found.next(), bytes))
            failed("cannot write a log");
        ++logs;
    }
    if (logs != 2)
        failed("the network of one user day holds no alert and activity log");
    bytes = QByteArray();
    const double own = settlePeakMemory();
    ChildRun run = runChild(program, {netDir}, output);
    run.floorMb = own;
    if (!run.ok)
        failed("the load of one user day failed");
    QDir(netDir).removeRecursively();
    QFile::remove(output);
    return run;
}

// The shapes of a day log that cost a line reader most, near the day-log bound (scale 1) or a
// thousandth of it.
void loadsOfDamagedDays(const QString& root, qint64 scale)
{
    const struct
    {
        QString name;
        QString words;
        std::function<QByteArray()> bytes; // made when its turn comes, so that no other is held then
    } shapes[] = {
        {u"nothing"_s, u"nothing"_s, [] { return QByteArray(); }},
        {u"tiny-lines"_s, u"\"x\\r\\n\" x %L1"_s.arg(21'000 * scale), [scale] { return repeated("x\r\n", 63'000 * scale); }},
        {u"nul-runs"_s, u"\"x\" and a NUL, %L1 times"_s.arg(31'500 * scale),
         [scale] { return repeated(QByteArray("x\0", 2), 63'000 * scale); }},
        {u"empty-lines"_s, u"\"\\r\" x %L1"_s.arg(66'000 * scale), [scale] { return QByteArray(66'000 * scale, '\r'); }},
        {u"one-line"_s, u"one line of %L1 digits, no line end"_s.arg(66'000 * scale),
         [scale] { return QByteArray(66'000 * scale, '7'); }},
        {u"one-number"_s, u"one data line whose counter is %L1 digits"_s.arg(66'000 * scale - 10),
         [scale] {
             QByteArray line("777 0905 ");
             line += QByteArray(66'000 * scale - 10, '7');
             line += ' ';
             return line;
         }},
    };
    for (const auto& shape : shapes) {
        QByteArray bytes = shape.bytes();
        const qint64 size = bytes.size();
        const ChildRun run = loadOfDay(root, shape.name, std::move(bytes));
        const QString peak = run.peakMb > run.floorMb
                                 ? u"peak memory %1 MB"_s.arg(run.peakMb, 0, 'f', 0)
                                 : u"peak memory %1 MB as seen while it ran (the system's figure, %2 MB, is this "
                                   u"benchmark's own size)"_s.arg(run.seenMb, 0, 'f', 0)
                                       .arg(run.peakMb, 0, 'f', 0);
        say(u"Tessaron's load of a user day, each log %1 (%2): %3 s, %4"_s.arg(shape.words)
                .arg(megabytes(size))
                .arg(run.seconds, 0, 'f', 2)
                .arg(peak));
    }
}

int main(int argc, char** argv)
{
    qv::bench::CommandLine line(
        u"qv-bench-damaged"_s,
        u"Measures every file reader of the programs on a damaged file of its costliest shape."_s,
        {qv::bench::RoundsOption, qv::bench::FolderOption,
         {u"--small"_s, QString(), u"files of 10 KB and 100 KB instead of 1 MB and 10 MB"_s},
         {u"--only"_s, u"TEXT"_s, u"only the readers whose name holds TEXT"_s}});
    qv::bench::Settings s;
    s.rounds = 3;
    if (const std::optional<int> end = qv::bench::readSettings(line, argc, argv, s))
        return *end;
    const bool small = line.isSet(u"--small"_s);
    const QString only = line.text(u"--only"_s);
    qv::bench::RunFolders runFolders; // before anything starts a thread
    // Memory freed is kept for the next allocation rather than given back to the system: the first
    // touch of fresh pages costs more than the work itself on some virtual machines, and would be
    // paid again by every round of a reader that holds a file or its text, and by the plain read.
    mallopt(M_MMAP_THRESHOLD, 32 << 20);
    mallopt(M_TRIM_THRESHOLD, 1 << 30);
    CacheCooler cooler;
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const qint64 size = small ? 10'000 : MB;
    const qint64 longLine = small ? 40'000 : 4 * MB;
    const QString root = runFolders.make(s.folder, u"qv-bench-damaged"_s);
    if (root.isEmpty())
        return 1;
    const Fixture f = makeFixture(root);

    Worst growth;
    Worst ratio;
    for (const Reader& reader : readers()) {
        if (!reader.name.contains(only))
            continue;
        const Timing one = measure(f, reader, size, s.rounds, cooler);
        const Timing ten = measure(f, reader, 10 * size, s.rounds, cooler);
        const double grew = ten.reader / one.reader;
        const double plain = ten.reader / ten.plain;
        growth.take(grew, reader.name);
        ratio.take(plain, reader.name);
        say(u"%1: %2 %3 (%4 x a plain read), %5 %6 (%7 x), growth %8 x, peak RSS so far %9 MB"_s
                .arg(reader.name, megabytes(size), milliseconds(one.reader))
                .arg(one.reader / one.plain, 0, 'f', 1)
                .arg(megabytes(10 * size), milliseconds(ten.reader))
                .arg(plain, 0, 'f', 1)
                .arg(grew, 0, 'f', 1)
                .arg(cooler.readersPeakRssMb(), 0, 'f', 0));
    }
    if (only.isEmpty()) {
        say(u"verifier detail report of a log holding one data line of %1: %2 s"_s.arg(megabytes(longLine))
                .arg(detailReportOfLongLine(f, longLine, s.rounds), 0, 'f', 2));
        say(u"Pellaxis start-up with a %1 dictionary of TAB names, to its first window shown: %2 s"_s
                .arg(megabytes(10 * size))
                .arg(startUpWithDictionary(root + u"/start"_s, 10 * size, s.rounds), 0, 'f', 2));
    }
    if (QStringLiteral("Tessaron's load of a user day").contains(only))
        loadsOfDamagedDays(root, small ? 1 : 1000);
    say(u"damaged files: worst growth %1 x for 10x the size (%2), worst %3 x a plain read at %4 (%5), peak RSS %6 MB"_s
            .arg(growth.value, 0, 'f', 1)
            .arg(growth.reader)
            .arg(ratio.value, 0, 'f', 1)
            .arg(megabytes(10 * size), ratio.reader)
            .arg(cooler.readersPeakRssMb(), 0, 'f', 0));
    return 0;
}
