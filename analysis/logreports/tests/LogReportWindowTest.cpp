// The log-file reports and the current-user set-up in the running report editor.
#include "common/Database.h"
#include "tests/support/ReadValue.h"
#include "tests/support/RefusedFiles.h"
#include "common/Dates.h"
#include "common/HistoryDatabase.h"
#include "common/IniFile.h"
#include "common/TextFile.h"
#include "common/files/ReadBounds.h"
#include "common/report/GridExport.h"
#include "common/report/GridView.h"
#include "common/report/ReportGrid.h"
#include "common/report/tests/Screenshots.h"
#include "common/ui/frmMessage.h"
#include "logreports/LogReportGenerators.h"
#include "shell/tests/ShellFixture.h"
#include "tests/support/FileBytes.h"
#include "tests/support/LinkedFolders.h"
#include "tests/support/LogWriter.h"

#include <QCheckBox>
#include <QLabel>
#include <QListWidget>
#include <QLocale>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTableView>
#include <QTest>

using namespace Qt::StringLiterals;
using namespace pellaxis;
using namespace pellaxis::testing;

namespace {

const QDate Day(2024, 3, 4);
const QString Sarah = u"QV000004.DIR"_s; // Sarah Davies, the last user
const QString Anna = u"QV000007.DIR"_s;  // Anna Fischer, no logs

// The demo network with the editor's real log-file services, English dates, two days of logs
// for Sarah (one in the old name form) and her two days in a history database written by the
// builder's writer.
class LogReportWindow : public ShellNetwork
{
protected:
    void SetUp() override
    {
        ShellNetwork::SetUp();
        // An English (United States) display locale makes the day names, "March 4, 2024", "3/1/24"
        // and the "9:00 AM" times in the assertions come out as written. TearDown restores the
        // default locale.
        qv::setDisplayLocale(QLocale(QLocale::English, QLocale::UnitedStates));
        // The history database is removed and created again so that it holds only the two rows
        // written below. Those rows are what the summary day list (listLogs[1]), UserDbDates and
        // UserDbDateKeys show for Sarah.
        const QString history = network->netDir() + u"TALYDATA.MDB"_s;
        QFile::remove(history);
        ASSERT_TRUE(qv::CreateHistoryDatabase(history));
        {
            // The writer and the database handle live only in this inner scope, so both end before
            // any test starts the editor.
            auto db = qv::Database::open(history);
            ASSERT_TRUE(db.ok());
            auto writer = qv::HistoryWriter::open(db.value());
            ASSERT_TRUE(writer.ok());
            // These add two history rows for user 4 (Sarah), dated 1 and 4 March, each with
            // all-zero AlertValues. The start-up test expects exactly these keys, 20240301 and
            // 20240304, with the display forms "24-03-01" and "24-03-04".
            for (int date : {20240301, 20240304})
                ASSERT_TRUE(writer.value().addAlertRow(4, date, 0, qv::AlertValues{}));
        }

        // Every log is written into user 4's folder, which is Sarah's. The returned paths of the 4
        // March logs are kept because the tests remove, rewrite or link them.
        const qv::test::LogWriter logs(network->userFolder(4));
        // The 4 March alert log has a start line, a 9:00 row (12 keystrokes, keyWork 1), a 9:01
        // row (20 keystrokes, keyWork 2) and a note. The minute report exports the two rows as "
        // 9:00 AM",12,0,1 and "  9:01 AM",20,0,2.
        alertLog = logs.writeAlertLog(
            Day, {u"STARTED 09:00"_s, qv::test::alertDataLine(9, 0, {.keystrokes = 12, .keyWork = 1}),
                  qv::test::alertDataLine(9, 1, {.keystrokes = 20, .keyWork = 2}), u"User Notes: coffee"_s});
        // 1 March is written in the old name form. The alert day list still shows both days, which
        // proves that both name forms are listed. Its path is not kept because no test changes it.
        logs.writeAlertLog(Day.addDays(-3), {qv::test::alertDataLine(9, 0, {.keystrokes = 5})},
                           qv::test::LogNameForm::Old);
        // The activity log has one line at 9:15 and one at 20:00. The activity report shows the
        // 9:15 line and leaves out the 20:00 one, which falls after the To hour.
        activityLog = logs.writeActivityLog(
            Day, {qv::test::activityDataLine(9, 15, u"Budget.xls"_s, u"EXCEL"_s, {{9, 4}}),
                  qv::test::activityDataLine(20, 0, u"Late.doc"_s, u"WORDPAD"_s, {{9, 1}})});

        // With Sarah as LASTUSER, start() loads her without a click, and the start-up message
        // tests see her logs judged at once.
        setLastUser(Sarah);
        addLogReportServices(services);
    }

    void TearDown() override
    {
        // The base shell is torn down before the locale is reset, so the default locale is
        // restored only after the editor is gone.
        ShellNetwork::TearDown();
        qv::setDisplayLocale(QLocale());
    }

    void setLastUser(const QString& subDir)
    {
        // An ASSERT inside a void helper returns only from the helper. The calling test goes on,
        // but it is marked failed.
        ASSERT_TRUE(qv::IniFile(network->iniDir() + u"QVNET.INI"_s).write(u"MAIN"_s, u"LASTUSER"_s, subDir));
    }
    QString lastUser() const
    {
        // This reads back the same MAIN/LASTUSER key that a move in the user list writes, so tests
        // can tell whether a step wrote it.
        return qv::test::valueOf(qv::IniFile(network->iniDir() + u"QVNET.INI"_s).read(u"MAIN"_s, u"LASTUSER"_s));
    }

    // Anna's Sub_Dir becomes "QV7.DIR", which is no user folder name.
    void giveAnnaAFolderOfAnotherForm()
    {
        // The master database's Users table maps each Sub_Dir to a row of the user list. Only
        // Anna's row is changed, to the short form "QV7.DIR", which the tests expect to be named
        // in a message and to list no logs.
        auto db = qv::Database::open(network->masterPath());
        ASSERT_TRUE(db.ok());
        ASSERT_TRUE(
            db.value().exec(u"UPDATE Users SET Sub_Dir = ? WHERE Sub_Dir = ?"_s, {u"QV7.DIR"_s, Anna}));
    }

