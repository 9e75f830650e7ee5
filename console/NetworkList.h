#pragma once

#include "common/Result.h"

#include <QList>
#include <QString>
#include <optional>

namespace corvanta {

// The list of networks in the INI folder, and the logo the chosen network brings.
inline const QString NetworkListFileName = QStringLiteral("QVNET.LST");
inline const QString LogoFileName = QStringLiteral("Logo.Bmp");

// One record of QVNET.LST.
struct NetworkEntry
{
    QString Folder;   // the network's NETDIR, with its trailing backslash
    QString Label;    // shown only
    QString Company;  // [MAIN] USERCOMPANY
    QString UserName; // [MAIN] USERNAME
    QString LogoFile; // a bitmap in the program folder, copied to Logo.Bmp
};

struct NetworkList
{
    bool present = false;        // something stands at QVNET.LST (a file, or what error names)
    QList<NetworkEntry> entries; // in file order; entry n is list position n - 1
    QString error;               // why reading stopped early; the complete records read are kept
};

// The most records the list holds (its count is a 16-bit number).
inline constexpr int MaxNetworkEntries = 32767;

// Reads QVNET.LST of the INI folder: records of five fields (folder, label, company, user name,
// logo file) by list input.
NetworkList LoadNetworkList(const QString& iniDir);

// The list item: user name, company and label, three blanks between them.
QString networkItemText(const NetworkEntry& entry);

// "Current database: " + the company of the last entry whose folder equals netDir exactly
// (letter case and the trailing backslash count); nullopt when none does.
std::optional<QString> currentDatabaseText(const QList<NetworkEntry>& entries, const QString& netDir);

// Points QVNET.INI (qvnetIniPath) at the entry's network: its USERNAME, USERCOMPANY and NETDIR
// in [MAIN], and its logo file of the program folder copied over Logo.Bmp (an entry without a
// logo file removes Logo.Bmp). The logo is copied aside before anything changes; the three keys
// are written together or not at all. A network whose user database (masterDbName in its folder)
// is not there is refused, naming the file, since the console could not start on it; so is a logo
// name that is not a plain file name of the program folder. On failure nothing has changed.
qv::Status switchNetwork(const NetworkEntry& entry, const QString& programDir, const QString& qvnetIniPath,
                         const QString& masterDbName);

} // namespace corvanta
