/*
 * Runs saved posture and discomfort analyses, and a batch export, from the manager window into the
 * real builders. The fixture makes group Team, a manager host and the custom analyses, then seeds
 * the posture databases with two demo users' scores and the survey database with two entries for
 * the first user. m_firstName holds the "Last, First" form the grid shows. view() starts the shell
 * and opens a named report from the first combo, while exportBatch() saves a posture analysis and
 * a batch over it before acting on the second combo.
 */
#include "common/PostureScores.h"
#include "common/SurveyDatabase.h"
#include "common/TextFile.h"
#include "common/report/ReportGraph.h"
#include "common/report/ReportGrid.h"
#include "custom/CustomGenerators.h"
#include "manager/AnalysisKinds.h"
#include "manager/BatchFile.h"
#include "manager/ManagerHost.h"
#include "manager/SimpleCombo.h"
#include "manager/frmManager.h"
#include "shell/tests/ShellFixture.h"
#include "tests/support/SurveyFixtures.h"

#include <QFileInfo>
#include <QTabWidget>

using namespace Qt::StringLiterals;
using namespace pellaxis;

namespace {

// Saved posture and discomfort analyses run from the manager through the editor's dispatch
// into the real builders.
class SavedAnalysesTest : public pellaxis::testing::ShellNetwork
{
protected:
    void SetUp() override
    {
        ShellNetwork::SetUp();
        ASSERT_TRUE(network->writeGroup(u"Team"_s, {1, 2}).ok());
        host = std::make_unique<ManagerHost>(context, state);
        services.manager = host.get();
        addCustomAnalyses(services);
        const QList<qv::UserRecord> users = qv::NetworkBuilder::demoUsers();
        const QDateTime day(QDate(2026, 3, 3), QTime(10, 0));
        const QString folder = qv::PostureScores::folder(network->netDir());
        // The first user scores 6 against an evaluator's 2, a difference of 4. The second user
        // scores 3 with no evaluator row, giving "na".
        ASSERT_TRUE(qv::test::writePostureDatabase(folder + qv::PostureSubjectsFileName,
                                                   {{users[0].userId, day, 6}, {users[1].userId, day, 3}})
                        .ok());
        ASSERT_TRUE(
            qv::test::writePostureDatabase(folder + qv::PostureEvaluatorFileName, {{users[0].userId, day, 2}})
                .ok());
        const QString first = users[0].firstName + u' ' + users[0].lastName;
        // Survey entries are keyed by the "First Last" name: the same day at 09:00 with " 2" and
        // at 17:00 with " 5".
        ASSERT_TRUE(qv::test::writeSurveyDatabase(network->netDir() + qv::SurveyDbFileName,
                                                  {{first, u"03/03/26"_s, u"09:00"_s, u" 2"_s},
                                                   {first, u"03/03/26"_s, u"17:00"_s, u" 5"_s}})
                        .ok());
        m_firstName = users[0].lastName + u", "_s + users[0].firstName;
    }

    void TearDown() override
    {
        // The host is released before the base fixture it was built from.
        host.reset();
        ShellNetwork::TearDown();
    }

    void view(const QString& name)
    {
        ASSERT_TRUE(start());
        ASSERT_TRUE(host->window());
        // Double-clicking the first combo opens the named report in the editor's viewer.
        host->window()->comboReports[0]->setText(name);
        host->window()->comboReports_DblClick(0);
    }

    // A batch "Nightly" of one saved posture analysis, exported from the manager.
    void exportBatch()
    {
        PostureState posture;
        posture.groups = {u"Team"_s};
        posture.optCustPostSort = {-1, 0, 0, 0};
        posture.optCustPostReport = {0, -1};
        posture.listCustPostFilter = u">"_s;
        posture.options = NewGroupActivity(QString()).options;
        ASSERT_TRUE(
            WriteCustomPosture(network->netDir(), u"Weekly"_s, posture, qv::ReportGraph(), network->site())
                .ok());
        ASSERT_TRUE(WriteBatchReport(network->netDir(), u"Nightly"_s, {u"Weekly"_s}, network->site()).ok());
        ASSERT_TRUE(start());
        host->window()->comboReports[1]->setText(u"Nightly"_s);
        host->window()->cmdOp_Click(14);
    }