    // This returns -1 when no row holds the Sub_Dir, and that -1 is then passed on to the click or
    // index call as the row.
    int rowOf(const QString& subDir) const { return editor->users().rowOfSubDir(subDir).value_or(-1); }

    QStringList userLabels() const
    {
        // These are the five user labels the editor shows. Tests compare them with QStringList(5,
        // name), so every label must show the same user.
        return {editor->lblUser->text(), editor->lblUser1->text(), editor->lblUser2->text(),
                editor->lblUser3->text(), editor->lblUser4->text()};
    }

    static QStringList texts(const QListWidget* list)
    {
        QStringList all;
        // The item texts are collected in list order, so callers can check both the order and the
        // count.
        for (int i = 0; i < list->count(); ++i)
            all.append(list->item(i)->text());
        return all;
    }

    // The viewer's export, one line a row.
    QStringList exported() const
    {
        // The viewer grid is exported with comma separators, decoded from Windows-1252 and split
        // on CRLF. Fully empty lines are dropped, so the row indices in the tests count only
        // non-empty lines; grid row 1 is export row 0.
        return qv::decodeWindows1252(qv::exportGridBytes(editor->viewerGrid(), u','))
            .split(u"\r\n"_s, Qt::SkipEmptyParts);
    }

    void chooseDetailPage(int subTab)
    {
        // Tab 0 of tabViewer holds the detail reports. Sub-tab 0 builds the minute report from the
        // alert log and sub-tab 1 the activity report. A successful View moves the viewer to tab
        // 4.
        editor->tabViewer->setCurrentIndex(0);
        editor->tabDetail->setCurrentIndex(subTab);
    }

    QString alertLog;
    QString activityLog;
};

TEST_F(LogReportWindow, StartUpLoadsTheLastUser)
{
    ASSERT_NE(start(), nullptr);
    // All five labels name Sarah, which shows that loading the last user fills every page.
    EXPECT_EQ(userLabels(), QStringList(5, u"Sarah Davies"_s));
    EXPECT_EQ(editor->editor().SelectedUserName, u"Sarah Davies"_s);
    EXPECT_FALSE(editor->editor().LoadingUser);
    EXPECT_EQ(state.ReportCompany, u"Demo Company"_s);
    EXPECT_EQ(state.ReportUserName, u"Demo Administrator"_s);
    EXPECT_EQ(editor->editor().UserSubDir, Sarah);

    const QStringList alert = texts(editor->listLogs[0]);
    ASSERT_EQ(alert.size(), 2);
    // A list entry starts with the short date, two spaces, a hyphen and two spaces, then the long
    // date. Entries are ordered oldest first, so the newest day is the last row.
    EXPECT_TRUE(alert[0].startsWith(u"24-03-01  -  Friday, March 1, 2024"_s)) << alert[0].toStdString();
    EXPECT_TRUE(alert[1].startsWith(u"24-03-04  -  Monday, March 4, 2024"_s)) << alert[1].toStdString();
    EXPECT_EQ(editor->listLogs[0]->currentRow(), 1) << "the newest day is chosen";
    // listLogs[3] lists the activity logs. Only the 4 March activity log exists, so it has one
    // entry, and that entry is current.
    EXPECT_EQ(editor->listLogs[3]->count(), 1);
    EXPECT_EQ(editor->listLogs[3]->currentRow(), 0);
    // listLogs[1] lists the days of the history database, not log files. Start-up selects none of
    // them.
    const QStringList days = texts(editor->listLogs[1]);
    ASSERT_EQ(days.size(), 2);
    EXPECT_TRUE(days[1].startsWith(u"24-03-04"_s));
    EXPECT_TRUE(editor->listLogs[1]->selectedItems().isEmpty());
    EXPECT_EQ(state.UserNumber, 4);
    EXPECT_EQ(state.UserDbDates, (QStringList{u"24-03-01"_s, u"24-03-04"_s}));
    EXPECT_EQ(state.UserDbDateKeys, (QStringList{u"20240301"_s, u"20240304"_s}));

    // The viewer shows this placeholder in column 2, row 2 until a report is run.
    EXPECT_EQ(editor->viewerGrid().text(2, 2), u"You have not run a report yet."_s);
    EXPECT_EQ(lastUser(), Sarah) << "start-up writes no LASTUSER";
    // The busy window is gone once loading ends. A window left open would be found here.
    EXPECT_EQ(qv::WaitMessageWindow(), nullptr);
    EXPECT_TRUE(prompter.messages().isEmpty()) << prompter.messageTexts().join(u" | "_s).toStdString();
}

TEST_F(LogReportWindow, ChangeUserAndTheDoubleClickLoadTheRowsUser)
{
    ASSERT_NE(start(), nullptr);
    // An entry is put straight into Selected Periods (listLogs[2]) to show that changing the user
    // leaves that list alone.
    editor->listLogs[2]->addItem(u"24-03-04 a day chosen for a summary"_s);

    // A move in the list is remembered but loads nobody.
    editor->spreadUsers[1]->setCurrentIndex(editor->spreadUsers[1]->model()->index(rowOf(Anna), 0));
    EXPECT_EQ(lastUser(), Anna);
    EXPECT_EQ(userLabels(), QStringList(5, u"Sarah Davies"_s));
    EXPECT_EQ(editor->listLogs[0]->count(), 2);

    // Pressing Change User on page 1 loads the row's user. Anna has no logs and no history rows,
    // so lists 0, 1 and 3 are empty.
    editor->cmdChgUser[1]->click();
    EXPECT_EQ(userLabels(), QStringList(5, u"Anna Fischer"_s));
    EXPECT_EQ(state.UserNumber, 7);
    for (int list : {0, 1, 3})
        EXPECT_EQ(editor->listLogs[list]->count(), 0) << list;
    EXPECT_EQ(editor->listLogs[2]->count(), 1) << "the chosen summary days stay";
    EXPECT_EQ(lastUser(), Anna);

    // The first argument is the page of the user grid and the second the row. A double-click loads
    // the user and writes LASTUSER, just as Change User does.
    editor->spreadUsers_DblClick(2, rowOf(Sarah));
    EXPECT_EQ(userLabels(), QStringList(5, u"Sarah Davies"_s));
    EXPECT_EQ(editor->listLogs[0]->count(), 2);
    EXPECT_EQ(editor->listLogs[1]->count(), 2);
    EXPECT_EQ(lastUser(), Sarah);
    EXPECT_FALSE(editor->editor().LoadingUser);
    EXPECT_EQ(qv::WaitMessageWindow(), nullptr);
    EXPECT_TRUE(prompter.messages().isEmpty()) << prompter.messageTexts().join(u" | "_s).toStdString();
}

TEST_F(LogReportWindow, ViewBuildsTheMinuteReportIntoTheViewer)
{
    ASSERT_NE(start(), nullptr);
    chooseDetailPage(0);
    // The minute report is viewed only after cmdSelectAll[1] has been pressed; the test also
    // asserts that View is enabled before clicking it.
    editor->cmdSelectAll[1]->click();
    ASSERT_TRUE(editor->cmdView[0]->isEnabled());
    editor->cmdView[0]->click();

    EXPECT_TRUE(prompter.messages().isEmpty()) << prompter.messageTexts().join(u" | "_s).toStdString();
    EXPECT_EQ(editor->tabViewer->currentIndex(), 4);
    const qv::ReportGrid& grid = editor->viewerGrid();
    const QStringList rows = exported();
    ASSERT_GE(rows.size(), 11);
    EXPECT_TRUE(
        rows[0].startsWith(u"\"Log File Detail for Monday, March 4, 2024 - Minute by Minute Report\""_s))
        << rows[0].toStdString();
    EXPECT_TRUE(rows[1].contains(u"User: Sarah Davies of Demo Company"_s)) << rows[1].toStdString();
    // Export rows 8 and 9 are the first data rows. They follow eight heading rows, which is why
    // frozenRows is 8 and the Time column is the one frozen column.
    EXPECT_EQ(rows[8], u"\"  9:00 AM\",12,0,1,0,0,0,0,0,0,0"_s);
    EXPECT_EQ(rows[9], u"\"  9:01 AM\",20,0,2,0,0,0,0,0,0,0"_s);
    EXPECT_EQ(grid.frozenRows(), 8);
    EXPECT_EQ(grid.frozenCols(), 1);
    EXPECT_EQ(grid.activeCol(), 1);
    EXPECT_EQ(grid.activeRow(), 4);
    EXPECT_EQ(qv::WaitMessageWindow(), nullptr);

    // After End the heading rows and the Time column still show above and beside the last rows.
    editor->resize(1100, 760);
    editor->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(editor.get()));
    qv::GridView& view = *editor->spreadViewer;
    view.setFocus();
    QTest::keyClick(&view, Qt::Key_End);
    EXPECT_EQ(grid.activeRow(), grid.maxRows());
    // A point just right of the frozen columns and 2 pixels down falls in the frozen-rows view.
    // Row 0 there means the top heading row still shows after the jump to the end.
    const QModelIndex top = view.frozenRowsView()->indexAt(QPoint(view.frozenColumnsView()->width() + 2, 2));
    EXPECT_EQ(top.row(), 0);
    // A point just below the frozen rows in the frozen-columns view must land in column 0. Its
    // model row plus 1 is the grid's 1-based row, and the grid's column 1 there holds a time,
    // which ends in AM or PM and so contains "M".
    const QModelIndex time =
        view.frozenColumnsView()->indexAt(QPoint(2, view.frozenRowsView()->height() + 2));
    EXPECT_EQ(time.column(), 0);
    EXPECT_TRUE(grid.text(1, time.row() + 1).contains(u"M"_s)) << grid.text(1, time.row() + 1).toStdString();
    // The screenshot lets someone look at the frozen panes after End.
    qv::test::saveScreenshot(editor->grab().toImage(), u"minute-report-end"_s);
}

