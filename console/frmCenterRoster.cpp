// The roster on the users tab: sorting, moving to another user, the duplicate-id message and
// the deletion of a user.
#include "Corvanta1.h"
#include "Roster.h"
#include "RosterQueries.h"
#include "common/Strings.h"
#include "common/files/UserFolders.h"
#include "frmCenter.h"

#include <QApplication>
#include <QGuiApplication>
#include <QItemSelectionModel>
#include <QLabel>
#include <QPushButton>
#include <QSqlRecord>
#include <QTableView>
#include <QTimer>

using namespace Qt::StringLiterals;

namespace corvanta {

namespace {

const QChar CR = QChar(13);

} // namespace

void frmCenter::spreadUsers_Click(int column, int /*row*/)
{
    m_module.state.UserSortColumn = column;
}

void frmCenter::cmdRefresh_Click()
{
    ConsoleState& state = m_module.state;
    QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    QCoreApplication::processEvents();
    state.UserSortOrder = nextSortOrder(state.UserSortOrder);
    if (Data1) {
        commitRosterEdit(); // the re-query would drop an edited row
        requeryUserLists(Data1->sortBy(sortColumnName(state.UserSortColumn), state.UserSortOrder == u" DESC"_s));
        QCoreApplication::processEvents();
        if (Data1->rowCount() > 0) {
            const int column = std::clamp(state.UserSortColumn - 1, 0, Data1->columnCount() - 1);
            spreadUsers->setCurrentIndex(Data1->index(0, column));
        }
    }
    QGuiApplication::restoreOverrideCursor();
    QCoreApplication::processEvents();
}

int frmCenter::currentUserRow() const
{
    return spreadUsers->currentIndex().isValid() ? spreadUsers->currentIndex().row() : -1;
}

void frmCenter::setCurrentUserRow(int row)
{
    const int column = std::max(0, spreadUsers->currentIndex().column());
    spreadUsers->setCurrentIndex(Data1->index(row, column));
}

void frmCenter::showCurrentUserLabels()
{
    const int row = currentUserRow();
    const auto field = [this, row](const QString& name) {
        return row >= 0 ? Data1->text(row, name) : QString();
    };
    lblLastName->setText(field(u"Last_Name"_s));
    lblFirstName->setText(field(u"First_Name"_s));
    lblMiddle->setText(field(u"Middle_Init"_s));
    lblSubDir->setText(field(u"Sub_Dir"_s));
    lblUserId->setText(field(u"User_Id"_s));
    cmdDelete->setEnabled(row >= 0 && !qv::isFreeSlotName(lblLastName->text()));
}

void frmCenter::showAllUsersLabels()
{
    const QModelIndex current = spread1->currentIndex();
    const auto field = [this, &current](const QString& name) {
        if (!current.isValid())
            return QString();
        return Data2->text(current.row(), name);
    };
    lblLast2->setText(field(u"Last_Name"_s));
    lblFirst2->setText(field(u"First_Name"_s));
    lblMiddle2->setText(field(u"Middle_Init"_s));
    lblId2->setText(field(u"User_Id"_s));
    lblSubDir2->setText(field(u"Sub_Dir"_s));
}

void frmCenter::offerToSaveSettings(const QString& userName)
{
    ConsoleState& state = m_module.state;
    if (state.SettingsChanged) {
        const int answer = m_module.message(
            qv::PromptKind::Information,
            m_module.text(182, u"You have unsaved changes in the 'User's Settings' folder for "_s) + userName +
                u". "_s + CR + CR + m_module.text(183, u"Do you wish to save them?"_s),
            qv::PromptButtons::YesNo);
        if (answer == qv::AnswerYes)
            SaveUserSettings(state.CurrentUserDir);
    }
    state.SettingsChanged = false;
}

void frmCenter::Data1_Reposition()
{
    ConsoleState& state = m_module.state;
    const QString previousName = Data1Caption->text();
    Data1->submit(); // an edited row is written when another row becomes current
    showCurrentUserLabels();

    offerToSaveSettings(previousName);

    if (!m_loadingMainWindow)
        m_module.WriteIniValue(u"MAIN"_s, u"LASTUSER"_s, lblSubDir->text().trimmed());
    showCurrentUserName();
    LoadUserSettings();
    state.CurrentUserDir = qv::UserDirPath(lblSubDir->text().trimmed());

    Data2->requery();
    if (Data2->rowCount() > 0)
        spread1->setCurrentIndex(Data2->index(0, 0));
}

void frmCenter::showCurrentUserName()
{
    const QString name = UserDisplayName(lblFirstName->text(), lblMiddle->text(), lblLastName->text(),
                                         DisplayNameForm::Caption);
    Data1Caption->setText(name);
    const QString product = m_module.state.language.active() ? m_module.state.language.title : u"Corvanta"_s;
    setWindowTitle(product + u" - "_s + name);
    lblUser->setText(name);
}

void frmCenter::Data1_RowStored(int row)
{
    // A row written while the user stays on it (a name typed over a free slot, then Enter) names
    // the user as a move to the row would; a row written by a move is the row being left.
    if (row == currentUserRow())
        showCurrentUserName();
}

void frmCenter::Data1_Error(const qv::DbStatus& failure, const QStringList& unsavedEntries)
{
    switch (failure.kind()) {
    case qv::DbErrorKind::DuplicateKey:
        m_module.plainMessage(m_module.text(180,
                                            u"You have entered a User-Id which is already in the database.  "
                                            u"Each User-Id must be unique."_s) +
                              CR + CR + m_module.text(181, u"Please enter another User-Id."_s));
        break;
    case qv::DbErrorKind::RowChanged:
        // The write may have been asked for while the grid moves its current row; the roster is
        // read again once that is over (the message, when shown in a box, lets it run).
        QTimer::singleShot(0, this, [this] { reloadRoster(); });
        m_module.message(qv::PromptKind::Exclamation, rowChangedElsewhereText(unsavedEntries));
        break;
    default:
        m_module.message(qv::PromptKind::Critical, failure.error());
        break;
    }
    showCurrentUserLabels();
}

void frmCenter::requeryUserLists(bool rosterRead)
{
    const qv::DbStatus listed = Data2->requery();
    const QString why = !rosterRead ? Data1->readFailure().error() : listed ? QString() : listed.error();
    if (!why.isEmpty())
        m_module.message(qv::PromptKind::Critical,
                         qv::thenSentence(why, u"The user lists stay empty until the user database can be read."_s));
}

void frmCenter::reloadRoster()
{
    if (!Data1 || !Data1->isStale())
        return; // a sort or an import has read it again already
    const QString subDir = lblSubDir->text().trimmed();
    const int column = std::max(0, spreadUsers->currentIndex().column());
    requeryUserLists(Data1->select());
    const int row = Data1->findSubDir(subDir);
    if (Data1->rowCount() > 0)
        spreadUsers->setCurrentIndex(Data1->index(std::max(row, 0), column));
}

void frmCenter::cmdDelete_Click()
{
    const int row = currentUserRow();
    if (row < 0 || qv::isFreeSlotName(lblLastName->text()))
        return;
    qv::UserRecord user;
    user.lastName = Data1->text(row, u"Last_Name"_s);
    user.middleInit = Data1->text(row, u"Middle_Init"_s);
    user.firstName = Data1->text(row, u"First_Name"_s);
    user.subDir = Data1->text(row, u"Sub_Dir"_s);
    user.userId = Data1->text(row, u"User_Id"_s);
    const QString name =
        UserDisplayName(user.firstName, user.middleInit, user.lastName, DisplayNameForm::Deletion);

    const int answer = m_module.message(
        qv::PromptKind::Information,
        m_module.text(70, u"Delete current user including all ergonomic log file data"_s + CR + u"for:"_s) +
            u' ' + name + u'.' + CR + CR + m_module.text(72, u"Are you sure?"_s),
        qv::PromptButtons::YesNo);
    if (answer != qv::AnswerYes)
        return;

    // The row is reset through the roster, which reports a refused write itself; a row changed
    // on another workstation since the roster read it (the slot freed, or given to another user)
    // is not reset, and no file is touched.
    const auto resetRow = [this, row](const qv::UserRecord& free) -> qv::Status {
        return Data1->writeFreeSlot(row, free) ? qv::Status() : qv::Status(Data1->lastWriteFailure());
    };
    const DeletionResult result = deleteUser(user, m_module.netDirPath(), siteDatabases(m_module.state),
                                             m_module.context().now(), resetRow);
    if (!result.reset) {
        if (Data1->lastWriteFailure().kind() == qv::DbErrorKind::RowChanged) {
            m_module.message(qv::PromptKind::Exclamation, deletionChangedElsewhereText());
            reloadRoster();
        }
        return;
    }
    // The user's settings went with the user: the move below offers no save into the emptied folder.
    m_module.state.SettingsChanged = false;
    // A folder that was not there is said as information, in the one box with any problem.
    const QString noFolder = deletionNoFolderText(result);
    if (const QString problems = deletionProblemsText(result, name); !problems.isEmpty())
        m_module.message(qv::PromptKind::Exclamation,
                         noFolder.isEmpty() ? problems : noFolder + QString(2, CR) + problems);
    else if (!noFolder.isEmpty())
        m_module.message(qv::PromptKind::Information, noFolder);

    if (row + 1 < Data1->rowCount())
        setCurrentUserRow(row + 1);
    else
        Data1_Reposition();
    spreadUsers->setFocus();
}

} // namespace corvanta
