// Benchmark of the whole-file readers at their bounds (common/files/ReadBounds.h). First the
// largest files the programs write at their own limits, for the kinds whose bound must lie above
// them: graph settings, analyses and report files. Then each reader given a file as large as its
// bound lets it read, timed, with the memory it took at its peak and the bytes it read. Then each
// given a sparse file of 12 GB, which it refuses without reading it. Then the day-log readers of
// the history builder, the verifier and the analysis program, each through the function the program
// calls, given a user's alert log just under the day-log bound (ordinary data lines, or one line
// without a line end) and then one of 12 GB, which each passes over or refuses unread. Its files lie
// in a temporary folder removed however the run ends.
//
//   qv-bench-bounds [--folder DIR] [--only TEXT]
#include "builder/HistoryLoader.h"
#include "common/AlertLog.h"
#include "common/HistoryDatabase.h"
#include "common/IniFile.h"
#include "common/ListInput.h"
#include "common/TextFile.h"
#include "common/files/ReadBounds.h"
#include "common/files/SiteDatabases.h"
#include "common/files/UserFolders.h"
#include "common/report/GridFile.h"
#include "common/report/ReportFrame.h"
#include "common/report/ReportGraph.h"
#include "common/report/ReportGrid.h"
#include "common/ui/PictureFile.h"
#include "logreports/DetailReport.h"
#include "logreports/LogLists.h"
#include "logreports/LogReportDriver.h"
#include "manager/AnalysisKinds.h"
#include "tests/support/LogCheckValues.h"
#include "tests/support/LogWriter.h"
#include "tools/BenchSupport.h"
#include "verifier/AllUsersReport.h"
#include "verifier/LogCheck.h"
#include "verifier/ReportDriver.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <algorithm>
#include <array>
#include <cstdio>
#include <malloc.h>

using namespace Qt::StringLiterals;

