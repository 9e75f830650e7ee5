#pragma once

// What the benchmarks over a generated network share: their settings from the command line, the
// temporary folder, printing and the peak memory.
#include <QDir>
#include <QElapsedTimer>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <functional>
#include <memory>
#include <sys/resource.h>

namespace qv::bench {

struct Settings
{
    int users = 200;
    int days = 60;
    int lines = 500;
    int rounds = 2; // the rounds of a benchmark that repeats its measurements
    QString folder;
};

// Reads --users N --days N --lines N --rounds N --folder DIR; false (after the usage line) when a count is
// below minimumLines or 1.
inline bool readSettings(const QStringList& args, const char* program, Settings& s, int minimumLines = 1)
{
    for (qsizetype i = 1; i + 1 < args.size(); i += 2) {
        if (args[i] == QLatin1StringView("--users"))
            s.users = args[i + 1].toInt();
        else if (args[i] == QLatin1StringView("--days"))
            s.days = args[i + 1].toInt();
        else if (args[i] == QLatin1StringView("--lines"))
            s.lines = args[i + 1].toInt();
        else if (args[i] == QLatin1StringView("--rounds"))
            s.rounds = args[i + 1].toInt();
        else if (args[i] == QLatin1StringView("--folder"))
            s.folder = args[i + 1];
    }
    if (s.users >= 1 && s.days >= 1 && s.lines >= minimumLines)
        return true;
    std::fprintf(stderr, "usage: %s [--users N] [--days N] [--lines N] [--folder DIR]\n", program);
    return false;
}

// A temporary folder in --folder or the system's; nullptr (after a message) when it cannot be made.
inline std::unique_ptr<QTemporaryDir> temporaryFolder(const Settings& s)
{
    const QString base = s.folder.isEmpty() ? QDir::tempPath() : s.folder;
    auto temp = std::make_unique<QTemporaryDir>(base + QLatin1StringView("/qv-bench-XXXXXX"));
    if (temp->isValid())
        return temp;
    std::fprintf(stderr, "cannot make a temporary folder\n");
    return nullptr;
}

inline double seconds(const QElapsedTimer& timer)
{
    return double(timer.nsecsElapsed()) / 1e9;
}

// One run of job, its time kept in best when it is the quickest so far; false when it failed.
inline bool timed(double& best, const std::function<bool()>& job)
{
    QElapsedTimer timer;
    timer.start();
    if (!job())
        return false;
    best = std::min(best, seconds(timer));
    return true;
}

inline double peakRssMb()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return double(usage.ru_maxrss) / 1024.0;
}

inline void say(const QString& line)
{
    std::printf("%s\n", line.toLocal8Bit().constData());
    std::fflush(stdout);
}

} // namespace qv::bench
