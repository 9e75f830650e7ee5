// qv-demo-network DIR [PROGRAM_DIR]: writes a demo network into DIR (see NetworkBuilder):
// the INI folder, NETDIR with MASTER.MDB, user folders and group files, and INIPATH.TXT in
// PROGRAM_DIR (DIR/program when not given); then builds the history database TALYDATA.MDB from
// the users' logs with the history builder's job, leaving in PROGRAM_DIR what a finished job
// leaves for the programs (UPDATED.DAT, and Tessaron.SET as the builder's window writes it when
// closed, so that the builder opens on updating the demo's history rather than erasing it).
#include "BuilderFiles.h"
#include "BuilderJob.h"
#include "common/UserDatabase.h"
#include "common/report/ReportGraph.h"
#include "manager/AnalysisKinds.h"
#include "manager/BatchFile.h"
#include "tests/support/CommandLine.h"
#include "tests/support/NetworkBuilder.h"

#include <QCoreApplication>
#include <QDir>
#include <QTextStream>

using namespace Qt::StringLiterals;

namespace {

// One report column of a group activity analysis: the data item, its period and function, its
// two heading lines and its graph legend, with a total and an average under it.
void setColumn(pellaxis::DefinitionCells& cells, int col, const QString& item, const QString& head1,
               const QString& head2)
{
    const auto cell = [&](int row) -> QString& { return cells[row - 1][col - 1]; };
    cell(1) = item;
    cell(2) = u"Daily"_s;
    cell(3) = u"Sum"_s;
    cell(13) = head1;
    cell(14) = head2;
    cell(20) = head1 + u' ' + head2;
    cell(21) = u"#,##0"_s;
    cell(23) = u"Yes"_s;
    cell(24) = u"Yes"_s;
}

// Two saved group analyses of the demo groups and a batch of both, as the analysis manager saves
// them, so that Pellaxis opens on analyses that can be viewed, printed and exported.
qv::Status writeDemoAnalyses(const QString& netDir, const QString& programDir)
{
    struct Analysis
    {
        QString name, title;
        QStringList groups;
        QList<std::array<QString, 3>> columns;
    };
    const QList<Analysis> analyses = {
        {u"KeyboardAlerts"_s,
         u"Keyboard alerts by group"_s,
         {u"Accounts"_s, u"Design"_s},
         {{u"Keyboard Level 1 Alerts Given"_s, u"Level 1"_s, u"Given"_s},
          {u"Keyboard Level 1 Alerts Taken"_s, u"Level 1"_s, u"Taken"_s}}},
        {u"DesignBreaks"_s,
         u"Design: alerts given and taken"_s,
         {u"Design"_s},
         {{u"Keyboard Level 2 Alerts Given"_s, u"Level 2"_s, u"Given"_s},
          {u"Keyboard Level 2 Alerts Taken"_s, u"Level 2"_s, u"Taken"_s},
          {u"Keyboard Level 3 Alerts Given"_s, u"Level 3"_s, u"Given"_s}}},
    };
    QStringList names;
    for (const Analysis& analysis : analyses) {
        pellaxis::GroupActivityState state = pellaxis::NewGroupActivity(QString());
        state.groups = analysis.groups;
        state.options.txtTitle = analysis.title;
        state.options.txtRptTitle = analysis.title;
        for (int col = 0; col < analysis.columns.size(); ++col)
            setColumn(state.cells, col + 1, analysis.columns[col][0], analysis.columns[col][1],
                      analysis.columns[col][2]);
        qv::ReportGraph graph;
        pellaxis::ResetAnalysisGraph(graph, programDir, false);
        const pellaxis::FileStatus written = pellaxis::WriteGroupActivity(
            netDir, analysis.name, state, graph, qv::SiteDatabases::inNetwork(netDir, qv::MasterDbFileName));
        if (!written)
            return qv::Status::failure(written.error());
        names.append(analysis.name);
    }
    const pellaxis::FileStatus batch = pellaxis::WriteBatchReport(
        netDir, u"Weekly"_s, names, qv::SiteDatabases::inNetwork(netDir, qv::MasterDbFileName));
    return batch ? qv::Status() : qv::Status::failure(batch.error());
}

} // namespace

int main(int argc, char** argv)
{
    qv::bench::CommandLine line(u"qv-demo-network"_s,
                                u"Writes a demo network into DIR: DIR/ini/QVNET.INI, DIR/net/ (NETDIR) and INIPATH.TXT "
                                u"in PROGRAM_DIR (default DIR/program)."_s,
                                {}, u"DIR [PROGRAM_DIR]"_s, 1, 2);
    if (const std::optional<int> end = line.read(argc, argv))
        return *end;
    QCoreApplication app(argc, argv);
    const QStringList args = QStringList{app.arguments().constFirst()} + line.arguments();
    QTextStream err(stderr);
    const QString root = args.at(1);
    if (!QDir().mkpath(root)) {
        err << "Cannot create the folder " << root << "\n";
        return 1;
    }
    qv::NetworkBuilder network(root);
    const qv::Status written = network.writeDemoNetwork(args.size() == 3 ? args.at(2) : QString());
    if (!written) {
        err << written.error() << "\n";
        return 1;
    }
    // The builder's job as its window runs it: a fresh database over every user.
    struct : tessaron::LoadProgress
    {
        void status(const QString&) override {}
        void databaseProgress(int) override {}
        void executeProgress(int) override {}
    } quiet;
    tessaron::JobRequest request;
    request.netDir = network.netDir();
    request.programDir = args.size() == 3 ? QDir(args.at(2)).absolutePath() + u'/' : network.programDir();
    request.updateMaster = false;
    const tessaron::JobResult built = tessaron::RunBuilderJob(request, quiet);
    if (built.outcome == tessaron::JobResult::Outcome::Failed) {
        err << "The history database could not be built: " << built.error << "\n";
        return 1;
    }
    tessaron::JobSettings settings;
    settings.updateMaster = request.updateMaster;
    if (const qv::Status saved =
            tessaron::WriteJobSettings(request.programDir + tessaron::JobSettingsFileName, settings);
        !saved) {
        err << "The builder's settings could not be written: " << saved.error() << "\n";
        return 1;
    }
    if (const qv::Status analyses = writeDemoAnalyses(network.netDir(), request.programDir); !analyses) {
        err << "The demo analyses could not be written: " << analyses.error() << "\n";
        return 1;
    }
    QTextStream(stdout) << "Demo network written: NETDIR " << network.netDir() << ", INI folder "
                        << network.iniDir() << "\n";
    return 0;
}
