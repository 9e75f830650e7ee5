/*
 * Tests the settings profile functions: saveProfile writes the wizard's keys into a profile file,
 * loadProfile reads a profile into a UserSettings over what the wizard already shows, and
 * profileFileName turns a typed name into a path. Each test writes its input into the fixture's
 * temporary folder, calls one of these, then checks the bytes on disk, the result's file error and
 * skipped keys, and the target settings. Expected values are built from fullSettings() and
 * fullLastIni() of the shared support, so the load tests hold only while those two agree. The
 * yes/no table also reads each key through loadUserSettings from a LAST.INI, so one table holds
 * both readers to the same rules.
 */
#include "SettingsFixture.h"
#include "SettingsProfile.h"
#include "common/UserDatabase.h"
#include "tests/support/PipeDeadline.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <algorithm>
#include <cstring>
#include <gtest/gtest.h>
#include <optional>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace corvanta {
namespace {

using test::fullLastIni;
using test::fullSettings;
using test::readFile;
using test::writeFile;

// Each test gets a fresh QTemporaryDir, so files written by one test never reach another.
class ProfileTest : public ::testing::Test
{
protected:
    // Only joins the name onto the temporary folder; nothing is created until writeFile is called.
    QString path(const QString& name) const { return m_dir.filePath(name); }

    // Loads a profile holding the given lines into default settings.
    ProfileLoadResult load(const QByteArray& profile, UserSettings& target) const
    {
        // Always writes P.QVP, so a second call in the same test overwrites the first profile. A
        // default ColourNames() is passed, under which only the English colour names match, as the
        // colours test shows.
        return loadProfile(writeFile(path(u"P.QVP"_s), profile), ColourNames(), target);
    }

