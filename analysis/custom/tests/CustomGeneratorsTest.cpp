/*
 * Drives the custom analysis page through the editor on a small shell network with a two-member
 * group Team. It chooses a page of tabCustom and a chosen-group list, ticks options and clicks
 * View. It then checks the viewer grid, the page's widgets and the messages the prompter
 * collected. The last test blocks each report's preview file with a directory and expects the
 * report still shown.
 */
#include "custom/CustomGenerators.h"

#include "common/Dates.h"
#include "common/PostureScores.h"
#include "common/SurveyDatabase.h"
#include "common/report/ReportGrid.h"
#include "common/report/tests/Screenshots.h"
#include "common/ui/CaptionKeyDelegate.h"
#include "custom/SystemDates.h"
#include "shell/frmOptions.h"
#include "shell/tests/ShellFixture.h"
#include "tests/support/SurveyFixtures.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTableView>
#include <QTest>
#include <functional>

using namespace Qt::StringLiterals;
using namespace pellaxis;

namespace {

// Adds group Team (users 1 and 2) to the shell network, registers the custom analyses and starts
// the editor; every test needs a started editor.
class CustomGeneratorsTest : public pellaxis::testing::ShellNetwork
{
protected:
    void SetUp() override
    {
        ShellNetwork::SetUp();
        ASSERT_TRUE(network->writeGroup(u"Team"_s, {1, 2}).ok());
        addCustomAnalyses(services);
        ASSERT_NE(start(), nullptr);
    }

