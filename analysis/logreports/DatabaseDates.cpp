/*
 * Reads the history database's days for the current user and for every user into a DatabaseDates.
 * LoadDatabaseDates opens the reader once, fills the user's lists, then hands the same reader to
 * loadAllDays. loadAllDays keeps every user's days in a process-wide cache guarded by a mutex and
 * reads them again only when the file's path, modification time or size changes.
 */
#include "DatabaseDates.h"

#include "common/HistoryDatabase.h"
#include "common/files/UserFolders.h"

#include <QDateTime>
#include <QFileInfo>
#include <QMutex>

using namespace Qt::StringLiterals;

namespace pellaxis {

namespace {

// "yy-mm-dd" of a stored day.
QString shortDay(const QString& d)
{
    // Takes characters 2 to 7 of the yyyymmdd text, dropping the century.
    return d.mid(2, 2) + u'-' + d.mid(4, 2) + u'-' + d.mid(6, 2);
}

// Every user's days of the history file as last read, with what identified the file then.
struct AllDaysCache
{
    QString path;
    QDateTime modified;
    // -1 matches no file, so the first call always reads.
    qint64 size = -1;
    QList<int> days;
    QString choices;
};

// Fills the all-users half from the reader, reusing the last result while the file is the same.
qv::Status loadAllDays(qv::HistoryReader& reader, const QString& path, DatabaseDates& result)
{
    static QMutex mutex;
    static AllDaysCache cache;
    const QMutexLocker lock(&mutex);
    const QFileInfo file(path);
    if (cache.path != file.absoluteFilePath() || cache.modified != file.lastModified() ||
        cache.size != file.size()) {
        const auto days = reader.allDays();
        // A failed read leaves the cache and the result's all-users lists as they were.
        if (!days)
            return days.status();
        QStringList choices;
        QList<int> kept;
        for (int day : *days) {
            const QString d = QString::number(day);
            // Days without eight digits are left out of both lists, keeping choice k on day k.
            if (d.size() != 8)
                continue;
            kept.append(day);
            choices.append(shortDay(d));
        }
        cache = {file.absoluteFilePath(), file.lastModified(), file.size(), kept, choices.join(u'\t')};
    }
    result.allDbDates = cache.days;
    result.dateChoiceList = cache.choices;
    return {};
}

} // namespace

DatabaseDates LoadDatabaseDates(const QString& netDir, const QString& subDir, const DateTexts& texts)
{
    DatabaseDates result;
    result.userNumber = qv::userNumberOfSubDir(subDir.trimmed());
    result.shortDatePattern = CheckShortDate();
    // No database is no failure: status stays ok and the lists stay empty.
    if (!qv::HistoryReader::exists(netDir))
        return result;
    auto reader = qv::HistoryReader::open(netDir);
    if (!reader) {
        result.status = reader.status();
        return result;
    }
    const auto days = reader.value().userDays(result.userNumber);
    if (!days) {
        result.status = days.status();
        return result;
    }
    for (int day : *days) {
        const QString d = QString::number(day);
        if (d.size() != 8)
            continue;
        result.userDbDates.append(shortDay(d));
        result.userDbDateKeys.append(d);
        // After the caption gap, the entry ends with the century digits and a star.
        result.userDays.entries.append(FormatLogCaptionByDate(d, texts) + CaptionKeyGap + d.left(2) + u'*');
    }
    // Reached only when the user's days were read; its status then replaces the result's.
    result.status = loadAllDays(reader.value(), qv::databasePath(netDir, qv::HistoryDbFileName), result);
    return result;
}

} // namespace pellaxis
