#include "UserFolders.h"

#include "Paths.h"

#include <QRegularExpression>

using namespace Qt::StringLiterals;

namespace qv {

namespace {

QString sixDigits(int number)
{
    return u"%1"_s.arg(number, 6, 10, QLatin1Char('0'));
}

} // namespace

bool isFreeSlotName(const QString& lastName)
{
    return lastName.startsWith(FreeSlotPrefix);
}

bool isValidSubDir(const QString& subDir)
{
    static const QRegularExpression form(u"\\AQV[0-9]{6}\\.DIR\\z"_s,
                                         QRegularExpression::CaseInsensitiveOption);
    return form.match(subDir).hasMatch();
}

int userNumberOfSubDir(const QString& subDir)
{
    int number = 0;
    for (const QChar c : QStringView(subDir).mid(2, 6)) {
        if (c < u'0' || c > u'9')
            break;
        number = number * 10 + (c.unicode() - u'0');
    }
    return number;
}

QString subDirForNumber(int userNumber)
{
    return freeSlotUserId(userNumber) + u".DIR"_s;
}

QString freeSlotUserId(int userNumber)
{
    return u"QV"_s + sixDigits(userNumber);
}

QString UserDirPath(const QString& subDir)
{
    const int number = userNumberOfSubDir(subDir);
    if (number >= 1001)
        return sixDigits(number / 1000 * 1000) + u'\\' + subDir;
    return subDir;
}

std::optional<QString> userFolder(const QString& netDir, const QString& subDir)
{
    if (!isValidSubDir(subDir))
        return std::nullopt;
    const QString folder = resolvePath(localPath(netDir + UserDirPath(subDir)));
    if (!isInside(folder, localPath(netDir)))
        return std::nullopt;
    return folder;
}

} // namespace qv
