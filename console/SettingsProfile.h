#pragma once

#include "UserSettings.h"
#include "common/Result.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <array>

namespace corvanta {

// A settings profile (*.QVP): the keys of LAST.INI that the settings wizard edits, in the order
// and with the values a save of LAST.INI writes them, colours included as their English names.

// The check boxes a profile carries.
const std::array<CheckBox, 9>& profileCheckBoxes();
// The keys of a profile in the order of saving.
const QList<SettingKey>& profileKeys();

// The file a profile dialog's answer names: trimmed, with ".QVP" appended when the name holds no
// '.' anywhere; empty when the dialog was cancelled.
QString profileFileName(const QString& chosen);

struct ProfileSaveResult
{
    qv::Status file; // written whole or not at all; a failure names the file
    bool ok() const { return file.ok(); }
};
// Writes the profile keys of s into the file in one replacement of it, every other line kept.
ProfileSaveResult saveProfile(const QString& path, const UserSettings& s);

struct ProfileLoadResult
{
    qv::Status file;         // the file could not be read: nothing was loaded
    QStringList skippedKeys; // "SECTION KEY=value": values the wizard cannot take
    bool ok() const { return file.ok() && skippedKeys.isEmpty(); }
};
// Reads a profile into target. A colour may be stored by its English name or by a text the lists
// show (shownColours, by position); a slider value outside its range, a missing slider and an
// unknown colour are skipped and named, every other key is loaded. A file that holds none of the
// profile's keys is refused, "<path> is not a settings profile; nothing was loaded.", and target
// stays as it was.
ProfileLoadResult loadProfile(const QString& path, const QStringList& shownColours, UserSettings& target);

} // namespace corvanta
