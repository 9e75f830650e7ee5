#pragma once

#include "common/Language.h"

#include <QString>
#include <QStringList>
#include <functional>

namespace corvanta {

// The workstation installation set lies in NETDIR and goes onto four diskettes (any folders).
inline constexpr int InstallDiskCount = 4;

// The files of diskette n (1 to 4) in copy order. Diskette 4 takes QVSETUP.DEF and QVNET.DEF
// only when something stands at their names in netDir (a link there is not followed: it is
// named when its diskette is written).
QStringList installDiskFiles(int diskNumber, const QString& netDir);

struct InstallDiskResult
{
    enum class Failure
    {
        None,
        NoDisk,        // the target is no folder
        MissingSource, // a file of the set is not in NETDIR
        NotAFile,      // a name of the set in NETDIR is a link, a named pipe, a folder...
        Copy,          // a copy failed (full, write-protected, removed medium)
    };
    Failure failure = Failure::None;
    QString file;   // the file that failed
    QString detail; // what the file system said; for NotAFile, what stands at the name
                    // ("a link to <target>", "a named pipe, not a file")
    bool ok() const { return failure == Failure::None; }
};

// Copies diskette n's files from netDir into targetFolder (which must end with a separator),
// replacing files of the same names; beforeFile is called with each name before its copy. Only
// ordinary files are copied: workstations write NETDIR, and a link there could lead the disk to
// the user database. Stops at the first failure; files copied before it stay.
InstallDiskResult writeInstallDisk(int diskNumber, const QString& netDir, const QString& targetFolder,
                                   const std::function<void(const QString&)>& beforeFile = {});

// What the dialog shows while it waits for diskette `nextDisk`.
struct InstallDiskTexts
{
    QString title;
    QString prompt;
    QString button;
    QString hint;
};
// atOpening: the texts when the dialog opens (their title is a different language entry from
// the one shown after a complete set).
InstallDiskTexts installDiskTexts(int nextDisk, const qv::Language& language, bool atOpening = false);

// Messages and status lines.
QString installDiskCreatedMessage(int diskNumber, const qv::Language& language);
QString installDiskMadeStatus(int diskNumber, const qv::Language& language);
QString installSetCreatedMessage(const qv::Language& language);
QString checkingForDiskStatus(const qv::Language& language);
QString copyingFileStatus(const QString& fileName, const qv::Language& language);
QString readyStatus(const qv::Language& language);
// The message of a failed diskette.
QString installDiskFailureMessage(const InstallDiskResult& result, const QString& targetPath,
                                  const QString& netDir, const qv::Language& language);

} // namespace corvanta