TEST_F(LogReportWindow, ViewBuildsTheActivityReportBetweenTheChosenHours)
{
    ASSERT_NE(start(), nullptr);
    chooseDetailPage(1);
    editor->cmdView[0]->click();

    EXPECT_TRUE(prompter.messages().isEmpty()) << prompter.messageTexts().join(u" | "_s).toStdString();
    EXPECT_EQ(editor->tabViewer->currentIndex(), 4);
    const qv::ReportGrid& grid = editor->viewerGrid();
    // grid.text takes the column first, then the 1-based row. The title is in row 1, the "Time"
    // heading in row 4 and the 9:15 line in row 5.
    EXPECT_EQ(grid.text(1, 1), u"Application Activity Detail for Monday, March 4, 2024"_s);
    EXPECT_EQ(grid.text(1, 4), u"  Time"_s);
    EXPECT_EQ(grid.text(1, 5), u"  9:15 AM"_s);
    EXPECT_EQ(grid.text(2, 5), u"\"Budget.xls\",\"EXCEL\" 4 9,4"_s);
    EXPECT_EQ(grid.text(2, 6), QString()) << "20:00 lies after the To hour of 6 pm";
    EXPECT_EQ(grid.maxRows(), 8);
}

// The finished report's Export writes the rows the build read, whatever became of the log since:
// an administrator copying a log back over it cuts it short or rewrites it in place.
TEST_F(LogReportWindow, TheFinishedActivityReportExportsItsRowsAsBuiltWhateverBecomesOfItsLog)
{
    // The log's original bytes are read before the editor starts. Each case writes them back, so
    // every build reads the same log.
    const QByteArray log = qv::test::readBytes(activityLog);
    const struct
    {
        const char* name;
        QByteArray after; // the log's bytes once the report is shown
    } cases[] = {
        {"cut short in place", log.left(3)},
        {"emptied in place", QByteArray()},
        {"rewritten at the same size", QByteArray(log.size() - 2, 'x') + "\r\n"},
        {"rewritten with other lines", QByteArray(log).replace("Budget", "Secret")},
    };
    ASSERT_NE(start(), nullptr);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        qv::test::writeBytes(activityLog, log);
        // Messages from the previous case are cleared, so the empty check after Export sees only
        // this case.
        prompter.clear();
        chooseDetailPage(1);
        editor->cmdView[0]->click();
        ASSERT_EQ(editor->tabViewer->currentIndex(), 4);
        const QStringList built = exported();
        // The built export must hold the Budget.xls line. Otherwise a later match with an emptied
        // log would prove nothing.
        ASSERT_TRUE(built.join(u'\n').contains(u"Budget.xls"_s));
        {
            // Written in place, as a copy over the log writes it: the same file, cut or rewritten.
            QFile file(activityLog);
            // Truncate then write keeps the same file at the same path. For the emptied case zero
            // bytes are written, and the size check compares 0 with 0.
            ASSERT_TRUE(file.open(QIODevice::ReadWrite | QIODevice::Truncate));
            ASSERT_EQ(file.write(c.after), c.after.size());
        }

        // &c - cases is the case index, 0 to 3, so each case exports to a file of its own.
        const QString exportPath = root() + u"activity-%1.csv"_s.arg(&c - cases);
        // The queued path is what the save dialog returns when Export asks for a file name.
        prompter.queuePath(exportPath);
        editor->cmdExport[0]->click();
        EXPECT_TRUE(prompter.messages().isEmpty()) << prompter.messageTexts().join(u" | "_s).toStdString();
        // The exported file must equal, line for line, the export taken right after the build,
        // before the log changed.
        EXPECT_EQ(qv::decodeWindows1252(qv::test::readBytes(exportPath)).split(u"\r\n"_s, Qt::SkipEmptyParts),
                  built);
    }
}