namespace {

// A value of /proc/self/status ("VmRSS:", "VmHWM:") in MB.
double statusMb(const char* key)
{
    QFile status(u"/proc/self/status"_s);
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    // Some fifty short lines.
    for (const QByteArray& line : status.read(64 * 1024).split('\n')) {
        if (line.startsWith(key))
            return line.mid(qsizetype(std::strlen(key))).trimmed().split(' ').value(0).toDouble() / 1024.0;
    }
    return 0;
}

struct Measure
{
    bool ok = false;
    double seconds = 0;
    double peakMb = 0; // above what the process held before
    qint64 bytesRead = 0;
};

// One run of job, with the peak of the memory it took (the high-water mark is set back to the
// memory held now before it starts) and the bytes the file layer read meanwhile.
Measure measure(const std::function<bool()>& job)
{
    malloc_trim(0);
    if (QFile clear(u"/proc/self/clear_refs"_s); clear.open(QIODevice::WriteOnly))
        clear.write("5");
    Measure m;
    const double before = statusMb("VmRSS:");
    const qint64 read = qv::bytesReadFromFiles();
    QElapsedTimer timer;
    timer.start();
    m.ok = job();
    m.seconds = qv::bench::seconds(timer);
    m.peakMb = std::max(0.0, statusMb("VmHWM:") - before);
    m.bytesRead = qv::bytesReadFromFiles() - read;
    return m;
}

double mb(qint64 bytes)
{
    return double(bytes) / double(qv::MegaByte);
}

bool writeFile(const QString& path, const QByteArray& bytes)
{
    QFile out(path);
    return out.open(QIODevice::WriteOnly) && out.write(bytes) == bytes.size();
}

qint64 sizeOf(const QString& path)
{
    return QFileInfo(path).size();
}

bool fail(const QString& what)
{
    std::fprintf(stderr, "%s\n", qPrintable(what));
    return false;
}

// ------------------------------------------------------------------ the largest files written

// The longest text a graph file keeps, and the number the graph writes longest.
const QString LongestGraphText = QString(qv::ReportGraph::MaxTextLength, u'W');
constexpr double LongestNumber = -1.2345678901234567e-300;

// The graph of the most values: sets x points = MaxValues, every label and legend at its longest.
void fillLargestGraph(qv::ReportGraph& graph, int sets, int points)
{
    graph.setTitle(LongestGraphText);
    graph.setBottomTitle(LongestGraphText);
    graph.setSetCount(sets);
    graph.setPointCount(points);
    for (int p = 1; p <= points; ++p)
        graph.setPointLabel(p, LongestGraphText);
    for (int s = 1; s <= sets; ++s) {
        graph.setLegend(s, LongestGraphText);
        for (int p = 1; p <= points; ++p)
            graph.setValue(s, p, LongestNumber);
    }
}

// A group analysis with every text its boxes take at their longest (a line edit's 32,767
// characters) and the most groups its count holds, each of a file name's 255 characters less
// ".grp".
pellaxis::GroupActivityState largestAnalysis()
{
    const QString text(32767, u'W');
    pellaxis::GroupActivityState s = pellaxis::NewGroupActivity(text);
    for (int i = 0; i < 32767; ++i)
        s.groups << QString(251 - 5, u'G') + u"%1"_s.arg(i, 5, 10, QChar(u'0'));
    for (auto& row : s.cells)
        for (QString& cell : row)
            cell = text;
    s.options.txtResultGroup = text;
    s.options.txtTitle = text;
    s.options.txtFootNote = text;
    s.options.txtRptTitle = text;
    s.options.txtSubTitle = text;
    s.txtResolution = text;
    return s;
}

// The alert-log detail report of a day log at its bound, with Comments on and dashes for zero: a
// minute, then lines of n characters 0x80 (three bytes each as UTF-8, the widest a log's byte
// becomes), each a comment row of the report, up to the bound; with n 0, minutes of eight
// characters, each a row of eleven cells. Returns the size of the report file written.
qint64 detailReportOfALogAtItsBound(const QString& folder, int n, qint64& rows, bool& readable)
{
    QStringList lines{QString()};
    lines << u"001 000000 1 1 1 1 1 1 1 1 1 1"_s;
    const QString line = n > 0 ? QString(n, QChar(0x20AC)) : u"001 0000"_s;
    qint64 bytes = lines.last().size() + 2;
    // Up to the bound, or to the most rows a report file holds (the head and totals besides).
    while (bytes + line.size() + 1 <= qv::DayLogBound.bytes && lines.size() < (1 << 24) - 32) {
        lines << line;
        bytes += line.size() + 1;
    }
    lines << pellaxis::AlertLogEndMarker;
    pellaxis::LogReportRequest r;
    r.entry = u"24-03-04 Monday"_s;
    r.items.fill(true);
    r.comments = true;
    r.dashes = true;
    r.dates = pellaxis::DateTexts::english();
    qv::ReportGrid grid;
    qv::ResetReportViewer(grid, 1500, 23);
    if (const qv::Status built = pellaxis::BuildDetailReportQVL(r, lines, grid); !built)
        return fail(built.error()), 0;
    rows = grid.usedRows();
    // A report of more cells than a report file may declare is written, but refused when read.
    readable = qint64(grid.maxRows()) * grid.maxCols() <= qv::MaxReportCells;
    const QString path = folder + u"/detail-%1.Rep"_s.arg(n);
    if (const qv::Status saved = qv::saveGrid(grid, path); !saved)
        return fail(saved.error()), 0;
    return sizeOf(path);
}

// ------------------------------------------------------------------ the day-log readers

// The day of the user's log; the history builder loads days before the one after it.
const QDate DayLogDay(2026, 3, 9);

// The shapes of a user's alert log the day-log readers are given.
enum class DayLogShape
{
    DataLines, // ordinary data lines, just under the bound
    OneLine,   // one line without a line end, just under the bound
    Sparse,    // a sparse file of 12 GB
};

// A day of genuine data lines, a minute each, with their check values from the benchmarks' key;
// repeated up to the bound, it fills a log. The keystrokes and mouse seconds vary; the alert
// levels and work minutes stand still, since a log holds about a thousand times a day's minutes
// and the builder counts every rise of them into an hour's 16-bit totals.
QList<QByteArray> dayOfDataLines()
{
    QList<QByteArray> day;
    for (int m = 0; m < 24 * 60; ++m) {
        qv::test::AlertMinute c;
        c.keystrokes = (m * 37) % 180;
        c.keyLevel = 2;
        c.keyWork = 25;
        c.mouseSeconds = (m * 13) % 61;
        c.mouseLevel = 1;
        c.mouseWork = 20;
        c.stretchWork = 40;
        const QString body = qv::test::alertDataLine(m / 60, m % 60, c).chopped(1);
        day << (body + qv::test::checkValueFor(body, qv::test::BenchKey)).toLatin1() + "\r\n";
    }
    return day;
}

// The log of a shape just under the day-log bound; lines counts its lines.
QByteArray dayLogOfShape(DayLogShape shape, qint64& lines)
{
    const qint64 size = qv::DayLogBound.bytes - 64;
    QByteArray log;
    log.reserve(size);
    lines = 0;
    if (shape == DayLogShape::OneLine) {
        // An alert data line's beginning, then NUL bytes, as a workstation leaves a log whose disk
        // filled or whose writer died.
        log = "001 093000 41 0 3 0 12 0 0 0 0 0 ";
        log += QByteArray(size - log.size(), '\0');
        lines = 1;
        return log;
    }
    const QList<QByteArray> day = dayOfDataLines();
    for (;;) {
        const QByteArray& line = day[lines % day.size()];
        if (log.size() + line.size() > size)
            return log;
        log += line;
        ++lines;
    }
}

class QuietLoad : public tessaron::LoadProgress
{
public:
    void status(const QString&) override {}
    void databaseProgress(int) override {}
    void executeProgress(int) override {}
};

// What the day-log readers share: a network of one user whose folder holds the log.
struct DayLogNetwork
{
    QString netDir;  // ending with '/'
    QString subDir;  // the user's
    QString logName; // the alert log's name in the user's folder
    QString logPath;
    QString entry;   // the log's entry in the analysis program's day list
    vexlor::LogCheckKey key;
    qint64 dataLines = 0; // of the data-line shape
};

// A day-log reader: its name, what it is given before it is timed, and a read through the
// function the program calls that says whether it did what the shape asks: read the log (the data
// lines genuine, every one counted), or pass over or refuse one of 12 GB, which it must not read.
struct DayLogReader
{
    QString name;
    QString refusal; // the word for what it does with a log of 12 GB
    std::function<void(const DayLogNetwork&)> prepare;
    std::function<bool(const DayLogNetwork&, DayLogShape)> read;
};

pellaxis::LogReportRequest analysisRequest(const DayLogNetwork& n)
{
    pellaxis::LogReportRequest r;
    r.entry = n.entry;
    r.items.fill(true);
    r.comments = true;
    r.includeIdle = true;
    r.chosenDays = {n.entry};
    r.alertLevelStyle = true;
    r.summaryItems.fill(true);
    r.showTotals = true;
    r.showAverages = true;
    r.netDir = n.netDir;
    r.subDir = n.subDir;
    r.userNumber = 1;
    r.userName = u"Bench User"_s;
    r.dates = pellaxis::DateTexts::english();
    return r;
}

QList<DayLogReader> dayLogReaders()
{
    using Shape = DayLogShape;
    return {
        {u"Tessaron history load"_s, u"passed over"_s,
         [](const DayLogNetwork& n) {
             const QString history = n.netDir + qv::HistoryDbFileName;
             QFile::remove(history);
             if (const qv::Status created = qv::CreateHistoryDatabase(history); !created)
                 fail(created.error());
         },
         [](const DayLogNetwork& n, Shape shape) {
             tessaron::LoadOptions options;
             options.netDir = n.netDir;
             options.userSlotCount = 1;
             options.today = DayLogDay.addDays(1);
             QuietLoad progress;
             const auto report = tessaron::LoadHistoryDatabase(options, progress);
             if (!report)
                 return fail(report.error());
             if (!report->failedDays.isEmpty())
                 return fail(report->failedDays.join(u'\n'));
             if (shape == Shape::Sparse)
                 return report->daysLoaded == 0 && report->logsRead == 0 && !report->passedOverLogs.isEmpty();
             if (shape == Shape::OneLine)
                 return report->logsRead == 1;
             return report->daysLoaded == 1 && report->linesSkipped == 0;
         }},
        {u"Vexlor detail report"_s, u"refused"_s, {},
         [](const DayLogNetwork& n, Shape shape) {
             vexlor::LineDetailRequest request;
             request.entry = n.entry;
             request.fromHour = 0;
             request.toHour = 24;
             qv::ReportGrid grid;
             const auto run = vexlor::RunDetailReport(
                 grid, vexlor::ReadFolder(vexlor::LogPlace::ofUser(n.netDir, n.subDir)), n.logName, request, n.key);
             if (shape == Shape::Sparse)
                 return !run;
             if (!run)
                 return fail(run.error());
             return shape != Shape::DataLines || !run->anyFailed;
         }},
        {u"Vexlor all-users check"_s, u"passed over"_s, {},
         [](const DayLogNetwork& n, Shape shape) {
             vexlor::AllUsersJob job;
             job.netDir = n.netDir;
             job.userSlotCount = 1;
             job.key = n.key;
             const vexlor::AllUsersCheck check = vexlor::CheckAllUsers(job);
             const QList<vexlor::CheckedDay> days = check.users.value(0).days;
             if (days.size() != 1)
                 return fail(u"the all-users check lists %1 days of the user"_s.arg(days.size()));
             const vexlor::LogOutcome& outcome = days[0].outcome;
             if (shape == Shape::Sparse)
                 return !outcome.error.isEmpty();
             if (!outcome.error.isEmpty())
                 return fail(outcome.error);
             return shape != Shape::DataLines || (outcome.genuine && outcome.dataLines == n.dataLines);
         }},
        {u"Pellaxis detail report"_s, u"refused"_s, {},
         [](const DayLogNetwork& n, Shape shape) {
             qv::ReportGrid grid;
             const qv::Status built = pellaxis::GenerateReportQVL(analysisRequest(n), grid);
             if (shape == Shape::Sparse)
                 return !built;
             return built.ok() || fail(built.error());
         }},
        {u"Pellaxis alert-level summary"_s, u"passed over"_s, {},
         [](const DayLogNetwork& n, Shape shape) {
             qv::ReportGrid grid;
             pellaxis::SummaryRun run;
             const qv::Status built = pellaxis::GenerateSummaryReportQVL(analysisRequest(n), grid, {}, &run);
             if (!built)
                 return fail(built.error());
             if (shape == Shape::Sparse)
                 return !run.notices.isEmpty() && run.linesRead == 0;
             return shape != Shape::DataLines ||
                    (run.notices.isEmpty() && run.summaryCounts.at(0, qv::AlertCounters::Keystrokes) > 0);
         }},
    };
}

} // namespace