    // Opens the custom tab, then the given page, and adds Team to the given chosen-group list.
    void choose(int page, int chosenList)
    {
        editor->tabViewer->setCurrentIndex(3);
        editor->tabCustom->setCurrentIndex(page);
        editor->listGroup[size_t(chosenList)]->addItem(u"Team"_s);
    }
};

// Page 2 with list 9 is the system usage page. The view must wait for both date lists to be
// filled, with "To:" on its last entry, before building. Style 0 gives the storage report, with
// its title on row 1, the group line on row 7 and row 4 active. Style 1 gives the deployment
// report, whose Name heading sits at column 3 of row 5.
TEST_F(CustomGeneratorsTest, SystemUsageViewWaitsForTheDateListsAndShowsBothReports)
{
    choose(2, 9);
    editor->optActive[2]->setChecked(true);
    editor->optCustPaceStyle[0]->setChecked(true);
    ASSERT_TRUE(editor->cmdView_Click().succeeded());
    EXPECT_GT(editor->listDateRange[4]->count(), 0);
    EXPECT_EQ(editor->listDateRange[5]->currentRow(), editor->listDateRange[5]->count() - 1);
    EXPECT_EQ(editor->viewerGrid().text(2, 1), u"System Network Usage Report"_s);
    EXPECT_EQ(editor->viewerGrid().text(2, 7), u"Group: Team"_s);
    EXPECT_EQ(editor->viewerGrid().activeRow(), 4);

    // Return to the custom tab, since the first view left the viewer shown.
    editor->tabViewer->setCurrentIndex(3);
    editor->optCustPaceStyle[1]->setChecked(true);
    ASSERT_TRUE(editor->cmdView_Click().succeeded());
    EXPECT_EQ(editor->viewerGrid().text(2, 1), u"System Usage Report"_s);
    EXPECT_EQ(editor->viewerGrid().text(3, 5), u"Name"_s);
}

TEST_F(CustomGeneratorsTest, SystemUsageDatesShowTheirDateAloneAndUserGridsReadAsTheRoster)
{
    // Waits, running the event loop, until the "To:" list holds entries before the page is used.
    QTRY_VERIFY(editor->listDateRange[5]->count() > 0);
    choose(2, 9);
    editor->show();
    qv::test::saveScreenshot(editor->grab().toImage(), u"system-usage-page"_s);
    for (const int index : {4, 5}) {
        const QListWidget* list = editor->listDateRange[size_t(index)];
        EXPECT_NE(qobject_cast<qv::CaptionKeyDelegate*>(list->itemDelegate()), nullptr) << index;
        const QString entry = list->item(list->count() - 1)->text();
        // The entry's key is a date serial, and the caption must be that date in long format.
        const int key = systemDateKey(entry);
        ASSERT_GT(key, 0) << "the entry keeps its key";
        EXPECT_EQ(qv::entryCaption(entry), qv::formatLongDate(qv::fromDateSerial(key).date())) << index;
    }
    // Each user grid must show its columns as Last Name, First Name, Sub Dir.
    for (const QTableView* grid : editor->spreadUsers) {
        QStringList headings;
        for (int c = 0; c < 3; ++c)
            headings << grid->model()->headerData(c, Qt::Horizontal).toString();
        EXPECT_EQ(headings, (QStringList{u"Last Name"_s, u"First Name"_s, u"Sub Dir"_s}));
    }
}

// A result group name that climbs out of NETDIR must fail the run with a message and create no
// group file beside it.
TEST_F(CustomGeneratorsTest, ResultGroupOutsideNetDirIsRefusedWithAMessage)
{
    choose(0, 5);
    editor->chkCustPostFilter->setChecked(true);
    editor->options().txtResultGroup->setText(u"..\\Escaped"_s);
    EXPECT_FALSE(editor->cmdView_Click().succeeded());
    ASSERT_FALSE(prompter.messageTexts().isEmpty());
    EXPECT_TRUE(prompter.messageTexts().last().contains(u"could not be built"_s));
    EXPECT_FALSE(QFileInfo::exists(root() + u"Escaped.Grp"_s));
}

// Choosing the posture graph must tick summary option 2 and replace the title with the graph's
// own.
TEST_F(CustomGeneratorsTest, PostureGraphTicksTheGraphOptionAndTakesItsTitle)
{
    const QString folder = qv::PostureScores::folder(state.netFolder());
    for (const QString& file : {qv::PostureSubjectsFileName, qv::PostureEvaluatorFileName})
        ASSERT_TRUE(qv::test::writePostureDatabase(folder + file, {}).ok());
    choose(0, 5);
    editor->optCustPostReport[1]->setChecked(true);
    editor->options().txtTitle->setText(u"Analysis Graph"_s);
    ASSERT_TRUE(editor->cmdView_Click().succeeded());
    EXPECT_TRUE(editor->options().chksummary[2]->isChecked());
    EXPECT_EQ(editor->options().txtTitle->text(), u"RULA Score Comparison Between Subjects and Evaluator"_s);
    EXPECT_EQ(editor->viewerGrid().text(2, 6), u"Group: Team"_s);
}

// An additional analysis built whole whose preview or graph settings cannot be saved (a folder
// at the name) is shown on the Finished Report page, and the user is told that the report is
// complete but its preview, named, was not saved.
TEST_F(CustomGeneratorsTest, AWholeReportWhosePreviewCannotBeSavedIsShownAndSaysSo)
{
    const QString postureFolder = qv::PostureScores::folder(state.netFolder());
    for (const QString& file : {qv::PostureSubjectsFileName, qv::PostureEvaluatorFileName})
        ASSERT_TRUE(qv::test::writePostureDatabase(postureFolder + file, {}).ok());
    ASSERT_TRUE(qv::test::writeSurveyDatabase(state.netFolder() + qv::SurveyDbFileName, {}).ok());
    // The date lists must be filled before the system usage cases run.
    QTRY_VERIFY(editor->listDateRange[5]->count() > 0);

    // One case per report: its page, its chosen-group list, the option that picks it and the file
    // under Samples that is blocked.
    const struct
    {
        const char* name;
        int page;       // tabCustom
        int chosenList; // listGroup
        std::function<void()> choose;
        QString blocked; // in Samples
    } cases[] = {
        {"posture scores", 0, 5, [this] { editor->optCustPostReport[0]->setChecked(true); }, u"Weekly.Rep"_s},
        {"posture graph, its graph settings", 0, 5, [this] { editor->optCustPostReport[1]->setChecked(true); },
         u"Weekly.gsp"_s},
        {"discomfort survey", 1, 10, [this] { editor->optCustDisReport[0]->setChecked(true); }, u"Weekly.Rep"_s},
        {"log storage", 2, 9, [this] { editor->optCustPaceStyle[0]->setChecked(true); }, u"Weekly.Rep"_s},
        {"workstation deployment", 2, 9, [this] { editor->optCustPaceStyle[1]->setChecked(true); },
         u"Weekly.Rep"_s},
    };
    const QString samples = state.netFolder() + u"Samples/"_s;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts from an empty Samples folder, then makes a directory at the file's name
        // so saving that file fails.
        QDir(samples).removeRecursively();
        const QString blocked = samples + c.blocked;
        ASSERT_TRUE(QDir().mkpath(blocked));
        // Clears whatever an earlier case chose so only Team is chosen now.
        editor->listGroup[size_t(c.chosenList)]->clear();
        choose(c.page, c.chosenList);
        c.choose();
        editor->program().ReportName = u"Weekly"_s;
        prompter.clear();

        const RunResult result = editor->cmdView_Click();
        // Cleared right after the run so later cases start without a report name.
        editor->program().ReportName.clear();
        expectShownWithPreviewNotSaved(result, blocked);
        bool groupShown = false;
        // The group line's row differs by report, so rows 1 to 12 are searched.
        for (int row = 1; row <= 12; ++row)
            groupShown = groupShown || editor->viewerGrid().text(2, row) == u"Group: Team"_s;
        EXPECT_TRUE(groupShown) << "the report is in the viewer";
    }
}

} // namespace
