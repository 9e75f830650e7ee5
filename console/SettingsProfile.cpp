#include "SettingsProfile.h"

#include "common/IniFile.h"
#include "common/TextFile.h"
#include "common/files/Paths.h"
#include "common/files/ReadBounds.h"

#include <QHash>
#include <algorithm>
#include <cerrno>
#include <iterator>

using namespace Qt::StringLiterals;

namespace corvanta {

namespace {

bool inProfile(const SettingKey& key)
{
    switch (key.kind) {
    case SettingKey::Colour:
    case SettingKey::Mandatory:
    case SettingKey::Slider:
        return true;
    case SettingKey::Check:
        return std::ranges::find(profileCheckBoxes(), CheckBox(key.index)) != profileCheckBoxes().end();
    default:
        return false;
    }
}

QString keyName(const SettingKey& key)
{
    return key.section + u' ' + key.key;
}

// The values the profile's bytes hold for the keys a profile carries, by keyName(), each as a read
// of the key gives it (the first of a key that appears twice); a key the bytes lack is left out.
QHash<QString, QString> heldProfileValues(QByteArrayView bytes)
{
    QList<qv::IniKey> keys;
    for (const SettingKey& key : profileKeys())
        keys.append({key.section, key.key});
    const QList<std::optional<QString>> values = qv::iniValuesIn(bytes, keys);
    QHash<QString, QString> held;
    for (qsizetype i = 0; i < keys.size(); ++i) {
        if (values[i])
            held.insert(keyName(profileKeys()[i]), *values[i]);
    }
    return held;
}

} // namespace

const std::array<CheckBox, 9>& profileCheckBoxes()
{
    static const std::array<CheckBox, 9> boxes{chkIconStart,  chkPersist, chkPersistent,
                                               chkTakeFocus,  chkBattery, chkCurrentTime,
                                               chkFullScreen, chkSeconds, chkSoundOff};
    return boxes;
}

const QList<SettingKey>& profileKeys()
{
    static const QList<SettingKey> keys = [] {
        QList<SettingKey> selected;
        std::ranges::copy_if(settingKeys(), std::back_inserter(selected), inProfile);
        return selected;
    }();
    return keys;
}

QString profileFileName(const QString& chosen)
{
    const QString name = chosen.trimmed();
    if (name.isEmpty() || name.contains(u'.'))
        return name;
    return name + u".QVP"_s;
}

ProfileSaveResult saveProfile(const QString& path, const UserSettings& s)
{
    ProfileSaveResult result;
    QList<qv::IniEntry> entries;
    for (const SettingKey& key : profileKeys())
        entries.append({key.section, key.key, settingText(s, key)});
    result.file = qv::IniFile(qv::resolvePath(qv::localPath(path))).writeAll(entries);
    return result;
}

ProfileLoadResult loadProfile(const QString& path, const QStringList& shownColours, UserSettings& target)
{
    ProfileLoadResult result;
    const QString local = qv::resolvePath(qv::localPath(path));
    // Opened without waiting, so that a named pipe, a folder or a socket at the name is named for
    // what it is; only nothing there is "not found". A profile is a settings file, read up to its
    // bound.
    int error = 0;
    const qv::Expected<QByteArray> read = qv::readFileBytes(local, qv::SettingsBound, &error);
    if (!read) {
        result.file =
            error == ENOENT ? qv::Status::failure(u"The profile "_s + path + u" was not found."_s) : read.status();
        return result;
    }
    const QByteArray& bytes = read.value();
    // A file with none of the keys (an empty file, a database, another INI file) is no profile:
    // loading it would clear the wizard's boxes and levels for nothing.
    const QHash<QString, QString> held = heldProfileValues(bytes);
    if (std::ranges::none_of(profileKeys(),
                             [&held](const SettingKey& key) { return held.contains(keyName(key)); })) {
        result.file = qv::Status::failure(path + u" is not a settings profile; nothing was loaded."_s);
        return result;
    }
    UserSettings loaded = target;
    for (const SettingKey& key : profileKeys()) {
        const QString stored = qv::iniValueOrEmpty(held.value(keyName(key)));
        const auto skip = [&] { result.skippedKeys << keyName(key) + u'=' + stored; };
        switch (key.kind) {
        case SettingKey::Colour:
            // An empty colour leaves the list as it is; an unknown one is named.
            if (const int position = colourPosition(stored, shownColours); position >= 0)
                loaded.colours[key.index] = ColourNames().at(position);
            else if (!stored.isEmpty())
                skip();
            break;
        case SettingKey::Slider:
            if (sliderShowable(key.index, stored))
                readSetting(loaded, key, stored);
            else
                skip();
            break;
        default:
            readSetting(loaded, key, stored);
            break;
        }
    }
    target = loaded;
    return result;
}

} // namespace corvanta
