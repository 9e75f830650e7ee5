/*
 * A modal dialog runs one disk operation, chosen by the setup's mode: making installation
 * diskettes one after another, upgrading or customising from a disk, or finding a user by name.
 * The constructor builds the widgets and calls Form_Load. Form_Load translates the form, proposes
 * the folder stored under MAIN/DISKLOC (or the removable media) and puts in the mode's texts.
 * cmdOp_Click dispatches on the mode to MakeInstallationDisk, applyDisk or the setup's
 * searchRoster callback. Long steps lock the controls, report progress in lblStatus and yield to
 * the event loop so it repaints, then unlock.
 */
#include "frmDiskOp.h"

#include "DiskPath.h"
#include "EventHook.h"
#include "common/IniFile.h"
#include "common/files/Paths.h"
#include "common/Prompter.h"
#include "common/UserSearch.h"
#include "common/ui/TranslateForm.h"

#include <QApplication>
#include <QFocusEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace corvanta {

namespace {

QLabel* boldLabel(const QString& text, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    QFont font = label->font();
    font.setBold(true);
    // Scales the font by 9.75/8.25, so an 8.25-point font becomes 9.75 points.
    font.setPointSizeF(font.pointSizeF() * 9.75 / 8.25);
    label->setFont(font);
    return label;
}

void setBold(QWidget* widget, bool bold)
{
    QFont font = widget->font();
    font.setBold(bold);
    widget->setFont(font);
}

// Runs pending events so that a new status text paints before the next blocking step. Pending
// clicks are handled here too, which is why the long operations disable their controls first.
void yield()
{
    QCoreApplication::processEvents();
}

// Title, prompt (empty: keep the design-time one), button and hint of a mode.
struct ModeTexts
{
    QString title;
    QString prompt;
    QString button;
    QString hint;
};

// Any mode other than the three named ones gets the upgrade texts. Customize and upgrade give an
// empty prompt, so Label4 keeps its own text.
ModeTexts modeTexts(int mode, const qv::Language& language)
{
    switch (mode) {
    case DiskOpInstallDisks: {
        // The texts are those of diskette 1, the number Form_Load always starts from.
        const InstallDiskTexts texts = installDiskTexts(1, language, true);
        return {texts.title, texts.prompt, texts.button, texts.hint};
    }
    case DiskOpSearch:
        return {language.text(60, u"Search For a User by Name"_s),
                language.text(61, u"Enter as much of the name as you know:"_s),
                language.text(63, u"Search"_s), language.text(62, u"Click 'Search' to start."_s)};
    case DiskOpCustomize:
        return {language.text(13, u"Dalvento System Upgrade"_s),
                {},
                language.text(17, u"Customize System"_s),
                language.text(15, u"Click 'Customize System' to start."_s)};
    default:
        return {language.text(13, u"Dalvento System Upgrade"_s),
                {},
                language.text(17, u"Upgrade System"_s),
                language.text(15, u"Click 'Upgrade System' to start."_s)};
    }
}

} // namespace

