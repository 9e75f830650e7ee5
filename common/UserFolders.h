#pragma once

#include <QString>

#include <optional>

namespace qv {

// Placeholder last names of free slots begin with this.
inline const QString FreeSlotPrefix = QStringLiteral("z-");
bool isFreeSlotName(const QString& lastName);

// "QV" + six digits + ".DIR" (letters in any case), nothing else: the only Sub_Dir from which a
// path may be built.
bool isValidSubDir(const QString& subDir);

// The user number: characters 3 to 8 of Sub_Dir read as a decimal number up to the first
// non-digit; 0 when the first of them is no digit.
int userNumberOfSubDir(const QString& subDir);

// "QV" + n in six digits + ".DIR", and the free slot's User_Id "QV" + n in six digits.
QString subDirForNumber(int userNumber);
QString freeSlotUserId(int userNumber);

// The folder relative to NETDIR in the system's stored form: Sub_Dir itself up to user 1000,
// "001000\QV001001.DIR" from 1001 on. No trailing separator.
QString UserDirPath(const QString& subDir);

// The full local path of a user's folder: netDir (ending with '/') + UserDirPath with '/'
// separators, resolved without regard to case. nullopt when subDir is not of the valid form.
std::optional<QString> userFolder(const QString& netDir, const QString& subDir);

} // namespace qv
