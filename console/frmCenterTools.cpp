// The main window's tools: the notes commands, the administrator's guide and the disk
// operations (installation disks, upgrade, customisation, user search, archive).
#include "Corvanta1.h"
#include "Roster.h"
#include "RosterQueries.h"
#include "common/files/FileOpen.h"
#include "common/files/Paths.h"
#include "common/files/UserFolders.h"
#include "common/Strings.h"
#include "common/UserSearch.h"
#include "frmAlert.h"
#include "frmArchive.h"
#include "frmCenter.h"
#include "frmDiskOp.h"

#include <QApplication>
#include <QFile>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <fcntl.h>
#include <memory>
#include <sys/stat.h>

using namespace Qt::StringLiterals;

namespace corvanta {

namespace {

const QString CR = QString(QChar(13));

QString noNewNotesText()
{
    return u"There are no new user notes to read."_s;
}

} // namespace

void frmCenter::connectToolCommands()
{
    const std::pair<QPushButton*, void (frmCenter::*)()> commands[] = {
        {cmdNotes, &frmCenter::cmdNotes_Click},           {cmdReview, &frmCenter::cmdReview_Click},
        {cmdNetKalimbo, &frmCenter::cmdNetKalimbo_Click}, {cmdArchive, &frmCenter::cmdArchive_Click},
        {cmdCreateDisk, &frmCenter::cmdCreateDisk_Click}, {cmdProgUp, &frmCenter::cmdProgUp_Click},
        {cmdSearch, &frmCenter::cmdSearch_Click},         {cmdLaunch[1], &frmCenter::DistributeCustomization},
    };
    for (const auto& [button, handler] : commands) {
        button->setEnabled(true);
        connect(button, &QPushButton::clicked, this, handler);
    }
}

frmAlert* frmCenter::notesWindow() const
{
    return m_notesWindow;
}

void frmCenter::ShowNotesWindow(NotesKind kind, std::shared_ptr<const qv::WritePlace> file)
{
    const ConsoleState& state = m_module.state;
    if (m_notesWindow) {
        if (m_notesWindow->notesPath() == state.NotesFilePath) {
            m_notesWindow->show();
            m_notesWindow->raise();
            m_notesWindow->activateWindow();
            return;
        }
        // Another file: the open window goes first (asking when its edits would be lost), so
        // that one file's text never reaches another.
        if (!m_notesWindow->close())
            return;
    }
    NotesSetup setup;
    setup.path = state.NotesFilePath;
    setup.kind = kind;
    setup.file = std::move(file);
    setup.qvnetIniPath = state.qvnetIniPath();
    setup.userName = lblUser->text();
    setup.language = state.language;
    setup.prompter = m_module.context().prompter;
    setup.site = siteDatabases(state);
    setup.now = m_module.context().now;
    if (kind == NotesKind::UserLog) {
        // The user's log is made again only while the roster's slot still holds this user.
        const int row = currentUserRow();
        const QString userId = Data1 && row >= 0 ? Data1->text(row, u"User_Id"_s) : QString();
        setup.ownerStillHere = [window = QPointer<frmCenter>(this), subDir = lblSubDir->text(), userId] {
            return window && window->m_userDb && slotHoldsUser(*window->m_userDb, subDir, userId);
        };
    }
    m_notesWindow = new frmAlert(setup, this);
    m_notesWindow->show();
}

void frmCenter::cmdNotes_Click()
{
    ConsoleState& state = m_module.state;
    const QString netDir = m_module.netDirPath();
    const qv::NameLook newNotes = qv::lookAtName(netDir + u"NOTES.LOG"_s);
    if (newNotes.file()) {
        QApplication::beep();
        state.NotesFilePath = newNotes.path;
        ShowNotesWindow(NotesKind::NewNotes);
        return;
    }
    const QString fullLog = u"Click OK and you will be presented with the full User Notes Log."_s;
    if (!newNotes.nothing())
        m_module.message(qv::PromptKind::Exclamation, qv::thenSentence(newNotes.refusal(), QString()) + CR + CR + fullLog);
    else
        m_module.message(qv::PromptKind::Information, m_module.text(106, noNewNotesText() + CR + CR + fullLog));
    QApplication::beep();
    state.NotesFilePath = qv::resolvePath(netDir + u"QVNOTES.TXT"_s);
    ShowNotesWindow(NotesKind::AllUsersLog);
}

void frmCenter::cmdReview_Click()
{
    ConsoleState& state = m_module.state;
    // The user's folder is read wherever a link there leads, unless it leads to NETDIR or to
    // another user's folder.
    const qv::UserFolderToRead folder = userFolderToReadOfDir(m_module.netDirPath(), state.CurrentUserDir);
    if (folder.use == qv::UserFolderUse::ReadForNoUser) {
        m_module.message(qv::PromptKind::Exclamation, folder.refusal);
        return;
    }
    // PRNOTES.TXT is looked at, and then read by the window, through the folder so judged, never
    // by its path: a folder swapped for a link meanwhile never lends its notes to this user.
    auto file = std::make_shared<qv::WritePlace>(qv::userFilePlace(folder, u"PRNOTES.TXT"_s));
    struct stat info{};
    const bool there = file->ok() && ::fstatat(file->dirFd(), file->name.constData(), &info, AT_SYMLINK_NOFOLLOW) == 0;
    if (!there) {
        m_module.message(qv::PromptKind::Information, m_module.text(106, noNewNotesText()));
        return;
    }
    if (::fstatat(file->dirFd(), file->name.constData(), &info, 0) == 0 && !S_ISREG(info.st_mode)) {
        m_module.message(qv::PromptKind::Exclamation,
                         u"Cannot read %1: it is %2"_s.arg(file->path, qv::notAFileKind(info.st_mode)));
        return;
    }
    QApplication::beep();
    state.NotesFilePath = file->path;
    ShowNotesWindow(NotesKind::UserLog, std::move(file));
}

void frmCenter::cmdNetKalimbo_Click()
{
    ShowAdminGuide(m_module.context().programDir, openDocument);
}

void frmCenter::cmdArchive_Click()
{
    ArchiveSetup setup;
    setup.programDir = m_module.context().programDir;
    setup.netDir = m_module.netDirPath();
    // Every user folder is walked: the highest user number of Users, read now. A count that
    // cannot be read would leave users out of the archive without a word: it is said instead.
    if (m_userDb) {
        const auto highest = m_userDb->highestUserNumber();
        if (!highest) {
            m_module.message(qv::PromptKind::Exclamation, highest.error());
            return;
        }
        const auto rows = m_userDb->rowCount();
        if (!rows) {
            m_module.message(qv::PromptKind::Exclamation, rows.error());
            return;
        }
        setup.userCount = std::max(*highest, *rows);
    }
    setup.language = m_module.state.language;
    setup.prompter = m_module.context().prompter;
    setup.now = m_module.context().now;
    frmArchive window(setup, this);
    window.exec();
}

void frmCenter::ShowDiskOp(int mode)
{
    ConsoleState& state = m_module.state;
    state.DiskOpMode = mode;
    DiskOpSetup setup;
    setup.mode = mode;
    setup.scopeAnswer = state.DiskOpScopeAnswer;
    setup.netDir = m_module.netDirPath();
    setup.masterDbName = state.MasterDbName;
    setup.qvnetIniPath = state.qvnetIniPath();
    setup.language = state.language;
    setup.prompter = m_module.context().prompter;
    // The user is chosen in last-name order whatever order the roster stands in (another
    // column's sort, a slot given a user since the last sort).
    setup.searchRoster = [this](const QString& text) {
        if (!Data1)
            return false;
        QStringList lastNames;
        for (int row = 0; row < Data1->rowCount(); ++row)
            lastNames << Data1->text(row, u"Last_Name"_s);
        const int row = qv::firstUserAtOrAfter(lastNames, text);
        if (row < 0)
            return false;
        setCurrentUserRow(row);
        return true;
    };
    frmDiskOp dialog(setup, this);
    dialog.exec();
}

void frmCenter::cmdCreateDisk_Click()
{
    ShowDiskOp(DiskOpInstallDisks);
}

void frmCenter::cmdSearch_Click()
{
    ShowDiskOp(DiskOpSearch);
}

int frmCenter::askDiskScope(const QString& english)
{
    const int answer = m_module.message(qv::PromptKind::Question, m_module.text(227, english),
                                        qv::PromptButtons::YesNoCancel);
    m_module.state.DiskOpScopeAnswer = answer;
    return answer;
}

void frmCenter::cmdProgUp_Click()
{
    if (askDiskScope(u"Do you want to upgrade all user slots, free ones included?"_s + CR + CR +
                     u"Yes: every user slot.  No: only the user slots currently in use."_s) !=
        qv::AnswerCancel)
        ShowDiskOp(DiskOpUpgrade);
}

void frmCenter::DistributeCustomization()
{
    cmdLaunch_Click(1); // what every launch button does first
    if (askDiskScope(u"Do you want to customize all user slots, free ones included?"_s + CR + CR +
                     u"Yes: every user slot.  No: only the user slots currently in use."_s) !=
        qv::AnswerCancel)
        ShowDiskOp(DiskOpCustomize);
}

} // namespace corvanta
