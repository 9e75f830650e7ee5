#pragma once

#include "common/ActivityLog.h"
#include "common/Result.h"
#include "common/files/SiteDatabases.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <optional>

namespace tessaron {

inline const QString JobSettingsFileName = QStringLiteral("Tessaron.SET");
inline const QString UpdatedStampFileName = QStringLiteral("UPDATED.DAT");
inline const QString LogoFileName = QStringLiteral("SrvLogo.BMP");
inline const QString KeyLimitFileName = QStringLiteral("KEYS.MAX");
inline const QString NoAppNamesFileName = QStringLiteral("APPS.NO");
inline const QString NetworkListFileName = QStringLiteral("Networks.Lst");

// A stored folder (NETDIR, a network folder) in local form, ending with '/'; empty stays empty.
QString LocalFolder(const QString& stored);

// The window's choices that Tessaron.SET keeps between runs.
struct JobSettings
{
    int universe = 0;         // optUniverse: 0 full universe, 1 range, 2 multiple networks
    QString startText;        // txtStart
    QString endText;          // txtEnd
    int fresh = 0;            // optFresh: 0 create afresh, 1 update
    bool updateMaster = true; // chkMaster
};

// Reads Tessaron.SET. nullopt when the file is missing, its format number is not 2, or it ends
// before its last value; an option index outside its group keeps the default of that group. A file
// that is there and cannot be read (over its bound, not a file, not readable) is refused, naming it.
qv::Expected<std::optional<JobSettings>> ReadJobSettings(const QString& path);
// Writes Tessaron.SET afresh. The next start always selects "update existing database", so the
// fresh index of settings is not written.
qv::Status WriteJobSettings(const QString& path, const JobSettings& settings);

// The time stamp a completed job leaves: eight blanks, "DB Updated Last: " and the time.
QString UpdatedStampText(const QDateTime& moment);
// The program folder's copy is replaced whole, by the rule of saves (qv::WriteTarget): a link
// there is written through only when it and its file are the running account's own.
qv::Status WriteUpdatedStamp(const QString& path, const QDateTime& moment);
// NETDIR's copy, a file Tessaron writes there on its own: a link, a folder, a named pipe or one of
// the site's databases at path is refused, named, and left as it is (see replaceOwnFile).
qv::Status WriteUpdatedStamp(const QString& path, const QDateTime& moment, const qv::SiteDatabases& site);
// The stamp's text, or nullopt when the file is missing or empty; refused as ReadJobSettings refuses.
// A link at path that the job's save would not write through holds no stamp of the job's: it is
// refused, naming the link and why.
qv::Expected<std::optional<QString>> ReadUpdatedStamp(const QString& path);

// The number in KEYS.MAX, qv::DefaultKeyCodeLimit when the file is missing or holds no 16-bit number;
// refused as ReadJobSettings refuses.
qv::Expected<int> ReadKeyCodeLimit(const QString& path);

// One record of Networks.Lst: a network to merge.
struct NetworkEntry
{
    QString folder;    // as written in the file (file names are appended to it)
    QString idPrefix;  // put before the six digits of a merged user's old number
    QString groupName; // the network's users go into NETDIR & name & ".Grp"
};

// Reads the records of Networks.Lst in file order; nothing when nothing stands at its name. Fails
// when anything else is there that cannot be read (see readFileIfThere) or the file ends inside a
// record.
qv::Expected<std::optional<QList<NetworkEntry>>> ReadNetworkList(const QString& path);

} // namespace tessaron
