#include "IniFolder.h"

#include "common/files/Paths.h"
#include "TextFile.h"

#include <QDir>

using namespace Qt::StringLiterals;

namespace qv {

QString iniFolder(const QString& programDir, const QString& fallback, QString* unread)
{
    QString dir = programDir;
    if (!dir.isEmpty() && !dir.endsWith(u'/') && !dir.endsWith(u'\\'))
        dir += u'/';
    const QString listFile = dir + u"INIPATH.TXT"_s;
    if (!fileExists(listFile, true))
        return fallback;
    // A file that cannot be read leaves the folder empty.
    const Expected<QString> line = readFirstLine(listFile, SettingsBound);
    if (!line && unread)
        *unread = line.error();
    QString folder = line ? *line : QString();
    if (!folder.isEmpty() && !folder.endsWith(u'/') && !folder.endsWith(u'\\'))
        folder += u'/';
    return folder;
}

QString netDirUnreadText(const QString& refusal, const QString& programName)
{
    return refusal + u' ' + programName + u" cannot start without the network folder (NETDIR) that file sets."_s;
}

QString lastUserUnreadText(const QString& refusal)
{
    return refusal + u"\r\rThe user current last time is not known; the first user is shown."_s;
}

QString defaultIniFolder()
{
    QString config = qEnvironmentVariable("XDG_CONFIG_HOME");
    if (config.isEmpty() || !QDir::isAbsolutePath(config))
        config = QDir::homePath() + u"/.config"_s;
    if (!config.endsWith(u'/'))
        config += u'/';
    return config + u"Quorvane/"_s;
}

QString iniFilePath(const QString& iniDir, const QString& fileName)
{
    return localPath((iniDir.isEmpty() ? defaultIniFolder() : iniDir) + fileName);
}

QString qvnetIniPath(const QString& iniDir)
{
    return iniFilePath(iniDir, QvnetIniName);
}

} // namespace qv