TEST_F(LogReportWindow, ALogRemovedAfterListingIsNamedAndNoReportIsShown)
{
    const struct
    {
        int subTab;
        const char* name; // of the removed log
    } cases[] = {{0, "20240304.QVL"}, {1, "20240304.QVT"}};
    for (const auto& c : cases) {
        // Each case starts a fresh editor, so the day was listed while its log still existed. The
        // editor is reset at the end of the case so the next start builds a new one.
        ASSERT_NE(start(), nullptr);
        ASSERT_TRUE(QFile::remove(c.subTab == 0 ? alertLog : activityLog));
        chooseDetailPage(c.subTab);
        prompter.clear();
        editor->cmdView[0]->click();

        // One message names the removed log by file name. It is Critical, and the viewer stays on
        // the detail page.
        ASSERT_EQ(prompter.messages().size(), 1) << c.name;
        const qv::RecordedPrompt shown = prompter.messages().at(0);
        EXPECT_EQ(shown.kind, qv::PromptKind::Critical);
        EXPECT_TRUE(shown.text.contains(QString::fromLatin1(c.name))) << shown.text.toStdString();
        EXPECT_EQ(editor->tabViewer->currentIndex(), 0) << c.name;
        // The first 11 and 8 characters are the prefixes of the activity and minute report titles;
        // neither may be in the viewer.
        EXPECT_NE(editor->viewerGrid().text(1, 1).left(11), u"Application"_s);
        EXPECT_NE(editor->viewerGrid().text(1, 1).left(8), u"Log File"_s);
        EXPECT_EQ(qv::WaitMessageWindow(), nullptr);
        editor.reset();
    }
}

TEST_F(LogReportWindow, AUserFolderOfAnotherFormIsNamedOnceAndListsNothing)
{
    giveAnnaAFolderOfAnotherForm();
    ASSERT_NE(start(), nullptr);
    ASSERT_EQ(editor->listLogs[0]->count(), 2);
    // The double-click names the folder once and leaves UserSubDir empty, so no later report reads
    // a folder for Anna. The labels still change to her.
    editor->spreadUsers_DblClick(0, rowOf(u"QV7.DIR"_s));

    ASSERT_EQ(prompter.messages().size(), 1) << prompter.messageTexts().join(u" | "_s).toStdString();
    EXPECT_TRUE(prompter.messages().at(0).text.contains(u"\"QV7.DIR\""_s))
        << prompter.messages().at(0).text.toStdString();
    EXPECT_EQ(userLabels(), QStringList(5, u"Anna Fischer"_s));
    for (int list : {0, 1, 3})
        EXPECT_EQ(editor->listLogs[list]->count(), 0) << list;
    EXPECT_EQ(editor->editor().UserSubDir, QString());
    EXPECT_FALSE(editor->editor().LoadingUser);
    EXPECT_EQ(qv::WaitMessageWindow(), nullptr);

    // Nothing to report on: View says no day is chosen.
    chooseDetailPage(0);
    prompter.clear();
    editor->cmdView[0]->click();
    // With nothing listed, View shows only NoDatesMessage.
    EXPECT_EQ(prompter.messageTexts(), QStringList{NoDatesMessage});
}

