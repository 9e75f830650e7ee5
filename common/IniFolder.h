#pragma once

#include <QString>

namespace qv {

// The network INI file's name.
inline const QString QvnetIniName = QStringLiteral("QVNET.INI");
// The verifier's check numbers, beside QVNET.INI; no program can write it anew.
inline const QString LogCheckIniName = QStringLiteral("LOGCHECK.INI");

// The folder of QVNET.INI: the first line of INIPATH.TXT in the program folder (kept as written,
// "\" becomes "/" when the file system is touched). Without INIPATH.TXT the console passes its
// fallback folder (the user's configuration folder, see defaultIniFolder()), the other programs
// an empty text. An INIPATH.TXT that cannot be read (one over SettingsBound too) gives an empty
// text, and *unread, when given, says why, naming the file (and its size when it is over the
// bound), for the program to show. The result ends with a separator ('/' added when the line ends
// with neither '/' nor '\') unless it is empty.
QString iniFolder(const QString& programDir, const QString& fallback, QString* unread = nullptr);

// What a program says when the QVNET.INI that sets NETDIR cannot be read: the refusal as the
// reader gave it (naming the file, and its size and the bound when it is too large), then that
// programName cannot start without it.
QString netDirUnreadText(const QString& refusal, const QString& programName);

// What a program says when the QVNET.INI that keeps [MAIN] LASTUSER cannot be read at its start.
QString lastUserUnreadText(const QString& refusal);

// $XDG_CONFIG_HOME/Quorvane/ (default ~/.config/Quorvane/), ending with '/'.
QString defaultIniFolder();

// Where an INI file of the given folder and name lies, with '/' separators: a name without a
// folder (empty iniDir) lies in defaultIniFolder(), as the profile functions look for it in the
// Windows folder.
QString iniFilePath(const QString& iniDir, const QString& fileName);

// The QVNET.INI of the given folder (iniFilePath of "QVNET.INI"), the file the programs read and
// write their shared settings in.
QString qvnetIniPath(const QString& iniDir);

} // namespace qv
