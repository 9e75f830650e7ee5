// Benchmark of the whole-file readers at their bounds (common/files/ReadBounds.h). First the
// largest files the programs write at their own limits, for the kinds whose bound must lie above
// them: graph settings, analyses and report files. Then each reader given a file as large as its
// bound lets it read, timed, with the memory it took at its peak and the bytes it read. Then each
// given a sparse file of 12 GB, which it refuses without reading it. Its files lie in a temporary
// folder removed however the run ends.
//
//   qv-bench-bounds [--folder DIR] [--only TEXT]
#include "common/IniFile.h"
#include "common/ListInput.h"
#include "common/TextFile.h"
#include "common/files/ReadBounds.h"
#include "common/files/SiteDatabases.h"
#include "common/report/GridFile.h"
#include "common/report/ReportFrame.h"
#include "common/report/ReportGraph.h"
#include "common/report/ReportGrid.h"
#include "common/ui/PictureFile.h"
#include "logreports/DetailReport.h"
#include "manager/AnalysisKinds.h"
#include "tools/BenchSupport.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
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

} // namespace

int main(int argc, char** argv)
{
    qv::bench::RunFolders runFolders;
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QString base;
    QString only;
    const QStringList args = app.arguments();
    for (qsizetype i = 1; i + 1 < args.size(); i += 2) {
        if (args[i] == u"--folder"_s)
            base = args[i + 1];
        else if (args[i] == u"--only"_s)
            only = args[i + 1];
    }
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
         [](const QString& p) { return qv::IniFile(p, qv::SettingsBound).read(u"MAIN"_s, u"LEVELS"_s) == u"5"_s; }},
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
    std::printf("readers at their bounds: slowest %.2f s (%s), largest peak %.0f MB (%s); a 12 GB file refused in at "
                "most %.2f ms\n",
                slowestSeconds, qPrintable(slowest), largestPeakMb, qPrintable(largestPeak), slowestRefusal * 1000);
    return 0;
}
