#pragma once

#include "common/Language.h"
#include "common/Result.h"
#include "common/files/FileIdentity.h"
#include "common/files/FolderWalk.h"
#include "common/files/SiteDatabases.h"

#include <QString>
#include <QStringList>
#include <array>
#include <optional>

namespace corvanta {

// The 16 colours of the settings colour lists, by list position, as LAST.INI stores them.
const QStringList& ColourNames();
// What the lists show: the English names, or with a language the upper-cased texts 115 to 130.
// The wizard's lists take the same texts from its own file, from firstEntry on.
QStringList shownColourNames(const qv::Language& language, int firstEntry = 115);
// The list position a stored colour selects: its English name, else (with a language) the shown
// name equal to it; -1 when it is neither (the list then shows no selection).
int colourPosition(const QString& stored, const QStringList& shown);

// The colour lists by their control index: 0 message, 1 timer, 2 window.
enum ColourList
{
    MessageColour = 0,
    TimerColour = 1,
    WindowColour = 2,
};

// The check boxes of the settings, in the order the file is written.
enum CheckBox
{
    chkIconStart,
    chkPersist,
    chkWinLoad,
    chkPersistent,
    chkLogFile,
    chkTakeFocus,
    chkBattery,
    chkErgonomic,
    chkCurrentTime,
    chkFullScreen,
    chkWindowbar,
    chkSeconds,
    chkSoundOff,
    CheckBoxCount
};

constexpr int SliderCount = 19;    // hscrollKeyboard(0) to hscrollKeyboard(18)
constexpr int MandatoryLevels = 5; // alert levels 1 to 5

struct SliderRange
{
    int lowest;
    int highest;
};
// The whole values slider i admits.
SliderRange sliderRange(int slider);
// The number a stored slider text stands for: the decimal number at its start, rounded half to
// even; nullopt for an empty text (the key is missing) or a number beyond any slider.
std::optional<int> sliderNumber(const QString& text);
// Whether slider i can show the stored text as it is (an in-range number).
bool sliderShowable(int slider, const QString& text);

// Every setting of a user's LAST.INI that the console edits. Values the controls cannot show
// (an unknown colour name, a slider value out of range or missing) are kept as the file holds
// them, so that a save writes them back unchanged unless they were edited.
struct UserSettings
{
    std::array<QString, 3> colours;                // English names, by ColourList
    std::array<bool, CheckBoxCount> checks{};      // by CheckBox
    std::array<bool, MandatoryLevels> mandatory{}; // true: "Yes" for the level
    QString kalimbo;                               // the chosen stretch pack's path
    std::array<QString, SliderCount> sliders;      // stored text by slider; empty when missing
    QString pwver;

    UserSettings() { checks[chkWindowbar] = true; }
    bool operator==(const UserSettings&) const = default;
};

// What the pane says of a user whose LAST.INI is missing, and of one whose LAST.INI has no
// [MAIN] LEVELS value (a group save made it before the workstation program ran).
QString noSettingsFileText();
QString noLevelsText();

// A user's settings as LAST.INI gives them.
struct SettingsLoad
{
    std::optional<UserSettings> settings; // nullopt: none that the pane may show
    QString why;                          // when there are none: why, as the pane says it
};

// Reads the settings of a user's LAST.INI, reading the file once, through the folder of lastIni:
// the user's folder as the reading rule judged it (qv::userFilePlace on qv::userFolderToRead), so
// that a folder swapped for a link to another user's folder after the judgement never lends its
// LAST.INI. There are none when the file is missing or its [MAIN] LEVELS is empty, and when it is
// no file the console could write back (see OwnFiles.h: a link, a named pipe, a folder, one of the
// site's databases, a file holding a NUL byte, one over the settings bound) or cannot be read; why
// then names the file and the reason.
SettingsLoad loadUserSettings(const qv::WritePlace& lastIni, const qv::SiteDatabases& site);

// What a save could not do.
struct SettingsSaveResult
{
    bool folderMissing = false;
    // The user folder may not be written: a level of it below the network folder is a link (or no
    // folder, or cannot be opened); names that level ("<path> is a link to <target>"). Nothing
    // was written.
    qv::Status folder;
    qv::Status file;         // LAST.INI: written whole or not at all; a failure names the file
    bool newFile = false;    // the folder held no LAST.INI: the save makes one
    qv::Status changeRecord; // the QVSETUP.DEF append, or cutting it back after LAST.INI failed
    bool ok() const { return !folderMissing && folder.ok() && file.ok() && changeRecord.ok(); }
};

inline const QString LastIniName = QStringLiteral("LAST.INI");
inline const QString SetupDefName = QStringLiteral("QVSETUP.DEF");

// Writes the settings into userFolder's LAST.INI in one replacement of the file, every other line
// of it kept; the keys go in the order of settingKeys(). Nothing is written when the folder does
// not exist, or when it is one a write may not reach (see FolderWalk.h: below a network folder, a
// user folder or thousand folder that is a link, wherever it leads). When the file's STARTWINDOWS value changes, the change record
// "MAIN","STARTWINDOWS","YES"|"NO" is appended to the folder's QVSETUP.DEF. Both land or neither
// does: a record that cannot be appended leaves LAST.INI unwritten, and a LAST.INI that cannot be
// written has the record cut back off QVSETUP.DEF.
// Workstations write the user folder, so both files are the console's own files there (see
// OwnFiles.h): a link, a named pipe or a folder at either name, one of the site's databases, or a
// LAST.INI holding a NUL byte or over the settings bound is refused and named, and neither file is
// changed. The folder is opened once and both files are read and written through it, so that what
// is written into LAST.INI is made from what that folder's LAST.INI held.
// readFrom, when given, is the folder (device and inode) the settings were read from: a folder put
// at userFolder's name since (another user's, renamed there) is refused as folder, "<folder> is no
// longer the folder the settings were read from: it was replaced since", and gets nothing.
SettingsSaveResult saveUserSettings(const QString& userFolder, const UserSettings& settings,
                                    const qv::SiteDatabases& site,
                                    std::optional<qv::FileIdentity> readFrom = std::nullopt);

// One key of LAST.INI and the setting behind it.
struct SettingKey
{
    enum Kind
    {
        Colour,
        Check,
        Mandatory,
        Kalimbo,
        Slider,
        Pwver,
    };
    Kind kind;
    int index; // the ColourList, CheckBox, level or slider; 0 for the others
    QString section;
    QString key;
};
// Every key a save writes, in the order of writing.
const QList<SettingKey>& settingKeys();
// The text a save writes for the key.
QString settingText(const UserSettings& s, const SettingKey& key);
// Sets the setting behind the key from its stored text by the key's reading rule.
void readSetting(UserSettings& s, const SettingKey& key, const QString& stored);

} // namespace corvanta
