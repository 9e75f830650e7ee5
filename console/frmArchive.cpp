/*
 * Runs the archive dialog. On opening, it lists the dates of the logs under NETDIR while a wait
 * window shows progress, and fills the backup location from the program folder's setting. Run
 * checks the chosen last date and asks before a run with no backup. It then hands an
 * ArchiveRequest to runArchive and turns the ArchiveOutcome into a single report. Both ways out,
 * Cancel and a finished run, pass through cmdCancel_Click, which saves the typed location before
 * closing. Every message goes through the setup's prompter and is dropped when that is null.
 */
#include "frmArchive.h"

#include "DiskPath.h"
#include "LogArchive.h"
#include "common/ProgressThrottle.h"
#include "common/Prompter.h"
#include "common/ui/TranslateForm.h"
#include "common/ui/frmMessage.h"

#include <QApplication>
#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace corvanta {

namespace {

// The parts of a report are joined with this carriage return; two in a row leave a blank line
// between parts.
const QString CR = QString(QChar(13));

// A bold caption for the "Step" labels at the left of each of the three frames.
QLabel* stepLabel(const QString& text, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    QFont font = label->font();
    font.setBold(true);
    label->setFont(font);
    return label;
}

// The wait window's progress after every fifth user n of count, letting the window repaint at
// most every qv::ProgressIntervalMs.
void showProgress(int n, int count)
{
    // A single static throttle serves every call in the process, so the date scan and the archive
    // run share the same repaint timing.
    static qv::ProgressThrottle throttle;
    // Only every fifth user moves the bar, and a count of zero or less returns before the
    // division. For n = 10 of count = 40 the bar is set to 10 * 100 / 40 = 25.
    if (n % 5 != 0 || count <= 0)
        return;
    qv::SetWaitProgress(n * 100 / count);
    if (throttle.due())
        QCoreApplication::processEvents();
}

} // namespace

frmArchive::frmArchive(ArchiveSetup setup, QWidget* parent) : QDialog(parent), m_setup(std::move(setup))
{
    setModal(true);
    setWindowTitle(m_setup.language.text(229, u"Archive Ergonomic Data"_s));

    auto* frame1 = new QGroupBox(this);
    Label2 = stepLabel(u"Step 1:"_s, frame1);
    Label4_1 = new QLabel(u"Select the dates to archive:"_s, frame1);
    Label1 = new QLabel(frame1);
    ListDates = new QListWidget(frame1);
    // One date is chosen, because the chosen date is the last date archived and every log up to it
    // goes.
    ListDates->setSelectionMode(QAbstractItemView::SingleSelection);
    auto* grid1 = new QGridLayout(frame1);
    grid1->addWidget(Label2, 0, 0);
    grid1->addWidget(Label4_1, 0, 1);
    grid1->addWidget(Label1, 1, 1);
    grid1->addWidget(ListDates, 2, 1);

    auto* frame2 = new QGroupBox(this);
    Label9 = stepLabel(u"Step 2:"_s, frame2);
    Label4_0 = new QLabel(
        u"Enter the location where a backup should be made OR leave blank if no backup is desired:"_s,
        frame2);
    Label4_0->setWordWrap(true);
    txtLocation = new QLineEdit(frame2);
    cmdBrowse = new QToolButton(frame2);
    cmdBrowse->setText(u"..."_s);
    cmdBrowse->setToolTip(u"Choose a folder"_s);
    Label5 =
        new QLabel(u"Example: a location of /media/backup gives the backup folder /media/backup/QVBackup, "
                   "which is created when it does not exist."_s,
                   frame2);
    Label5->setWordWrap(true);
    auto* grid2 = new QGridLayout(frame2);
    grid2->addWidget(Label9, 0, 0);
    grid2->addWidget(Label4_0, 0, 1);
    auto* locationRow = new QHBoxLayout;
    locationRow->addWidget(txtLocation);
    locationRow->addWidget(cmdBrowse);
    grid2->addLayout(locationRow, 1, 1);
    grid2->addWidget(Label5, 2, 1);

    auto* frame3 = new QGroupBox(this);
    Label3 = stepLabel(u"Step 3:"_s, frame3);
    chkLog = new QCheckBox(u"Create log file of archiving process"_s, frame3);
    cmdRun = new QPushButton(u"Run Archiving"_s, frame3);
    cmdCancel = new QPushButton(u"Cancel"_s, frame3);
    // Neither button is auto-default, so no button becomes the dialog's default and Enter typed in
    // the location box presses neither Run nor Cancel.
    for (QPushButton* button : {cmdRun, cmdCancel})
        button->setAutoDefault(false);
    auto* grid3 = new QGridLayout(frame3);
    grid3->addWidget(Label3, 0, 0);
    grid3->addWidget(chkLog, 0, 1);
    grid3->addWidget(cmdRun, 1, 1);
    grid3->addWidget(cmdCancel, 1, 2);
    grid3->setColumnStretch(1, 1);

    auto* outer = new QVBoxLayout(this);
    outer->addWidget(frame1);
    outer->addWidget(frame2);
    outer->addWidget(frame3);
    resize(460, 480);

    connect(cmdRun, &QPushButton::clicked, this, &frmArchive::cmdRun_Click);
    connect(cmdCancel, &QPushButton::clicked, this, &frmArchive::cmdCancel_Click);
    connect(cmdBrowse, &QToolButton::clicked, this, &frmArchive::cmdBrowse_Click);
    // Form_Load runs inside the constructor, so the dates are read once, before the window is
    // shown; logs written later are not listed.
    Form_Load();
}

