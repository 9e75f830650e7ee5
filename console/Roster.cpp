#include "Roster.h"

#include "common/Dates.h"
#include "common/Paths.h"
#include "common/TextFile.h"
#include "common/UserFolders.h"

#include <QDir>
#include <QFile>

using namespace Qt::StringLiterals;

namespace corvanta {

QString UserDisplayName(const QString& first, const QString& middle, const QString& last,
                        DisplayNameForm form)
{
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
    return !order.isEmpty() && order != u" ASC"_s ? u" ASC"_s : u" DESC"_s;
}

QString sortColumnName(int gridColumn)
{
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

qv::Status AddNoteLine(const QString& netDirPath, const QStringList& lines)
{
    return qv::appendTextLines(qv::resolvePath(netDirPath + u"QVNOTES.TXT"_s), lines);
}

std::optional<QString> FindUserSubDir(const QString& masterDbPath, const QString& userId)
{
    auto db = qv::UserDatabase::open(masterDbPath, qv::Database::Access::ReadOnly);
    if (!db)
        return std::nullopt;
    const auto found = db.value().findByUserId(userId);
    if (!found || !found.value())
        return std::nullopt;
    return qv::UserDirPath(found.value()->subDir.trimmed());
}

std::optional<QString> userFolderOfDir(const QString& netDirPath, const QString& userDir)
{
    const QString subDir = userDir.section(u'\\', -1);
    if (!qv::isValidSubDir(subDir) || qv::UserDirPath(subDir) != userDir)
        return std::nullopt;
    return qv::userFolder(netDirPath, subDir);
}

DeletionResult deleteUser(const qv::UserRecord& row, const QString& netDirPath, const QDateTime& now,
                          const ResetRow& resetRow)
{
    DeletionResult result;
    if (row.isFree()) {
        result.alreadyFree = true;
        return result;
    }
    qv::UserRecord freeSlot = qv::UserRecord::freeSlot(row.userNumber());
    freeSlot.rowId = row.rowId;
    result.reset = resetRow(freeSlot);
    if (!result.reset)
        return result;

    const auto folder = qv::userFolder(netDirPath, row.subDir.trimmed());
    if (folder && qv::folderExists(*folder) && qv::isInside(*folder, netDirPath) &&
        QDir::cleanPath(qv::resolvePath(*folder)) != QDir::cleanPath(qv::resolvePath(netDirPath))) {
        const QString resolved = qv::resolvePath(*folder);
        for (const QString& name : qv::listFiles(resolved)) {
            if (QFile::remove(QDir(resolved).filePath(name)))
                ++result.filesDeleted;
            else
                result.filesKept << name;
        }
    }

    const QString name =
        UserDisplayName(row.firstName, row.middleInit, row.lastName, DisplayNameForm::Deletion);
    const QString line = u"User Entry: "_s + qv::formatMmDdYyHhMm(now) + u" -- CVT user deletion: "_s + name +
                         u" ("_s + row.subDir + u")"_s;
    result.notes = AddNoteLine(netDirPath, {line, u" "_s});
    return result;
}

} // namespace corvanta