// A site that keeps a user folder, or a whole thousand folder, on another disk and links it back
// gets the lists and reports of the same network without links.
TEST_F(LogReportWindow, AFolderLinkedElsewhereListsAndReportsAsItDidUnlinked)
{
    // Anna becomes user 1007, in the thousand folder 001000, with a log of her own.
    {
        // Anna's Sub_Dir becomes QV001007.DIR, and her log goes under 001000/. The folder must be
        // found through that thousand folder, not directly under NETDIR.
        auto db = qv::Database::open(network->masterPath());
        ASSERT_TRUE(db.ok());
        ASSERT_TRUE(db.value().exec(u"UPDATE Users SET Sub_Dir = ? WHERE Sub_Dir = ?"_s,
                                    {u"QV001007.DIR"_s, Anna}));
    }
    qv::test::LogWriter(network->netDir() + u"001000/QV001007.DIR"_s)
        .writeAlertLog(Day, {qv::test::alertDataLine(10, 0, {.keystrokes = 7, .keyWork = 1})});
    // What each user's set-up lists and the minute report of the newest day shows.
    const auto seen = [this] {
        QStringList all;
        for (const QString& subDir : {Sarah, u"QV001007.DIR"_s}) {
            editor->spreadUsers_DblClick(0, rowOf(subDir));
            for (int list : {0, 1, 3})
                all << texts(editor->listLogs[list]);
            chooseDetailPage(0);
            editor->cmdSelectAll[1]->click();
            editor->cmdView[0]->click();
            all << exported();
        }
        return all;
    };
    ASSERT_NE(start(), nullptr);
    const QStringList unlinked = seen();
    // These checks make sure each user's minute rows are present. Without them, the later equality
    // could hold between two empty results.
    ASSERT_TRUE(unlinked.join(u'\n').contains(u"\"  9:01 AM\",20"_s));
    ASSERT_TRUE(unlinked.join(u'\n').contains(u"\"10:00 AM\",7"_s));
    // The editor is dropped before the folders move, so the second start lists everything anew
    // through the links.
    editor.reset();

    qv::test::moveAndLinkBack(network->userFolder(4), root() + u"other disk/sarah"_s);
    qv::test::moveAndLinkBack(network->netDir() + u"001000"_s, root() + u"other disk/thousand"_s);
    ASSERT_NE(start(), nullptr);
    EXPECT_EQ(seen(), unlinked);
    EXPECT_TRUE(prompter.messages().isEmpty()) << prompter.messageTexts().join(u" | "_s).toStdString();
}

// A user folder that leads to NETDIR or to another user's folder is read for no user: choosing
// the user says why, once, and nothing of another folder is listed as the user's.
TEST_F(LogReportWindow, AFolderLinkedToNetdirOrAnotherUsersIsReadForNoUser)
{
    const QString net = network->netDir();
    const QString sarah = net + Sarah;
    // userFolder returns a path that ends with a separator. Dropping it makes the path match how
    // the message writes a folder.
    const QString other = network->userFolder(1).chopped(1);
    // User 1 gets a 4 March log. If Sarah's folder were read through the link, that day would show
    // up in her list.
    qv::test::LogWriter(other).writeAlertLog(Day, {qv::test::alertDataLine(9, 0, {.keystrokes = 3})});
    const struct
    {
        const char* name;
        QString target;
        QString says;
    } cases[] = {
        {"linked to NETDIR", net,
         sarah + u" leads to "_s + net.chopped(1) + u", the network folder: it is read for no user."_s},
        {"linked to another user's folder", other,
         sarah + u" leads to "_s + other + u", the folder of user 1: it is read for no user."_s},
    };
    // With Anna as the last user, start() does not touch Sarah's linked folder. The one message
    // checked comes from the double-click after prompter.clear().
    setLastUser(Anna);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        qv::test::replaceWithLink(sarah, c.target);
        ASSERT_NE(start(), nullptr);
        prompter.clear();
        editor->spreadUsers_DblClick(0, rowOf(Sarah));
        // The message is the judgement of where the folder leads, followed by one fixed sentence.
        // The list of messages must be exactly this one.
        EXPECT_EQ(prompter.messageTexts(), QStringList{c.says + u" This user's logs cannot be listed."_s});
        EXPECT_EQ(userLabels(), QStringList(5, u"Sarah Davies"_s));
        for (int list : {0, 1, 3})
            EXPECT_EQ(editor->listLogs[list]->count(), 0) << list;
        // UserSubDir stays empty, so no report can later read through the link for Sarah.
        EXPECT_EQ(editor->editor().UserSubDir, QString());
        editor.reset();
    }
}

// A link put in place of the chosen user's folder, or of her day's log, after she was chosen and
// before a report runs: the report opens her folder again and judges it again, so it reads nothing
// of another folder for her, names what it found and shows no report.
TEST_F(LogReportWindow, ALinkPutAfterTheUserWasChosenIsNamedAndNothingOfAnotherFolderIsReported)
{
    const QString net = network->netDir();
    const QString sarah = net + Sarah;
    const QString other = network->userFolder(1).chopped(1);
    const qv::test::LogWriter others(other);
    // The 777 keystrokes and Secret.doc mark the other user's data. The viewer export is checked
    // for both after every refused run.
    const QString otherAlert = others.writeAlertLog(Day, {qv::test::alertDataLine(9, 0, {.keystrokes = 777})});
    const QString otherActivity =
        others.writeActivityLog(Day, {qv::test::activityDataLine(9, 15, u"Secret.doc"_s, u"WORDPAD"_s, {{9, 1}})});
    // These two shared tails end the expected texts: one for a folder that leads elsewhere, one
    // for a single log that is a link.
    const QString readForNoUser = u": it is read for no user. This user's logs cannot be read."_s;
    const QString notOwnLog = u"; a user's logs are read only as files of the user's own folder"_s;
    const struct
    {
        const char* name;
        // Each field holds two entries, indexed by page: entry 0 for the minute report from the
        // alert log, entry 1 for the activity report.
        QString at[2], target[2]; // by page: the alert-log and the activity-log report
        QString says[2];
    } cases[] = {
        {"her folder linked to another user's folder",
         {sarah, sarah},
         {other, other},
         {sarah + u" leads to "_s + other + u", the folder of user 1"_s + readForNoUser,
          sarah + u" leads to "_s + other + u", the folder of user 1"_s + readForNoUser}},
        {"her folder linked to NETDIR",
         {sarah, sarah},
         {net.chopped(1), net.chopped(1)},
         {sarah + u" leads to "_s + net.chopped(1) + u", the network folder"_s + readForNoUser,
          sarah + u" leads to "_s + net.chopped(1) + u", the network folder"_s + readForNoUser}},
        {"her day's log linked to another user's",
         {alertLog, activityLog},
         {otherAlert, otherActivity},
         {QDir::cleanPath(alertLog) + u" is a link to "_s + otherAlert + notOwnLog,
          QDir::cleanPath(activityLog) + u" is a link to "_s + otherActivity + notOwnLog}},
    };
    ASSERT_NE(start(), nullptr);
    for (const auto& c : cases) {
        for (int page : {0, 1}) {
            SCOPED_TRACE(::testing::Message() << c.name << ", page " << page);
            chooseDetailPage(page);
            // The minute report needs cmdSelectAll[1] pressed first, as in the minute report test.
            // The activity page needs no choice.
            if (page == 0)
                editor->cmdSelectAll[1]->click();
            const QString& at = c.at[page];
            // The real folder or log is set aside and a link put in its place. After View, the
            // link is removed and the original moved back, all before any assertion on the result.
            // A failing check therefore never leaves the link behind for the next page or case.
            ASSERT_TRUE(QDir().rename(at, at + u".aside"_s));
            ASSERT_TRUE(QFile::link(c.target[page], at));
            prompter.clear();
            editor->cmdView[0]->click();
            ASSERT_TRUE(QFile::remove(at));
            ASSERT_TRUE(QDir().rename(at + u".aside"_s, at));

            ASSERT_EQ(prompter.messages().size(), 1) << prompter.messageTexts().join(u" | "_s).toStdString();
            EXPECT_EQ(prompter.messages().at(0).kind, qv::PromptKind::Critical);
            EXPECT_TRUE(prompter.messages().at(0).text.contains(c.says[page]))
                << prompter.messages().at(0).text.toStdString();
            // The viewer stays on the detail tab because no report was shown.
            EXPECT_EQ(editor->tabViewer->currentIndex(), 0);
            const QString shown = exported().join(u'\n');
            EXPECT_FALSE(shown.contains(u"777"_s) || shown.contains(u"Secret"_s)) << shown.toStdString();
        }
    }
    // With the links gone the same reports are hers again.
    chooseDetailPage(1);
    prompter.clear();
    editor->cmdView[0]->click();
    EXPECT_TRUE(prompter.messages().isEmpty()) << prompter.messageTexts().join(u" | "_s).toStdString();
    EXPECT_TRUE(exported().join(u'\n').contains(u"Budget.xls"_s));
}

