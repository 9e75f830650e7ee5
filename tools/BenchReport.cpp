// Benchmark of the report grid: fills a large grid with text and styles in one batch, exports it,
// saves it as a report file, loads it back and shows it in the grid view. Export and save are
// measured against their floor, the same strings written by a plain buffered file loop in the
// same run. Then graph settings files: a graph of 20 sets x 1,000 points saved and loaded back,
// and a 1 MB file within the graph bounds, each against reading and splitting the same lines;
// and files past the bounds, each refused.
//
//   qv-bench-report [--rows N] [--cols N] [--folder DIR]
#include "common/report/GridExport.h"
#include "common/report/GridFile.h"
#include "common/report/GridView.h"
#include "common/report/ReportGraph.h"
#include "common/report/ReportFrame.h"
#include "common/report/ReportGrid.h"
#include "common/TextFile.h"
#include "tests/support/CommandLine.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QScrollBar>
#include <QTemporaryDir>
#include <cstdio>
#include <sys/resource.h>

using namespace Qt::StringLiterals;

namespace {

// The texts of the report's cells: times, words, counts and a few longer notes, as reports hold.
QStringList cellTexts()
{
    QStringList texts;
    for (int i = 0; i < 997; ++i) {
        switch (i % 5) {
        case 0:
            texts << u"%1:%2"_s.arg(i % 24, 2, 10, QChar(u'0')).arg(i % 60, 2, 10, QChar(u'0'));
            break;
        case 1:
            texts << QString::number(i * 37);
            break;
        case 2:
            texts << u"Keyboard %1"_s.arg(i);
            break;
        case 3:
            texts << u"-"_s;
            break;
        default:
            texts << u"Note %1 on the day's alert log"_s.arg(i);
        }
    }
    return texts;
}

const QString& textOf(const QStringList& texts, int col, int row)
{
    return texts[(qsizetype(row) * 31 + col * 7) % texts.size()];
}

double seconds(const QElapsedTimer& timer)
{
    return double(timer.nsecsElapsed()) / 1e9;
}

double peakRssMb()
{
    struct rusage usage
    {
    };
    getrusage(RUSAGE_SELF, &usage);
    return double(usage.ru_maxrss) / 1024.0;
}

// A report as the builders write it, in one batch: texts, coloured and bold rows, a navy head
// block and label columns, right-aligned value columns, frozen panes.
void fillReport(qv::ReportGrid& grid, const QStringList& texts, int rows, int cols)
{
    const qv::ReportGrid::Batch batch(grid);
    qv::ResetReportViewer(grid, rows, cols);
    for (int r = 1; r <= rows; ++r) {
        for (int c = 1; c <= cols; ++c)
            grid.setText(c, r, textOf(texts, c, r));
        if (r % 10 == 0)
            grid.setBackground({1, r, cols, r}, QColor(255, 128, 128));
        if (r % 25 == 0)
            grid.setBold({1, r, cols, r}, true);
    }
    grid.setForeground({1, 1, cols, 8}, QColor(0, 0, 128));
    grid.setForeground({1, 3, 2, rows}, QColor(0, 0, 128));
    grid.setAlignment({3, 1, cols, rows}, qv::HAlign::Right);
    grid.setFrozenRows(8);
    grid.setFrozenCols(1);
}

// The fastest of runs calls of step, in seconds; false when a run failed.
template <class Step> bool fastest(int runs, double& best, Step step)
{
    best = 1e9;
    for (int run = 0; run < runs; ++run) {
        QElapsedTimer timer;
        timer.start();
        if (!step())
            return false;
        best = std::min(best, seconds(timer));
    }
    return true;
}

// The memory the process holds now, in MB.
double currentRssMb()
{
    QFile statm(u"/proc/self/statm"_s);
    if (!statm.open(QIODevice::ReadOnly))
        return 0;
    // A line of a few numbers.
    const QList<QByteArray> fields = statm.read(4096).split(' ');
    return fields.size() > 1 ? fields[1].toDouble() * 4096.0 / (1024.0 * 1024.0) : 0;
}

// The floor of loading a graph file: its bytes read and decoded, cut into lines and each line
// into its key and value.
qsizetype splitLines(const QString& path)
{
    const qv::Expected<QByteArray> bytes = qv::readFileBytes(path, qv::GraphFileBound);
    if (!bytes)
        return 0;
    qsizetype pairs = 0;
    const QString text = qv::decodeWindows1252(*bytes);
    for (const QStringView line : QStringView(text).split(u'\n')) {
        const qsizetype equals = line.indexOf(u'=');
        if (equals < 0)
            continue;
        pairs += line.left(equals).trimmed().toString().size() > 0 &&
                 !line.mid(equals + 1).trimmed().toString().isNull();
    }
    return pairs;
}

// A graph settings file of about 1 MB within the graph bounds: 20 sets of 2,500 points.
QByteArray largeGraphFile()
{
    QByteArray file = "[Main]\r\nTitle=\"Every day of the history\"\r\nType=6\r\nSets=20\r\nPoints=2500\r\n";
    for (int point = 1; point <= 2500; ++point)
        file += "Label" + QByteArray::number(point) + "=\"Day " + QByteArray::number(point) + "\"\r\n";
    for (int set = 1; set <= 20; ++set) {
        file += "Legend" + QByteArray::number(set) + "=\"Series " + QByteArray::number(set) + "\"\r\n";
        for (int point = 1; point <= 2500; ++point)
            file += "Value" + QByteArray::number(set) + "." + QByteArray::number(point) + "=" +
                    QByteArray::number(set * 1000.25 + point * 0.125, 'g', 12) + "\r\n";
    }
    return file;
}

bool fail(const qv::Status& status)
{
    if (status)
        return false;
    std::fprintf(stderr, "%s\n", qPrintable(status.error()));
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    qv::bench::CommandLine line(u"qv-bench-report"_s,
                                u"Measures the report grid: fill, export, save and load, graph settings."_s,
                                {{u"--rows"_s, u"N"_s, u"rows of the grid (default 100,000)"_s},
                                 {u"--cols"_s, u"N"_s, u"columns of the grid (default 23)"_s},
                                 {u"--folder"_s, u"DIR"_s, u"where its files go (default: a temporary folder)"_s}});
    if (const std::optional<int> end = line.read(argc, argv))
        return *end;
    const int rows = line.number(u"--rows"_s, 100000);
    const int cols = line.number(u"--cols"_s, 23);
    QString folder = line.text(u"--folder"_s);
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QTemporaryDir temp;
    if (folder.isEmpty())
        folder = temp.path();
    QDir().mkpath(folder);
    const QString exportPath = folder + u"/bench.csv"_s;
    const QString floorPath = folder + u"/floor.out"_s;
    const QString repPath = folder + u"/bench.Rep"_s;
    const QStringList texts = cellTexts();
    std::printf("report grid of %d rows x %d columns in %s\n", rows, cols, qPrintable(folder));

    // Each step runs a few times and counts its fastest run: the machine is shared.
    constexpr int Runs = 3;
    const double before = currentRssMb();
    qv::ReportGrid grid;
    double fill = 1e9;
    for (int run = 0; run < Runs; ++run) {
        QElapsedTimer timer;
        timer.start();
        fillReport(grid, texts, rows, cols);
        fill = std::min(fill, seconds(timer));
    }
    std::printf("fill      %.3f s, memory %.0f MB before, %.0f MB after\n", fill, before, currentRssMb());

    // Export, and its floor: the exported fields written one by one through a buffered file.
    double exportTime = 0;
    if (!fastest(Runs, exportTime, [&] { return !fail(qv::exportGrid(grid, exportPath, u',')); }))
        return 1;
    QList<QByteArray> fields;
    for (const QString& text : texts)
        fields << qv::exportField(text, u',').toLatin1();
    double exportFloor = 0;
    fastest(Runs, exportFloor, [&] {
        QFile out(floorPath);
        if (!out.open(QIODevice::WriteOnly))
            return false;
        for (int r = 1; r <= rows; ++r) {
            for (int c = 1; c <= cols; ++c) {
                if (c > 1)
                    out.putChar(',');
                out.write(fields[(qsizetype(r) * 31 + c * 7) % fields.size()]);
            }
            out.write("\r\n", 2);
        }
        return true;
    });
    std::printf("export    %.3f s, floor %.3f s, memory %.0f MB (%lld bytes)\n", exportTime, exportFloor,
                currentRssMb(), static_cast<long long>(QFile(exportPath).size()));

    // Save, and its floor: the cell texts written one by one through a buffered file.
    double save = 0;
    if (!fastest(Runs, save, [&] { return !fail(qv::saveGrid(grid, repPath)); }))
        return 1;
    double saveFloor = 0;
    fastest(Runs, saveFloor, [&] {
        QFile out(floorPath);
        if (!out.open(QIODevice::WriteOnly))
            return false;
        for (int r = 1; r <= rows; ++r)
            for (int c = 1; c <= cols; ++c)
                out.write(textOf(texts, c, r).toUtf8());
        return true;
    });
    std::printf("save      %.3f s, floor %.3f s, memory %.0f MB (%lld bytes)\n", save, saveFloor,
                currentRssMb(), static_cast<long long>(QFile(repPath).size()));

    // Load into the same grid, as a preview grid is refilled, against reading the file's bytes.
    double load = 0;
    if (!fastest(Runs, load, [&] {
            grid.reset();
            return !fail(qv::loadGrid(grid, repPath));
        }))
        return 1;
    double loadFloor = 0;
    fastest(Runs, loadFloor, [&] {
        QFile in(repPath);
        if (!in.open(QIODevice::ReadOnly))
            return false;
        QByteArray piece(1 << 20, '\0');
        while (in.read(piece.data(), piece.size()) > 0) {
        }
        return true;
    });
    std::printf("load      %.3f s, floor (reading the file) %.3f s, memory %.0f MB\n", load, loadFloor,
                currentRssMb());
    if (grid.text(cols, rows) != textOf(texts, cols, rows)) {
        std::fprintf(stderr, "the loaded grid differs from the saved one\n");
        return 1;
    }
    // The grid view: laying out the loaded report (hidden rows, frozen panes) and painting one
    // screen of 1024 x 768 pixels, at the top and after a jump to the middle of the report.
    double show = 1e9;
    double paint = 0;
    double scrolled = 0;
    {
        qv::GridView view;
        view.resize(1024, 768);
        for (int run = 0; run < Runs; ++run) {
            QElapsedTimer timer;
            timer.start();
            view.setGrid(&grid);
            show = std::min(show, seconds(timer));
        }
        fastest(Runs, paint, [&] { return !view.grab().isNull(); });
        int jump = 0;
        fastest(Runs, scrolled, [&] {
            view.verticalScrollBar()->setValue(view.verticalScrollBar()->maximum() / 2 + ++jump * 500);
            return !view.grab().isNull();
        });
    }
    std::printf("grid view %.3f s to show the grid, %.3f s to paint one screen, %.3f s after a scroll\n",
                show, paint, scrolled);

    // Graph settings files: one the program saved itself (20 x 1,000), and 1 MB written here.
    const QString graphPath = folder + u"/bench.gsp"_s;
    const QString largePath = folder + u"/large.gsp"_s;
    {
        qv::ReportGraph graph;
        graph.setTitle(u"Analysis Graph"_s);
        for (int set = 1; set <= 20; ++set) {
            graph.setLegend(set, u"Group %1"_s.arg(set));
            for (int point = 1; point <= 1000; ++point)
                graph.setValue(set, point, set * 100.5 + point);
        }
        for (int point = 1; point <= 1000; ++point)
            graph.setPointLabel(point, u"Member %1"_s.arg(point));
        if (fail(graph.save(graphPath)))
            return 1;
    }
    QFile large(largePath);
    if (!large.open(QIODevice::WriteOnly) || large.write(largeGraphFile()) < 0)
        return 1;
    large.close();
    double graphFactor = 0;
    for (const QString& path : {graphPath, largePath}) {
        double graphLoad = 0;
        if (!fastest(Runs, graphLoad, [&] {
                qv::ReportGraph graph;
                return !fail(graph.load(path));
            }))
            return 1;
        double graphFloor = 0;
        fastest(Runs, graphFloor, [&] { return splitLines(path) > 0; });
        graphFactor = std::max(graphFactor, graphLoad / graphFloor);
        std::printf("graph     %.4f s to load %s (%lld bytes), floor (reading and splitting its lines) %.4f s\n",
                    graphLoad, qPrintable(QFileInfo(path).fileName()),
                    static_cast<long long>(QFileInfo(path).size()), graphFloor);
    }
    // Files past the bounds are refused at once.
    double refusal = 0;
    for (const QByteArray& body : {QByteArray("Sets=20000\r\nPoints=2000\r\n"), QByteArray("Value99999.99999=5\r\n"),
                                   QByteArray("Sets=nan\r\n"), QByteArray("Type=1e10\r\n"),
                                   QByteArray("GridLines=-inf\r\n")}) {
        QFile bad(folder + u"/bad.gsp"_s);
        if (!bad.open(QIODevice::WriteOnly) || bad.write("[Main]\r\n" + body) < 0)
            return 1;
        bad.close();
        QElapsedTimer timer;
        timer.start();
        qv::ReportGraph graph;
        if (graph.load(bad.fileName())) {
            std::fprintf(stderr, "a graph file past the bounds was loaded: %s\n", body.constData());
            return 1;
        }
        refusal = std::max(refusal, seconds(timer));
    }
    std::printf("graph     files past the bounds refused within %.4f s\n", refusal);

    QFile::remove(floorPath);
    std::printf("export %.2f x floor, save %.2f x floor, fill %.3f s, peak RSS %.0f MB, graph load %.2f x floor\n",
                exportTime / exportFloor, save / saveFloor, fill, peakRssMb(), graphFactor);
    return 0;
}
