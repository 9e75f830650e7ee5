/*
 * Runs the window through which a job's choices are made, run and reported. At start it reads the
 * INI folder, NETDIR from QVNET.INI, the list of networks to merge, the saved choices, the last
 * update's stamp and the files that set application names and key codes; failures are prompted and
 * the window goes on. Execute reads NETDIR again, checks the request, asks about an erase or a
 * reload, and hands the request to m_runner on a worker thread. Progress arrives through
 * m_progress's signals, and jobDone shows the result and turns the button into Close. m_jobRunning
 * and m_pointerBusy together make sure the wait cursor is set and restored only once.
 */
#include "frmPellaxis.h"

#include "ElidingLabel.h"
#include "common/files/FileReplacement.h"
#include "common/HistoryDatabase.h"
#include "common/IniFile.h"
#include "common/IniFolder.h"
#include "common/Numbers.h"
#include "common/files/FileOpen.h"
#include "common/files/Paths.h"
#include "JobStart.h"
#include "common/Prompter.h"
#include "common/RestoreMarker.h"
#include "common/Strings.h"
#include "common/files/FolderWalk.h"
#include "common/ui/PictureFile.h"

#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QEventLoop>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QThread>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace tessaron {

namespace {

// Used as the window title and as the caption of every prompt; Form_Load appends the last update's
// stamp to the title.
const QString ProgramTitle = u"Tessaron"_s;
const QString ExecuteCaption = u"Execute"_s;
// cmdExecute_Click tells a finished job from a new one only by comparing the button's text with
// this, so the two captions must differ.
const QString CloseCaption = u"Close"_s;

// The text is not clamped the way the bar is: for example, 42 gives "42% " and 130 gives "130% ".
QString percentText(int percent)
{
    return qv::Str(static_cast<long long>(percent)) + u"% "_s;
}

// The bar's own text is hidden because the percentage is shown in a separate label beside it.
QProgressBar* newProgressBar(QWidget* parent)
{
    auto* bar = new QProgressBar(parent);
    bar->setRange(0, 100);
    bar->setValue(0);
    bar->setTextVisible(false);
    return bar;
}

} // namespace

// The widgets must exist before Form_Load fills them and before the connections are made.
// m_progress is a child of the window, so it is deleted with it.
frmPellaxis::frmPellaxis(const qv::AppContext& context, JobRunner runner, QWidget* parent)
    : QWidget(parent), m_context(context), m_runner(std::move(runner)),
      m_progress(new JobProgressSignals(this))
{
    buildLayout();
    connect(cmdExecute, &QPushButton::clicked, this, &frmPellaxis::cmdExecute_Click);
    // The job's progress reaches these in the window's thread, at most every
    // qv::ProgressIntervalMs.
    connect(m_progress, &JobProgressSignals::statusChanged, this, &frmPellaxis::ShowStatus);
    connect(m_progress, &JobProgressSignals::databaseProgressChanged, this, &frmPellaxis::setDatabaseProgress);
    connect(m_progress, &JobProgressSignals::executeProgressChanged, this, &frmPellaxis::setExecuteProgress);
    // The name of the user being loaded goes straight to the label, with no "Current User:"
    // prefix.
    connect(m_progress, &JobProgressSignals::loadingChanged, lblLoading, &QLabel::setText);
    Form_Load();
}

// m_thread is non-null only between startJob and jobDone.
frmPellaxis::~frmPellaxis()
{
    // The window cannot close while a job runs, but its owner may still destroy it.
    if (m_thread) {
        // Blocks until m_runner returns, because the worker writes m_result and uses m_progress,
        // both of which belong to this window.
        m_thread->wait();
        delete m_thread;
    }
    // The override cursor is counted by Qt, so it is restored once for the one override ShowStatus
    // set.
    if (m_pointerBusy)
        QGuiApplication::restoreOverrideCursor();
}