void frmArchive::Form_Load()
{
    const qv::Language& language = m_setup.language;
    const QDate today = m_setup.now().date();
    // Until a log date is found, the earliest date is today's date in the archive's date form; the
    // first listed date replaces it.
    m_earliestDate = archiveDateText(today);
    qv::TranslateForm(this, language);

    qv::ShowWaitMessage(language.text(245, u"Checking Talydata for dates..."_s), language);
    const int count = m_setup.userCount;
    // Progress is reckoned against userCount, the highest user number, so a count of 0 lets
    // showProgress return at once.
    const QStringList dates =
        listLogDates(m_setup.netDir, count, today, [count](int n) { showProgress(n, count); });
    qv::HideWaitMessage();

    ListDates->addItems(dates);
    if (!dates.isEmpty())
        m_earliestDate = dates.first();
    // With a language, numbered texts 241 and 242 stand before and after the date; without one,
    // the English sentence does.
    if (language.active())
        Label1->setText(language.text(241, {}) + m_earliestDate + language.text(242, {}));
    else
        Label1->setText(u"Starting with "_s + m_earliestDate + u" and ending with:"_s);
    // The first date is selected at once, so Run works without a click in the list.
    if (ListDates->count() > 0)
        ListDates->setCurrentRow(0);
    QString unread;
    // A location setting that could not be read is reported through unread and shown in an
    // exclamation box; the box keeps whatever text was returned.
    txtLocation->setText(readArchiveLocation(m_setup.programDir, &unread));
    if (!unread.isEmpty() && m_setup.prompter)
        m_setup.prompter->message(qv::PromptKind::Exclamation, windowTitle(), unread);
}

void frmArchive::inform(const QString& text)
{
    if (m_setup.prompter)
        m_setup.prompter->message(qv::PromptKind::Plain, windowTitle(), text);
}

void frmArchive::cmdBrowse_Click()
{
    if (!m_setup.prompter)
        return;
    // The folder dialog starts at the folder the typed text names. An empty answer, as from a
    // cancelled dialog, leaves the typed location unchanged.
    const QString chosen = m_setup.prompter->folderName(u"Choose the backup location"_s,
                                                        typedFolder(txtLocation->text().trimmed()));
    if (!chosen.isEmpty())
        txtLocation->setText(chosen);
}

