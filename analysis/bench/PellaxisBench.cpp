// Starts the analysis program on a temporary network of 10,000 user slots and measures the
// start-up to the first window, with every start-up step in place. With --screenshots DIR it
// also saves a picture of every page and sub-page, the log-file reports, both dialogs and the
// busy window; --small uses the demo users and their logs.
#include "common/Database.h"
#include "common/Dates.h"
#include "common/HistoryDatabase.h"
#include "common/IniFile.h"
#include "common/report/ReportGraph.h"
#include "common/report/ReportGrid.h"
#include "common/ui/frmMessage.h"
#include "logreports/LogReportGenerators.h"
#include "shell/Pellaxis.h"
#include "shell/frmDiskOp.h"
#include "shell/frmOptions.h"
#include "shell/frmPellaxis.h"
#include "tests/support/NetworkBuilder.h"
#include "tests/support/Screenshots.h"
#include "tests/support/TestPrompter.h"

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QListWidget>
#include <QPixmap>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTimer>
#include <algorithm>
#include <cstdio>

using namespace Qt::StringLiterals;

namespace {

// Every picture goes through the shared screenshot helper, so all of them use the same folder and
// naming.
void save(QWidget* widget, const QString& folder, const QString& name)
{
    qv::bench::saveScreenshot(widget, folder, name);
}

// Fills the viewer with a fixed 5-column, 12-row grid and an 11-point bar graph, so the
// report-grid and report-graph pictures have content without running an analysis. For example, row
// 2, column 3 gets (2*37 + 3*11) % 500 = 107.
void fillSampleReport(pellaxis::frmPellaxis& editor)
{
    qv::ReportGrid& grid = editor.viewerGrid();
    grid.setMaxCols(5);
    grid.setMaxRows(12);
    const QStringList heads = {u"Day"_s, u"Keystrokes"_s, u"Typing Minutes"_s, u"Breaks Taken"_s,
                               u"Skipped"_s};
    // Columns and rows are 1-based here: row 1 holds the headings, and rows 2 to 12 hold the
    // eleven days.
    for (int col = 1; col <= 5; ++col) {
        grid.setText(col, 1, heads.at(col - 1));
        grid.setColWidth(col, 16);
    }
    grid.setBold(qv::GridBlock{1, 1, 5, 1}, true);
    for (int row = 2; row <= 12; ++row) {
        // Day labels are row + 10, so they run from "01-03-12" at row 2 to "01-03-22" at row 12.
        grid.setText(1, row, u"01-03-%1"_s.arg(row + 10));
        for (int col = 2; col <= 5; ++col)
            grid.setNumber(col, row, (row * 37 + col * 11) % 500);
    }
    qv::ReportGraph& graph = editor.viewerGraph();
    graph.setTitle(u"Keystrokes by day"_s);
    graph.setType(qv::ReportGraph::Bar);
    graph.setLegend(1, u"Mary J. Anderson"_s);
    // Point p is labelled p + 12 and gets the value (p*37) % 500; for example, p = 1 gives label
    // 13 and value 37.
    for (int p = 1; p <= 11; ++p) {
        graph.setPointLabel(p, u"%1"_s.arg(p + 12));
        graph.setValue(1, p, (p * 37) % 500);
    }
    graph.draw();
}

// Day totals of the demo users for the last working week of their logs, so that the log-file
// summary has days to show.
bool writeDemoDayTotals(const QString& historyPath, int users)
{
    // A failure to open the database or the writer, to add any row, or to commit returns false,
    // and main then reports that the logs could not be written.
    auto db = qv::Database::open(historyPath);
    if (!db)
        return false;
    auto writer = qv::HistoryWriter::open(db.value());
    if (!writer)
        return false;
    // All rows are written inside one transaction; an early return skips the commit.
    qv::Transaction transaction(db.value());
    for (int user = 1; user <= users; ++user) {
        for (int d = 0; d < 5; ++d) {
            qv::AlertValues v{};
            // Each alert value first gets a small count from 0 to 5. The five work and input
            // values below then overwrite their slots with larger ranges; for example, keystrokes
            // fall between 6000 and 14999.
            for (int i = 0; i < qv::AlertValueCount; ++i)
                v[size_t(i)] = (user * 7 + d * 5 + i * 3) % 6;
            v[qv::KeyWorkMins] = 180 + (user * 13 + d * 29) % 120;
            v[qv::KeystrokesValue] = 6000 + (user * 331 + d * 977) % 9000;
            v[qv::ErrorKeysValue] = 80 + (user + d * 17) % 200;
            v[qv::MouseWorkMins] = 120 + (user * 11 + d * 7) % 90;
            v[qv::MouseSecondsValue] = 3000 + (user * 101 + d * 211) % 4000;
            if (!writer.value().addAlertRow(user, qv::dataDate(QDate(2024, 3, 4).addDays(d)), 0, v))
                return false;
        }
    }
    return bool(transaction.commit());
}

// Saves one picture after each step: every tab and sub-tab first, then the log reports, the
// summary, a sample grid and graph, the options and search dialogs, and the busy window. The
// sample report is filled after the log reports because it overwrites the viewer.
void saveScreenshots(pellaxis::frmPellaxis& editor, const QString& folder)
{
    QDir().mkpath(folder);
    editor.resize(1100, 720); // a laptop screen
    editor.show();
    const QString names[] = {u"detail"_s, u"summary"_s, u"group"_s, u"custom"_s};
    QTabWidget* pages[] = {editor.tabDetail, editor.tabSummary, editor.tabGroup, editor.tabCustom};
    // The four pages are indexes 0 to 3 of tabViewer. Each picture is named "<page>-<sub>", for
    // example "group-2".
    for (int tab = 0; tab < 4; ++tab) {
        editor.tabViewer->setCurrentIndex(tab);
        for (int sub = 0; sub < pages[tab]->count(); ++sub) {
            pages[tab]->setCurrentIndex(sub);
            save(&editor, folder, u"%1-%2"_s.arg(names[tab]).arg(sub));
        }
    }
    // The log-file reports of the first user's last day, when there are logs.
    if (editor.listLogs[0]->count() > 0) {
        editor.tabViewer->setCurrentIndex(0);
        editor.tabDetail->setCurrentIndex(0);
        editor.cmdSelectAll[1]->click();
        editor.cmdView[0]->click();
        save(&editor, folder, u"report-alert-minute"_s);
        editor.tabViewer->setCurrentIndex(0);
        // Checking the second period option before viewing again gives the picture saved as
        // "report-alert-15".
        editor.optPeriod[1]->setChecked(true);
        editor.cmdView[0]->click();
        save(&editor, folder, u"report-alert-15"_s);
        editor.tabViewer->setCurrentIndex(0);
        editor.tabDetail->setCurrentIndex(1);
        editor.cmdView[0]->click();
        save(&editor, folder, u"report-activity"_s);
    }
    // The log-file summary of the user's database days, in both styles.
    if (editor.listLogs[1]->count() > 0) {
        editor.tabViewer->setCurrentIndex(1);
        editor.tabSummary->setCurrentIndex(0);
        // Every listed day is moved into the chosen list and all are selected. The second style is
        // used for the comparison picture, then the first style for the levels picture, with the
        // same choice of days.
        editor.listLogs[1]->selectAll();
        editor.cmdAddRemove[0]->click();
        editor.cmdSelectAll[0]->click();
        editor.chksummary[27]->setChecked(true);
        editor.chksummary[28]->setChecked(true);
        editor.optStyle[1]->setChecked(true);
        editor.cmdView[0]->click();
        save(&editor, folder, u"report-summary-comparison"_s);
        editor.tabViewer->setCurrentIndex(1);
        editor.optStyle[0]->setChecked(true);
        editor.cmdView[0]->click();
        save(&editor, folder, u"report-summary-levels"_s);
    }

    fillSampleReport(editor);
    // This is the options box that the posture analysis ticks for a graph report.
    editor.options().chksummary[2]->setChecked(true);
    editor.tabViewer->setCurrentIndex(4);
    // On tab 4, SetGraph(false) and then SetGraph(true) show the sample report as a grid and then
    // as a graph, one picture each.
    editor.SetGraph(false);
    save(&editor, folder, u"report-grid"_s);
    editor.SetGraph(true);
    save(&editor, folder, u"report-graph"_s);

    editor.cmdOptions_Click();
    save(&editor.options(), folder, u"options"_s);
    editor.options().hide();

    // The search dialog is built with the program's language and an empty second argument, and is
    // parented to the editor.
    pellaxis::frmDiskOp search(editor.program().language, {}, &editor);
    search.show();
    save(&search, folder, u"search"_s);
    search.hide();

    QString busy = u"Loading Ergonomic Data, please wait...*"_s;
    editor.ShowBusyMessage(busy);
    save(qv::WaitMessageWindow(), folder, u"busy"_s);
    busy = u"Exporting report..."_s;
    editor.ShowBusyMessage(busy);
    // At 40 percent the second busy picture shows a part-filled bar. HideBusyMessage then closes
    // the busy window at the end.
    qv::SetWaitProgress(40);
    save(qv::WaitMessageWindow(), folder, u"busy-progress"_s);
    qv::HideBusyMessage(false);
}

} // namespace