// What stands at a log's name and is no file of the user's own folder, and a log over the day-log
// bound, is left out of the day lists and named once, when the user is chosen.
TEST_F(LogReportWindow, LogsPassedOverAreNamedOnceWhenTheUserIsChosen)
{
    const QString folder = network->userFolder(4);
    // User 1's 2 March log is written, and a link to it is placed under Sarah's 2 March name, so a
    // file in her folder reads another folder's log.
    const QString otherLog = qv::test::LogWriter(network->userFolder(1)).writeAlertLog(Day.addDays(-2), {u"STA"_s});
    ASSERT_TRUE(QFile::link(otherLog, folder + u"20240302.QVL"_s));
    {
        QFile sparse(folder + u"20240303.QVL"_s);
        // The resize makes the file 12 GB without writing its contents. The message names this
        // size against the 64 MB bound.
        ASSERT_TRUE(sparse.open(QIODevice::WriteOnly) && sparse.resize(12 * 1024 * qv::MegaByte));
    }
    // The expected message is one header followed by one line per passed-over log, joined by CR
    // characters, in name order: 2 March, then 3 March.
    const QString says = u"Some logs of Sarah Davies are passed over and not listed:"_s + QChar(13) + folder +
                         u"20240302.QVL is a link to "_s + otherLog +
                         u"; a user's logs are read only as files of the user's own folder"_s + QChar(13) +
                         folder + u"20240303.QVL is 12 GB, more than the 64 MB a day log may hold here; it is not read."_s;
    ASSERT_NE(start(), nullptr);
    // Start-up loads Sarah, so the message comes once while the editor starts. It is an
    // Exclamation, not Critical, because her own logs still list.
    EXPECT_EQ(prompter.messageTexts(), QStringList{says});
    EXPECT_EQ(prompter.messages().at(0).kind, qv::PromptKind::Exclamation);
    EXPECT_EQ(texts(editor->listLogs[0]).size(), 2) << "her own two days";

    prompter.clear();
    // Loading Anna says nothing. Choosing Sarah again repeats the same message, since each choice
    // of the user judges her folder again.
    editor->spreadUsers_DblClick(0, rowOf(Anna));
    EXPECT_TRUE(prompter.messages().isEmpty());
    editor->spreadUsers_DblClick(0, rowOf(Sarah));
    EXPECT_EQ(prompter.messageTexts(), QStringList{says});
    EXPECT_EQ(editor->listLogs[0]->count(), 2);
}

