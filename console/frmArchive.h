#pragma once

#include "LogArchive.h"
#include "common/Language.h"

#include <QDateTime>
#include <QDialog>
#include <QString>
#include <functional>

class QCheckBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QToolButton;

namespace qv {
class Prompter;
}

namespace corvanta {

// What the main window hands the archive window.
struct ArchiveSetup
{
    QString programDir; // holds QVARCH.Set and Archive.log; ends with '/'
    QString netDir;     // NETDIR, local form ending with '/'
    int userCount = 0;  // the highest user number of Users, read when the window opens
    qv::Language language;
    qv::Prompter* prompter = nullptr;
    std::function<QDateTime()> now = [] { return QDateTime::currentDateTime(); };
    // Deletes a log (see ArchiveRequest::removeFile).
    std::function<qv::Status(const QString&)> removeFile = ArchiveRequest::removeLog;
};

// The archive window: the dates on which logs exist, and a run that backs up (below an
// optional location) and deletes every log up to the chosen date.
class frmArchive : public QDialog
{
    Q_OBJECT

public:
    explicit frmArchive(ArchiveSetup setup, QWidget* parent = nullptr);

    QLabel* Label2;
    QLabel* Label4_1;
    QListWidget* ListDates;
    QLabel* Label1;
    QLabel* Label9;
    QLabel* Label4_0;
    QLineEdit* txtLocation;
    QToolButton* cmdBrowse;
    QLabel* Label5;
    QLabel* Label3;
    QCheckBox* chkLog;
    QPushButton* cmdRun;
    QPushButton* cmdCancel;

    void cmdRun_Click();
    void cmdCancel_Click();

    // The earliest log date found when the window opened.
    const QString& earliestDate() const { return m_earliestDate; }

private:
    void Form_Load();
    void cmdBrowse_Click();
    void inform(const QString& text);

    ArchiveSetup m_setup;
    QString m_earliestDate;
};

} // namespace corvanta
