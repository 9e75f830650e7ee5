#pragma once

#include "Result.h"

#include <QString>

namespace qv {

// The network INI file's name.
inline const QString QvnetIniName = QStringLiteral("QVNET.INI");
// The verifier's check numbers, beside QVNET.INI; no program can write it anew.
inline const QString LogCheckIniName = QStringLiteral("LOGCHECK.INI");

// The folder of QVNET.INI: the first line of INIPATH.TXT in the program folder (kept as written,
// "\" becomes "/" when the file system is touched). Only when nothing at all stands at that name
// does the console take its fallback folder (the user's configuration folder, see
// defaultIniFolder()) and the other programs an empty text. An INIPATH.TXT that is there and
// cannot be read (a folder, a named pipe, a device, a link that leads nowhere, one the account may
// not read, one over SettingsBound) is refused in the reader's words: going on without it would
// read another QVNET.INI than the one it names, so a program ends its start with
// iniPathRefusedText. The result ends with a separator ('/' added when the line ends with neither
// '/' nor '\') unless it is empty.
Expected<QString> iniFolder(const QString& programDir, const QString& fallback);

// What a program says of an INIPATH.TXT iniFolder refused: the refusal, then that no other
// QVNET.INI is read in its place, then consequence ("Corvanta cannot start.").
QString iniPathRefusedText(const QString& refusal, const QString& consequence);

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
