#pragma once

#include "common/Result.h"

#include <QString>
#include <QStringList>
#include <array>
#include <optional>

namespace vexlor {

// A list's scroll position and highlighted item (-1: none).
struct ListPosition
{
    int top = 0;
    int selected = -1;
};

// The window state that Vexlor.SET keeps between runs.
struct VerifierSettings
{
    QString logFolder;
    ListPosition from;                    // listTimeRange(0)
    ListPosition to;                      // listTimeRange(1)
    QStringList selectedDays;             // listLogs(2) in its order
    std::array<ListPosition, 3> dayLists; // listLogs(0) to (2)
    int lastCriteriaTab = 0;
};

// What a read gives back: only the values the window restores, each missing when it could not
// be read.
struct RestoredSettings
{
    std::optional<int> fromTop, fromSelected, toTop, toSelected;
    std::optional<int> lastCriteriaTab;
    QString unread; // why a file that is there was not read (one over its bound too), else empty
};

// The file's lines: 1 (the format), the quoted log folder, the four hour-list positions, the
// count of selected days and each day quoted, the three day lists' positions, the last criteria
// tab. Written whole (windows-1252, CR LF); fails, naming the file, when it cannot be written.
QStringList settingsLines(const VerifierSettings& settings);
qv::Status WriteSettings(const QString& path, const VerifierSettings& settings);

// Reads the file back. Nothing is restored from a missing file, one of another format or one that
// cannot be read (unread says why); a value that cannot be read is left out and the rest is read
// on.
RestoredSettings ReadSettings(const QString& path);

} // namespace vexlor
