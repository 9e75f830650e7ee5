/*
 * Helpers for the user roster: display names, sort choices, messages for writes and deletions that
 * met trouble, and the user deletion itself. deleteUser first frees the row through the caller's
 * resetRow, then empties the user's folder and appends a note to QVNOTES.TXT through AddNoteLine.
 * deletionProblemsText and deletionNoFolderText turn its DeletionResult into messages. The
 * user-folder lookups accept a relative folder only when it maps back exactly through
 * qv::UserDirPath.
 */
#include "Roster.h"

#include "common/Dates.h"
#include "common/files/OwnFiles.h"
#include "common/files/Paths.h"

using namespace Qt::StringLiterals;

namespace corvanta {

QString UserDisplayName(const QString& first, const QString& middle, const QString& last,
                        DisplayNameForm form)
{
    // Take first "", middle "Q" and last "Smith". Caption trims the text built so far, giving "Q.
    // Smith", while Deletion gives " Q. Smith". With no middle initial, both forms give " Smith".
    const auto settle = [form](const QString& text) {
        return form == DisplayNameForm::Caption ? text.trimmed() : text;
    };
    QString name = first.trimmed();
    if (!middle.trimmed().isEmpty())
        name = settle(name) + u' ' + middle.trimmed() + u'.';
    return settle(name) + u' ' + last.trimmed();
}

QString nextSortOrder(const QString& order)
{
    // Empty or " ASC" gives " DESC". Any other text, such as " DESC", gives " ASC".
    return !order.isEmpty() && order != u" ASC"_s ? u" ASC"_s : u" DESC"_s;
}

QString sortColumnName(int gridColumn)
{
    // Grid column 1, like any number outside 2 to 5, falls through to Last_Name.
    switch (gridColumn) {
    case 2:
        return u"Middle_Init"_s;
    case 3:
        return u"First_Name"_s;
    case 4:
        return u"Sub_Dir"_s;
    case 5:
        return u"User_Id"_s;
    default:
        return u"Last_Name"_s;
    }
}

namespace {

const QString ChangedElsewhere =
    u"This user was changed on another workstation; the list now shows what is stored; "_s;

} // namespace

QString rowChangedElsewhereText(const QStringList& unsavedEntries)
{
    QStringList quoted;
    for (const QString& entry : unsavedEntries)
        quoted << u'"' + entry + u'"';
    // Each entry is quoted. All but the last are joined by commas, and the last is added with
    // "and", so a, b, c becomes "a", "b" and "c". An empty list yields an empty name in the plural
    // sentence.
    const QString last = quoted.isEmpty() ? QString() : quoted.takeLast();
    const QString entries = quoted.isEmpty() ? last : quoted.join(u", "_s) + u" and "_s + last;
    return ChangedElsewhere +
           (unsavedEntries.size() == 1 ? u"your entry %1 was not saved."_s : u"your entries %1 were not saved."_s)
               .arg(entries);
}

QString deletionChangedElsewhereText()
{
    return ChangedElsewhere + u"nothing was deleted."_s;
}

qv::Status AddNoteLine(const QString& netDirPath, const QStringList& lines, const qv::SiteDatabases& site)
{
    return qv::appendOwnTextLines(netDirPath + u"QVNOTES.TXT"_s, lines, site, qv::NotesLogBound);
}

std::optional<QString> FindUserSubDir(const QString& masterDbPath, const QString& userId)
{
    // A failure to open, a failed search and a search that finds nobody all give nullopt.
    auto db = qv::UserDatabase::open(masterDbPath, qv::Database::Access::ReadOnly);
    if (!db)
        return std::nullopt;
    const auto found = db.value().findByUserId(userId);
    if (!found || !found.value())
        return std::nullopt;
    return qv::UserDirPath(found.value()->subDir.trimmed());
}

namespace {

// The Sub_Dir whose folder userDir is (QV000001.DIR or 001000\QV001001.DIR); empty for anything else.
QString subDirOfUserDir(const QString& userDir)
{
    const QString subDir = userDir.section(u'\\', -1);
    // The last backslash-separated part must be a valid Sub_Dir, and UserDirPath of it must give
    // back userDir exactly. Any other leading part is refused this way.
    return qv::isValidSubDir(subDir) && qv::UserDirPath(subDir) == userDir ? subDir : QString();
}

} // namespace

std::optional<QString> userFolderOfDir(const QString& netDirPath, const QString& userDir)
{
    const QString subDir = subDirOfUserDir(userDir);
    if (subDir.isEmpty())
        return std::nullopt;
    return qv::userFolder(netDirPath, subDir);
}

qv::UserFolderToRead userFolderToReadOfDir(const QString& netDirPath, const QString& userDir)
{
    const QString subDir = subDirOfUserDir(userDir);
    if (subDir.isEmpty())
        return {};
    return qv::userFolderToRead(netDirPath, subDir);
}

bool slotHoldsUser(qv::UserDatabase& users, const QString& subDir, const QString& userId)
{
    // Rows are scanned in Sub_Dir order, and the answer comes from the first row whose trimmed
    // Sub_Dir matches, letter case ignored. A free slot or another User_Id there gives false, and
    // so does no matching row.
    const auto rows = users.users(qv::UserOrder::SubDir);
    if (!rows)
        return false;
    for (const qv::UserRecord& row : rows.value()) {
        if (row.subDir.trimmed().compare(subDir.trimmed(), Qt::CaseInsensitive) == 0)
            return !row.isFree() && row.userId.trimmed().compare(userId.trimmed(), Qt::CaseInsensitive) == 0;
    }
    return false;
}

DeletionResult deleteUser(const qv::UserRecord& row, const QString& netDirPath, const qv::SiteDatabases& site,
                          const QDateTime& now, const ResetRow& resetRow)
{
    DeletionResult result;
    if (row.isFree()) {
        result.alreadyFree = true;
        return result;
    }
    // The free slot keeps the row's user number and rowId, so resetRow replaces this very row.
    qv::UserRecord freeSlot = qv::UserRecord::freeSlot(row.userNumber());
    freeSlot.rowId = row.rowId;
    result.reset = resetRow(freeSlot);
    // When freeing the row fails, the folder and the notes log are not touched, and their statuses
    // stay default.
    if (!result.reset)
        return result;

    result.folder = qv::emptyUserFolder(netDirPath, row.subDir.trimmed());

    const QString name =
        UserDisplayName(row.firstName, row.middleInit, row.lastName, DisplayNameForm::Deletion);
    // The Sub_Dir is trimmed for emptying the folder but quoted as stored in the note. A second
    // line holding one blank is appended with it in the same call.
    const QString line = u"User Entry: "_s + qv::formatMmDdYyHhMm(now) + u" -- CVT user deletion: "_s + name +
                         u" ("_s + row.subDir + u")"_s;
    result.notes = AddNoteLine(netDirPath, {line, u" "_s}, site);
    return result;
}

QString deletionProblemsText(const DeletionResult& result, const QString& name)
{
    const QChar CR(13);
    QStringList paragraphs;
    const qv::UserFolderEmptying& folder = result.folder;
    if (!folder.refusal.isEmpty()) {
        // "its files" is used when the refusal was met at the user folder itself; otherwise the
        // user folder is named.
        const QString files =
            folder.refusedAt == folder.folder ? u"its files"_s : u"the files of "_s + folder.folder;
        paragraphs << folder.refusal + u"; "_s + files +
                          u" were not deleted. They stay there for whoever is given this user slot next, "
                          "unless they are removed."_s;
    }
    if (!folder.kept.isEmpty())
        paragraphs << u"These files of "_s + name + u" could not be deleted:"_s + CR + folder.kept.join(CR);
    if (!result.notes)
        paragraphs << u"The deletion was not written to the notes log: "_s + result.notes.error();
    // Paragraphs are separated by two carriage returns, and no problem at all gives an empty
    // string.
    return paragraphs.join(QString(2, CR));
}

QString deletionNoFolderText(const DeletionResult& result)
{
    if (!result.folder.missing)
        return {};
    return result.folder.folder + u" was not there; no logs were deleted."_s;
}

} // namespace corvanta
