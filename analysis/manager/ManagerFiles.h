#pragma once

#include "common/Result.h"

#include <QString>
#include <QStringList>
#include <optional>

namespace pellaxis {

inline const QString AnalysisExtension = QStringLiteral(".RPT");
inline const QString BatchExtension = QStringLiteral(".RPB");

// The saved names of a network folder: every file (hidden ones too) whose name ends in the
// extension in any letter case, less its last four characters, sorted without regard to case.
QStringList savedNames(const QString& netFolder, const QString& extension);

// The history-database stamp: the first value of NETDIR's UPDATED.DAT ("        DB Updated
// Last: " and the time of the last build). None when the file is missing or holds no value, and
// when it is there and cannot be read, which *refused then says, naming the file (and its size and
// the bound when it is over its bound).
std::optional<QString> readUpdatedStamp(const QString& netFolder, QString* refused = nullptr);

// A name that can stand for a file of the network folder: not empty, no folder separator, no
// NUL and not "." or "..".
bool isPlainName(const QString& name);

// The preview files of an analysis: Samples/<name>.Rep and Samples/<name>.gsp (existing ones
// found without regard to letter case).
QString previewReportPath(const QString& netFolder, const QString& name);
QString previewGraphPath(const QString& netFolder, const QString& name);

// Removes what belongs to the analysis besides its .RPT: its previews and the graph settings
// saved beside it in the network folder, so that a later analysis of that name starts
// without them. A file that is not there is fine; one that cannot be removed is named.
qv::Status removeAnalysisCompanions(const QString& netFolder, const QString& name);

// The analysis name typed into the name field is kept to this many characters, blanks before
// and after it not counted.
inline constexpr int MaxNameLength = 20;
inline const QString NameTooLongMessage =
    QStringLiteral("Please keep the report name to 20 characters or less.");
// Whether typing `typed` over the selection [selectionStart, selectionStart + selectionLength)
// of text keeps the trimmed name within MaxNameLength.
bool typedNameFits(const QString& text, int selectionStart, int selectionLength, const QString& typed);
// A name that came in some other way (a paste, a drop): trimmed and cut to MaxNameLength.
QString limitedName(const QString& text);

} // namespace pellaxis