// Each radio button's index in its array is also its id in its button group. ReadJobSettings and
// WriteJobSettings use that same index for the saved universe.
void frmPellaxis::buildLayout()
{
    setWindowTitle(ProgramTitle);

    SSFrame1 = new QGroupBox(u"Set the universe to process"_s, this);
    optUniverse[0] = new QRadioButton(u"Full Universe"_s, SSFrame1);
    // The caption's gap once held the first box; here the boxes sit in a layout beside it.
    optUniverse[1] = new QRadioButton(u"Range of users from:"_s, SSFrame1);
    lblTo = new QLabel(u"to:"_s, SSFrame1);
    optUniverse[2] = new QRadioButton(u"Multiple Networks:"_s, SSFrame1);
    txtStart = new QLineEdit(SSFrame1);
    txtEnd = new QLineEdit(SSFrame1);
    comboNetworks = new QComboBox(SSFrame1);
    comboNetworks->setMinimumContentsLength(24);
    chkMultCreateOnly = new QCheckBox(u"Only Create"_s, SSFrame1);
    imgLogo = new QLabel(SSFrame1);
    // The button group makes the three choices exclusive, so exactly one stays checked.
    auto* universeGroup = new QButtonGroup(this);
    for (int i = 0; i < int(optUniverse.size()); ++i)
        universeGroup->addButton(optUniverse[i], i);
    optUniverse[0]->setChecked(true);

    // Each box is wide enough for nine digits.
    for (QLineEdit* number : {txtStart, txtEnd})
        number->setMaximumWidth(number->fontMetrics().horizontalAdvance(u"000000000"_s));
    auto* range = new QHBoxLayout;
    range->addWidget(optUniverse[1]);
    range->addWidget(txtStart);
    range->addWidget(lblTo);
    range->addWidget(txtEnd);
    range->addStretch(1);
    auto* networks = new QHBoxLayout;
    networks->addWidget(optUniverse[2]);
    networks->addWidget(comboNetworks, 1);
    networks->addWidget(chkMultCreateOnly);
    auto* frame1 = new QGridLayout(SSFrame1);
    frame1->addWidget(optUniverse[0], 0, 0);
    frame1->addLayout(range, 1, 0);
    frame1->addLayout(networks, 2, 0);
    // The logo spans all three rows on the right; Form_Load hides it when there is no picture.
    frame1->addWidget(imgLogo, 0, 1, 3, 1, Qt::AlignTop | Qt::AlignRight);
    frame1->setColumnStretch(0, 1);

    SSFrame2 = new QGroupBox(u"Set the database creation rules"_s, this);
    optFresh[0] = new QRadioButton(
        u"Create fresh database and update with any new data   (Warning! This erases current database!)"_s,
        SSFrame2);
    optFresh[1] = new QRadioButton(u"Update existing database with any new data"_s, SSFrame2);
    chkMaster = new QCheckBox(u"Update Master database with UserDefs.Prn"_s, SSFrame2);
    auto* freshGroup = new QButtonGroup(this);
    freshGroup->addButton(optFresh[0], 0);
    freshGroup->addButton(optFresh[1], 1);
    optFresh[0]->setChecked(true);
    chkMaster->setChecked(true);
    auto* frame2 = new QVBoxLayout(SSFrame2);
    frame2->addWidget(optFresh[0]);
    frame2->addWidget(optFresh[1]);
    frame2->addWidget(chkMaster);

    SSFrame3 = new QGroupBox(u"Process database"_s, this);
    cmdExecute = new QPushButton(ExecuteCaption, SSFrame3);
    lblLoading = new QLabel(u"Current User:"_s, SSFrame3);
    // However long a status (a failure's whole message), the window keeps its width.
    lblMessage = new ElidingLabel(u"Status:"_s, SSFrame3);
    lblDatabase = new QLabel(u"Database:"_s, SSFrame3);
    progDatabase = newProgressBar(SSFrame3);
    lblData = new QLabel(SSFrame3);
    progExecute = newProgressBar(SSFrame3);
    lblExecute = new QLabel(SSFrame3);
    // Each label is wide enough for " 100% ", so the layout does not shift as the percentage
    // grows.
    for (QLabel* percent : {lblData, lblExecute})
        percent->setMinimumWidth(percent->fontMetrics().horizontalAdvance(u" 100% "_s));
    auto* frame3 = new QGridLayout(SSFrame3);
    // The button spans the rows of the status lines and the first bar.
    frame3->addWidget(cmdExecute, 0, 0, 3, 1, Qt::AlignTop);
    frame3->addWidget(lblLoading, 0, 1, 1, 3);
    frame3->addWidget(lblMessage, 1, 1, 1, 3);
    frame3->addWidget(lblDatabase, 2, 1);
    frame3->addWidget(progDatabase, 2, 2);
    frame3->addWidget(lblData, 2, 3);
    frame3->addWidget(progExecute, 3, 2);
    frame3->addWidget(lblExecute, 3, 3);
    frame3->setColumnStretch(2, 1);

    auto* main = new QVBoxLayout(this);
    main->addWidget(SSFrame1);
    main->addWidget(SSFrame2);
    main->addWidget(SSFrame3);
}