    QTemporaryDir m_dir;
};

TEST_F(ProfileTest, SaveWritesTheWizardKeysInOrderAndNothingElse)
{
    UserSettings s = fullSettings();
    s.colours[WindowColour] = u"DARK RED"_s;
    // chkPersistent is written as ALWAYSONTOP, so turning it off gives ALWAYSONTOP=NO while
    // PERSISTANT stays YES. chkSeconds off gives RESTSECS=N, not NO.
    s.checks[chkPersistent] = false;
    s.checks[chkSeconds] = false;
    // The streamed error is printed only when the save fails, to show why.
    const ProfileSaveResult saved = saveProfile(path(u"NEW.QVP"_s), s);
    ASSERT_TRUE(saved.ok()) << saved.file.error().toStdString();

    // A new file gets its sections in the order they are first written, each key at the end of
    // its section: the save's key order shows in the order of the lines.
    EXPECT_EQ(
        readFile(path(u"NEW.QVP"_s)).toStdString(),
        std::string("[MAIN]\r\nWINDOWCOLOR=DARK RED\r\nTIMECOLOR=RED\r\nICONSTARTUP=YES\r\nPERSISTANT=YES\r\n"
                    "ALWAYSONTOP=NO\r\nTAKEFOCUS=YES\r\nBATTERY=YES\r\nCURRENTTIME=YES\r\nFULLSCREEN=YES\r\n"
                    "RESTSECS=N\r\nMANDATORY1=YES\r\nMANDATORY2=NO\r\nMANDATORY3=YES\r\nMANDATORY4=NO\r\n"
                    "MANDATORY5=YES\r\nSTRETCHMINUTES=45\r\nSTRETCHIDLERESET=6\r\nALLOWANCESECONDS=12\r\n"
                    "[MESSAGES]\r\nBACKCOLOR=CYAN\r\n[SOUNDS]\r\nSOUNDOFF=YES\r\n[KEYBOARD]\r\n"
                    "WORK=40\r\nREST=8\r\nRESTTIME=3\r\nWARN1=20\r\nWARN2=30\r\nWARN3=40\r\nWARN4=50\r\n"
                    "WARN5=60\r\n[MOUSE]\r\nWORK=30\r\nREST=5\r\nRESTTIME=4\r\nWARN1=21\r\nWARN2=22\r\n"
                    "WARN3=23\r\nWARN4=24\r\nWARN5=25\r\n"));

    QStringList order;
    for (const SettingKey& key : profileKeys())
        order << key.section + u' ' + key.key;
    // The key order mixes sections: MESSAGES BACKCOLOR comes third, yet the file above has it
    // under [MESSAGES] after every MAIN key. Each key goes to the end of its own section, and
    // sections appear in the order they are first met.
    EXPECT_EQ(order, QStringList({u"MAIN WINDOWCOLOR"_s,
                                  u"MAIN TIMECOLOR"_s,
                                  u"MESSAGES BACKCOLOR"_s,
                                  u"MAIN ICONSTARTUP"_s,
                                  u"MAIN PERSISTANT"_s,
                                  u"MAIN ALWAYSONTOP"_s,
                                  u"MAIN TAKEFOCUS"_s,
                                  u"MAIN BATTERY"_s,
                                  u"MAIN CURRENTTIME"_s,
                                  u"MAIN FULLSCREEN"_s,
                                  u"MAIN RESTSECS"_s,
                                  u"SOUNDS SOUNDOFF"_s,
                                  u"MAIN MANDATORY1"_s,
                                  u"MAIN MANDATORY2"_s,
                                  u"MAIN MANDATORY3"_s,
                                  u"MAIN MANDATORY4"_s,
                                  u"MAIN MANDATORY5"_s,
                                  u"KEYBOARD WORK"_s,
                                  u"KEYBOARD REST"_s,
                                  u"KEYBOARD RESTTIME"_s,
                                  u"KEYBOARD WARN1"_s,
                                  u"KEYBOARD WARN2"_s,
                                  u"KEYBOARD WARN3"_s,
                                  u"KEYBOARD WARN4"_s,
                                  u"KEYBOARD WARN5"_s,
                                  u"MOUSE WORK"_s,
                                  u"MOUSE REST"_s,
                                  u"MOUSE RESTTIME"_s,
                                  u"MOUSE WARN1"_s,
                                  u"MOUSE WARN2"_s,
                                  u"MOUSE WARN3"_s,
                                  u"MOUSE WARN4"_s,
                                  u"MOUSE WARN5"_s,
                                  u"MAIN STRETCHMINUTES"_s,
                                  u"MAIN STRETCHIDLERESET"_s,
                                  u"MAIN ALLOWANCESECONDS"_s}));
}

TEST_F(ProfileTest, SavingIntoAnExistingProfileReplacesItsKeysAndKeepsOthers)
{
    // The comment line and OWNER are not profile keys; they must survive the save, and the old
    // TIMECOLOR must be replaced.
    const QString file = writeFile(path(u"OLD.QVP"_s), "; kept\r\n[MAIN]\r\nOWNER=Ann\r\nTIMECOLOR=BLUE\r\n");
    ASSERT_TRUE(saveProfile(file, fullSettings()).ok());
    // Saving a second time proves keys are replaced in place rather than appended, which the count
    // of one TIMECOLOR= below checks.
    ASSERT_TRUE(saveProfile(file, fullSettings()).ok());
    const QByteArray text = readFile(file);
    EXPECT_TRUE(text.startsWith("; kept\r\n[MAIN]\r\nOWNER=Ann\r\nTIMECOLOR=RED\r\n")) << text.toStdString();
    EXPECT_EQ(text.count("TIMECOLOR="), 1);
    EXPECT_EQ(text.count("WORK="), 2); // one in [KEYBOARD], one in [MOUSE]
    // fullSettings() holds a kalimbo, a pwver and a start-with-Windows box, but none of these is a
    // profile key, so none is written.
    EXPECT_FALSE(text.contains("KALIMBO") || text.contains("PWVER") || text.contains("STARTWINDOWS"));
}

TEST_F(ProfileTest, AFailedSaveNamesTheFileOnceAndWritesNothing)
{
    // The parent folder does not exist, so the file cannot be created; the error must still name
    // the path.
    const ProfileSaveResult missing = saveProfile(path(u"nowhere/P.QVP"_s), fullSettings());
    EXPECT_FALSE(missing.ok());
    EXPECT_TRUE(missing.file.error().contains(path(u"nowhere/P.QVP"_s)))
        << missing.file.error().toStdString();

    const QByteArray before = "[MAIN]\r\nTIMECOLOR=BLUE\r\n";
    const QString readOnly = writeFile(path(u"RO.QVP"_s), before);
    // Owner-read only, so the save must fail and leave the earlier bytes exactly as they were.
    QFile::setPermissions(readOnly, QFileDevice::ReadOwner);
    const ProfileSaveResult refused = saveProfile(readOnly, fullSettings());
    EXPECT_TRUE(refused.file.error().contains(readOnly)) << refused.file.error().toStdString();
    EXPECT_EQ(readFile(readOnly), before);
}

TEST_F(ProfileTest, AUsersLastIniLoadsFullyAsAProfile)
{
    // A default UserSettings stands for the wizard's state; kalimbo is set so the test can see
    // that a profile load leaves it alone.
    UserSettings target; // what the wizard showed before: defaults
    target.kalimbo = u"keep.kmb"_s;
    const ProfileLoadResult loaded = load(fullLastIni(), target);
    EXPECT_TRUE(loaded.ok()) << loaded.skippedKeys.join(u' ').toStdString();

    UserSettings expected = fullSettings();
    // The keys a profile does not carry stay as the wizard had them.
    expected.kalimbo = u"keep.kmb"_s;
    // The boxes below map to STARTWINDOWS, LOG, DATAONLY and STARTUPSCREEN, none of which
    // profileKeys() lists, so they keep their default values; the default for chkWindowbar is set.
    expected.pwver.clear();
    for (CheckBox box : {chkWinLoad, chkLogFile, chkErgonomic})
        expected.checks[box] = false;
    expected.checks[chkWindowbar] = true;
    EXPECT_EQ(target, expected);
}

// One table for the yes/no keys of a user's LAST.INI and of a profile, which read them by the
// same rules; the keys a profile does not carry leave the wizard's box as it was.
TEST_F(ProfileTest, YesNoKeysReadTheSameInSettingsFilesAndProfiles)
{
    struct Case
    {
        QString section, key;
        std::optional<QString> value; // nullopt: the key is missing
        // CheckBoxCount is used as a marker meaning mandatory[1], not as a box index.
        CheckBox box;                 // CheckBoxCount: the key is MANDATORY2, level 2's "Yes"
        bool set;
    };
    const QString MAIN = u"MAIN"_s;
    // Read together, the rows give the rules: RESTSECS is set only by Y in either case, so YES
    // clears it. ICONSTARTUP, CURRENTTIME, FULLSCREEN and SOUNDOFF take yes in any case.
    // PERSISTANT, TAKEFOCUS, ALWAYSONTOP, BATTERY and MANDATORY2 need exactly YES. STARTUPSCREEN
    // is set unless it reads no, even when missing.
    const Case cases[] = {
        {MAIN, u"RESTSECS"_s, u"Y"_s, chkSeconds, true},
        {MAIN, u"RESTSECS"_s, u"y"_s, chkSeconds, true},
        {MAIN, u"RESTSECS"_s, u"YES"_s, chkSeconds, false},
        {MAIN, u"RESTSECS"_s, u"N"_s, chkSeconds, false},
        {MAIN, u"ICONSTARTUP"_s, u"yes"_s, chkIconStart, true},
        {MAIN, u"ICONSTARTUP"_s, QString(), chkIconStart, false},
        {MAIN, u"ICONSTARTUP"_s, std::nullopt, chkIconStart, false},
        {MAIN, u"CURRENTTIME"_s, u"Yes"_s, chkCurrentTime, true},
        {MAIN, u"FULLSCREEN"_s, u"yEs"_s, chkFullScreen, true},
        {u"SOUNDS"_s, u"SOUNDOFF"_s, u"yes"_s, chkSoundOff, true},
        {MAIN, u"PERSISTANT"_s, u"yes"_s, chkPersist, false},
        {MAIN, u"PERSISTANT"_s, u"YES"_s, chkPersist, true},
        {MAIN, u"TAKEFOCUS"_s, u"Yes"_s, chkTakeFocus, false},
        {MAIN, u"TAKEFOCUS"_s, u"YES"_s, chkTakeFocus, true},
        {MAIN, u"ALWAYSONTOP"_s, u"yes"_s, chkPersistent, false},
        {MAIN, u"ALWAYSONTOP"_s, u"YES"_s, chkPersistent, true},
        {MAIN, u"BATTERY"_s, u"yes"_s, chkBattery, false},
        {MAIN, u"BATTERY"_s, u"YES"_s, chkBattery, true},
        {MAIN, u"STARTWINDOWS"_s, u"Yes"_s, chkWinLoad, false},
        {MAIN, u"LOG"_s, u"YES"_s, chkLogFile, true},
        {MAIN, u"DATAONLY"_s, u"YES"_s, chkErgonomic, true},
        {MAIN, u"STARTUPSCREEN"_s, u"no"_s, chkWindowbar, false},
        {MAIN, u"STARTUPSCREEN"_s, u"maybe"_s, chkWindowbar, true},
        {MAIN, u"STARTUPSCREEN"_s, std::nullopt, chkWindowbar, true},
        {MAIN, u"MANDATORY2"_s, u"YES"_s, CheckBoxCount, true},
        {MAIN, u"MANDATORY2"_s, u"NO"_s, CheckBoxCount, false},
        {MAIN, u"MANDATORY2"_s, u"yes"_s, CheckBoxCount, false},
        {MAIN, u"MANDATORY2"_s, std::nullopt, CheckBoxCount, false},
    };
    // Level 2's "Yes" is index 1, because levels count from 1.
    const auto isSet = [](const UserSettings& s, CheckBox box) {
        return box == CheckBoxCount ? s.mandatory[1] : s.checks[box];
    };
    for (const Case& c : cases) {
        const std::string what = QString(c.key + u'=' + c.value.value_or(u"<missing>"_s)).toStdString();
        // A missing key leaves only the section header, or nothing at all for MAIN.
        const QString line = c.value ? c.key + u'=' + *c.value + u"\r\n"_s : QString();
        const QString sectionLine = u'[' + c.section + u"]\r\n"_s;

        // LAST.INI: LEVELS makes the file usable.
        QString lastIni = u"[MAIN]\r\nLEVELS=5\r\n"_s;
        // MAIN keys go straight after LEVELS, already inside [MAIN]; any other key needs its own
        // section header.
        lastIni += c.section == MAIN ? line : sectionLine + line;
        const auto loaded = loadUserSettings(qv::placeForWriting(writeFile(path(u"LAST.INI"_s), lastIni.toUtf8())), {}).settings;
        ASSERT_TRUE(loaded.has_value()) << what;
        EXPECT_EQ(isSet(*loaded, c.box), c.set) << "LAST.INI " << what;

        // A profile, loaded over a wizard whose every box shows the other state; a slider's key
        // makes it a profile also when the key under test is missing.
        UserSettings target;
        // Every box starts at the opposite of the expected state, so a key that is not carried
        // shows up as an unchanged box rather than passing by chance.
        target.checks.fill(!c.set);
        target.mandatory.fill(!c.set);
        // Without WORK=40 a missing key would leave the file with no profile key at all, and it
        // would be refused as no profile. With it, a missing carried key is read: ICONSTARTUP
        // missing turns the box from true to false.
        load((sectionLine + line + u"[KEYBOARD]\r\nWORK=40\r\n"_s).toUtf8(), target);
        // MANDATORY2 is always carried; any other box is carried only when profileCheckBoxes()
        // lists it.
        const bool carried = c.box == CheckBoxCount ||
                             std::ranges::find(profileCheckBoxes(), c.box) != profileCheckBoxes().end();
        EXPECT_EQ(isSet(target, c.box), carried ? c.set : !c.set) << "profile " << what;
    }
}

TEST_F(ProfileTest, SlidersOutsideTheirRangeAreSkippedAndNamedTheRestLoads)
{
    QByteArray profile = fullLastIni();
    // WORK=0 and REST=61 fall outside the 1–60 range and are refused one by one, while the rest of
    // the file still loads.
    profile.replace("[KEYBOARD]\r\nWORK=40", "[KEYBOARD]\r\nWORK=0");                 // lowest is 1
    profile.replace("[MOUSE]\r\nWORK=30\r\nREST=5", "[MOUSE]\r\nWORK=30\r\nREST=61"); // highest is 60
    profile.replace("STRETCHMINUTES=45\r\n", "");                                     // missing
    // Leading blanks are allowed and 2.5 rounds to even, giving 2; 3.5x below gives 4, so trailing
    // characters after the number are tolerated.
    profile.replace("WARN1=20", "WARN1= 2.5");                                        // halves to even
    profile.replace("WARN2=30", "WARN2=3.5x");
    UserSettings target;
    // Values set before loading stay in place where their keys are refused.
    target.sliders[0] = u"77"_s;
    target.sliders[18] = u"9"_s;
    const ProfileLoadResult loaded = load(profile, target);

    EXPECT_TRUE(loaded.file.ok());
    // Skipped keys are named as section, key and value, listed in profileKeys() order rather than
    // file order. The missing STRETCHMINUTES appears with an empty value.
    EXPECT_EQ(loaded.skippedKeys,
              QStringList({u"KEYBOARD WORK=0"_s, u"MOUSE REST=61"_s, u"MAIN STRETCHMINUTES="_s}));
    EXPECT_EQ(target.sliders[0], u"77"_s);
    EXPECT_EQ(target.sliders[14], QString());
    EXPECT_EQ(target.sliders[18], u"9"_s);
    EXPECT_EQ(target.sliders[3], u"2"_s);
    EXPECT_EQ(target.sliders[4], u"4"_s);
    // Keys after the refused ones are loaded.
    EXPECT_EQ(target.sliders[1], u"8"_s);
    EXPECT_EQ(target.sliders[8], u"25"_s);
    EXPECT_EQ(target.sliders[17], u"12"_s);
    EXPECT_EQ(target.colours[WindowColour], u"DARK BLUE"_s);
}

TEST_F(ProfileTest, ColoursLoadByEnglishNameOrByTheTextTheListsShow)
{
    // The translated names are listed in the same order as the English colours, so a name's
    // position picks the colour.
    const QStringList shown{u"GRAU"_s,          u"SCHWARZ"_s,    u"BLAU"_s,       u"ZYAN"_s,
                            u"GRÜN"_s,          u"MAGENTA"_s,    u"ROT"_s,        u"GELB"_s,
                            u"WEISS"_s,         u"DUNKELBLAU"_s, u"DUNKELZYAN"_s, u"DUNKELGRÜN"_s,
                            u"DUNKELMAGENTA"_s, u"DUNKELROT"_s,  u"DUNKELGELB"_s, u"DUNKELGRAU"_s};
    UserSettings target;
    target.colours = {u"GRAY"_s, u"GRAY"_s, u"GRAY"_s};
    const QString file = writeFile(path(u"C.QVP"_s), u"[MAIN]\r\nWINDOWCOLOR=DUNKELROT\r\nTIMECOLOR=Red\r\n"
                                                     "[MESSAGES]\r\nBACKCOLOR=GELB\r\n"_s.toUtf8());
    // Old profiles hold the lists' texts; case counts, so "Red" is no colour.
    const ProfileLoadResult loaded = loadProfile(file, shown, target);
    // Array order here is BACKCOLOR, TIMECOLOR, WINDOWCOLOR: GELB maps to YELLOW and DUNKELROT to
    // DARK RED, while the refused Red leaves TIMECOLOR at GRAY.
    EXPECT_EQ(target.colours, (std::array<QString, 3>{u"YELLOW"_s, u"GRAY"_s, u"DARK RED"_s}));
    EXPECT_TRUE(loaded.skippedKeys.contains(u"MAIN TIMECOLOR=Red"_s));

    // Without that language the translated names mean nothing and the lists keep their colours.
    UserSettings english;
    english.colours = {u"GRAY"_s, u"GRAY"_s, u"GRAY"_s};
    loadProfile(file, ColourNames(), english);
    EXPECT_EQ(english.colours, (std::array<QString, 3>{u"GRAY"_s, u"GRAY"_s, u"GRAY"_s}));
}

// A file holding none of the profile's keys loads nothing: an empty file, a database, another
// INI file. One key is enough to make a profile, BATTERY included.
TEST_F(ProfileTest, AFileWithoutAnyProfileKeyIsNoProfile)
{
    const QString database = path(u"MASTER.QVP"_s);
    // A real database is created under a .QVP name, so only the file's contents can mark it as no
    // profile.
    ASSERT_TRUE(qv::UserDatabase::create(database).ok());
    const struct
    {
        const char* name;
        QString file;
        bool profile;
    } cases[] = {
        {"an empty file", writeFile(path(u"EMPTY.QVP"_s), QByteArray()), false},
        {"a database", database, false},
        {"QVNET.INI", writeFile(path(u"QVNET.INI"_s), "[MAIN]\r\nNETDIR=/srv/qv/\r\nUSERNAME=Pat\r\n"),
         false},
        {"LAST.INI keys no profile carries",
         writeFile(path(u"L.QVP"_s), "[MAIN]\r\nLEVELS=5\r\nSTARTWINDOWS=YES\r\n"), false},
        {"BATTERY alone", writeFile(path(u"B.QVP"_s), "[main]\r\nbattery=YES\r\n"), true},
        {"an empty value", writeFile(path(u"V.QVP"_s), "[MOUSE]\r\nWARN5=\r\n"), true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        UserSettings target = fullSettings();
        // The target starts from fullSettings() with BATTERY off, so any change made by a refused
        // file would show when it is compared with the unchanged copy.
        target.checks[chkBattery] = false;
        const ProfileLoadResult loaded = loadProfile(c.file, ColourNames(), target);
        if (c.profile) {
            EXPECT_TRUE(loaded.file.ok()) << loaded.file.error().toStdString();
            continue;
        }
        EXPECT_EQ(loaded.file.error(), c.file + u" is not a settings profile; nothing was loaded."_s);
        UserSettings unchanged = fullSettings();
        unchanged.checks[chkBattery] = false;
        EXPECT_EQ(target, unchanged);
    }
}

// Only a name with nothing there is "not found"; a named pipe, a folder or a socket there is named
// for what it is, without waiting for a writer of the pipe. Nothing is loaded either way.
TEST_F(ProfileTest, AProfileThatIsNoFileIsNamedForWhatItIs)
{
    const QString pipe = path(u"PIPE.QVP"_s);
    qv::test::makePipe(pipe);
    const QString folder = path(u"FOLDER.QVP"_s);
    ASSERT_TRUE(QDir().mkpath(folder));
    const QString socket = path(u"SOCKET.QVP"_s);
    const int listening = ::socket(AF_UNIX, SOCK_STREAM, 0);
    ASSERT_GE(listening, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const QByteArray name = QFile::encodeName(socket);
    // The path must be strictly shorter than sun_path so that the zeroed address keeps a
    // terminating zero after the copy.
    ASSERT_LT(std::size_t(name.size()), sizeof(address.sun_path));
    std::memcpy(address.sun_path, name.constData(), std::size_t(name.size()));
    // bind creates the socket file at the path that the load will try to open.
    ASSERT_EQ(::bind(listening, reinterpret_cast<const sockaddr*>(&address), sizeof(address)), 0);
    const struct
    {
        const char* name;
        QString path;
        QString says;
    } cases[] = {
        {"nothing there", path(u"NONE.QVP"_s), u"The profile "_s + path(u"NONE.QVP"_s) + u" was not found."_s},
        {"a named pipe", pipe, u"Cannot read "_s + pipe + u": it is a named pipe, not a file"_s},
        {"a folder", folder, u"Cannot read "_s + folder + u": it is a folder"_s},
        // The system refuses to open a socket before it can be looked at: the message names the
        // path and the system's reason.
        {"a socket", socket, u"Cannot read "_s + socket + u": "_s},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        UserSettings target = fullSettings();
        ProfileLoadResult loaded;
        {
            // The deadline covers only the load call and is given the pipe's path.
            const qv::test::PipeDeadline deadline({pipe});
            loaded = loadProfile(c.path, ColourNames(), target);
        }
        // The socket's message ends with the system's reason, which can vary, so only the prefix
        // is checked.
        if (c.path == socket) {
            EXPECT_TRUE(loaded.file.error().startsWith(c.says)) << loaded.file.error().toStdString();
            EXPECT_FALSE(loaded.file.error().contains(u"not found"_s));
        } else {
            EXPECT_EQ(loaded.file.error(), c.says);
        }
        EXPECT_EQ(target, fullSettings());
    }
    ::close(listening);
}

TEST(ProfileFileName, ADotAnywhereKeepsTheNameAsTyped)
{
    // Input is trimmed. .QVP is added only when the path holds no dot anywhere, so a dot in a
    // folder name also keeps the name as typed. Blank input gives an empty path.
    const std::pair<QString, QString> cases[] = {
        {u"  /home/ann/standard  "_s, u"/home/ann/standard.QVP"_s},
        {u"/home/ann/Profiles.2001/standard"_s, u"/home/ann/Profiles.2001/standard"_s},
        {u"/home/ann/office.qvp"_s, u"/home/ann/office.qvp"_s},
        {u"   "_s, QString()},
        {QString(), QString()},
    };
    for (const auto& [chosen, expected] : cases)
        EXPECT_EQ(profileFileName(chosen), expected) << chosen.toStdString();
}

} // namespace
} // namespace corvanta
