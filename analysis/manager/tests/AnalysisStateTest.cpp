/*
 * Checks that analysis settings written by WriteAnalysis come back through ReadAnalysis into the
 * editor's and options dialog's controls, for each analysis kind given as {tab, subtab}. The
 * EditorFiles fixture starts the shell, keeps the network folder, and sets state.ReportTab and
 * ReportSubTab from the kind before every read or write. A Mode 0 read resets a kind to its
 * defaults, while a read with the default mode restores what was saved. Cut files, files of
 * another version, missing files and bad names are also covered: each must leave the controls it
 * does not reach as they were. Saved files are compared line by line as Latin-1 text with CRLF
 * endings.
 */
#include "manager/AnalysisState.h"

#include "common/Dates.h"
#include "common/TextFile.h"
#include "common/report/ReportGraph.h"
#include "logreports/LogLists.h"
#include "logreports/LogReportGenerators.h"
#include "shell/DefinitionGrid.h"
#include "shell/DefinitionGrids.h"
#include "shell/frmOptions.h"
#include "shell/tests/ShellFixture.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QRadioButton>
#include <QTabWidget>

using namespace Qt::StringLiterals;
using namespace pellaxis;
using namespace pellaxis::testing;

namespace {

// Fixture for all tests here; each test gets a freshly started editor on the shell network.
class EditorFiles : public ShellNetwork
{
protected:
    void SetUp() override
    {
        ShellNetwork::SetUp();
        // A fatal failure here stops SetUp, and gtest then skips the test body, so net is only
        // used after start() succeeded.
        ASSERT_NE(start(), nullptr);
        net = state.netFolder();
    }
    // Returns the file's lines with empty ones dropped, so the final CRLF adds no entry and blank
    // saved lines are not counted; an unreadable or missing file gives an empty list. Example:
    // "1\r\n0,0\r\n" gives {"1", "0,0"}.
    QStringList lines(const QString& file) const
    {
        QFile f(net + file);
        if (!f.open(QIODevice::ReadOnly))
            return {};
        // Latin-1 matches the toLatin1 writes the tests use to build cut files by hand.
        QStringList result = QString::fromLatin1(f.readAll()).split(u"\r\n"_s);
        result.removeAll(QString());
        return result;
    }
    frmOptions& options() { return editor->options(); }
    // Reads an analysis of the kind as the manager's Open does.
    FileStatus open(const AnalysisKind& kind, const QString& name, int mode = -1)
    {
        state.ReportTab = kind.ReportTab;
        state.ReportSubTab = kind.ReportSubTab;
        return ReadAnalysis(*editor, kind, mode, name, QString());
    }
    // Sets the same tab pair as open(), so a save and a later open of one kind see the same report
    // page.
    FileStatus save(const AnalysisKind& kind, const QString& name)
    {
        state.ReportTab = kind.ReportTab;
        state.ReportSubTab = kind.ReportSubTab;
        return WriteAnalysis(*editor, kind, name);
    }
    // One entry per row, true only for Qt::Checked; partially checked rows count as false.
    QList<bool> checkedItems(const QListWidget* list) const
    {
        QList<bool> result;
        for (int row = 0; row < list->count(); ++row)
            result.append(list->item(row)->checkState() == Qt::Checked);
        return result;
    }
    // Takes any range of radio button pointers, such as optPeriod or optUniverse, and gives one
    // flag per button in order.
    QList<bool> chosen(const auto& optionArray) const
    {
        QList<bool> result;
        for (const QRadioButton* option : optionArray)
            result.append(option->isChecked());
        return result;
    }
    QStringList texts(const QListWidget* list) const
    {
        QStringList result;
        for (int row = 0; row < list->count(); ++row)
            result.append(list->item(row)->text());
        return result;
    }

