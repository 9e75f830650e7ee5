/*
 * Sets up a test network with the real manager host, then swaps each report generator for the
 * fixture's own build, which records what was asked for and writes fixed previews. SetUp must run
 * before a test calls start(), and TearDown drops the host before the network goes. Tests drive
 * frmManager through the window the host loads. They then check the fields the fixture keeps:
 * loads, managerEnds, built and builtKinds. Helpers write analyses, batches and previews straight
 * into NETDIR, so a test can prepare files before the program starts.
 */
#pragma once

#include "common/report/GridFile.h"
#include "common/report/PreviewFiles.h"
#include "common/report/ReportGraph.h"
#include "common/report/ReportGrid.h"
#include "manager/AnalysisKinds.h"
#include "manager/BatchFile.h"
#include "manager/ManagerHost.h"
#include "manager/SimpleCombo.h"
#include "manager/frmManager.h"
#include "shell/DefinitionGrids.h"
#include "shell/StartUp.h"
#include "shell/tests/ShellFixture.h"

#include <QAction>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTest>

namespace pellaxis::testing {

// Collects the item texts in row order; an empty list gives an empty QStringList.
inline QStringList entries(const QListWidget* list)
{
    QStringList texts;
    for (int row = 0; row < list->count(); ++row)
        texts.append(list->item(row)->text());
    return texts;
}

// A combo's entries are those of the list widget behind it.
inline QStringList entries(const SimpleCombo* combo)
{
    return entries(combo->list());
}

// The program started on a temporary network with the real manager over the real editor.
// The editor's generators are test doubles: each records the analysis it built, fills the
// viewer grid (and graph) and, when the manager names the report, saves its previews as the
// real builders do.
class ManagerTest : public ShellNetwork
{
protected:
    // The order counts: ShellNetwork::SetUp makes the network and context first, the files are
    // written before anything reads NETDIR, and only then is the host made and registered as the
    // manager service.
    void SetUp() override
    {
        ShellNetwork::SetUp();
        services.setUpDefinitionGrids = SetUpDefinitionGrids;
        // A single-line PELLAXIS.DIR, and an empty Office.GRP, which is the group file for the
        // "Office" group that saveGroupAnalysis names.
        writeFile(network->programDir() + QStringLiteral("PELLAXIS.DIR"),
                  "\"Keystrokes\",\"Keystrokes\",\"Key\",\"strokes\",\"typed\",\"\",\"#,##0\",\"\"\r\n");
        writeFile(network->netDir() + QStringLiteral("Office.GRP"), "");
        host = std::make_unique<ManagerHost>(context, state);
        services.manager = host.get();
        // Runs on every load of a manager window, so loads counts fresh windows (a View then
        // Cancel gives 2). An unset menuChoice makes the popup return nullptr, which tests treat
        // as a dismissed menu.
        host->setOnLoad([this](frmManager& window) {
            ++loads;
            window.setProgramEnd([this] { ++managerEnds; });
            window.setMenuPopup(
                [this](QMenu&) { return menuChoice ? menuChoice(*host->window()) : nullptr; });
        });
        // Every listed generator is replaced, so no test reaches a real builder; tests may still
        // overwrite one entry after this to look at state mid-run.
        for (Generator g : {Generator::QVL0, Generator::QVT, Generator::QVL1, Generator::SQL, Generator::SQLT,
                            Generator::CustomPosture, Generator::CustomDiscomfort, Generator::CustomSystem,
                            Generator::CustomSystemNew})
            services.generators[g] = [this, g](frmPellaxis& e) { return build(g, e); };
    }

    void TearDown() override
    {
        // The host and its window go before the network they point into.
        host.reset();
        ShellNetwork::TearDown();
    }

