#pragma once

#include "common/GroupPane.h"
#include "common/Language.h"
#include "common/ListModel.h"
#include "common/Prompter.h"
#include "common/files/SaveTarget.h"
#include "common/UserDatabase.h"
#include "common/ui/GroupPaneGrids.h"

#include <QDialog>
#include <array>
#include <functional>
#include <memory>
#include <optional>

class QGroupBox;
class QLabel;
class QPushButton;
class QTableView;

namespace pellaxis {

// What the group editor needs from the program.
struct GroupEditorContext
{
    QString netDir;     // NETDIR, ending with '/': the dialogs start there
    QString masterPath; // NETDIR's user database
    // The program's databases, which New may not write over.
    qv::SiteDatabases site;
    qv::Language language;
    qv::Prompter* prompter = nullptr;
    // LoadGroupLists: a new group file is listed in the editor's group lists at once.
    std::function<void()> groupCreated;
};

// The group-file editor: every user of the user database on the left, the members of one group
// file on the right; New or Open a file, then add and remove members.
class frmGroups : public QDialog
{
    Q_OBJECT

public:
    explicit frmGroups(GroupEditorContext context, QWidget* parent = nullptr);
    ~frmGroups() override;

    // --- controls, under the names the program's code uses ---
    QTableView* spread1 = nullptr;   // the users
    QTableView* spread2 = nullptr;   // the members
    qv::ListModel* Data2 = nullptr;  // the users of MASTER.MDB by last name
    qv::ListModel* Data3 = nullptr;  // the members of the open group file
    QLabel* lblLast2 = nullptr;
    QLabel* lblFirst2 = nullptr;
    QLabel* lblMiddle2 = nullptr;
    QLabel* lblSubDir2 = nullptr;
    QLabel* lblId2 = nullptr;
    std::array<QGroupBox*, 3> frameControl{}; // 0 and 2
    std::array<QLabel*, 5> pnlFile{};         // 4: the open file's path
    std::array<QPushButton*, 4> cmdAddRemove{};
    std::array<QPushButton*, 5> cmdWorkShop{}; // 0 Close, 2 New, 4 Open
    QPushButton* cmdExit = nullptr;

    // --- handlers ---
    void Form_Load();
    void cmdExit_Click();
    void cmdWorkShop_Click(int index);
    void cmdAddRemove_Click(int index);
    void spread1_DblClick();
    // Key presses (the typed character); true when the key was consumed.
    bool spread1_KeyPress(int keyAscii);
    bool spread2_KeyPress(int keyAscii);

    void CreateGroupFile();
    void OpenGroupFile();
    void CloseGroupFile();

    const qv::GroupPane& pane() const { return m_pane; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void buildControls();
    void showCurrentUser();
    void showOpenGroup();
    // After a button found the group file replaced or removed: the file as stored now, or the
    // closed state.
    void showGroupAgain(qv::PaneFile file);
    void refreshMemberList();
    void setFileButtons(bool open);
    qv::PaneMessage paneMessage();
    int message(qv::PromptKind kind, const QString& text, qv::PromptButtons buttons = qv::PromptButtons::Ok);

    GroupEditorContext m_context;
    std::optional<qv::UserDatabase> m_userDb; // Data2's connection, read-only
    std::unique_ptr<qv::ListModel> m_users;
    std::unique_ptr<qv::ListModel> m_members;
    qv::GroupPane m_pane;
};

} // namespace pellaxis