int main(int argc, char** argv)
{
    qv::bench::CommandLine commandLine(u"qv-bench-bounds"_s, u"Measures the whole-file readers at their bounds."_s,
                                {qv::bench::FolderOption,
                                 {u"--only"_s, u"TEXT"_s, u"only the measurements whose name holds TEXT"_s}});
    if (const std::optional<int> end = commandLine.read(argc, argv))
        return *end;
    const QString base = commandLine.text(u"--folder"_s);
    const QString only = commandLine.text(u"--only"_s);
    qv::bench::RunFolders runFolders;
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const QString folder = runFolders.make(base, u"qv-bench-bounds"_s);
    if (folder.isEmpty())
        return 1;
    const qv::SiteDatabases site = qv::SiteDatabases::inNetwork(folder + u'/', u"MASTER.MDB"_s);
    const auto wanted = [&only](const QString& name) { return only.isEmpty() || name.contains(only); };

    // ------------------------------------------------------------ the largest files written
    std::printf("the largest files the programs write at their own limits:\n");
    qint64 largestGraph = 0;
    QString largestGraphPath;
    if (wanted(u"graph"_s)) {
        for (const auto& [sets, points] : {std::pair{10, 100000}, std::pair{100000, 10}}) {
            qv::ReportGraph graph;
            fillLargestGraph(graph, sets, points);
            const QString path = folder + u"/graph-%1x%2.gsp"_s.arg(sets).arg(points);
            if (const qv::Status saved = graph.save(path); !saved)
                return fail(saved.error()), 1;
            std::printf("  graph settings of %d sets x %d points, texts of %d characters: %.1f MB\n", sets,
                        points, qv::ReportGraph::MaxTextLength, mb(sizeOf(path)));
            if (sizeOf(path) > largestGraph) {
                largestGraph = sizeOf(path);
                largestGraphPath = path;
            }
        }
    }
    QString largestAnalysisPath;
    if (wanted(u"analysis"_s)) {
        const QString net = folder + u"/net/"_s;
        QDir().mkpath(net);
        const pellaxis::FileStatus written =
            pellaxis::WriteGroupActivity(net, u"Largest"_s, largestAnalysis(), qv::ReportGraph(), site);
        if (!written)
            return fail(written.error()), 1;
        largestAnalysisPath = net + u"Largest.RPT"_s;
        std::printf("  a group analysis of texts of 32,767 characters and 32,767 groups: %.1f MB\n",
                    mb(sizeOf(largestAnalysisPath)));
    }
    QString largestReportPath;
    if (wanted(u"report"_s)) {
        qint64 largest = 0;
        for (const int n : {0, 3, 254}) {
            qint64 rows = 0;
            bool readable = false;
            const qint64 size = detailReportOfALogAtItsBound(folder, n, rows, readable);
            if (size == 0)
                return 1;
            const QString path = folder + u"/detail-%1.Rep"_s.arg(n);
            std::printf("  the alert-log detail report of a 64 MB log of %s (%lld rows): %.1f MB%s\n",
                        n > 0 ? qPrintable(u"comments of %1 characters 0x80"_s.arg(n)) : "minutes of 8 characters",
                        static_cast<long long>(rows), mb(size),
                        readable ? "" : ", more cells than a report file may declare");
            if (readable && size > largest) {
                largest = size;
                largestReportPath = path;
            }
        }
    }

    // ------------------------------------------------------------ each reader at its bound
    const QString text16 = folder + u"/lines-16.txt"_s;
    const QString text64 = folder + u"/lines-64.txt"_s;
    const QString ini16 = folder + u"/LAST.INI"_s;
    const QString list16 = folder + u"/QVUSERS.PRN"_s;
    const QString picture64 = folder + u"/Logo.Bmp"_s;
    const QString graphAtBound = folder + u"/bound.gsp"_s;
    const QString reportAtBound = folder + u"/bound.Rep"_s;
    {
        // Lines of 38 characters and CR LF, as a log or a list holds them.
        const QByteArray line = QByteArray(38, 'a') + "\r\n";
        QByteArray text;
        text.reserve(qv::DayLogBound.bytes);
        while (text.size() + line.size() <= qv::SettingsBound.bytes)
            text += line;
        if (!writeFile(text16, text))
            return fail(u"cannot write "_s + text16), 1;
        while (text.size() + line.size() <= qv::DayLogBound.bytes)
            text += line;
        if (!writeFile(text64, text))
            return fail(u"cannot write "_s + text64), 1;
        // A LAST.INI the workstation has grown: its keys, and the one asked for last.
        QByteArray ini = "[MAIN]\r\n";
        for (int i = 0; ini.size() < qv::SettingsBound.bytes - 64; ++i)
            ini += "HISTORY" + QByteArray::number(i) + "=20260101 0930 level 3 rest 120\r\n";
        ini += "LEVELS=5\r\n";
        // A user import of records of nine quoted fields.
        QByteArray list;
        for (int i = 0; list.size() < qv::ListFileBound.bytes - 256; ++i)
            list += "\"Surname" + QByteArray::number(i) +
                    "\",\"Ann\",\"B\",\"ID\",\"Accounts\",\"Clerk\",\"Leeds\",\"QV000001.DIR\",\"\"\r\n";
        // A picture of 24 bits a pixel just within the bound.
        QImage picture(4728, 4728, QImage::Format_RGB32);
        picture.fill(Qt::darkBlue);
        if (!writeFile(ini16, ini) || !writeFile(list16, list) || !picture.save(picture64, "BMP"))
            return fail(u"cannot write the files"_s), 1;
    }
    if (!largestGraphPath.isEmpty()) {
        // The largest graph after another section that fills the file up to the bound.
        QFile out(graphAtBound);
        QFile in(largestGraphPath);
        if (!out.open(QIODevice::WriteOnly) || !in.open(QIODevice::ReadOnly))
            return fail(u"cannot write "_s + graphAtBound), 1;
        out.write("[Other]\r\n");
        const QByteArray filler = "Kept=" + QByteArray(90, 'k') + "\r\n";
        while (out.size() + filler.size() + largestGraph <= qv::GraphFileBound.bytes)
            out.write(filler);
        while (!in.atEnd())
            out.write(in.read(qv::MegaByte));
    }
    if (wanted(u"report"_s)) {
        // A report file at the bound: rows of one text of 64 K characters.
        qv::ReportGrid grid;
        const int rows = int((qv::ReportFileBound.bytes - qv::MegaByte) / (65536 + 16));
        qv::ResetReportViewer(grid, rows, 1);
        {
            const qv::ReportGrid::Batch batch(grid);
            const QString text(65536, u'r');
            for (int r = 1; r <= rows; ++r)
                grid.setText(1, r, text);
        }
        if (const qv::Status saved = qv::saveGrid(grid, reportAtBound); !saved)
            return fail(saved.error()), 1;
    }

    struct Reader
    {
        QString name;
        QString path;
        std::function<bool(const QString& path)> read; // true when the file was read
    };
    const QString net = folder + u"/net/"_s;
    const QList<Reader> readers = {
        {u"readFileBytes, 16 MB"_s, text16,
         [](const QString& p) { return qv::readFileBytes(p, qv::SettingsBound).ok(); }},
        {u"readFileBytes, 64 MB"_s, text64,
         [](const QString& p) { return qv::readFileBytes(p, qv::DayLogBound).ok(); }},
        {u"readTextLines, 16 MB"_s, text16,
         [](const QString& p) { return qv::readTextLines(p, qv::SettingsBound).ok(); }},
        {u"readTextLines, 64 MB"_s, text64,
         [](const QString& p) { return qv::readTextLines(p, qv::DayLogBound).ok(); }},
        {u"IniFile, a key after 16 MB"_s, ini16,
         [](const QString& p) { const auto levels = qv::IniFile(p, qv::SettingsBound).read(u"MAIN"_s, u"LEVELS"_s);
             return levels && *levels == u"5"_s; }},
        {u"ListReader, a list of 16 MB"_s, list16,
         [](const QString& p) {
             auto reader = qv::ListReader::open(p, qv::ListFileBound);
             if (!reader)
                 return false;
             qv::ListReader& fields = reader.value();
             while (!fields.atEnd()) {
                 if (!fields.nextText())
                     return false;
             }
             return true;
         }},
        {u"picture, 64 MB"_s, picture64, [](const QString& p) {
             const qv::Expected<QImage> picture = qv::readPicture(p);
             return picture && !picture->isNull();
         }},
        {u"graph settings, the largest written"_s, largestGraphPath,
         [](const QString& p) { return qv::ReportGraph().load(p).ok(); }},
        {u"graph settings, 128 MB"_s, graphAtBound, [](const QString& p) { return qv::ReportGraph().load(p).ok(); }},
        {u"analysis, the largest written"_s, largestAnalysisPath,
         [&net](const QString&) {
             qv::ReportGraph graph;
             return pellaxis::ReadGroupActivity(net, u"Largest"_s, graph).status().ok();
         }},
        {u"report file, the largest written"_s, largestReportPath,
         [](const QString& p) {
             qv::ReportGrid grid;
             return qv::loadGrid(grid, p).ok();
         }},
        {u"report file, 512 MB"_s, reportAtBound,
         [](const QString& p) {
             qv::ReportGrid grid;
             return qv::loadGrid(grid, p).ok();
         }},
    };
    std::printf("each reader at its bound (time, peak memory above what was held before, bytes read):\n");
    QString slowest;
    double slowestSeconds = 0;
    QString largestPeak;
    double largestPeakMb = 0;
    for (const Reader& reader : readers) {
        if (reader.path.isEmpty() || !wanted(reader.name))
            continue;
        const Measure m = measure([&] { return reader.read(reader.path); });
        if (!m.ok)
            return fail(reader.name + u": the file was not read"_s), 1;
        std::printf("  %-38s %7.1f MB file: %6.3f s, peak %6.0f MB, %7.1f MB read\n", qPrintable(reader.name),
                    mb(sizeOf(reader.path)), m.seconds, m.peakMb, mb(m.bytesRead));
        if (m.seconds > slowestSeconds) {
            slowestSeconds = m.seconds;
            slowest = reader.name;
        }
        if (m.peakMb > largestPeakMb) {
            largestPeakMb = m.peakMb;
            largestPeak = reader.name;
        }
    }

    // ------------------------------------------------------------ a sparse file of 12 GB
    std::printf("each reader given a sparse file of 12 GB:\n");
    double slowestRefusal = 0;
    for (const Reader& reader : readers) {
        if (reader.path.isEmpty() || !wanted(reader.name))
            continue;
        const QString sparse = reader.path + u".sparse"_s;
        QFile::remove(sparse);
        if (!QFile::copy(reader.path, sparse) || !QFile::resize(sparse, qint64(12) << 30))
            return fail(u"cannot make "_s + sparse), 1;
        // The analysis reader takes its file by name.
        const QString kept = reader.path + u".kept"_s;
        QFile::rename(reader.path, kept);
        QFile::rename(sparse, reader.path);
        const Measure m = measure([&] { return !reader.read(reader.path); });
        QFile::remove(reader.path);
        QFile::rename(kept, reader.path);
        if (!m.ok)
            return fail(reader.name + u": a file of 12 GB was read"_s), 1;
        std::printf("  %-38s refused in %6.3f ms, %lld bytes read\n", qPrintable(reader.name), m.seconds * 1000,
                    static_cast<long long>(m.bytesRead));
        slowestRefusal = std::max(slowestRefusal, m.seconds);
    }

    // ------------------------------------------------------------ the day-log readers
    const QList<DayLogReader> dayReaders = dayLogReaders();
    const std::array<std::pair<DayLogShape, QString>, 3> shapes{{{DayLogShape::DataLines, u"data lines"_s},
                                                                  {DayLogShape::OneLine, u"one line"_s},
                                                                  {DayLogShape::Sparse, u"12 GB"_s}}};
    const auto dayName = [](const DayLogReader& reader, const QString& shape) -> QString { return reader.name + u", "_s + shape; };
    const bool anyDayReader = std::any_of(dayReaders.cbegin(), dayReaders.cend(), [&](const DayLogReader& reader) {
        return std::any_of(shapes.cbegin(), shapes.cend(), [&](const auto& shape) {
            return wanted(dayName(reader, shape.second));
        });
    });
    if (anyDayReader) {
        DayLogNetwork n;
        n.netDir = folder + u"/daylog/net/"_s;
        n.subDir = qv::subDirForNumber(1);
        const QString userDir = n.netDir + n.subDir + u'/';
        const QString keyPath = folder + u"/daylog/ini/"_s + vexlor::LogCheckFileName;
        if (!QDir().mkpath(userDir) || !QDir().mkpath(QFileInfo(keyPath).absolutePath()) ||
            !qv::test::writeLogCheckIni(keyPath, qv::test::BenchKey))
            return fail(u"cannot write the network of the day-log readers"_s), 1;
        const auto key = vexlor::readLogCheckKey(keyPath);
        if (!key)
            return fail(key.error()), 1;
        n.key = *key;
        n.logName = qv::test::LogWriter::fileName(u"QVL"_s, DayLogDay, qv::test::LogNameForm::New);
        n.logPath = userDir + n.logName;
        // The day as the analysis program lists it once the user is chosen, from a short log of that
        // day (a log of 12 GB is not listed).
        if (!writeFile(n.logPath, "001 093000 41 0 3 0 12 0 0 0 0 0 0\r\n"))
            return fail(u"cannot write "_s + n.logPath), 1;
        n.entry = pellaxis::LoadFileListQVL(qv::userFolderToRead(n.netDir, n.subDir), pellaxis::DateTexts::english())
                      .entries.value(0);
        if (n.entry.isEmpty())
            return fail(u"the analysis program lists no log in "_s + userDir), 1;
        std::printf("the day-log readers given a user's alert log at the day-log bound (time, peak memory above "
                    "what was held before, bytes read):\n");
        for (const auto& shapeAndName : shapes) {
            const DayLogShape shape = shapeAndName.first;
            const QString& shapeName = shapeAndName.second;
            if (std::none_of(dayReaders.cbegin(), dayReaders.cend(),
                             [&](const DayLogReader& reader) { return wanted(dayName(reader, shapeName)); }))
                continue;
            if (shape == DayLogShape::Sparse) {
                if (!QFile::resize(n.logPath, qint64(12) << 30))
                    return fail(u"cannot make "_s + n.logPath + u" a sparse file of 12 GB"_s), 1;
                std::printf("  given a sparse log of 12 GB:\n");
            } else {
                qint64 lines = 0;
                if (!writeFile(n.logPath, dayLogOfShape(shape, lines)))
                    return fail(u"cannot write "_s + n.logPath), 1;
                if (shape == DayLogShape::DataLines) {
                    n.dataLines = lines;
                    std::printf("  given %lld data lines of %.0f bytes, %.1f MB:\n", static_cast<long long>(lines),
                                double(sizeOf(n.logPath)) / double(lines), mb(sizeOf(n.logPath)));
                } else {
                    std::printf("  given one line without a line end, %.1f MB:\n", mb(sizeOf(n.logPath)));
                }
            }
            for (const DayLogReader& reader : dayReaders) {
                const QString name = dayName(reader, shapeName);
                if (!wanted(name))
                    continue;
                if (reader.prepare)
                    reader.prepare(n);
                const Measure m = measure([&] { return reader.read(n, shape); });
                if (!m.ok)
                    return fail(name + (shape == DayLogShape::Sparse ? u": a log of 12 GB was read"_s
                                                                     : u": the log was not read as it should be"_s)),
                           1;
                if (shape == DayLogShape::Sparse) {
                    std::printf("    %-30s %s in %6.3f ms, %lld bytes read\n", qPrintable(reader.name),
                                qPrintable(reader.refusal), m.seconds * 1000, static_cast<long long>(m.bytesRead));
                    slowestRefusal = std::max(slowestRefusal, m.seconds);
                    continue;
                }
                std::printf("    %-30s %6.3f s, peak %6.0f MB, %7.1f MB read\n", qPrintable(reader.name), m.seconds,
                            m.peakMb, mb(m.bytesRead));
                if (m.seconds > slowestSeconds) {
                    slowestSeconds = m.seconds;
                    slowest = name;
                }
                if (m.peakMb > largestPeakMb) {
                    largestPeakMb = m.peakMb;
                    largestPeak = name;
                }
            }
        }
    }

    std::printf("readers at their bounds: slowest %.2f s (%s), largest peak %.0f MB (%s); a 12 GB file refused in at "
                "most %.2f ms\n",
                slowestSeconds, qPrintable(slowest), largestPeakMb, qPrintable(largestPeak), slowestRefusal * 1000);
    return 0;
}