frmDiskOp::frmDiskOp(DiskOpSetup setup, QWidget* parent) : QDialog(parent), m_setup(std::move(setup))
{
    // Bold is set on the whole dialog so the children inherit it. The lines below turn it off
    // again for the plain labels and the line edit.
    setModal(true);
    QFont formFont = font();
    formFont.setBold(true);
    setFont(formFont);

    frameOp = new QGroupBox(this);
    Label9 = boldLabel(u"Step 1:"_s, frameOp);
    Label9->setProperty("tag", u"170"_s);
    Label4 = new QLabel(u"Enter the path to your diskette below:"_s, frameOp);
    Label4->setProperty("tag", u"14"_s);
    txtSearch = new QLineEdit(frameOp);
    cmdBrowse = new QToolButton(frameOp);
    cmdBrowse->setText(u"..."_s);
    cmdBrowse->setToolTip(u"Choose a folder"_s);
    Label8 = boldLabel(u"Step 2:"_s, frameOp);
    Label8->setProperty("tag", u"171"_s);
    Label5 = new QLabel(frameOp);
    cmdOp = new QPushButton(frameOp);
    Label7 = boldLabel(u"Status:"_s, frameOp);
    lblStatus = new QLabel(u"Ready"_s, frameOp);
    lblStatus->setProperty("tag", u"203"_s);
    cmdClose = new QPushButton(u"Close"_s, frameOp);
    cmdClose->setProperty("tag", u"8"_s);
    for (QLabel* normal : {Label4, Label5, lblStatus}) {
        setBold(normal, false);
    }
    setBold(txtSearch, false);
    for (QPushButton* button : {cmdOp, cmdClose}) {
        // With no default or auto-default button, Return in txtSearch reaches cmdOp_Click only
        // through returnPressed, never through a button press as well.
        button->setAutoDefault(false);
        button->setDefault(false);
    }

    auto* grid = new QGridLayout(frameOp);
    grid->addWidget(Label9, 0, 0);
    grid->addWidget(Label4, 0, 1, 1, 2);
    auto* pathRow = new QHBoxLayout;
    pathRow->addWidget(txtSearch);
    pathRow->addWidget(cmdBrowse);
    grid->addLayout(pathRow, 1, 1, 1, 2);
    grid->addWidget(Label8, 2, 0);
    grid->addWidget(Label5, 2, 1);
    grid->addWidget(cmdOp, 2, 2);
    auto* statusRow = new QHBoxLayout;
    statusRow->addWidget(Label7);
    statusRow->addWidget(lblStatus, 1);
    statusRow->addWidget(cmdClose);
    grid->addLayout(statusRow, 3, 0, 1, 3);
    grid->setColumnStretch(1, 1);
    auto* outer = new QVBoxLayout(this);
    outer->addWidget(frameOp);
    resize(442, 176);

    connect(cmdOp, &QPushButton::clicked, this, &frmDiskOp::cmdOp_Click);
    connect(cmdClose, &QPushButton::clicked, this, &frmDiskOp::cmdClose_Click);
    connect(txtSearch, &QLineEdit::returnPressed, this, &frmDiskOp::cmdOp_Click);
    connect(cmdBrowse, &QToolButton::clicked, this, &frmDiskOp::cmdBrowse_Click);
    // Focus that comes by the keyboard or with the window would select the whole path; the caret
    // goes after its last character instead, so that typing adds to it.
    EventHook::install(txtSearch, QEvent::FocusIn, [this](QEvent* event) {
        // The caret move is queued, so it runs after the line edit has handled the focus-in and
        // selected its text. Returning false lets the event go on to the line edit.
        if (static_cast<QFocusEvent*>(event)->reason() != Qt::MouseFocusReason)
            QMetaObject::invokeMethod(
                txtSearch, [this] { txtSearch->end(false); }, Qt::QueuedConnection);
        return false;
    });
    Form_Load();
}

void frmDiskOp::Form_Load()
{
    const qv::Language& language = m_setup.language;
    qv::TranslateForm(this, language);

    // A read failure leaves the location empty and is reported below. An empty or blank stored
    // value falls back to the removable media path.
    const qv::Expected<QString> saved = qv::readIniValue(qv::IniFile(m_setup.qvnetIniPath), u"MAIN"_s, u"DISKLOC"_s);
    QString location = saved ? *saved : QString();
    if (location.trimmed().isEmpty())
        location = m_setup.removableMedia;
    txtSearch->setText(location);
    txtSearch->end(false);

    const ModeTexts texts = modeTexts(m_setup.mode, language);
    setWindowTitle(texts.title);
    // The message appears only when the read failed, not when the value was merely blank. It names
    // the folder being proposed, if any.
    if (!saved && m_setup.prompter)
        m_setup.prompter->message(qv::PromptKind::Exclamation, windowTitle(),
                                  saved.error() + u"\r\rThe folder last used is not known; "_s +
                                      (location.isEmpty() ? u"none is proposed."_s : location + u" is proposed."_s));
    if (!texts.prompt.isEmpty())
        Label4->setText(texts.prompt);
    cmdOp->setText(texts.button);
    Label5->setText(texts.hint);
    // Every load starts the installation set at diskette 1.
    InstallDiskNumber = 1;
    if (m_setup.mode == DiskOpSearch) {
        // In search mode the field takes a name, not a folder, so the proposed path is cleared and
        // browsing is hidden.
        txtSearch->clear();
        cmdBrowse->hide();
    }
    if (language.active()) {
        setBold(cmdOp, false);
        setBold(Label8, true);
        setBold(Label9, true);
    }
    txtSearch->setFocus();
}

