#pragma once

#include "common/Result.h"

#include <QDate>
#include <QString>
#include <QStringList>

namespace tessaron {

// What the loading job reports while it runs. The window connects to it (across threads, so
// implementations must be safe to call from the worker); tests record it.
class LoadProgress
{
public:
    virtual ~LoadProgress() = default;
    // The status line's text (without the "Status: " prefix).
    virtual void status(const QString& text) = 0;
    // Whole percentages for the two progress pairs: the pass (database) and the user (execute).
    virtual void databaseProgress(int percent) = 0;
    virtual void executeProgress(int percent) = 0;
    // The pass and user being loaded, "Pass 1, User 5:" (the loading label).
    virtual void loadingLabel(const QString& text) { Q_UNUSED(text); }
};

struct LoadOptions
{
    QString netDir;       // NETDIR, local form, ending with '/'
    bool allUsers = true; // optUniverse(0): every slot; otherwise firstUser..lastUser
    int firstUser = 1;
    int lastUser = 0;
    int userSlotCount = 0;   // highest user number among the Users rows
    int keyCodeLimit = 0;    // KEYS.MAX: key codes above it are not counted (0: no limit file)
    bool useAppNames = true; // false when APPS.NO is present
    QDate today;             // days dated today or later are not loaded yet
};

struct LoadReport
{
    int daysLoaded = 0;
    int daysSkipped = 0;    // already in the database
    QStringList failedDays; // "user n, yyyymmdd: what failed"
};

// Fills TALYDATA.MDB in netDir from every chosen user's alert and activity logs, in three passes.
// Each user-day is written in one transaction; a day that fails is rolled back and listed in the
// report, and the job goes on. Fails as a whole only when the database cannot be opened.
qv::Expected<LoadReport> LoadHistoryDatabase(const LoadOptions& options, LoadProgress& progress);

} // namespace tessaron
