#include "SettingsProfile.h"

#include "common/IniFile.h"
#include "common/Paths.h"
#include "common/TextFile.h"

#include <QHash>
#include <algorithm>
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

// The values the file holds for the keys a profile carries, by keyName(), each as a read of the
// key gives it (the first of a key that appears twice); each section is read once.
QHash<QString, QString> heldProfileValues(const qv::IniFile& file)
{
    QStringList sections;
    for (const SettingKey& key : profileKeys()) {
        if (!sections.contains(key.section))
            sections << key.section;
    }
    QHash<QString, QString> held;
    for (const QString& section : sections) {
        // A section the file lacks holds none of the keys.
        file.visitSection(section, [&](QStringView key, QStringView value) {
            const QString name = section + u' ' + key.toString().toUpper();
            if (!held.contains(name))
                held.insert(name, value.toString());
        });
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
    if (!qv::fileExists(local, true)) {
        result.file = qv::Status::failure(u"The profile "_s + path + u" was not found."_s);
        return result;
    }
    // Read first, so that a file that cannot be read is named for that.
    if (const auto readable = qv::readFileBytes(local); !readable) {
        result.file = readable.status();
        return result;
    }
    // A file with none of the keys (an empty file, a database, another INI file) is no profile:
    // loading it would clear the wizard's boxes and levels for nothing.
    const QHash<QString, QString> held = heldProfileValues(qv::IniFile(local));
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
