// Starts the analysis program with its manager on a temporary network of saved analyses with
// previews and measures what the user waits for on the "Analysis Samples" page: showing a
// preview of 5,000 rows, and stepping with Next through 50 analyses. With --screenshots DIR it
// saves a picture of each of the manager's three pages instead.
#include "common/UserDatabase.h"
#include "common/report/PreviewFiles.h"
#include "common/report/ReportGraph.h"
#include "common/report/ReportGrid.h"
#include "manager/AnalysisKinds.h"
#include "manager/BatchFile.h"
#include "manager/ManagerHost.h"
#include "manager/SimpleCombo.h"
#include "manager/frmManager.h"
#include "shell/Pellaxis.h"
#include "shell/frmPellaxis.h"
#include "tests/support/NetworkBuilder.h"
#include "tests/support/Screenshots.h"
#include "tests/support/TestPrompter.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLineEdit>
#include <QListWidget>
#include <QPixmap>
#include <QTabWidget>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>

using namespace Qt::StringLiterals;

namespace {

// A report like the group analyses write: a heading row, then one row per user.
void fillSampleReport(qv::ReportGrid& grid, const QString& name, int rows, int cols)
{
    // The size is set before any cell is written. Cells are addressed (column, row) from 1, and
    // row 1 is the heading, kept frozen at the top.
    grid.setMaxRows(rows);
    grid.setMaxCols(cols);
    grid.setFrozenRows(1);
    grid.setText(1, 1, name);
    for (int col = 2; col <= cols; ++col) {
        // Headings run from "Item 1" up to "Item cols-1", for example Item 11 with 12 columns.
        grid.setText(col, 1, u"Item %1"_s.arg(col - 1));
        grid.setColWidth(col, 12);
    }
    grid.setColWidth(1, 24);
    grid.setBold(qv::GridBlock{1, 1, cols, 1}, true);
    for (int row = 2; row <= rows; ++row) {
        grid.setText(1, row, u"User %1, Anderson"_s.arg(row - 1));
        // Spread but repeatable values; row 2, column 2 holds (74 + 22) % 5000 = 96.
        for (int col = 2; col <= cols; ++col)
            grid.setNumber(col, row, (row * 37 + col * 11) % 5000);
    }
}

// Writes the analysis and then its previews, and returns false if either step fails. Because &&
// short-circuits, the previews are not written when the analysis write fails.
bool saveAnalysis(const QString& netDir, const QString& name, int rows, int cols)
{
    pellaxis::GroupActivityState analysis = pellaxis::NewGroupActivity(u"Acme"_s);
    analysis.groups = QStringList{u"Accounts"_s};
    qv::ReportGraph graph;
    graph.setTitle(name);
    graph.setType(qv::ReportGraph::Bar);
    graph.setLegend(1, u"Keystrokes"_s);
    graph.setLegend(2, u"Breaks taken"_s);
    // Eight points with two series, enough to give the graph preview something to draw.
    for (int p = 1; p <= 8; ++p) {
        graph.setPointLabel(p, u"User %1"_s.arg(p));
        graph.setValue(1, p, (p * 37) % 50);
        graph.setValue(2, p, (p * 13) % 40);
    }
    qv::ReportGrid grid;
    fillSampleReport(grid, name, rows, cols);
    const qv::SiteDatabases site = qv::SiteDatabases::inNetwork(netDir, qv::MasterDbFileName);
    return pellaxis::WriteGroupActivity(netDir, name, analysis, graph, site).ok() &&
           qv::savePreviews(netDir, name, site, grid, &graph).ok();
}

void save(QWidget* widget, const QString& folder, const QString& name)
{
    qv::bench::saveScreenshot(widget, folder, name);
}

// Takes the list by value, so sorting leaves the caller's runs alone. With 5 runs it is index 2,
// the true middle; with an even count it is the upper of the two middle runs.
qint64 median(QList<qint64> runs)
{
    std::sort(runs.begin(), runs.end());
    return runs.at(runs.size() / 2);
}

} // namespace

