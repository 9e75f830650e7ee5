// Files the analysis program writes into the network folder without a dialog never go through a
// link planted at their name.
#include "common/PostureScores.h"
#include "common/TextFile.h"
#include "common/report/ReportGraph.h"
#include "custom/CustomGenerators.h"
#include "custom/SystemDates.h"
#include "manager/AnalysisKinds.h"
#include "manager/BatchFile.h"
#include "manager/ManagerHost.h"
#include "manager/SimpleCombo.h"
#include "manager/frmManager.h"
#include "shell/tests/ShellFixture.h"
#include "tests/support/SurveyFixtures.h"

#include <QFileInfo>

using namespace Qt::StringLiterals;
using namespace pellaxis;

namespace {

// Fixture: a network with group Team of members 1 and 2, a manager host registered in services,
// the custom analyses added, and empty posture databases so the posture run in a batch export has
// files to open.
class NetworkWriters : public pellaxis::testing::ShellNetwork
{
protected:
    void SetUp() override
    {
        ShellNetwork::SetUp();
        ASSERT_TRUE(network->writeGroup(u"Team"_s, {1, 2}).ok());
        host = std::make_unique<ManagerHost>(context, state);
        services.manager = host.get();
        addCustomAnalyses(services);
        const QString folder = qv::PostureScores::folder(network->netDir());
        for (const QString& file : {qv::PostureSubjectsFileName, qv::PostureEvaluatorFileName})
            ASSERT_TRUE(qv::test::writePostureDatabase(folder + file, {}).ok());
    }

    void TearDown() override
    {
        // The host is built from the base fixture's context and state, so it is destroyed before
        // the base tears them down.
        host.reset();
        ShellNetwork::TearDown();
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
        ASSERT_TRUE(WriteCustomPosture(network->netDir(), u"Weekly"_s, posture, qv::ReportGraph()).ok());
        ASSERT_TRUE(WriteBatchReport(network->netDir(), u"Nightly"_s, {u"Weekly"_s}).ok());
        ASSERT_TRUE(start());
        host->window()->comboReports[1]->setText(u"Nightly"_s);
        host->window()->cmdOp_Click(14);
    }

    std::unique_ptr<ManagerHost> host;
};

TEST_F(NetworkWriters, NoWriterGoesThroughALinkAtItsName)
{
    struct Case
    {
        const char* what;
        QString fileName;
        std::function<void()> write;
        bool replaced; // the link gives way to the plain file; else the write is refused, naming it
    };
    // Master.Dat's link is expected to give way to a plain file; the batch export is expected to
    // be refused.
    const Case cases[] = {
        {"Master.Dat at every start", u"Master.Dat"_s,
         [this] {
             const SystemDates dates = LoadSystemDates(network->netDir(), QDateTime::currentDateTime());
             EXPECT_TRUE(dates.masterDat.ok()) << dates.masterDat.error().toStdString();
         },
         true},
        {"batch export", u"Weekly.CSV"_s, [this] { exportBatch(); }, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The target lies under root(), outside the network folder. Its "kept" bytes show whether
        // a write went through the link.
        const QString target = root() + u"outside-"_s + c.fileName;
        ASSERT_TRUE(qv::writeFileBytes(target, "kept\r\n").ok());
        const QString link = network->netDir() + c.fileName;
        ASSERT_TRUE(QFile::link(target, link));
        // The prompter is cleared so that only messages from this write are checked.
        prompter.clear();

        c.write();

        EXPECT_EQ(qv::readFileBytes(target).value(), QByteArray("kept\r\n")) << "the target stays";
        if (c.replaced) {
            EXPECT_FALSE(QFileInfo(link).isSymLink());
            EXPECT_TRUE(QFileInfo(link).isFile());
        } else {
            // A refused write leaves the link in place and must report it with a message
            // containing "is a link".
            EXPECT_TRUE(QFileInfo(link).isSymLink());
            ASSERT_FALSE(prompter.messageTexts().isEmpty());
            EXPECT_TRUE(prompter.messageTexts().join(u' ').contains(u"is a link"_s))
                << prompter.messageTexts().join(u" | "_s).toStdString();
        }
    }
}

} // namespace