int main(int argc, char** argv)
{
    qv::bench::CommandLine line(
        u"pellaxis_bench"_s, u"Measures Pellaxis on 10,000 user slots: start-up to the first window."_s,
        {qv::bench::ScreenshotsOption,
         {u"--small"_s, QString(), u"the demo users and their logs instead of 10,000 slots"_s}});
    // read() returns an exit status when the command line ends the program; otherwise the bench
    // goes on.
    if (const std::optional<int> end = line.read(argc, argv))
        return *end;
    QApplication app(argc, argv);
    const QString screenshots = line.text(u"--screenshots"_s);
    const bool small = line.isSet(u"--small"_s);
    // --small uses the 40 demo users; otherwise the network gets 10,000 numbered slots.
    const int count = small ? 40 : 10000;

    // Everything is written under a temporary folder that is removed when dir goes out of scope at
    // the end of main.
    QTemporaryDir dir;
    qv::NetworkBuilder network(dir.path());
    QElapsedTimer timer;
    timer.start();
    if (!network.writeIniFiles() || !network.writeUsers(small ? qv::NetworkBuilder::demoUsers()
                                                              : qv::NetworkBuilder::numberedSlots(count))) {
        std::fprintf(stderr, "cannot write the network\n");
        return 1;
    }
    // The history database is always created; the logs and day totals are written only for the
    // small network.
    if (!qv::CreateHistoryDatabase(network.netDir() + u"TALYDATA.MDB"_s) ||
        (small && (!network.writeDemoLogs(QDate(2024, 3, 8)) ||
                   !writeDemoDayTotals(network.netDir() + u"TALYDATA.MDB"_s, count)))) {
        std::fprintf(stderr, "cannot write the history database or the logs\n");
        return 1;
    }
    // The timer first measures writing the network and is restarted before each run.
    std::printf("network of %d slots written in %lld ms\n", count, timer.elapsed());

    qv::TestPrompter prompter;
    qv::AppContext context;
    context.programDir = network.programDir();
    context.prompter = &prompter;
    const QString runtime = dir.path() + u"/run"_s;

    // The last user is the last row, so that start-up moves across the whole list.
    QList<qint64> runs;
    std::unique_ptr<pellaxis::frmPellaxis> editor;
    for (int run = 0; run < 5; ++run) {
        // Each run destroys the previous editor and starts again with fresh state and services,
        // which get only the log-report services.
        editor.reset();
        pellaxis::ProgramState state;
        pellaxis::AnalysisServices services;
        pellaxis::addLogReportServices(services);
        // LASTUSER is count - 1 padded to six digits; for example, count 10000 gives
        // "QV009999.DIR" and count 40 gives "QV000039.DIR".
        qv::IniFile(network.iniDir() + u"QVNET.INI"_s)
            .write(u"MAIN"_s, u"LASTUSER"_s, u"QV%1.DIR"_s.arg(count - 1, 6, 10, QChar(u'0')));
        timer.restart();
        editor = pellaxis::Main(context, state, services, runtime);
        // Events queued by start-up are processed before the time is taken, so the measured time
        // includes them.
        QCoreApplication::processEvents();
        runs.append(timer.elapsed());
        if (!editor) {
            std::fprintf(stderr, "start-up ended: %s\n", qPrintable(prompter.messageTexts().join(u" | "_s)));
            return 1;
        }
        std::printf("run %d: start-up to the first window %lld ms (%d users listed)\n", run + 1,
                    static_cast<long long>(runs.last()), int(editor->users().rowCount()));
        // With --screenshots, only the first run is timed and pictured before the loop stops, so
        // the median is that single run.
        if (!screenshots.isEmpty() && run == 0) {
            saveScreenshots(*editor, screenshots);
            break;
        }
    }
    // After sorting, index size()/2 is the middle run; with five runs that is index 2.
    std::sort(runs.begin(), runs.end());
    std::printf("median start-up to the first window: %lld ms\n",
                static_cast<long long>(runs.at(runs.size() / 2)));
    return 0;
}