// m_iniDir stays empty when the INI folder was refused, but readNetDir never reaches this path in
// that case.
QString frmPellaxis::qvnetIniPath() const
{
    return qv::iniFilePath(m_iniDir, u"QVNET.INI"_s);
}

// Leaves either m_netDir set with m_netDirRefusal empty, or m_netDir empty with the reason in
// m_netDirRefusal. It runs at load and again on every Execute, so an edit to QVNET.INI in between
// is picked up.
void frmPellaxis::readNetDir()
{
    if (!m_iniPathRefusal.isEmpty()) {
        m_netDir.clear();
        m_netDirRefusal = m_iniPathRefusal;
        return;
    }
    const qv::Expected<QString> netDir = qv::IniFile(qvnetIniPath()).read(u"MAIN"_s, u"NETDIR"_s);
    m_netDir = netDir ? qv::netDirSetting(*netDir) : QString();
    m_netDirRefusal =
        netDir ? QString()
               : qv::thenSentence(netDir.error(),
                                  u"Tessaron can run no job without the network folder (NETDIR) that file sets."_s);
}

// The reason is prompted and also stays in the status line once the prompt has been closed.
void frmPellaxis::refuseJob(const QString& why)
{
    m_context.prompter->message(qv::PromptKind::Critical, ProgramTitle, why);
    ShowStatus(why);
}

// A refusal recorded by readNetDir wins; otherwise the setting is passed to NetDirFolder together
// with the INI path.
qv::Expected<QString> frmPellaxis::netDirFolder() const
{
    if (!m_netDirRefusal.isEmpty())
        return qv::Expected<QString>::failure(m_netDirRefusal);
    return NetDirFolder(m_netDir, qvnetIniPath());
}

