#pragma once

#include "BuilderFiles.h"
#include "BuilderJob.h"
#include "HistoryLoader.h"
#include "common/AppContext.h"
#include "common/ProgressThrottle.h"

#include <QObject>
#include <QString>
#include <QWidget>
#include <array>
#include <functional>

class QCheckBox;
class QCloseEvent;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QRadioButton;
class QThread;

namespace tessaron {

// Passes a job's progress from the worker thread to the window: the latest of each kind becomes
// a signal, emitted in the window's thread at most every qv::ProgressIntervalMs (see
// qv::ThrottledProgress); flush() emits what waits at once, when the job has ended.
class JobProgressSignals : public QObject, public LoadProgress
{
    Q_OBJECT

public:
    using QObject::QObject;
    void status(const QString& text) override
    {
        m_throttle.post(Status, [this, text] { Q_EMIT statusChanged(text); });
    }
    void databaseProgress(int percent) override
    {
        m_throttle.post(Database, [this, percent] { Q_EMIT databaseProgressChanged(percent); });
    }
    void executeProgress(int percent) override
    {
        m_throttle.post(Execute, [this, percent] { Q_EMIT executeProgressChanged(percent); });
    }
    void loadingLabel(const QString& text) override
    {
        m_throttle.post(Loading, [this, text] { Q_EMIT loadingChanged(text); });
    }
    void flush() { m_throttle.flush(); }

Q_SIGNALS:
    void statusChanged(const QString& text);
    void databaseProgressChanged(int percent);
    void executeProgressChanged(int percent);
    void loadingChanged(const QString& text);

private:
    enum Channel
    {
        Loading,
        Status,
        Database,
        Execute,
    };
    qv::ThrottledProgress m_throttle;
};

// Runs the job; the window runs it on a worker thread. Tests pass their own.
using JobRunner = std::function<JobResult(const JobRequest&, LoadProgress&)>;

// The builder's one window: the choice of users and creation rules, the Execute/Close button,
// the status line and the two progress pairs.
class frmPellaxis : public QWidget
{
    Q_OBJECT

public:
    explicit frmPellaxis(const qv::AppContext& context, JobRunner runner = RunBuilderJob,
                         QWidget* parent = nullptr);
    ~frmPellaxis() override;

    // The controls, under the names the builder's code uses.
    QGroupBox* SSFrame1 = nullptr;
    std::array<QRadioButton*, 3> optUniverse{};
    QLineEdit* txtStart = nullptr;
    QLineEdit* txtEnd = nullptr;
    QLabel* lblTo = nullptr;
    QComboBox* comboNetworks = nullptr;
    QCheckBox* chkMultCreateOnly = nullptr;
    QLabel* imgLogo = nullptr;
    QGroupBox* SSFrame2 = nullptr;
    std::array<QRadioButton*, 2> optFresh{};
    QCheckBox* chkMaster = nullptr;
    QGroupBox* SSFrame3 = nullptr;
    QPushButton* cmdExecute = nullptr;
    QLabel* lblLoading = nullptr;
    QLabel* lblMessage = nullptr;
    QLabel* lblDatabase = nullptr;
    QProgressBar* progDatabase = nullptr;
    QLabel* lblData = nullptr;
    QProgressBar* progExecute = nullptr;
    QLabel* lblExecute = nullptr;

    bool JobRunning() const { return m_jobRunning; }
    const QString& NetDir() const { return m_netDir; }
    int KeyCodeLimit() const { return m_keyCodeLimit; }
    bool UseAppNames() const { return m_useAppNames; }
    const QList<NetworkEntry>& Networks() const { return m_networks; }

    // "Status: " and the text in the status line; the hourglass while a job runs.
    void ShowStatus(const QString& text);
    // The default pointer again, unless a job runs.
    void RestorePointer();
    void ReadJobSettings();
    qv::Status WriteJobSettings();

public Q_SLOTS:
    void cmdExecute_Click();

Q_SIGNALS:
    // A job ended (completed, created only or failed) and the window is ready to close.
    void jobFinished();

protected:
    // Every way of closing comes here: refused while the button is disabled, otherwise the
    // settings are saved and the restore marker is left for the console.
    void closeEvent(QCloseEvent* event) override;

private:
    void buildLayout();
    void Form_Load();
    void readNetDir();
    // Shows why the job cannot run in a box, and then in the status line, which says it as long
    // as nothing else runs.
    void refuseJob(const QString& why);
    // NETDIR as a job takes it (NetDirFolder), or why there is none.
    qv::Expected<QString> netDirFolder() const;
    void loadNetworkList();
    JobRequest jobRequest() const;
    // Runs work on a thread of its own while the window stays responsive, with the hourglass (a
    // large history takes a while to read).
    void waitFor(const std::function<void()>& work);
    void startJob(const JobRequest& request);
    void jobDone();
    void setExecuteProgress(int percent);
    void setDatabaseProgress(int percent);
    QString qvnetIniPath() const;

    qv::AppContext m_context;
    JobRunner m_runner;
    JobProgressSignals* m_progress = nullptr;
    QThread* m_thread = nullptr;
    JobResult m_result;

    QString m_iniDir;
    QString m_netDir; // [MAIN] NETDIR as stored, cleaned
    QString m_netDirRefusal; // why QVNET.INI could not be read for it; empty when it was
    QString m_iniPathRefusal; // an INIPATH.TXT that is there and was refused: no QVNET.INI is read
    int m_keyCodeLimit = qv::DefaultKeyCodeLimit;
    bool m_useAppNames = true;
    QList<NetworkEntry> m_networks;
    bool m_jobRunning = false;
    bool m_pointerBusy = false;
};

} // namespace tessaron
