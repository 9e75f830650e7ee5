#include "DatabaseDates.h"

#include "common/HistoryDatabase.h"
#include "common/UserFolders.h"

using namespace Qt::StringLiterals;

namespace pellaxis {

DatabaseDates LoadDatabaseDates(const QString& netDir, const QString& subDir, const DateTexts& texts)
{
    DatabaseDates result;
    result.userNumber = qv::userNumberOfSubDir(subDir.trimmed());
    result.shortDatePattern = CheckShortDate();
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
        result.userDbDates.append(d.mid(2, 2) + u'-' + d.mid(4, 2) + u'-' + d.mid(6, 2));
        result.userDbDateKeys.append(d);
        result.userDays.entries.append(FormatLogCaptionByDate(d, texts) + CaptionKeyGap + d.left(2) + u'*');
    }
    return result;
}

} // namespace pellaxis
