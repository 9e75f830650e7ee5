#pragma once

#include <QString>
#include <QStringList>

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

// What emptying a user's folder did.
struct UserFolderEmptying
{
    QString folder;    // NETDIR + UserDirPath with '/' separators (as spelt on disk when found);
                       // empty for a Sub_Dir of no valid form
    QString refusedAt; // the level that kept the folder from being emptied: the folder or its thousand folder
    QString refusal;   // why, naming refusedAt ("<path> is a link to <target>"); empty when nothing kept it
    int deleted = 0;
    QStringList kept; // files that could not be deleted, each with the system's reason
};

// Deletes the files of a user's folder: ordinary files, hidden ones too, and links to ordinary
// files, which go as names (what they lead to keeps its bytes). Sub-folders, links to folders and
// named pipes stay. Only NETDIR's own folder of the user is emptied: it is reached from NETDIR one
// level at a time (the thousand folder, then QV<n>.DIR), each level opened without following a
// link, and every name is removed relative to the folder so opened, so that a level swapped for a
// link meanwhile is never followed. A link at any level below NETDIR leaves the folder as it is and
// refusal says where the link leads. A missing folder, something else than a folder at its name,
// or a Sub_Dir not of the valid form deletes nothing.
UserFolderEmptying emptyUserFolder(const QString& netDir, const QString& subDir);

} // namespace qv