TEST_F(LogReportWindow, WhileARefusedUserIsCurrentTheSummaryIsRefusedAndKeepsItsDays)
{
    giveAnnaAFolderOfAnotherForm();
    ASSERT_NE(start(), nullptr);
    editor->tabViewer->setCurrentIndex(1);
    editor->tabSummary->setCurrentIndex(0);
    // All history days are selected and added to Selected Periods (listLogs[2]), and data item 4
    // is checked, so the summary has days and an item to report.
    editor->listLogs[1]->selectAll();
    editor->cmdAddRemove[0]->click();
    const QStringList chosen = texts(editor->listLogs[2]);
    ASSERT_EQ(chosen.size(), 2);
    editor->listDataItems[1]->item(4)->setCheckState(Qt::Checked);

    // The refused user is loaded from page 1. Its message text is kept as refusal, which both View
    // and Export must repeat.
    editor->spreadUsers_DblClick(1, rowOf(u"QV7.DIR"_s));
    ASSERT_EQ(prompter.messages().size(), 1);
    const QString refusal = prompter.messages().at(0).text;
    EXPECT_EQ(texts(editor->listLogs[2]), chosen) << "Selected Periods keeps its days";

    struct Case
    {
        const char* what;
        std::function<void()> press;
    };
    const QString exportPath = root() + u"summary.csv"_s;
    // Each case presses one button on the summary page. Export gets a queued path, and afterwards
    // that file must not exist.
    const Case cases[] = {
        {"View", [this] { editor->cmdView[0]->click(); }},
        {"Export",
         [this, &exportPath] {
             prompter.queuePath(exportPath);
             editor->cmdExport[0]->click();
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        prompter.clear();
        editor->tabViewer->setCurrentIndex(1);
        c.press();
        ASSERT_EQ(prompter.messages().size(), 1) << prompter.messageTexts().join(u" | "_s).toStdString();
        EXPECT_TRUE(prompter.messages().at(0).text.contains(refusal))
            << prompter.messages().at(0).text.toStdString();
        // A refused run leaves the summary tab current and the viewer showing its placeholder.
        EXPECT_EQ(editor->tabViewer->currentIndex(), 1) << "no report is shown";
        EXPECT_EQ(editor->viewerGrid().text(2, 2), u"You have not run a report yet."_s);
        EXPECT_FALSE(QFile::exists(exportPath));
    }

    // Back on a user whose folder is sound, the kept days make the report.
    prompter.clear();
    // Loading Sarah keeps the chosen days, and View now builds the summary from them.
    editor->spreadUsers_DblClick(1, rowOf(Sarah));
    EXPECT_EQ(texts(editor->listLogs[2]), chosen);
    editor->tabViewer->setCurrentIndex(1);
    editor->cmdView[0]->click();
    EXPECT_EQ(editor->tabViewer->currentIndex(), 4);
    EXPECT_TRUE(exported().join(u'\n').contains(u"Keystroke Count"_s));
}

TEST_F(LogReportWindow, AnUnreadableHistoryDatabaseIsNamedAndTheLogsStillList)
{
    ASSERT_NE(start(), nullptr);
    // The database file is overwritten after start-up, so only the next load of the user reads the
    // bad file.
    writeFile(network->netDir() + u"TALYDATA.MDB"_s, "not a database, but long enough to be read as one");
    // Change User on page 0 loads the current row of that list, still Sarah, which makes the load
    // read the database again.
    editor->cmdChgUser[0]->click();

    ASSERT_EQ(prompter.messages().size(), 1) << prompter.messageTexts().join(u" | "_s).toStdString();
    const QString told = prompter.messages().at(0).text;
    EXPECT_TRUE(told.contains(u"Sarah Davies"_s)) << told.toStdString();
    EXPECT_TRUE(told.contains(u"TALYDATA.MDB"_s)) << told.toStdString();
    // The history day list is empty because the database could not be read, while both log lists
    // still list.
    EXPECT_EQ(editor->listLogs[1]->count(), 0);
    EXPECT_EQ(editor->listLogs[0]->count(), 2);
    EXPECT_EQ(editor->listLogs[3]->count(), 1);
}

// The company and administrator the reports name are read again for each user: a QVNET.INI that
// cannot be read then is said in the reader's words, and the user's logs still list.
TEST_F(LogReportWindow, AQvnetIniThatCannotBeReadForAUserIsSaidAndTheLogsStillList)
{
    ASSERT_NE(start(), nullptr);
    const QString ini = network->iniDir() + u"QVNET.INI"_s;
    for (const qv::test::RefusedFile& shape : qv::test::refusedFiles()) {
        SCOPED_TRACE(shape.name);
        // plant writes the INI in one refused shape against SettingsBound and returns the reader's
        // own refusal text. The expected message is that text, two CRs and one fixed sentence.
        const QString refusal = shape.plant(ini, qv::SettingsBound);
        prompter.clear();
        editor->cmdChgUser[0]->click();
        EXPECT_EQ(prompter.messageTexts(),
                  QStringList{refusal + QString(2, QChar(13)) +
                              u"The reports name neither the company nor the administrator."_s});
        EXPECT_EQ(editor->listLogs[0]->count(), 2);
        // The planted file is removed before the next shape is planted.
        qv::test::RefusedFile::remove(ini);
    }
}

TEST_F(LogReportWindow, TheLanguageWritesTheListsPromptsAndReports)
{
    // LANGUAGE DEU makes the editor read Pelax.DEU from the program folder.
    ASSERT_TRUE(qv::IniFile(network->iniDir() + u"QVNET.INI"_s).write(u"MAIN"_s, u"LANGUAGE"_s, u"DEU"_s));
    // Each line holds a number, the English text and the translation. The test checks that the day
    // list, the placeholder and the activity report title and time use them.
    writeFile(network->programDir() + u"Pelax.DEU"_s,
              "\"Arial\"\r\n1,\"Pellaxis\",\"Analysator\"\r\n"
              "63,\"Activity\",\"Anwendungen am\"\r\n118,\"Not run\",\"Noch kein Bericht.\"\r\n"
              "187,\"Time\",\"hh:nn\"\r\n188,\"Date\",\"\"\r\n"
              "196,\"March\",\"Maerz\"\r\n206,\"Monday\",\"Montag\"\r\n");
    ASSERT_NE(start(), nullptr);
    EXPECT_TRUE(prompter.messages().isEmpty()) << prompter.messageTexts().join(u" | "_s).toStdString();
    EXPECT_TRUE(editor->listLogs[0]->item(1)->text().startsWith(u"24-03-04  -  Montag, Maerz 4, 2024"_s))
        << editor->listLogs[0]->item(1)->text().toStdString();
    EXPECT_EQ(editor->viewerGrid().text(2, 2), u"Noch kein Bericht."_s);

    chooseDetailPage(1);
    editor->cmdView[0]->click();
    EXPECT_EQ(editor->viewerGrid().text(1, 1), u"Anwendungen am Montag, Maerz 4, 2024"_s);
    EXPECT_EQ(editor->viewerGrid().text(1, 5), u"  9:15"_s);
}

TEST_F(LogReportWindow, TheBusyWindowShowsTheRunsTextsAndProgress)
{
    ASSERT_NE(start(), nullptr);
    // editorBusy drives the busy window for this editor. at sets the gauge, and 140 is shown as
    // 100.
    const BusyReport busy = editorBusy(*editor);
    busy.show(u"Building report..."_s);
    ASSERT_NE(qv::WaitMessageWindow(), nullptr);
    EXPECT_EQ(qv::WaitMessageWindow()->lblLoading->text(), u"Building report..."_s);
    EXPECT_FALSE(qv::WaitMessageWindow()->guageExecute->isHidden());
    busy.at(40);
    EXPECT_EQ(qv::WaitMessageWindow()->guageExecute->value(), 40);
    busy.at(140);
    EXPECT_EQ(qv::WaitMessageWindow()->guageExecute->value(), 100);
}

TEST_F(LogReportWindow, APreviewThatCannotBeSavedIsToldAfterTheReportIsShown)
{
    ASSERT_NE(start(), nullptr);
    // A folder where the preview file belongs.
    ASSERT_TRUE(QDir().mkpath(network->netDir() + u"Samples/Morning.Rep"_s));
    state.ReportName = u"Morning"_s;
    chooseDetailPage(1);
    // cmdView_Click is called directly for its RunResult. The run still succeeds and the viewer
    // shows the report, and only then is the failed save told.
    const RunResult result = editor->cmdView_Click();

    EXPECT_TRUE(result.succeeded());
    EXPECT_EQ(editor->tabViewer->currentIndex(), 4);
    EXPECT_TRUE(editor->viewerGrid().text(1, 1).startsWith(u"Application Activity Detail"_s));
    ASSERT_EQ(prompter.messages().size(), 1);
    const qv::RecordedPrompt told = prompter.messages().at(0);
    EXPECT_EQ(told.kind, qv::PromptKind::Exclamation);
    EXPECT_TRUE(told.text.contains(u"preview could not be saved"_s)) << told.text.toStdString();
    EXPECT_TRUE(told.text.contains(u"Morning.Rep"_s)) << told.text.toStdString();
}

TEST_F(LogReportWindow, ViewBuildsTheSummaryOfTheChosenDaysInEitherStyle)
{
    {
        // A third history row, dated 5 March, carries values. Restarts is set to NULL on 1 March,
        // and that empty counter produces the one message naming Friday, March 1.
        auto db = qv::Database::open(network->netDir() + u"TALYDATA.MDB"_s);
        ASSERT_TRUE(db.ok());
        auto writer = qv::HistoryWriter::open(db.value());
        ASSERT_TRUE(writer.ok());
        qv::AlertValues day{};
        day[qv::KeyL1Given + 1] = 2;    // two breaks offered at level 2
        day[qv::KeystrokesValue] = 300; // and 3 corrections: 1%
        day[qv::ErrorKeysValue] = 3;
        ASSERT_TRUE(writer.value().addAlertRow(4, 20240305, 0, day));
        ASSERT_TRUE(db.value().exec(u"UPDATE AlertSystem SET Restarts = NULL WHERE Data_Date = 20240301"_s));
    }
    ASSERT_NE(start(), nullptr);
    editor->tabViewer->setCurrentIndex(1);
    editor->tabSummary->setCurrentIndex(0);
    // The history day list now shows three days: 1, 4 and 5 March.
    ASSERT_EQ(editor->listLogs[1]->count(), 3);
    editor->listLogs[1]->selectAll();
    editor->cmdAddRemove[0]->click();
    ASSERT_EQ(editor->listLogs[2]->count(), 3);
    // Items 0, 4 and 6 are checked. In the comparison export they appear as Breaks Offered,
    // Keystroke Count and Stress/Fatigue Ind.; the test expects them in export rows 8, 9 and 10.
    for (int k : {0, 4, 6})
        editor->listDataItems[1]->item(k)->setCheckState(Qt::Checked);
    editor->chksummary[27]->setChecked(true);
    // optStyle[1] is pressed for the comparison style, which gives one column per chosen day and a
    // Totals column.
    editor->optStyle[1]->setChecked(true);
    editor->cmdView[0]->click();

    // The empty counter of 1 March is told once the report is shown.
    ASSERT_EQ(prompter.messages().size(), 1) << prompter.messageTexts().join(u" | "_s).toStdString();
    EXPECT_TRUE(prompter.messages().at(0).text.contains(u"Friday, March 1, 2024"_s));
    EXPECT_EQ(editor->tabViewer->currentIndex(), 4);
    QStringList rows = exported();
    ASSERT_GE(rows.size(), 11);
    EXPECT_TRUE(rows[0].startsWith(u"\"Log File Summary - Comparison Analysis\""_s)) << rows[0].toStdString();
    // Row 5 heads the day columns, with dates in the English short form, followed by Totals.
    EXPECT_TRUE(rows[5].startsWith(u"\"\",\"\",\"3/1/24\",\"3/4/24\",\"3/5/24\",\"Totals\""_s))
        << rows[5].toStdString();
    // Only 5 March has values, so each row reads 0, 0 and the day's value, and the total equals
    // that value: 2 breaks, 300 keystrokes, 1%.
    EXPECT_TRUE(rows[8].startsWith(u"\"\",\"Breaks Offered\",0,0,2,2,"_s)) << rows[8].toStdString();
    EXPECT_TRUE(rows[9].startsWith(u"\"\",\"Keystroke Count\",0,0,300,300,"_s)) << rows[9].toStdString();
    EXPECT_TRUE(rows[10].startsWith(u"\"\",\"Stress/Fatigue Ind.\",0,0,\"1%\",\"1%\","_s))
        << rows[10].toStdString();
    EXPECT_EQ(editor->viewerGrid().activeRow(), 4);

    editor->tabViewer->setCurrentIndex(1);
    // optStyle[0] is pressed for the alert level analysis. Its title lists the chosen days.
    editor->optStyle[0]->setChecked(true);
    editor->cmdView[0]->click();
    rows = exported();
    EXPECT_TRUE(
        rows[0].startsWith(u"\"Log File Summary - Alert Level Analysis for: 3/1/24, 3/4/24, 3/5/24\""_s))
        << rows[0].toStdString();
    EXPECT_EQ(editor->viewerGrid().text(5, 10), u"2"_s); // keyboard breaks offered at level Two
    // Column 3, row 11 of the grid holds 5 March's 300 keystrokes in this style.
    EXPECT_EQ(editor->viewerGrid().text(3, 11), u"300"_s);
}

} // namespace