// The order matters: NETDIR is read before the network list in it, and the saved choices are
// applied before the stamp and history checks, so a history database in NETDIR can override them.
void frmPellaxis::Form_Load()
{
    const QString& programDir = m_context.programDir;
    // On failure m_iniDir stays empty and the reason is kept; readNetDir then turns it into the
    // refusal for NETDIR.
    const qv::Expected<QString> iniDir = qv::iniFolder(programDir, QString());
    if (iniDir)
        m_iniDir = *iniDir;
    else
        m_iniPathRefusal = qv::iniPathRefusedText(iniDir.error(), u"Tessaron can run no job."_s);

    // The logo is read as every picture is (within its bound, decoded from the bytes read); one
    // that cannot be shown, or anything at its name that is no file, is named, and the window goes
    // on without it.
    const QString logo = qv::resolvePath(programDir + LogoFileName);
    QImage picture;
    // When nothing is at the logo's name there is no prompt; the logo is simply hidden.
    if (!qv::lookAtName(logo).nothing()) {
        const qv::Expected<QImage> read = qv::readPicture(logo);
        if (read)
            picture = *read;
        else
            m_context.prompter->message(qv::PromptKind::Exclamation, ProgramTitle,
                                        qv::thenSentence(read.error(), u"The window is shown without its logo."_s));
    }
    // The picture is null both when no logo exists and when reading it failed.
    if (!picture.isNull()) {
        imgLogo->setPixmap(QPixmap::fromImage(picture));
        imgLogo->raise();
        imgLogo->show();
    } else {
        imgLogo->hide();
    }

    readNetDir();
    if (!m_netDirRefusal.isEmpty())
        refuseJob(m_netDirRefusal);
    // Saves of an earlier run that was killed leave their temporary files behind.
    qv::removeStaleTemporaryFiles(qv::siteWriteFolders(programDir, m_iniDir, m_netDir));
    loadNetworkList();
    // The first listed network is selected; the combo only shows the networks, and every network
    // in m_networks goes into the request.
    if (comboNetworks->count() > 0)
        comboNetworks->setCurrentIndex(0);
    ReadJobSettings();

    // There is something to update when this program folder's job stamped it or when NETDIR holds
    // the history database (another program folder's job made it). With the history database there
    // the update is chosen, whatever the settings say: its erasing create is only ever chosen by hand.
    const QString stampPath = qv::resolvePath(programDir + UpdatedStampFileName);
    const qv::Expected<std::optional<QString>> stamped = ReadUpdatedStamp(stampPath);
    if (!stamped)
        m_context.prompter->message(qv::PromptKind::Exclamation, ProgramTitle,
                                    qv::thenSentence(stamped.error(), u"The time of the last update is not shown."_s));
    // A stamp that could not be read is treated as no stamp: the title stays plain and the stamp
    // cannot enable an update.
    const std::optional<QString> stamp = stamped ? *stamped : std::nullopt;
    if (stamp)
        setWindowTitle(ProgramTitle + *stamp);
    const auto netDir = netDirFolder();
    const bool history = netDir && qv::HistoryReader::exists(*netDir);
    // With neither a stamp nor a history database there is nothing to update, so only the fresh
    // create can be chosen.
    if (!stamp && !history)
        optFresh[1]->setEnabled(false);
    if (history)
        optFresh[1]->setChecked(true);
    // APPS.NO's presence keeps application names out of the history; anything else at its name is
    // said, and the names are loaded.
    const qv::NameLook noAppNames = qv::lookAtName(programDir + NoAppNamesFileName);
    // Only a file at the name turns application names off. A folder or anything else there is
    // reported below, and the names stay on.
    m_useAppNames = !noAppNames.file();
    if (!noAppNames.file() && !noAppNames.nothing())
        m_context.prompter->message(qv::PromptKind::Exclamation, ProgramTitle,
                                    noAppNames.said() + u", not the file whose presence keeps application names "_s
                                                        u"out of the history; application names are loaded."_s);
    const qv::Expected<int> keyCodeLimit = ReadKeyCodeLimit(qv::resolvePath(programDir + KeyLimitFileName));
    if (!keyCodeLimit)
        m_context.prompter->message(
            qv::PromptKind::Exclamation, ProgramTitle,
            qv::thenSentence(keyCodeLimit.error(), u"Key codes up to %1 are loaded."_s.arg(qv::DefaultKeyCodeLimit)));
    // The default applies whenever the file cannot be read, as the prompt above tells the user.
    m_keyCodeLimit = keyCodeLimit ? *keyCodeLimit : qv::DefaultKeyCodeLimit;
}

// An absent list (no entries read, no error) gives no prompt. A list that cannot be read gives a
// prompt. In both cases m_networks stays empty.
void frmPellaxis::loadNetworkList()
{
    const auto netDir = netDirFolder();
    if (netDir) {
        const auto entries = tessaron::ReadNetworkList(*netDir + NetworkListFileName);
        if (!entries)
            m_context.prompter->message(qv::PromptKind::Exclamation, ProgramTitle,
                                        qv::thenSentence(entries.error(), u"No network is listed to merge."_s));
        else if (entries.value())
            m_networks = *entries.value();
        for (const NetworkEntry& network : m_networks)
            comboNetworks->addItem(network.folder);
    }
    // Without a usable list there is nothing to merge.
    if (m_networks.isEmpty()) {
        optUniverse[2]->setEnabled(false);
        comboNetworks->setEnabled(false);
        chkMultCreateOnly->setEnabled(false);
        comboNetworks->addItem(m_netDir);
    }
}

// A missing settings file yields no settings and keeps the defaults from buildLayout. The saved
// universe and fresh values are used directly as array indices.
void frmPellaxis::ReadJobSettings()
{
    const QString path = m_context.programDir + JobSettingsFileName;
    const qv::Expected<std::optional<JobSettings>> read = tessaron::ReadJobSettings(path);
    if (!read) {
        m_context.prompter->message(qv::PromptKind::Exclamation, ProgramTitle,
                                    qv::thenSentence(read.error(), u"The window starts with its own choices."_s));
        return;
    }
    const std::optional<JobSettings>& settings = *read;
    if (!settings)
        return;
    optUniverse[std::size_t(settings->universe)]->setChecked(true);
    txtStart->setText(settings->startText);
    txtEnd->setText(settings->endText);
    optFresh[std::size_t(settings->fresh)]->setChecked(true);
    chkMaster->setChecked(settings->updateMaster);
}

