#include "UserSettings.h"

#include "common/IniFile.h"
#include "common/Numbers.h"
#include "common/files/OwnFiles.h"
#include "common/files/Paths.h"
#include "common/files/FolderWalk.h"

#include <QDir>
#include <cerrno>
#include <sys/stat.h>

using namespace Qt::StringLiterals;

namespace corvanta {

namespace {

enum class CheckRule
{
    Exact,     // checked when the value is exactly "YES"
    UpperCase, // checked when the value in upper case is "YES"
    NotNo,     // unchecked only when the value in upper case is "NO"
    UpperY,    // checked when the value in upper case is "Y"; written "Y" / "N"
};

struct CheckKey
{
    QString section;
    QString key;
    CheckRule rule;
};

// By CheckBox, which is also the order of writing.
const std::array<CheckKey, CheckBoxCount>& checkKeys()
{
    static const std::array<CheckKey, CheckBoxCount> keys{{
        {u"MAIN"_s, u"ICONSTARTUP"_s, CheckRule::UpperCase},
        {u"MAIN"_s, u"PERSISTANT"_s, CheckRule::Exact},
        {u"MAIN"_s, u"STARTWINDOWS"_s, CheckRule::Exact},
        {u"MAIN"_s, u"ALWAYSONTOP"_s, CheckRule::Exact},
        {u"MAIN"_s, u"LOG"_s, CheckRule::Exact},
        {u"MAIN"_s, u"TAKEFOCUS"_s, CheckRule::Exact},
        {u"MAIN"_s, u"BATTERY"_s, CheckRule::Exact},
        {u"MAIN"_s, u"DATAONLY"_s, CheckRule::Exact},
        {u"MAIN"_s, u"CURRENTTIME"_s, CheckRule::UpperCase},
        {u"MAIN"_s, u"FULLSCREEN"_s, CheckRule::UpperCase},
        {u"MAIN"_s, u"STARTUPSCREEN"_s, CheckRule::NotNo},
        {u"MAIN"_s, u"RESTSECS"_s, CheckRule::UpperY},
        {u"SOUNDS"_s, u"SOUNDOFF"_s, CheckRule::UpperCase},
    }};
    return keys;
}

struct SliderKey
{
    int slider;
    QString section;
    QString key;
};

// In the order of writing.
const std::array<SliderKey, SliderCount>& sliderKeys()
{
    static const std::array<SliderKey, SliderCount> keys{{
        {0, u"KEYBOARD"_s, u"WORK"_s},
        {1, u"KEYBOARD"_s, u"REST"_s},
        {2, u"KEYBOARD"_s, u"RESTTIME"_s},
        {3, u"KEYBOARD"_s, u"WARN1"_s},
        {4, u"KEYBOARD"_s, u"WARN2"_s},
        {5, u"KEYBOARD"_s, u"WARN3"_s},
        {6, u"KEYBOARD"_s, u"WARN4"_s},
        {7, u"KEYBOARD"_s, u"WARN5"_s},
        {15, u"MOUSE"_s, u"WORK"_s},
        {14, u"MOUSE"_s, u"REST"_s},
        {13, u"MOUSE"_s, u"RESTTIME"_s},
        {12, u"MOUSE"_s, u"WARN1"_s},
        {11, u"MOUSE"_s, u"WARN2"_s},
        {10, u"MOUSE"_s, u"WARN3"_s},
        {9, u"MOUSE"_s, u"WARN4"_s},
        {8, u"MOUSE"_s, u"WARN5"_s},
        {18, u"MAIN"_s, u"STRETCHMINUTES"_s},
        {16, u"MAIN"_s, u"STRETCHIDLERESET"_s},
        {17, u"MAIN"_s, u"ALLOWANCESECONDS"_s},
    }};
    return keys;
}

struct ColourKey
{
    ColourList list;
    QString section;
    QString key;
};

// In the order of writing.
const std::array<ColourKey, 3>& colourKeys()
{
    static const std::array<ColourKey, 3> keys{{
        {WindowColour, u"MAIN"_s, u"WINDOWCOLOR"_s},
        {TimerColour, u"MAIN"_s, u"TIMECOLOR"_s},
        {MessageColour, u"MESSAGES"_s, u"BACKCOLOR"_s},
    }};
    return keys;
}

const QString Main = u"MAIN"_s;

bool readCheck(const QString& value, CheckRule rule)
{
    switch (rule) {
    case CheckRule::Exact:
        return value == u"YES"_s;
    case CheckRule::UpperCase:
        return value.toUpper() == u"YES"_s;
    case CheckRule::NotNo:
        return value.toUpper() != u"NO"_s;
    case CheckRule::UpperY:
        return value.toUpper() == u"Y"_s;
    }
    return false;
}

QString writeCheck(bool checked, CheckRule rule)
{
    if (rule == CheckRule::UpperY)
        return checked ? u"Y"_s : u"N"_s;
    return checked ? u"YES"_s : u"NO"_s;
}

QString mandatoryKey(int level)
{
    return u"MANDATORY"_s + QString::number(level + 1);
}

} // namespace

const QStringList& ColourNames()
{
    static const QStringList names{
        u"GRAY"_s,         u"BLACK"_s,    u"BLUE"_s,        u"CYAN"_s,      u"GREEN"_s,     u"MAGENTA"_s,
        u"RED"_s,          u"YELLOW"_s,   u"WHITE"_s,       u"DARK BLUE"_s, u"DARK CYAN"_s, u"DARK GREEN"_s,
        u"DARK MAGENTA"_s, u"DARK RED"_s, u"DARK YELLOW"_s, u"DARK GRAY"_s,
    };
    return names;
}

QStringList shownColourNames(const qv::Language& language, int firstEntry)
{
    QStringList shown;
    for (int i = 0; i < ColourNames().size(); ++i)
        shown << (language.active() ? language.text(firstEntry + i, ColourNames()[i]).toUpper() : ColourNames()[i]);
    return shown;
}

int colourPosition(const QString& stored, const QStringList& shown)
{
    const int english = int(ColourNames().indexOf(stored));
    return english >= 0 ? english : int(shown.indexOf(stored));
}

SliderRange sliderRange(int slider)
{
    switch (slider) {
    case 0:
    case 1:
        return {1, 500};
    case 14:
    case 15:
        return {1, 60};
    case 16:
    case 18:
        return {0, 120};
    case 17:
        return {0, 60};
    default:
        return {1, 120};
    }
}

std::optional<int> sliderNumber(const QString& text)
{
    if (text.trimmed().isEmpty())
        return std::nullopt;
    const auto n = qv::toInt32(qv::Val(text));
    if (!n)
        return std::nullopt;
    return int(*n);
}

bool sliderShowable(int slider, const QString& text)
{
    const auto n = sliderNumber(text);
    const SliderRange range = sliderRange(slider);
    return n && *n >= range.lowest && *n <= range.highest;
}

const QList<SettingKey>& settingKeys()
{
    static const QList<SettingKey> keys = [] {
        QList<SettingKey> all;
        for (const ColourKey& c : colourKeys())
            all.append({SettingKey::Colour, c.list, c.section, c.key});
        for (int i = 0; i < CheckBoxCount; ++i)
            all.append({SettingKey::Check, i, checkKeys()[i].section, checkKeys()[i].key});
        for (int level = 0; level < MandatoryLevels; ++level)
            all.append({SettingKey::Mandatory, level, Main, mandatoryKey(level)});
        all.append({SettingKey::Kalimbo, 0, Main, u"KALIMBO"_s});
        for (const SliderKey& k : sliderKeys())
            all.append({SettingKey::Slider, k.slider, k.section, k.key});
        all.append({SettingKey::Pwver, 0, Main, u"PWVER"_s});
        return all;
    }();
    return keys;
}

QString settingText(const UserSettings& s, const SettingKey& key)
{
    switch (key.kind) {
    case SettingKey::Colour:
        return s.colours[key.index];
    case SettingKey::Check:
        return writeCheck(s.checks[key.index], checkKeys()[key.index].rule);
    case SettingKey::Mandatory:
        return s.mandatory[key.index] ? u"YES"_s : u"NO"_s;
    case SettingKey::Kalimbo:
        return s.kalimbo;
    case SettingKey::Slider:
        return s.sliders[key.index];
    case SettingKey::Pwver:
        return s.pwver;
    }
    return {};
}

void readSetting(UserSettings& s, const SettingKey& key, const QString& stored)
{
    switch (key.kind) {
    case SettingKey::Colour:
        s.colours[key.index] = stored;
        break;
    case SettingKey::Check:
        s.checks[key.index] = readCheck(stored, checkKeys()[key.index].rule);
        break;
    case SettingKey::Mandatory:
        s.mandatory[key.index] = stored == u"YES"_s;
        break;
    case SettingKey::Kalimbo:
        s.kalimbo = stored;
        break;
    case SettingKey::Slider:
        // A value the slider can show is kept in the form the slider writes.
        s.sliders[key.index] = sliderShowable(key.index, stored) ? QString::number(*sliderNumber(stored)) : stored;
        break;
    case SettingKey::Pwver:
        s.pwver = stored;
        break;
    }
}

QString noSettingsFileText()
{
    return u"This user has no settings yet: the workstation program writes them (LAST.INI in the user's "
           u"folder) the first time it runs for this user."_s;
}

QString noLevelsText()
{
    return u"This user's LAST.INI holds no settings of the workstation program yet (no LEVELS); they come "
           u"when the workstation program runs for this user."_s;
}

SettingsLoad loadUserSettings(const qv::WritePlace& lastIni, const qv::SiteDatabases& site)
{
    // Shown only where a save could write it back, and read once: a LAST.INI the workstation has
    // grown to many megabytes costs one read at every selection of the user, not one per key.
    const auto bytes = qv::readOwnTextFile(lastIni, site, qv::SettingsBound);
    if (!bytes)
        return {std::nullopt, u"The settings cannot be shown: "_s + bytes.error()};
    if (!bytes.value())
        return {std::nullopt, noSettingsFileText()};

    QList<qv::IniKey> keys{{Main, u"LEVELS"_s}};
    for (const SettingKey& key : settingKeys())
        keys.append({key.section, key.key});
    const QList<std::optional<QString>> values = qv::iniValuesIn(**bytes, keys);
    const auto value = [&values](qsizetype i) { return qv::iniValueOrEmpty(values[i].value_or(QString())); };
    if (value(0).isEmpty())
        return {std::nullopt, noLevelsText()};

    UserSettings s;
    for (qsizetype i = 0; i < settingKeys().size(); ++i)
        readSetting(s, settingKeys()[i], value(i + 1));
    return {s, QString()};
}

SettingsSaveResult saveUserSettings(const QString& userFolder, const UserSettings& s,
                                    const qv::SiteDatabases& site, std::optional<qv::FileIdentity> readFrom)
{
    SettingsSaveResult result;
    // The folder is opened once, as the writes reach it: LAST.INI is read and replaced, and
    // QVSETUP.DEF appended to, through that one handle, so that a folder swapped for a link (to
    // NETDIR, to another user's folder) and back meanwhile never lends its files to this save. A
    // folder the writes would refuse is named once and gets neither file.
    const qv::WriteFolder target = qv::openFolderForWriting(userFolder);
    if (!target.status) {
        if (target.error == ENOENT)
            result.folderMissing = true;
        else
            result.folder = target.status;
        return result;
    }
    if (struct stat info{}; readFrom && (::fstat(target.handle.fd(), &info) != 0 ||
                                         qv::FileIdentity{quint64(info.st_dev), quint64(info.st_ino)} != *readFrom)) {
        result.folder = qv::Status::failure(target.path + u" is no longer the folder the settings were read from: it "
                                                          u"was replaced since"_s);
        return result;
    }
    // LAST.INI is looked at before anything is written, so that a file the save must not rewrite
    // (over its bound too) gets no change record either.
    const qv::WritePlace lastIni = qv::placeIn(target, LastIniName);
    const auto current = qv::readOwnTextFile(lastIni, site, qv::SettingsBound);
    if (!current) {
        result.file = current.status();
        return result;
    }
    result.newFile = !current.value().has_value();
    const QString oldStartWindows =
        current.value() ? qv::iniValueOrEmpty(
                              qv::iniValuesIn(**current, {{Main, u"STARTWINDOWS"_s}}).first().value_or(QString()))
                        : QString();

    QList<qv::IniEntry> entries;
    for (const SettingKey& key : settingKeys()) {
        // A slider whose key was missing and that was never moved stays missing.
        if (key.kind != SettingKey::Slider || !s.sliders[key.index].isEmpty())
            entries.append({key.section, key.key, settingText(s, key)});
    }

    // The change record goes first, so that a failure of either file leaves both as they were:
    // a failed append cuts itself back, and a LAST.INI that cannot be written has the record cut
    // back (which needs no space on a full disk).
    const QString startWindows = writeCheck(s.checks[chkWinLoad], CheckRule::Exact);
    const qv::WritePlace setupDef = qv::placeIn(target, SetupDefName);
    std::optional<qv::OwnAppendPoint> recordPoint;
    if (startWindows != oldStartWindows) {
        recordPoint = qv::ownAppendPoint(setupDef);
        const QString record = u"\"MAIN\",\"STARTWINDOWS\",\""_s + startWindows + u'"';
        result.changeRecord = qv::appendOwnTextLines(setupDef, {record}, site, qv::SettingsBound);
        if (!result.changeRecord)
            return result;
    }

    qv::IniFile file(lastIni.path);
    file.ownFileIn(target, site);
    result.file = file.writeAll(entries);
    if (!result.file && recordPoint) {
        if (const qv::Status cut = qv::cutBackOwnFile(*recordPoint, setupDef); !cut)
            result.changeRecord = cut;
    }
    return result;
}

} // namespace corvanta