    // Joined to file names as a plain prefix (net + file), with no separator added.
    QString net;
};

// Saves a detail analysis with non-default controls, resets it with Mode 0, saves the reset form,
// and reads the first file back as a batch item.
TEST_F(EditorFiles, AlertLogDetailSavesResetsAndReadsBack)
{
    frmPellaxis& e = *editor;
    // Becomes the footnote of the reset analysis, as checked below.
    state.ReportCompany = u"Morlaine Ltd"_s;
    e.listTimeRange[0]->setCurrentRow(3);
    e.listTimeRange[1]->setCurrentRow(20);
    // With the ten rows the list holds, this ticks rows 0, 3, 6 and 9, the pattern expected after
    // the batch read.
    for (int row = 0; row < e.listDataItems[0]->count(); ++row)
        e.listDataItems[0]->item(row)->setCheckState(row % 3 == 0 ? Qt::Checked : Qt::Unchecked);
    e.chksummary[24]->setChecked(true);
    e.chksummary[25]->setChecked(false);
    e.chksummary[26]->setChecked(true);
    e.optPeriod[2]->setChecked(true);
    options().txtRptTitle->setText(u"Week, first"_s);
    options().txtSubTitle->setText(u"Sub"_s);
    options().txtTitle->setText(u"Keys"_s);
    options().optUniverse[0]->setChecked(true);
    ASSERT_TRUE(save({0, 0}, u"Detail"_s).ok());

    // New (Mode 0): the defaults of a new alert-log detail analysis.
    ASSERT_TRUE(open({0, 0}, u"Detail"_s, 0).ok());
    EXPECT_EQ(e.listTimeRange[0]->currentRow(), 0);
    EXPECT_EQ(e.listTimeRange[1]->currentRow(), 23);
    // The reset ticks all ten data items, whatever was ticked before.
    EXPECT_EQ(checkedItems(e.listDataItems[0]), QList<bool>(10, true));
    EXPECT_TRUE(e.chksummary[25]->isChecked());
    EXPECT_EQ(chosen(e.optPeriod), QList<bool>({true, false, false, false}));
    EXPECT_EQ(options().txtTitle->text(), u"Analysis Graph"_s);
    EXPECT_EQ(options().txtFootNote->text(), u"Morlaine Ltd"_s);
    EXPECT_EQ(options().txtRptTitle->text(), QString());
    // Neither universe option stays chosen after the reset, although one was chosen before the
    // save.
    EXPECT_EQ(chosen(options().optUniverse), QList<bool>({false, false}));
    EXPECT_EQ(chosen(options().optGroupData), QList<bool>({false, false, false}));
    EXPECT_EQ(state.LastAnalysisName[0][0], QString());

    // Saved at once: 42 lines, the day list's "-1" for a user without alert logs.
    ASSERT_TRUE(save({0, 0}, u"Reset"_s).ok());
    // The reset controls saved straight away, so the file shows their saved form.
    const QStringList reset = lines(u"Reset.RPT"_s);
    ASSERT_EQ(reset.size(), 42);
    EXPECT_EQ(reset.mid(0, 10), QStringList({u"1"_s, u"0,0"_s, u"0"_s, u"23"_s, u"-1"_s, u"0"_s, u"0"_s,
                                             u"0"_s, u"10"_s, u"-1"_s}));
    EXPECT_EQ(reset.mid(19, 7), QStringList({u"1"_s, u"1"_s, u"1"_s, u"-1"_s, u"0"_s, u"0"_s, u"0"_s}));

    // A batch item (Mode -2) comes back as saved; the group option chosen since is cleared.
    options().optGroupData[1]->setChecked(true);
    int mode = -2;
    state.ReportTab = 0;
    state.ReportSubTab = 0;
    // For a batch item the fifth argument names the file read, while the fourth is recorded as the
    // last analysis name; mode is passed by reference and comes back as -1.
    ASSERT_TRUE(ReadAnalysis(e, {0, 0}, mode, u"Typed"_s, u"Detail"_s).ok());
    EXPECT_EQ(mode, -1);
    EXPECT_EQ(state.LastAnalysisName[0][0], u"Typed"_s);
    EXPECT_EQ(e.listTimeRange[0]->currentRow(), 3);
    EXPECT_EQ(e.listTimeRange[1]->currentRow(), 20);
    EXPECT_EQ(checkedItems(e.listDataItems[0]),
              QList<bool>({true, false, false, true, false, false, true, false, false, true}));
    EXPECT_FALSE(e.chksummary[25]->isChecked());
    EXPECT_EQ(chosen(e.optPeriod), QList<bool>({false, false, true, false}));
    EXPECT_EQ(options().txtRptTitle->text(), u"Week, first"_s);
    EXPECT_EQ(options().txtTitle->text(), u"Keys"_s);
    EXPECT_EQ(chosen(options().optUniverse), QList<bool>({false, false}));
    EXPECT_EQ(chosen(options().optGroupData), QList<bool>({false, false, false}));

    // A missing file and a bad name change nothing, the last analysis name included.
    e.listTimeRange[0]->setCurrentRow(5);
    options().txtRptTitle->setText(u"Unsaved"_s);
    EXPECT_EQ(open({0, 0}, u"Nowhere"_s).fault(), FileFault::Missing);
    // A name reaching outside the network folder is refused as BadName instead of being read.
    EXPECT_EQ(open({0, 0}, u"../Detail"_s).fault(), FileFault::BadName);
    EXPECT_EQ(e.listTimeRange[0]->currentRow(), 5);
    EXPECT_EQ(options().txtRptTitle->text(), u"Unsaved"_s);
    EXPECT_EQ(state.LastAnalysisName[0][0], u"Typed"_s);
}

// Writes only the first 2 + 6 + 5 + 3 = 16 lines of a saved file; the controls kept in the cut-off
// part must keep their on-screen values.
TEST_F(EditorFiles, CutDetailFileLeavesTheLaterControls)
{
    options().txtRptTitle->setText(u"Saved title"_s);
    ASSERT_TRUE(save({0, 1}, u"Apps"_s).ok());
    QStringList cut = lines(u"Apps.RPT"_s).mid(0, 2 + 6 + 5 + 3);
    QFile file(net + u"Cut.RPT"_s);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // CRLF after every line, the trailing one included, as the saved files have.
    file.write((cut.join(u"\r\n"_s) + u"\r\n"_s).toLatin1());
    file.close();

    options().txtRptTitle->setText(u"Mine"_s);
    options().txtSubTitle->setText(u"Also mine"_s);
    options().txtFootNote->setText(u"Changed"_s);
    // A logo path that does not exist; after the read it is replaced by the default logo path.
    state.LogoPath = u"/nowhere/logo.bmp"_s;
    ASSERT_TRUE(open({0, 1}, u"Cut"_s).ok());
    EXPECT_EQ(options().txtRptTitle->text(), u"Mine"_s);
    EXPECT_EQ(options().txtSubTitle->text(), u"Also mine"_s);
    EXPECT_EQ(options().txtFootNote->text(), state.ReportCompany); // read as saved
    EXPECT_EQ(state.LogoPath, state.DefaultLogoPath);
    // Subtab 1 of the kind selects page 1 of the detail tabs.
    EXPECT_EQ(editor->tabDetail->currentIndex(), 1);
}

TEST_F(EditorFiles, LogFileSummaryKeepsItsPeriods)
{
    frmPellaxis& e = *editor;
    const QStringList periods = {u"97-11-21  -  Friday"_s + QString(40, u' ') + u"19*"_s,
                                 u"00-01-03  -  Monday"_s + QString(40, u' ') + u"20*"_s, u"26-12-11"_s};
    e.listLogs[2]->addItems(periods);
    e.optStyle[0]->setChecked(true);
    e.chksummary[28]->setChecked(false);
    ASSERT_TRUE(save({1, 0}, u"Summary"_s).ok());
    // 45 lines in all for a log-file summary holding these three periods.
    EXPECT_EQ(lines(u"Summary.RPT"_s).size(), 27 + 15 + 3);

    ASSERT_TRUE(open({1, 0}, u"Summary"_s, 0).ok());
    // Mode 0 empties the period list, picks the second style and ticks chksummary[28], undoing all
    // three changes.
    EXPECT_EQ(e.listLogs[2]->count(), 0);
    EXPECT_EQ(chosen(e.optStyle), QList<bool>({false, true}));
    EXPECT_TRUE(e.chksummary[28]->isChecked());

    ASSERT_TRUE(open({1, 0}, u"Summary"_s).ok());
    EXPECT_EQ(texts(e.listLogs[2]), periods);
    EXPECT_EQ(chosen(e.optStyle), QList<bool>({true, false}));
    EXPECT_FALSE(e.chksummary[28]->isChecked());
    // Reading a log-file summary shows viewer page 1.
    EXPECT_EQ(e.tabViewer->currentIndex(), 1);
}

// Captions the editor builds in the display locale (Polish and Russian month and day names that
// windows-1252 cannot hold) are saved in a form the file holds and reopen as the same entries,
// shown in the locale of the day: the summary shows and finds what it showed.
TEST_F(EditorFiles, LogFileSummaryPeriodsReopenInTheDisplayLocale)
{
    frmPellaxis& e = *editor;
    // Kept so the display locale can be set back after both locales are tried.
    const QLocale before = qv::displayLocale();
    // Builds the captions from whatever locale is current when called, so calling it again after a
    // locale switch gives that locale's captions.
    const auto periodsNow = [&] {
        const DateTexts texts = editorDateTexts(state);
        return QStringList{FormatLogCaption(QDate(2026, 10, 5), texts) + CaptionKeyGap + u"20*"_s,
                           FormatLogCaption(QDate(1997, 2, 21), texts) + CaptionKeyGap + u"052"_s,
                           u"26-12-11 hand-made"_s};
    };
    for (const auto& [name, locale] :
         {std::pair{"pl_PL", QLocale(QLocale::Polish, QLocale::Poland)},
          std::pair{"ru_RU", QLocale(QLocale::Russian, QLocale::Russia)}}) {
        SCOPED_TRACE(name);
        qv::setDisplayLocale(locale);
        const QStringList shown = periodsNow();
        // firstNotWindows1252 gives an index of zero or more only when some character falls
        // outside windows-1252, which this test needs.
        ASSERT_GE(qv::firstNotWindows1252(shown.join(QString())), 0) << "the fixture needs such characters";
        e.listLogs[2]->clear();
        e.listLogs[2]->addItems(shown);
        // The save must succeed even though the captions cannot be written as windows-1252 text.
        const FileStatus saved = save({1, 0}, u"Summary"_s);
        ASSERT_TRUE(saved.ok()) << saved.error().toStdString();
        e.listLogs[2]->clear();
        ASSERT_TRUE(open({1, 0}, u"Summary"_s).ok());
        EXPECT_EQ(texts(e.listLogs[2]), shown);
        // Only the first two rows carry dates; the hand-made third entry is left out of the day
        // check.
        for (int row = 0; row < 2; ++row)
            EXPECT_EQ(LogEntryDay(e.listLogs[2]->item(row)->text()), LogEntryDay(shown[row]));
        // Under another locale the same file shows the captions of that locale.
        qv::setDisplayLocale(QLocale(QLocale::English, QLocale::UnitedStates));
        ASSERT_TRUE(open({1, 0}, u"Summary"_s).ok());
        EXPECT_EQ(texts(e.listLogs[2]), periodsNow());
    }
    qv::setDisplayLocale(before);
}

TEST_F(EditorFiles, GroupAnalysesCarryGridGraphAndTrailer)
{
    frmPellaxis& e = *editor;
    // Puts the default graph settings file in the program folder before the group analysis is
    // reset with Mode 0.
    ASSERT_TRUE(QFile::copy(QStringLiteral(QV_DEFAULT_GSP), network->programDir() + u"Default.gsp"_s));
    DefinitionGrid& grid = e.definitionGrids().dataGrid();
    grid.setText(4, 7, u"To, late"_s);
    e.viewerGraph().setTitle(u"Before"_s);

    // The reset clears the grid cell and the graph title set above, and gives graph series style
    // 1, the second universe option and resolution 10.
    ASSERT_TRUE(open({2, 0}, u"Group"_s, 0).ok());
    EXPECT_EQ(grid.text(4, 7), QString());
    EXPECT_EQ(e.viewerGraph().title(), u"Analysis Graph"_s);
    EXPECT_EQ(e.viewerGraph().style().seriesStyle, 1);
    EXPECT_TRUE(options().chksummary[2]->isChecked());
    EXPECT_EQ(chosen(options().optUniverse), QList<bool>({false, true}));
    EXPECT_EQ(options().txtResolution->text(), u"10"_s);
    EXPECT_EQ(e.tabGroup->currentIndex(), 0);

    grid.setText(1, 1, u"Keystrokes"_s);
    grid.setText(20, 25, u"Yes"_s);
    e.listGroup[1]->addItems({u"Sales"_s, u"Night"_s});
    options().chkFrequency->setChecked(true);
    options().txtResolution->setText(u"25"_s);
    options().chksummary[1]->setChecked(false);
    e.viewerGraph().setTitle(u"Saved graph"_s);
    ASSERT_TRUE(save({2, 0}, u"Group"_s).ok());
    // 523 lines for a group analysis.
    EXPECT_EQ(lines(u"Group.RPT"_s).size(), 521 + 2);

    // Resetting first means the values checked next can only come from the file, not from what was
    // left on screen.
    ASSERT_TRUE(open({2, 0}, u"Group"_s, 0).ok());
    ASSERT_TRUE(open({2, 0}, u"Group"_s).ok());
    EXPECT_EQ(grid.text(1, 1), u"Keystrokes"_s);
    EXPECT_EQ(grid.text(20, 25), u"Yes"_s);
    EXPECT_EQ(texts(e.listGroup[1]), QStringList({u"Sales"_s, u"Night"_s}));
    EXPECT_TRUE(options().chkFrequency->isChecked());
    EXPECT_EQ(options().txtResolution->text(), u"25"_s);
    EXPECT_FALSE(options().chksummary[1]->isChecked());
    EXPECT_EQ(e.viewerGraph().title(), u"Saved graph"_s);

    // A file of another version changes nothing: grid, lists, options, graph.
    QFile old(net + u"Old.RPT"_s);
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    old.write("2\r\n2,0\r\n0\r\n");
    old.close();
    ASSERT_TRUE(QFile::copy(net + u"Group.gsp"_s, net + u"Old.gsp"_s));
    e.viewerGraph().setTitle(u"On screen"_s);
    const FileStatus refused = open({2, 0}, u"Old"_s);
    EXPECT_EQ(refused.fault(), FileFault::OtherVersion);
    EXPECT_EQ(e.viewerGraph().title(), u"On screen"_s);
    EXPECT_EQ(grid.text(1, 1), u"Keystrokes"_s);
    EXPECT_EQ(e.listGroup[1]->count(), 2);
    EXPECT_EQ(state.LastAnalysisName[2][0], u"Group"_s);

    // A file ending after the option texts: group options, logo and trailer keep their state.
    QFile cut(net + u"Cut.RPT"_s);
    ASSERT_TRUE(cut.open(QIODevice::WriteOnly));
    cut.write((lines(u"Group.RPT"_s).mid(0, 2 + 1 + 2 + 5 + 500 + 5).join(u"\r\n"_s) + u"\r\n"_s).toLatin1());
    cut.close();
    options().optUniverse[0]->setChecked(true);
    // Disabled on purpose: the read enables the button again yet leaves the chosen universe option
    // as it was.
    options().optUniverse[0]->setEnabled(false);
    options().optGroupData[2]->setChecked(true);
    options().chkFrequency->setChecked(false);
    options().txtResolution->setText(u"7"_s);
    QFile logo(net + u"kept.bmp"_s);
    ASSERT_TRUE(logo.open(QIODevice::WriteOnly));
    logo.close();
    // The logo file exists and the default path is empty, so the read keeps this path.
    state.LogoPath = net + u"kept.bmp"_s;
    state.DefaultLogoPath.clear();
    options().chksummary[4]->setChecked(false);
    ASSERT_TRUE(open({2, 0}, u"Cut"_s).ok());
    EXPECT_EQ(chosen(options().optUniverse), QList<bool>({true, false}));
    EXPECT_TRUE(options().optUniverse[0]->isEnabled());
    EXPECT_EQ(chosen(options().optGroupData), QList<bool>({false, false, true}));
    EXPECT_FALSE(options().chkFrequency->isChecked());
    EXPECT_EQ(options().txtResolution->text(), u"7"_s);
    EXPECT_EQ(state.LogoPath, net + u"kept.bmp"_s);
    // Ticked again by the read although unticked just before it.
    EXPECT_TRUE(options().chksummary[4]->isChecked());
    EXPECT_EQ(grid.text(1, 1), u"Keystrokes"_s);

    // The time series: "Time series of hours" back, the result group disabled.
    ASSERT_TRUE(open({2, 1}, u"Time"_s, 0).ok());
    EXPECT_EQ(e.viewerGraph().type(), qv::ReportGraph::Line);
    EXPECT_EQ(chosen(options().optUniverse), QList<bool>({true, false}));
    e.optTime[1]->setChecked(true);
    ASSERT_TRUE(save({2, 1}, u"Time"_s).ok());
    e.optTime[0]->setChecked(true);
    ASSERT_TRUE(open({2, 1}, u"Time"_s).ok());
    EXPECT_EQ(chosen(e.optTime), QList<bool>({false, true}));
    // After a time series is read, the result group field and chksummary[1] are disabled.
    EXPECT_FALSE(options().txtResultGroup->isEnabled());
    EXPECT_FALSE(options().chksummary[1]->isEnabled());
}

// Checks the additional analyses {3, subtab}: each reads back into its own page, and System usage
// can only be reset.
TEST_F(EditorFiles, AdditionalAnalysesReadIntoTheirPages)
{
    frmPellaxis& e = *editor;
    // The lists need entries so that rows 2 and 1 exist when they are chosen and when they are
    // read back.
    e.listDateRange[0]->addItems({u"a"_s, u"b"_s, u"c"_s});
    e.listDateRange[1]->addItems({u"a"_s, u"b"_s, u"c"_s});
    e.listDateRange[0]->setCurrentRow(2);
    e.listDateRange[1]->setCurrentRow(1);
    e.listGroup[5]->addItem(u"Sales"_s);
    e.optCustPostSort[3]->setChecked(true);
    e.optCustPostReport[1]->setChecked(true);
    e.listCustPostFilter->setCurrentText(u"<="_s);
    e.txtCustPostFilter->setText(u"4"_s);
    options().chksummary[2]->setChecked(true);
    ASSERT_TRUE(save({3, 0}, u"Posture"_s).ok());
    // 33 lines for a posture analysis.
    EXPECT_EQ(lines(u"Posture.RPT"_s).size(), 33);

    // Changed after the save, so the read must bring each of them back.
    e.listDateRange[0]->setCurrentRow(0);
    e.listGroup[5]->clear();
    e.optCustPostReport[0]->setChecked(true);
    e.listCustPostFilter->setCurrentText(u"="_s);
    ASSERT_TRUE(open({3, 0}, u"Posture"_s).ok());
    EXPECT_EQ(e.listDateRange[0]->currentRow(), 2);
    EXPECT_EQ(texts(e.listGroup[5]), QStringList({u"Sales"_s}));
    EXPECT_EQ(chosen(e.optCustPostSort), QList<bool>({false, false, false, true}));
    EXPECT_EQ(chosen(e.optCustPostReport), QList<bool>({false, true}));
    EXPECT_EQ(e.listCustPostFilter->currentText(), u"<="_s);
    EXPECT_FALSE(options().chksummary[2]->isChecked()); // "Create graph with report" unticked
    EXPECT_EQ(e.tabCustom->currentIndex(), 0);

    // A date list that now holds fewer entries is left without a choice; the reader goes on.
    e.listDateRange[0]->clear();
    e.listDateRange[0]->addItem(u"only"_s);
    e.listDateRange[0]->setCurrentRow(0);
    e.txtCustPostFilter->setText(u"changed"_s);
    ASSERT_TRUE(open({3, 0}, u"Posture"_s).ok());
    EXPECT_EQ(e.listDateRange[0]->currentRow(), -1);
    EXPECT_EQ(e.txtCustPostFilter->text(), u"4"_s);

    // Discomfort: "From:" is listDateRange(7), "To:" (6).
    e.listDateRange[7]->addItems({u"a"_s, u"b"_s});
    e.listDateRange[6]->addItems({u"a"_s, u"b"_s});
    e.listDateRange[7]->setCurrentRow(1);
    e.listDateRange[6]->setCurrentRow(0);
    e.listCustDisFilterType->setCurrentText(u"at end of shift"_s);
    ASSERT_TRUE(save({3, 1}, u"Discomfort"_s).ok());
    // Pins the four saved lines that begin at index 3 for this discomfort analysis.
    EXPECT_EQ(lines(u"Discomfort.RPT"_s).mid(3, 4), QStringList({u"1"_s, u"0"_s, u"0"_s, u"0"_s}));
    // Index 0 differs from the saved filter type, so the read must set it back.
    e.listCustDisFilterType->setCurrentIndex(0);
    ASSERT_TRUE(open({3, 1}, u"Discomfort"_s).ok());
    EXPECT_EQ(e.listDateRange[7]->currentRow(), 1);
    EXPECT_EQ(e.listCustDisFilterType->currentText(), u"at end of shift"_s);

    // System usage: only its reset; it cannot be saved.
    e.listGroup[9]->addItem(u"Sales"_s);
    e.listDateRange[4]->addItem(u"kept"_s);
    // An empty name with Mode 0 resets System usage: it clears listGroup[9], leaves the date list
    // alone, unticks chksummary[2], ticks chksummary[0] and shows custom page 2.
    ASSERT_TRUE(open({3, 2}, QString(), 0).ok());
    EXPECT_EQ(e.listGroup[9]->count(), 0);
    EXPECT_EQ(e.listDateRange[4]->count(), 1);
    EXPECT_FALSE(options().chksummary[2]->isChecked());
    EXPECT_TRUE(options().chksummary[0]->isChecked());
    EXPECT_EQ(e.tabCustom->currentIndex(), 2);
    // The save fails with this message and writes no file.
    const FileStatus refused = save({3, 2}, u"Usage"_s);
    EXPECT_FALSE(refused.ok());
    EXPECT_EQ(refused.error(), u"System usage reports cannot be saved."_s);
    EXPECT_FALSE(QFile::exists(net + u"Usage.RPT"_s));
}

} // namespace