void frmArchive::cmdRun_Click()
{
    const qv::Language& language = m_setup.language;
    const QList<QListWidgetItem*> selected = ListDates->selectedItems();
    // Run needs a selected date; the message tells an empty list apart from a list with nothing
    // selected.
    if (selected.isEmpty()) {
        inform(ListDates->count() == 0 ? u"There are no old log files to archive."_s
                                       : u"Please select the last date to archive."_s);
        return;
    }
    const QString lastDate = selected.first()->text();
    const QString location = txtLocation->text().trimmed();
    // With no location, only a Yes lets the run go on and delete without a copy. Without a
    // prompter the question cannot be asked, and the run goes ahead.
    if (location.isEmpty() && m_setup.prompter &&
        m_setup.prompter->message(qv::PromptKind::Question, windowTitle(),
                                  u"No backup location was given: the log files up to "_s + lastDate +
                                      u" will be deleted and nothing will be backed up."_s + CR + CR +
                                      u"Do you want to delete them without a backup?"_s,
                                  qv::PromptButtons::YesNo) != qv::AnswerYes)
        return;

    ArchiveRequest request;
    request.netDir = m_setup.netDir;
    request.userCount = m_setup.userCount;
    request.lastDate = lastDate;
    request.location = location;
    // Today's date and the clock come from the same setup function, so a run can be driven by a
    // fixed clock.
    request.today = m_setup.now().date();
    request.now = m_setup.now;
    request.removeFile = m_setup.removeFile;
    const QString logPath = m_setup.programDir + u"Archive.log"_s;
    // The log path goes into the request only when the box is checked, but the same path is named
    // in the report when details were written.
    if (chkLog->isChecked())
        request.logPath = logPath;

    qv::ShowWaitMessage(language.text(219, u"Archiving data..."_s), language);
    const int count = m_setup.userCount;
    const ArchiveOutcome outcome = runArchive(request, [count](int n) { showProgress(n, count); });
    qv::HideWaitMessage();

    // A failed test file returns before cmdCancel_Click, so the window stays open for another
    // location and the location is not saved yet.
    if (outcome.testFileFailed) {
        if (language.active())
            inform(language.text(246, {}) + outcome.backupFolder + language.text(247, {}));
        else
            inform(u"Cannot create test file under "_s + outcome.backupFolder +
                   u".  Please check that the location is valid and full access rights are available."_s);
        return;
    }

    // What the run left in place: logs that are no files, and folders it may not write.
    QStringList leftLines;
    if (const QString notFiles = leftInPlaceReport(outcome, lastDate); !notFiles.isEmpty())
        leftLines << notFiles;
    bool refusedLogs = false;
    for (const RefusedFolder& refused : outcome.refusedFolders) {
        leftLines << refusedFolderLine(refused, lastDate);
        // A refused folder that held logs counts as work left undone, which keeps the run out of
        // the "nothing was archived" branch.
        refusedLogs = refusedLogs || refused.logs > 0;
    }
    const QString leftInPlace = leftLines.join(CR);
    QString result;
    // Three outcomes: a failure with its cause and what was moved or left; a run that found
    // nothing up to the date; and a success with where the copies are.
    if (!outcome.failure.isEmpty()) {
        result = outcome.failure;
        if (!outcome.failureCause.isEmpty())
            result += CR + CR + outcome.failureCause;
        // This addition hangs on the exact failure text from runArchive; any change to that
        // wording there drops this line.
        if (outcome.failure == u"Could not delete files."_s && !outcome.backupFolder.isEmpty())
            result += CR + u"The copies of the logs that could not be deleted stay in "_s +
                      outcome.backupFolder + u'.';
        if (const QString moved = movedLogsReport(outcome); !moved.isEmpty())
            result += CR + CR + moved;
        if (!leftInPlace.isEmpty())
            result += CR + CR + leftInPlace;
        // The pointer to the details is added only when a log was asked for and written without
        // error.
        if (chkLog->isChecked() && outcome.logError.isEmpty())
            result += CR + CR + language.text(244, u"Details can be found in: "_s) + logPath;
    } else if (outcome.deleted == 0 && outcome.leftInPlace.isEmpty() && !refusedLogs) {
        result = u"No log file was dated on or before "_s + lastDate + u", so nothing was archived."_s;
        if (!leftInPlace.isEmpty())
            result += CR + leftInPlace;
    } else {
        // A run whose log was asked for and not written did not succeed as asked.
        result = outcome.logError.isEmpty() ? language.text(243, u"Archive process successful."_s)
                                            : u"The logs were archived, but the log of the run was not written."_s;
        if (outcome.copied > 0)
            result += CR + u"The copies are in "_s + outcome.backupFolder + u'.';
        if (!leftInPlace.isEmpty())
            result += CR + leftInPlace;
    }
    // A log that could not be written is reported in every branch, after the rest of the result.
    if (!outcome.logError.isEmpty())
        result += CR + CR + u"The log file could not be written: "_s + outcome.logError;
    inform(result);
    // A finished run closes the window through cmdCancel_Click, so the location is saved after a
    // run as well.
    cmdCancel_Click();
}

void frmArchive::cmdCancel_Click()
{
    // A location that could not be saved is reported, but the window still closes. accept() ends
    // the dialog the same way for Cancel and for a finished run.
    if (const qv::Status saved = saveArchiveLocation(m_setup.programDir, txtLocation->text());
        !saved && m_setup.prompter)
        m_setup.prompter->message(qv::PromptKind::Exclamation, windowTitle(), saved.error());
    accept();
}

} // namespace corvanta