// The checked button's index becomes the universe, matching the group ids and ReadJobSettings'
// indexing.
qv::Status frmPellaxis::WriteJobSettings()
{
    JobSettings settings;
    for (std::size_t i = 0; i < optUniverse.size(); ++i) {
        if (optUniverse[i]->isChecked())
            settings.universe = int(i);
    }
    settings.startText = txtStart->text();
    settings.endText = txtEnd->text();
    settings.updateMaster = chkMaster->isChecked();
    return tessaron::WriteJobSettings(m_context.programDir + JobSettingsFileName, settings);
}

// The tooltip carries the full text, because the label elides long statuses. The first status
// shown during a job sets the wait cursor; m_pointerBusy keeps the override from being stacked on
// later calls.
void frmPellaxis::ShowStatus(const QString& text)
{
    lblMessage->setText(u"Status: "_s + text);
    lblMessage->setToolTip(lblMessage->text());
    if (m_jobRunning && !m_pointerBusy) {
        QGuiApplication::setOverrideCursor(Qt::WaitCursor);
        m_pointerBusy = true;
    }
}

// Does nothing while a job runs, so jobDone must clear m_jobRunning first.
void frmPellaxis::RestorePointer()
{
    if (!m_jobRunning && m_pointerBusy) {
        QGuiApplication::restoreOverrideCursor();
        m_pointerBusy = false;
    }
}

// A percent outside 0 to 100 only pins the bar; the label still shows the raw number.
void frmPellaxis::setDatabaseProgress(int percent)
{
    progDatabase->setValue(qBound(0, percent, 100));
    lblData->setText(percentText(percent));
}

void frmPellaxis::setExecuteProgress(int percent)
{
    progExecute->setValue(qBound(0, percent, 100));
    lblExecute->setText(percentText(percent));
}

// When Full Universe is checked the request keeps its default universe. netDir is not set here;
// cmdExecute_Click fills it in after checking NETDIR.
JobRequest frmPellaxis::jobRequest() const
{
    JobRequest request;
    request.programDir = m_context.programDir;
    if (optUniverse[1]->isChecked())
        request.universe = Universe::Range;
    else if (optUniverse[2]->isChecked())
        request.universe = Universe::MultipleNetworks;
    request.startText = txtStart->text();
    request.endText = txtEnd->text();
    request.createFresh = optFresh[0]->isChecked();
    request.createOnly = chkMultCreateOnly->isChecked();
    request.updateMaster = chkMaster->isChecked();
    request.networks = m_networks;
    request.keyCodeLimit = m_keyCodeLimit;
    request.useAppNames = m_useAppNames;
    request.now = m_context.now;
    return request;
}

void frmPellaxis::cmdExecute_Click()
{
    qv::Prompter& prompter = *m_context.prompter;
    // NETDIR is read again, so the check below sees QVNET.INI as it is now.
    readNetDir();
    if (optUniverse[1]->isChecked()) {
        if (const auto message = RangeCheckMessage(txtStart->text(), txtEnd->text())) {
            prompter.message(qv::PromptKind::Information, ProgramTitle, *message);
            return;
        }
    }
    // After a job has run, the button is Close and a click closes the window.
    if (cmdExecute->text() == CloseCaption) {
        close();
        return;
    }

    // Nothing is touched, nor the erase asked about, before the job is known to be able to run.
    JobRequest request = jobRequest();
    const auto netDir = netDirFolder();
    if (!netDir) {
        refuseJob(netDir.error());
        return;
    }
    request.netDir = *netDir;
    // A database whose save was cut short is checked whole while the job is checked: the window
    // shows how far that has come.
    const qv::WholeCheckProgress checking([this](const QString& file, int percent) {
        if (percent == 0)
            ShowStatus(u"Checking "_s + file);
        setDatabaseProgress(percent);
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    });
    if (const qv::Status checked = CheckJob(request); !checked) {
        refuseJob(checked.error());
        return;
    }

    // From here the disabled button also makes closeEvent refuse to close until the job is
    // confirmed or abandoned.
    cmdExecute->setEnabled(false);
    if (request.createFresh) {
        LostHistory lost;
        // The history to be lost is counted only when no networks are merged; for a merge the
        // confirmation gets an empty count.
        if (!request.mergesNetworks())
            waitFor([&lost, &request] { lost = CountLostHistory(request.netDir); });
        const int answer = prompter.message(qv::PromptKind::Critical, ProgramTitle,
                                            ConfirmationText(request, lost), qv::PromptButtons::YesNo);
        // Any answer but Yes gives the button back with nothing touched.
        if (answer != qv::AnswerYes) {
            cmdExecute->setEnabled(true);
            return;
        }
    } else if (!request.changesNothing()) {
        // An update that reads every log of some users again says so first; a history that cannot
        // be read is left to the job, which names it.
        qv::Expected<int> reloaded = 0;
        waitFor([&reloaded, &request] { reloaded = UsersToReload(request); });
        if (reloaded && *reloaded > 0 &&
            prompter.message(qv::PromptKind::Question, ProgramTitle,
                             ReloadNotice(*reloaded) + u"\r\rDo you wish to proceed?"_s,
                             qv::PromptButtons::YesNo) != qv::AnswerYes) {
            cmdExecute->setEnabled(true);
            return;
        }
    }
    startJob(request);
}

