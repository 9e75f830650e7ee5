#include "SettingsProfile.h"

#include "common/IniFile.h"
#include "common/Paths.h"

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
    const qv::IniFile file(qv::resolvePath(qv::localPath(path)));
    for (const SettingKey& key : profileKeys()) {
        const qv::Status written = file.write(key.section, key.key, settingText(s, key));
        if (!written)
            result.failedKeys << keyName(key) + u": "_s + written.error();
    }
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
    const qv::IniFile file(local);
    UserSettings loaded = target;
    for (const SettingKey& key : profileKeys()) {
        const QString stored = qv::readIniValue(file, key.section, key.key);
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