void frmDiskOp::cmdOp_Click()
{
    switch (m_setup.mode) {
    case DiskOpUpgrade:
        applyDisk(DiskKind::Upgrade);
        break;
    case DiskOpInstallDisks:
        MakeInstallationDisk();
        break;
    case DiskOpCustomize:
        applyDisk(DiskKind::Customize);
        break;
    case DiskOpSearch:
        // Without a match the roster stays where it was and the window says so.
        if (m_setup.searchRoster && !m_setup.searchRoster(txtSearch->text())) {
            showStatus(qv::noUserAtOrAfterText(txtSearch->text()));
            break;
        }
        // After a match, the roster already sits on the user, and the dialog closes with accept.
        accept();
        break;
    default:
        break;
    }
}

void frmDiskOp::cmdClose_Click()
{
    reject();
}

void frmDiskOp::cmdBrowse_Click()
{
    if (!m_setup.prompter)
        return;
    const QString chosen = m_setup.prompter->folderName(u"Choose the diskette folder"_s,
                                                        qv::resolvePath(typedFolder(txtSearch->text())));
    if (!chosen.isEmpty())
        txtSearch->setText(withClosingSeparator(chosen));
}

QString frmDiskOp::diskPath()
{
    // Normalises the field in place, so that the value later saved under DISKLOC ends with a
    // separator too.
    const QString path = withClosingSeparator(txtSearch->text());
    if (path != txtSearch->text())
        txtSearch->setText(path);
    return path;
}

void frmDiskOp::showStatus(const QString& text)
{
    lblStatus->setText(text);
    yield();
}

void frmDiskOp::CopyFileToDisk(const QString& fileName)
{
    // Only shows the file being copied. The copying itself is done by the caller's copy routine,
    // which calls this for each file.
    lblStatus->setText(copyingFileStatus(fileName, m_setup.language));
    yield();
    yield();
}

void frmDiskOp::inform(const QString& text)
{
    if (m_setup.prompter)
        m_setup.prompter->message(qv::PromptKind::Information, windowTitle(), text);
}

void frmDiskOp::saveDiskLocation()
{
    // Stores whatever the field holds at that moment. A failed write is reported but does not
    // change the operation's outcome.
    const qv::Status saved =
        qv::IniFile(m_setup.qvnetIniPath).write(u"MAIN"_s, u"DISKLOC"_s, txtSearch->text());
    if (!saved && m_setup.prompter)
        m_setup.prompter->message(qv::PromptKind::Exclamation, windowTitle(), saved.error());
}

void frmDiskOp::setInstallTexts(const InstallDiskTexts& texts)
{
    setWindowTitle(texts.title);
    Label4->setText(texts.prompt);
    cmdOp->setText(texts.button);
    Label5->setText(texts.hint);
}