// Runs work on a new thread while a local event loop keeps the window painting. It returns only
// after the thread ends, so the references the callers' lambdas capture stay valid throughout.
void frmPellaxis::waitFor(const std::function<void()>& work)
{
    QEventLoop waiting;
    QThread* working = QThread::create(work);
    connect(working, &QThread::finished, &waiting, &QEventLoop::quit);
    QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    working->start();
    waiting.exec();
    // finished can be delivered just before the thread has fully stopped, so it is joined before
    // being deleted.
    working->wait();
    delete working;
    QGuiApplication::restoreOverrideCursor();
}

// The request is copied into the lambda, so the worker keeps it after the caller's copy is gone.
// m_result is written on the worker and read only in jobDone, after finished.
void frmPellaxis::startJob(const JobRequest& request)
{
    m_jobRunning = true;
    // With m_jobRunning already set, this empty status turns on the wait cursor.
    ShowStatus(QString());
    m_thread = QThread::create([this, request] { m_result = m_runner(request, *m_progress); });
    connect(m_thread, &QThread::finished, this, &frmPellaxis::jobDone);
    m_thread->start();
}

void frmPellaxis::jobDone()
{
    // deleteLater defers the deletion to the event loop instead of deleting the thread inside the
    // handler of its own signal. Clearing m_thread keeps the destructor from waiting on it.
    m_thread->deleteLater();
    m_thread = nullptr;
    m_progress->flush(); // the job's last progress, before the result replaces it
    // A failed job leaves both bars where they stopped; otherwise both show 100%.
    if (m_result.outcome != JobResult::Outcome::Failed) {
        setDatabaseProgress(100);
        setExecuteProgress(100);
    }
    ShowStatus(m_result.finalStatus());
    // Must precede RestorePointer, which acts only when no job is running.
    m_jobRunning = false;
    RestorePointer();
    // The next click on the button closes the window instead of running another job.
    cmdExecute->setText(CloseCaption);
    cmdExecute->setEnabled(true);
    const QString problems = m_result.problemMessage();
    if (!problems.isEmpty())
        m_context.prompter->messageWithDetails(m_result.problemKind(), ProgramTitle, problems,
                                               m_result.problemDetails());
    // Emitted last, after any problems prompt has been dismissed.
    Q_EMIT jobFinished();
}

// A disabled button means a job or its confirmation is under way, so closing is refused with a
// beep.
void frmPellaxis::closeEvent(QCloseEvent* event)
{
    if (!cmdExecute->isEnabled()) {
        QApplication::beep();
        event->ignore();
        return;
    }
    // The window closes all the same; settings that could not be kept are said (the old file
    // stays as it was), a restore marker that could not be written only leaves the console as it is.
    if (const qv::Status saved = WriteJobSettings(); !saved)
        m_context.prompter->message(
            qv::PromptKind::Exclamation, ProgramTitle,
            u"The settings of this window could not be saved for the next start.\r\r"_s + saved.error());
    (void)qv::writeRestoreMarker(m_context.programDir);
    event->accept();
}

} // namespace tessaron
