#pragma once

#include "common/Result.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

namespace tessaron {

// Beside TALYDATA.MDB: the claim of the one job that changes the history database, whatever
// machine runs it.
inline const QString JobClaimFileName = QStringLiteral("TALYDATA.JOB");

// The times of a claim. A job rewrites its claim every refreshMs, waits included; another job
// that finds the claim unchanged for staleAfterMs while it watches (by its own clock) takes it
// for a killed job's and takes it over.
struct ClaimTimes
{
    int refreshMs = 5000;
    int staleAfterMs = 60000;
    int watchPauseMs = 250; // between two looks at another job's claim
};

// Whether a job can write the folder of the history database and of its claim; the failure names
// the folder and the system's reason and says that nothing was changed.
qv::Status CheckClaimFolder(const QString& folder);

// Who holds a claim, as its file says.
struct ClaimHolder
{
    QString machine;
    QString process;
    QString started; // yyyy-MM-dd HH:mm:ss, the holder's clock
    QString id;      // unique to the job
};

// What a claim file says; fields it lacks are empty.
ClaimHolder ReadClaimHolder(const QByteArray& bytes);

// One job's claim on the history database of a network folder: a file created exclusively
// (O_CREAT | O_EXCL, which network folders keep, unlike advisory locks) naming the machine, the
// process and the job's start, rewritten on a timer by a thread of its own while the job runs.
// The job asks check() before every write that counts; the file is removed when the claim ends.
class JobClaim
{
public:
    // Claims the folder's history database. When another job's claim is there, watches it: a
    // claim that changes belongs to a running job, and the claim fails with "Another update of
    // the history database is running on HOST since TIME"; one that goes away is tried for again;
    // one unchanged for times.staleAfterMs is taken over (renamed aside first, so that of two
    // jobs that find it stale only one takes it). `watching` gets a line for the status while it
    // watches. A folder that cannot be written fails at once, naming the folder and the reason.
    static qv::Expected<std::unique_ptr<JobClaim>> take(const QString& folder, const QDateTime& started,
                                                        const ClaimTimes& times,
                                                        const std::function<void(const QString&)>& watching);

    ~JobClaim(); // stops the refreshing, and removes the file while it is still this job's
    JobClaim(const JobClaim&) = delete;
    JobClaim& operator=(const JobClaim&) = delete;

    // Whether the file is still this job's claim; a failure says who took it over, or that it
    // was removed or replaced, and that the job stops.
    qv::Status check() const;
    const QString& path() const { return m_path; }

private:
    JobClaim(QString path, ClaimHolder holder, int refreshMs);
    QByteArray content() const;
    // Creates the file, or returns the system's error (EEXIST: a claim is there).
    int create();
    void refreshLoop();

    QString m_path;
    ClaimHolder m_holder;
    int m_refreshMs;
    int m_fd = -1;
    quint32 m_refreshes = 0;
    mutable std::mutex m_mutex; // a check does not read the file half rewritten by this job
    std::condition_variable m_wake;
    bool m_stopping = false;
    std::thread m_refresher;
};

} // namespace tessaron