    std::unique_ptr<ManagerHost> host;
    QString m_firstName;
};

TEST_F(SavedAnalysesTest, PostureRunsFromTheManagerAndWritesItsPreviews)
{
    PostureState posture;
    posture.groups = {u"Team"_s};
    posture.optCustPostSort = {0, 0, 0, -1};
    posture.optCustPostReport = {0, -1};
    posture.options = NewGroupActivity(QString()).options;
    posture.listCustPostFilter = u">"_s;
    // With > 0, the first user's difference of 4 passes the filter.
    posture.txtCustPostFilter = u"0"_s;
    posture.options.txtTitle = u"Analysis Graph"_s;
    qv::ReportGraph graph;
    const FileStatus written =
        WriteCustomPosture(network->netDir(), u"Posture1"_s, posture, graph, network->site());
    ASSERT_TRUE(written.ok()) << written.error().toStdString();
    view(u"Posture1"_s);
    const qv::ReportGrid& grid = editor->viewerGrid();
    EXPECT_EQ(grid.text(2, 6), u"Group: Team"_s);
    EXPECT_EQ(grid.text(3, 7), m_firstName);
    // Difference 6 - 2 = 4 is shown as " 4"; the second user, on row 8, has "na" in the evaluator
    // column.
    EXPECT_EQ(grid.text(6, 7), u" 4"_s);
    EXPECT_EQ(grid.text(5, 8), u"na"_s);
    // Running the saved analysis writes Samples/Posture1.Rep and a graph preview with one point
    // per subject row, two in all.
    EXPECT_TRUE(QFileInfo::exists(network->netDir() + u"Samples/Posture1.Rep"_s));
    qv::ReportGraph preview;
    ASSERT_TRUE(preview.load(network->netDir() + u"Samples/Posture1.gsp"_s).ok());
    EXPECT_EQ(preview.pointCount(), 2);
    EXPECT_EQ(preview.type(), qv::ReportGraph::LabelledSeries);
}

TEST_F(SavedAnalysesTest, DiscomfortRunsFromTheManagerAndWritesItsPreview)
{
    DiscomfortState discomfort;
    discomfort.groups = {u"Team"_s};
    discomfort.optCustDistSort = {0, -1, 0};
    discomfort.optCustDisReport = {-1, 0};
    discomfort.options = NewGroupActivity(QString()).options;
    discomfort.listCustDisFilterType = u"anytime in shift"_s;
    discomfort.listCustDisFilter = u">"_s;
    // The threshold is left blank (a single space).
    discomfort.txtCustDisFilter = u" "_s;
    qv::ReportGraph graph;
    const FileStatus written =
        WriteCustomDiscomfort(network->netDir(), u"Comfort"_s, discomfort, graph, network->site());
    ASSERT_TRUE(written.ok()) << written.error().toStdString();
    view(u"Comfort"_s);
    const qv::ReportGrid& grid = editor->viewerGrid();
    EXPECT_EQ(grid.text(2, 1), u"Increase in Discomfort from Beginning of Shift (Enables Filtering)"_s);
    EXPECT_EQ(grid.text(3, 8), m_firstName);
    // Row 8 holds the first user: column 4 has the 09:00 value " 2", column 6 the 17:00 value "
    // 5", and column 5 reads "-".
    EXPECT_EQ(grid.text(4, 8), u" 2"_s);
    EXPECT_EQ(grid.text(5, 8), u"-"_s);
    EXPECT_EQ(grid.text(6, 8), u" 5"_s);
    EXPECT_TRUE(QFileInfo::exists(network->netDir() + u"Samples/Comfort.Rep"_s));
}

// A batch export never goes through a link planted at its file's name: the export is refused,
// naming it, and the link and its target stay. (Master.Dat, written at every start, is refused
// the same way: see SystemDatesTest.)
TEST_F(SavedAnalysesTest, ABatchExportNeverGoesThroughALinkAtItsName)
{
    // The target lies outside the network folder; the link at Weekly.CSV points to it.
    const QString target = root() + u"outside-Weekly.CSV"_s;
    ASSERT_TRUE(qv::writeFileBytes(target, "kept\r\n").ok());
    const QString link = network->netDir() + u"Weekly.CSV"_s;
    ASSERT_TRUE(QFile::link(target, link));
    prompter.clear();

    exportBatch();

    // The target is read back within ListFileBound and must still hold only "kept".
    EXPECT_EQ(qv::readFileBytes(target, qv::ListFileBound).value(), QByteArray("kept\r\n")) << "the target stays";
    EXPECT_TRUE(QFileInfo(link).isSymLink());
    ASSERT_FALSE(prompter.messageTexts().isEmpty());
    EXPECT_TRUE(prompter.messageTexts().join(u' ').contains(u"is a link"_s))
        << prompter.messageTexts().join(u" | "_s).toStdString();
}

} // namespace
