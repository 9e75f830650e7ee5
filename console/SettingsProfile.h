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
    QStringList failedKeys; // "SECTION KEY: reason"
    bool ok() const { return failedKeys.isEmpty(); }
};
// Writes the profile keys of s into the file, every other line of it kept.
ProfileSaveResult saveProfile(const QString& path, const UserSettings& s);

struct ProfileLoadResult
{
    qv::Status file;         // the file could not be read: nothing was loaded
    QStringList skippedKeys; // "SECTION KEY=value": values the wizard cannot take
    bool ok() const { return file.ok() && skippedKeys.isEmpty(); }
};
// Reads a profile into target. A colour may be stored by its English name or by a text the lists
// show (shownColours, by position); a slider value outside its range, a missing slider and an
// unknown colour are skipped and named, every other key is loaded.
ProfileLoadResult loadProfile(const QString& path, const QStringList& shownColours, UserSettings& target);

} // namespace corvanta