int main(int argc, char** argv)
{
    qv::bench::CommandLine line(u"pellaxis_manager_bench"_s,
                                u"Measures the analysis manager on 50 saved analyses with previews."_s,
                                {qv::bench::ScreenshotsOption});
    // A value here is the exit code, returned when reading the command line already settles how
    // the program ends.
    if (const std::optional<int> end = line.read(argc, argv))
        return *end;
    QApplication app(argc, argv);
    const QString screenshots = line.text(u"--screenshots"_s);

    QTemporaryDir dir;
    qv::NetworkBuilder network(dir.path());
    if (!network.writeIniFiles() || !network.writeUsers(qv::NetworkBuilder::demoUsers()))
        return 1;
    // An empty history database file is created in the network folder before start-up.
    QFile history(network.netDir() + u"TALYDATA.MDB"_s);
    if (!history.open(QIODevice::WriteOnly))
        return 1;
    history.close();
    const QString netDir = network.netDir();
    // The screenshots need only a few analyses; the timing walks through 50.
    const int analyses = screenshots.isEmpty() ? 50 : 4;
    for (int i = 1; i <= analyses; ++i)
        if (!saveAnalysis(netDir, u"Weekly%1"_s.arg(i, 2, 10, QChar(u'0')), 40, 12))
            return 1;
    // "Big" carries the 5,000-row, 23-column preview. The "Monday" batch gives the batches page
    // something to open.
    if (!saveAnalysis(netDir, u"Big"_s, 5000, 23) ||
        !pellaxis::WriteBatchReport(netDir, u"Monday"_s, {u"Weekly01"_s, u"Weekly02"_s},
                                    qv::SiteDatabases::inNetwork(netDir, qv::MasterDbFileName))
             .ok())
        return 1;

    qv::TestPrompter prompter;
    qv::AppContext context;
    context.programDir = network.programDir();
    context.prompter = &prompter;
    pellaxis::ProgramState state;
    pellaxis::AnalysisServices services;
    // Registered with the services, so start-up can load the manager through the host.
    pellaxis::ManagerHost host(context, state);
    services.manager = &host;
    std::unique_ptr<pellaxis::frmPellaxis> editor =
        pellaxis::Main(context, state, services, QString(dir.path() + u"/run"_s));
    // Null when start-up ended before loading the manager; the messages the test prompter
    // collected then say why.
    pellaxis::frmManager* manager = host.window();
    if (!editor || !manager) {
        std::fprintf(stderr, "start-up ended: %s\n", qPrintable(prompter.messageTexts().join(u" | "_s)));
        return 1;
    }
    manager->resize(1000, 680);
    // Page 2 is the analysis samples page that the timings measure.
    manager->SSIndexTab1->setCurrentIndex(2);
    QCoreApplication::processEvents();

    if (!screenshots.isEmpty()) {
        QDir().mkpath(screenshots);
        manager->SSIndexTab1->setCurrentIndex(0);
        save(manager, screenshots, u"manager-analyses"_s);
        // Chooses the first batch and opens it (button 4), so the batches page shows its contents.
        manager->comboReports[1]->setListIndex(0);
        manager->cmdOp_Click(4);
        manager->SSIndexTab1->setCurrentIndex(1);
        save(manager, screenshots, u"manager-batches"_s);
        manager->SSIndexTab1->setCurrentIndex(2);
        save(manager, screenshots, u"manager-sample-grid"_s);
        // Switches the preview to the graph; the second call below switches it back to the grid.
        manager->cmdView_Click();
        save(manager, screenshots, u"manager-sample-graph"_s);
        manager->cmdView_Click();
        // Setting the text raises changed, which loads Big's preview.
        manager->comboReports[0]->setText(u"Big"_s);
        save(manager, screenshots, u"manager-sample-big"_s);
        return 0;
    }

    QElapsedTimer timer;
    // Showing the large preview: reading it and painting the page once, from another analysis.
    QList<qint64> big;
    for (int run = 0; run < 5; ++run) {
        // Another analysis first, so the timed step has to read Big's preview afresh. Big is row 0
        // because "Big" sorts before every "Weekly" name.
        manager->comboReports[0]->setListIndex(1);
        QCoreApplication::processEvents();
        timer.restart();
        manager->comboReports[0]->setListIndex(0); // "Big"
        manager->repaint();
        QCoreApplication::processEvents();
        big.append(timer.elapsed());
    }
    // Confirms that the timed steps really showed Big and not an empty page.
    if (manager->previewGrid().maxRows() != 5000) {
        std::fprintf(stderr, "the large preview was not shown\n");
        return 1;
    }
    std::printf("showing a 5,000-row preview (23 columns): median %lld ms\n",
                static_cast<long long>(median(big)));

    // Next through the 50 analyses, painting after every step as the user sees it.
    QList<qint64> steps;
    for (int run = 0; run < 3; ++run) {
        manager->comboReports[0]->setListIndex(1);
        QCoreApplication::processEvents();
        timer.restart();
        // From row 1 there are analyses - 1 steps to the last Weekly entry, which is also the
        // divisor for the time per step.
        for (int i = 0; i < analyses - 1; ++i) {
            manager->cmdNav_Click(1);
            manager->repaint();
            QCoreApplication::processEvents();
        }
        steps.append(timer.elapsed());
    }
    const qint64 walk = median(steps);
    std::printf("Next through %d analyses: median %lld ms (%.1f ms a step)\n", analyses,
                static_cast<long long>(walk), double(walk) / (analyses - 1));
    return 0;
}
