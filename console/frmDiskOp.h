#pragma once

#include "DiskPath.h"
#include "InstallDisk.h"
#include "SystemUpgrade.h"
#include "common/Language.h"
#include "common/Prompter.h"

#include <QDialog>
#include <QString>
#include <functional>

class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QToolButton;

namespace corvanta {

// The operation codes of the disk-operation window.
enum DiskOpCode : int
{
    DiskOpUpgrade = 0,
    DiskOpInstallDisks = 1,
    DiskOpSearch = 5,
    DiskOpCustomize = 60,
};

// What the main window hands the disk-operation window.
struct DiskOpSetup
{
    int mode = DiskOpUpgrade;       // DiskOpMode
    int scopeAnswer = qv::AnswerNo; // DiskOpScopeAnswer: Yes serves every user slot
    QString netDir;                 // NETDIR, local form ending with '/'
    QString masterDbName = QStringLiteral("Master.Mdb");
    QString qvnetIniPath; // holds [MAIN] DISKLOC
    // Proposed for a diskette when DISKLOC names no folder used before.
    QString removableMedia = removableMediaFolder();
    qv::Language language;
    qv::Prompter* prompter = nullptr;
    // The search: moves the roster to the first user at or after the text; false, the roster
    // left where it was, when there is none.
    std::function<bool(const QString&)> searchRoster;
};

// The console's modal dialog for the operations that take one line of input: a diskette
// folder (installation disks, upgrade, customisation) or a name (user search).
class frmDiskOp : public QDialog
{
    Q_OBJECT

public:
    explicit frmDiskOp(DiskOpSetup setup, QWidget* parent = nullptr);

    QGroupBox* frameOp;
    QLabel* Label9;
    QLabel* Label4;
    QLineEdit* txtSearch;
    QToolButton* cmdBrowse;
    QLabel* Label8;
    QLabel* Label5;
    QPushButton* cmdOp;
    QLabel* Label7;
    QLabel* lblStatus;
    QPushButton* cmdClose;

    // The installation diskette the next press writes (1 to 4).
    int InstallDiskNumber = 1;

    void cmdOp_Click();
    void cmdClose_Click();

private:
    void Form_Load();
    void cmdBrowse_Click();
    void MakeInstallationDisk();
    void applyDisk(DiskKind kind);
    void EnableDiskOpControls(bool enabled);
    void setInstallTexts(const InstallDiskTexts& texts);
    void showStatus(const QString& text);
    void CopyFileToDisk(const QString& fileName);
    void saveDiskLocation();
    void inform(const QString& text);
    // The text box with its closing separator, written back into it.
    QString diskPath();

    DiskOpSetup m_setup;
};

} // namespace corvanta
