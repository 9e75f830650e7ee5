#pragma once

#include "common/Result.h"
#include "common/files/SiteDatabases.h"
#include "common/UserDatabase.h"
#include "common/files/UserFolders.h"

#include <QDateTime>
#include <QString>
#include <functional>
#include <optional>

namespace corvanta {

enum class DisplayNameForm
{
    Caption,  // the text built so far is trimmed before each blank is added
    Deletion, // no trimming: a blank first name leaves a leading blank
};

// The user's name as the roster shows it: first name, middle initial and a point, last name.
QString UserDisplayName(const QString& first, const QString& middle, const QString& last,
                        DisplayNameForm form);

// The sort order after one press of the sort button: "" and " ASC" give " DESC", " DESC" gives " ASC".
QString nextSortOrder(const QString& order);
// The column a clicked grid column (1 based) sorts by; Last_Name for anything but 2 to 5.
QString sortColumnName(int gridColumn);

// What the roster says when a write found its row changed on another workstation since the
// roster read it (another entry, the slot given to a user or freed): the entries that were not
// saved are quoted as entered.
QString rowChangedElsewhereText(const QStringList& unsavedEntries);
// The same for a deletion, which then removed nothing.
QString deletionChangedElsewhereText();

// Appends the lines (each ending with CR LF) to NETDIR's QVNOTES.TXT in one append, creating the
// file when missing; a failed append leaves the file at its old length and names it. What stands
// there that is not an ordinary file of its own (a link, a named pipe, a folder, one of the site's
// databases) is refused and named, and nothing is written.
qv::Status AddNoteLine(const QString& netDirPath, const QStringList& lines, const qv::SiteDatabases& site);

// The folder (relative to NETDIR, stored form) of the user whose User_Id is userId, letter case
// ignored; nullopt when there is no such user or the database cannot be read.
std::optional<QString> FindUserSubDir(const QString& masterDbPath, const QString& userId);

// The full local folder of a user folder given relative to NETDIR (QV000001.DIR or
// 001000\QV001001.DIR); nullopt unless it is exactly the folder UserDirPath gives for a Sub_Dir of
// the QV + six digits + .DIR form.
std::optional<QString> userFolderOfDir(const QString& netDirPath, const QString& userDir);
// The same folder to read (see qv::userFolderToRead): wherever a link there leads, unless it leads
// to NETDIR or another user's folder; NotAFolderName for anything but such a user folder.
qv::UserFolderToRead userFolderToReadOfDir(const QString& netDirPath, const QString& userDir);

// Whether the row of the user folder subDir still holds the user whose User_Id is userId: not a
// free slot, the same User_Id (letter case ignored). False when the database cannot be read.
bool slotHoldsUser(qv::UserDatabase& users, const QString& subDir, const QString& userId);

// What a deletion did.
struct DeletionResult
{
    bool alreadyFree = false; // nothing was done
    qv::Status reset;         // the row turned back into a free slot
    qv::UserFolderEmptying folder;
    qv::Status notes; // the two QVNOTES.TXT lines
};

// Writes the free slot into the user's row.
using ResetRow = std::function<qv::Status(const qv::UserRecord& freeSlot)>;

// Deletes a user: turns the row back into the free slot of its number through resetRow, then
// (only when that worked) deletes the files of the user's folder below NETDIR (see
// qv::emptyUserFolder: sub-folders stay, and a folder reached through a link is not emptied) and
// appends the deletion to QVNOTES.TXT. A free slot is left alone; a Sub_Dir not of the QV + six
// digits + .DIR form deletes no file.
DeletionResult deleteUser(const qv::UserRecord& row, const QString& netDirPath, const qv::SiteDatabases& site,
                          const QDateTime& now, const ResetRow& resetRow);

// What the window says after a deletion whose folder or notes met a problem (the parts joined by
// carriage returns); empty when there was none. name is the user's display name.
QString deletionProblemsText(const DeletionResult& result, const QString& name);
// What it says, as information, when the user's folder was not there: "<folder> was not there; no
// logs were deleted."; empty otherwise.
QString deletionNoFolderText(const DeletionResult& result);

} // namespace corvanta