void frmDiskOp::MakeInstallationDisk()
{
    const qv::Language& language = m_setup.language;
    // Both buttons stay disabled until every path below re-enables them, so a click handled during
    // yield cannot start a second diskette.
    cmdOp->setEnabled(false);
    cmdClose->setEnabled(false);
    lblStatus->setText(checkingForDiskStatus(language));
    const QString target = diskPath();
    yield();

    const InstallDiskResult result = writeInstallDisk(InstallDiskNumber, m_setup.netDir, typedFolder(target),
                                                      [this](const QString& name) { CopyFileToDisk(name); });
    if (!result.ok()) {
        lblStatus->setText(readyStatus(language));
        inform(installDiskFailureMessage(result, target, m_setup.netDir, language));
        // The path is remembered whether the diskette was made or not.
        saveDiskLocation();
        lblStatus->setText(readyStatus(language));
        cmdOp->setEnabled(true);
        cmdClose->setEnabled(true);
        return;
    }
    saveDiskLocation();
    // After the last diskette of the set, the texts and the counter go back to diskette 1, ready
    // for another set. For example, with a count of 3, diskette 3 resets the counter to 1.
    if (InstallDiskNumber >= InstallDiskCount) {
        lblStatus->setText(readyStatus(language));
        setInstallTexts(installDiskTexts(1, language));
        InstallDiskNumber = 1;
        cmdOp->setEnabled(true);
        cmdClose->setEnabled(true);
        yield();
        inform(installSetCreatedMessage(language));
        return;
    }
    // Otherwise the dialog moves on to the next diskette. For example, with diskette 1 made, the
    // message names 1, the counter becomes 2 and the texts ask for diskette 2.
    const int made = InstallDiskNumber;
    inform(installDiskCreatedMessage(made, language));
    InstallDiskNumber = made + 1;
    lblStatus->setText(installDiskMadeStatus(made, language));
    setInstallTexts(installDiskTexts(InstallDiskNumber, language));
    cmdOp->setEnabled(true);
    cmdClose->setEnabled(true);
    yield();
}

void frmDiskOp::applyDisk(DiskKind kind)
{
    const UpgradeTexts texts = upgradeTexts(kind, m_setup.language);
    const QString ready = readyStatus(m_setup.language);
    // An upgrade remembers its disk path however it ends; a customisation never does.
    const auto finish = [&](const QString& message) {
        lblStatus->setText(ready);
        EnableDiskOpControls(true);
        yield();
        if (!message.isEmpty())
            inform(message);
        if (kind == DiskKind::Upgrade)
            saveDiskLocation();
    };

    EnableDiskOpControls(false);
    const QString path = diskPath();
    const QString disk = typedFolder(path);
    showStatus(texts.checking);
    // A marker that is there and no file is said with why the disk is not taken.
    if (const qv::NameLook marker = diskMarker(disk, kind); !marker.file())
        return finish(marker.nothing() ? texts.markerMissing(path)
                                       : texts.markerMissing(path) + QChar(13) + marker.said() + u'.');

    // Yes to the scope question means every slot, and No means only the slots in use. Cancel never
    // opens this dialog.
    const bool allSlots = m_setup.scopeAnswer == qv::AnswerYes;
    const DiskPlan plan = planDiskCopy(disk, m_setup.masterDbName);
    // Without a prompter, the plan counts as declined, and nothing is copied.
    if (!m_setup.prompter || m_setup.prompter->message(qv::PromptKind::Question, windowTitle(),
                                                       diskPlanQuestion(plan, m_setup.netDir, kind, allSlots),
                                                       qv::PromptButtons::YesNo) != qv::AnswerYes)
        return finish({});

    showStatus(texts.copying);
    const QString CR = QString(QChar(13));
    // Files are copied before distribution, and a failed copy ends the operation before any user
    // is touched.
    if (const qv::Status copied = copyDiskFiles(disk, m_setup.netDir, plan.copy,
                                                [this](const QString& name) { CopyFileToDisk(name); });
        !copied)
        return finish(texts.failed(path) + CR + CR + copied.error());

    showStatus(texts.distributing);
    const auto distributed = distributeToUsers(m_setup.netDir, m_setup.masterDbName, kind, allSlots);
    if (!distributed)
        return finish(texts.failed(path) + CR + CR + distributed.error());
    finish(distributionReport(texts.complete, distributed.value()));
}

void frmDiskOp::EnableDiskOpControls(bool enabled)
{
    // Every child widget is switched except the status caption, the status label and the frame.
    // Disabling the frame would disable all of its children, the status label included.
    for (QWidget* control : findChildren<QWidget*>()) {
        if (control != Label7 && control != lblStatus && control != frameOp)
            control->setEnabled(enabled);
    }
}

} // namespace corvanta