    // The name is the trimmed StatusReportName when it has text, otherwise ReportName. It is
    // recorded before the failBuild check, so a failed build still appears in built and
    // builtKinds.
    RunResult build(Generator g, frmPellaxis& e)
    {
        const QString name = e.program().StatusReportName.trimmed().isEmpty()
                                 ? e.program().ReportName
                                 : e.program().StatusReportName.trimmed();
        built.append(name);
        builtKinds.append(g);
        if (failBuild)
            return RunResult::failed(QStringLiteral("the history database is locked"));
        // The grid is two by two. The batch export's CSV of it reads "Report","" and then the name
        // and 12, so the first index is the column and (1,2) is the second row's first cell.
        qv::ReportGrid& grid = e.viewerGrid();
        grid.reset();
        grid.setMaxRows(2);
        grid.setMaxCols(2);
        grid.setText(1, 1, QStringLiteral("Report"));
        grid.setText(1, 2, name);
        grid.setText(2, 2, QStringLiteral("12"));
        qv::ReportGraph graph;
        graph.setTitle(name);
        graph.setSetCount(1);
        graph.setPointCount(2);
        graph.setValue(1, 1, 3);
        graph.setValue(1, 2, 5);
        RunResult result = RunResult::ok();
        // Only the SQL generator passes the graph; the others save a grid preview alone. A failed
        // save marks the ok result rather than failing it, so the view still completes and the
        // editor reports the lost preview.
        if (const qv::Status saved =
                qv::savePreviews(state.netFolder(), e.program().ReportName, siteDatabases(state), grid,
                                 g == Generator::SQL ? &graph : nullptr);
            !saved)
            result.previewNotSaved(saved.error());
        return result;
    }

    frmManager* manager() const { return host->window(); }

    // A group activity analysis saved through the analysis files, as Save writes one.
    void saveGroupAnalysis(const QString& name)
    {
        GroupActivityState analysis = NewGroupActivity(QStringLiteral("Acme"));
        analysis.groups = QStringList{QStringLiteral("Office")};
        qv::ReportGraph graph;
        graph.setTitle(name);
        const FileStatus written =
            WriteGroupActivity(network->netDir(), name, analysis, graph, network->site());
        ASSERT_TRUE(written.ok()) << written.error().toStdString();
    }
    void saveDetailAnalysis(const QString& name)
    {
        const FileStatus written = WriteDetailActivity(
            network->netDir(), name, NewDetailActivity(10, QStringLiteral("Acme")), network->site());
        ASSERT_TRUE(written.ok()) << written.error().toStdString();
    }

    // A preview grid of `rows` rows whose first cell is the name.
    void writeReportPreview(const QString& name, int rows = 3)
    {
        qv::ReportGrid grid;
        grid.setMaxRows(rows);
        grid.setMaxCols(3);
        for (int r = 1; r <= rows; ++r)
            grid.setText(1, r, r == 1 ? name : QString::number(r));
        ASSERT_TRUE(qv::savePreview(network->netDir(), name, grid, network->site()).ok());
    }
    void writeGraphPreview(const QString& name)
    {
        qv::ReportGraph graph;
        graph.setTitle(name);
        graph.setSetCount(1);
        graph.setPointCount(1);
        graph.setValue(1, 1, 7);
        QDir().mkpath(network->netDir() + QStringLiteral("Samples"));
        ASSERT_TRUE(
            graph.save(network->netDir() + QStringLiteral("Samples/") + name + QStringLiteral(".gsp")).ok());
    }

    // Types text into a name field key by key, as the user does.
    void type(int field, const QString& text)
    {
        QLineEdit* edit = manager()->comboReports[field]->edit();
        for (QChar c : text)
            QTest::keyClick(edit, c.toLatin1());
    }

    // Owns the manager host; TearDown resets it before the network is torn down.
    std::unique_ptr<ManagerHost> host;
    int loads = 0;
    int managerEnds = 0;
    // When set, build fails after recording the name, as a locked history database would.
    bool failBuild = false;
    QStringList built;
    QList<Generator> builtKinds;
    std::function<QAction*(frmManager&)> menuChoice;
};

} // namespace pellaxis::testing
