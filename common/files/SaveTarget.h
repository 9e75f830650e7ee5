#pragma once

#include "common/Prompter.h"
#include "common/Result.h"
#include "SiteDatabases.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

namespace qv {

// The kind of file a save from a save dialog writes.
enum class SaveKind
{
    GroupFile, // a new, empty group file
    OtherFile, // any other file: the user list or a report as text, a settings profile, a PDF
};

// Whether bytes begin with the header of an SQLite 3 database file: "SQLite format 3" and a NUL.
bool hasSqliteHeader(const QByteArray& head);

// Whether a save of the given kind may write the file at path (its name final, extension added),
// before anything is changed. It may not when the file is
// - one of the site's databases, the path compared with theirs once links are followed and
//   without regard to letter case (a link to a database is that database);
// - QVNET.INI, LOGCHECK.INI, an analysis (.RPT), a batch (.RPB) or graph settings (.gsp), whether or not it
//   exists yet;
// - any other SQLite database, unless a group file replaces a group file.
// The failure names the file and what it is, e.g. "<path> is the site's history database; choose
// another name.". Any other file, or none, may be written.
Status checkSaveTarget(const QString& path, SaveKind kind, const SiteDatabases& site);

// Whether a printout may go where the user sent it: to a printer (printerFile empty) always; into a
// PDF file as checkSaveTarget lets any other file be written and the one rule of saves (WriteTarget,
// FolderWalk.h) lets it be replaced: what stands at the name is looked at, never opened.
Status checkPrintTarget(const QString& printerFile, const SiteDatabases& site);

// The check a save dialog runs on each name confirmed: checkSaveTarget on the file finalName
// makes of it (unset: the name as chosen), a refusal shown with the icon and title.
SaveChoiceCheck saveTargetCheck(SaveKind kind, const SiteDatabases& site, PromptKind icon,
                                const QString& title,
                                std::function<QString(const QString& chosen)> finalName = {});
// The check the save dialog of a print into a PDF file runs on the name: checkPrintTarget.
SaveChoiceCheck printTargetCheck(const SiteDatabases& site, PromptKind icon, const QString& title);

} // namespace qv
