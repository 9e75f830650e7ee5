/*
 * Finds the folder of the suite's INI files and words the messages shown when they cannot be read.
 * iniFolder takes it from the first line of INIPATH.TXT in the program folder, and uses the
 * caller's fallback only when nothing stands at that name. defaultIniFolder builds the per-user
 * configuration folder used when no folder is given. iniFilePath and qvnetIniPath join a folder
 * and a file name through localPath.
 */
#include "IniFolder.h"

#include "common/files/Paths.h"
#include "Strings.h"
#include "TextFile.h"

#include <QDir>

using namespace Qt::StringLiterals;

namespace qv {

Expected<QString> iniFolder(const QString& programDir, const QString& fallback)
{
    QString dir = programDir;
    if (!dir.isEmpty() && !dir.endsWith(u'/') && !dir.endsWith(u'\\'))
        dir += u'/';
    const Expected<std::optional<QString>> line = readFirstLineIfThere(dir + u"INIPATH.TXT"_s, SettingsBound);
    // A refused INIPATH.TXT is passed on, not treated as missing, so no other QVNET.INI is read in
    // place of the one it names.
    if (!line)
        return line.status();
    if (!line.value())
        return fallback;
    QString folder = **line;
    // For example, a line "C:\QV" ends with neither separator and becomes "C:\QV/"; an empty first
    // line stays empty.
    if (!folder.isEmpty() && !folder.endsWith(u'/') && !folder.endsWith(u'\\'))
        folder += u'/';
    return folder;
}

QString iniPathRefusedText(const QString& refusal, const QString& consequence)
{
    return thenSentence(refusal, u"That file names the folder of QVNET.INI, and no other QVNET.INI is read in "
                                 u"its place: "_s + consequence);
}

QString netDirUnreadText(const QString& refusal, const QString& programName)
{
    return thenSentence(refusal, programName + u" cannot start without the network folder (NETDIR) that file sets."_s);
}

QString lastUserUnreadText(const QString& refusal)
{
    return thenSentence(refusal, QString()) + u"\r\rThe user current last time is not known; the first user is shown."_s;
}

QString defaultIniFolder()
{
    QString config = qEnvironmentVariable("XDG_CONFIG_HOME");
    // A relative XDG_CONFIG_HOME is ignored as if it were unset, so the folder is always absolute.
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
