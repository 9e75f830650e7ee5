#include "UserSettings.h"
#include "tests/support/ReadValue.h"

#include "ConsoleFixture.h"
#include "SettingsFixture.h"
#include "common/IniFile.h"
#include "common/TextFile.h"
#include "tests/support/FileSizeLimit.h"
#include "tests/support/StaleTemporary.h"

#include <QDir>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace corvanta {
namespace {

class UserSettingsTest : public ::testing::Test
{
protected:
    void SetUp() override { ASSERT_TRUE(m_dir.isValid()); }
    QString folder() const { return m_dir.path() + u'/'; }
    QString lastIni() const { return folder() + u"LAST.INI"_s; }
    qv::SiteDatabases site() const { return qv::SiteDatabases::inNetwork(folder(), u"MASTER.MDB"_s); }
    void write(const QStringList& lines) { ASSERT_TRUE(qv::writeTextLines(lastIni(), lines).ok()); }
    QStringList lines(const QString& name = u"LAST.INI"_s) const
    {
        return qv::readTextLines(folder() + name, qv::SettingsBound).value();
    }
    QString value(const QString& section, const QString& key) const
    {
        return qv::test::valueOf(qv::IniFile(lastIni()).read(section, key, u"<missing>"_s));
    }

    QTemporaryDir m_dir;
};

TEST_F(UserSettingsTest, NoUsableSettingsWithoutFileOrLevels)
{
    EXPECT_FALSE(loadUserSettings(qv::placeForWriting(lastIni()), site()).settings.has_value());
    write({u"[MAIN]"_s, u"LEVELS="_s, u"LOG=YES"_s});
    EXPECT_FALSE(loadUserSettings(qv::placeForWriting(lastIni()), site()).settings.has_value());
    write({u"[MAIN]"_s, u"LEVELS=5"_s});
    EXPECT_TRUE(loadUserSettings(qv::placeForWriting(lastIni()), site()).settings.has_value());
}

// The reading rule of each yes/no key is in the table shared with profiles (ProfileTest).
TEST_F(UserSettingsTest, MissingKeysReadAsUncheckedButTheSignOnScreen)
{
    // Missing keys: only the sign-on screen reads as checked.
    write({u"[MAIN]"_s, u"LEVELS=5"_s});
    const auto empty = loadUserSettings(qv::placeForWriting(lastIni()), site()).settings;
    for (int i = 0; i < CheckBoxCount; ++i)
        EXPECT_EQ(empty->checks[i], i == chkWindowbar) << i;
    EXPECT_EQ(empty->mandatory, (std::array<bool, 5>{}));
}

TEST_F(UserSettingsTest, SlidersKeepValuesTheyCannotShow)
{
    write({u"[MAIN]"_s, u"LEVELS=5"_s, u"STRETCHMINUTES= 45abc"_s, u"ALLOWANCESECONDS=12.5"_s,
           u"STRETCHIDLERESET=13.5"_s, u"[KEYBOARD]"_s, u"WORK=900"_s, u"REST=0"_s, u"[MOUSE]"_s,
           u"WORK=61"_s, u"REST=60"_s});
    const auto s = loadUserSettings(qv::placeForWriting(lastIni()), site()).settings;
    ASSERT_TRUE(s.has_value());
    EXPECT_EQ(s->sliders[18], u"45"_s);
    EXPECT_EQ(s->sliders[17], u"12"_s); // halves go to the even neighbour
    EXPECT_EQ(s->sliders[16], u"14"_s);
    EXPECT_EQ(s->sliders[0], u"900"_s); // above the keyboard's 500
    EXPECT_EQ(s->sliders[1], u"0"_s);   // below the lowest 1
    EXPECT_EQ(s->sliders[15], u"61"_s); // the mouse stops at 60
    EXPECT_EQ(s->sliders[14], u"60"_s);
    EXPECT_EQ(s->sliders[2], QString()); // missing
    EXPECT_FALSE(sliderShowable(0, s->sliders[0]));
    EXPECT_TRUE(sliderShowable(14, s->sliders[14]));
    EXPECT_FALSE(sliderShowable(2, s->sliders[2]));
}

TEST_F(UserSettingsTest, ColourPositionByEnglishOrShownName)
{
    qv::Language french;
    french.code = u"FRA"_s;
    french.table = QStringList(131);
    french.table[121] = u"rouge"_s;
    const QStringList shown = shownColourNames(french);
    EXPECT_EQ(shown[6], u"ROUGE"_s);
    EXPECT_EQ(colourPosition(u"RED"_s, shown), 6);
    EXPECT_EQ(colourPosition(u"ROUGE"_s, shown), 6);
    EXPECT_EQ(colourPosition(u"red"_s, shown), -1);
    EXPECT_EQ(colourPosition(u"DARK GRAY"_s, shownColourNames(qv::Language())), 15);
}

TEST_F(UserSettingsTest, SaveKeepsEveryOtherLineAndUnreadableValues)
{
    write(test::sampleLastIni());
    const auto s = loadUserSettings(qv::placeForWriting(lastIni()), site()).settings;
    ASSERT_TRUE(s.has_value());
    const SettingsSaveResult saved = saveUserSettings(folder(), *s, site());
    ASSERT_TRUE(saved.ok());

    const QStringList after = lines();
    EXPECT_EQ(after.first(), u"; written by the workstation"_s);
    EXPECT_TRUE(after.contains(u"HOTKEY=F11"_s));
    EXPECT_EQ(value(u"MAIN"_s, u"LEVELS"_s), u"5"_s);
    EXPECT_EQ(value(u"MAIN"_s, u"PERSISTANT"_s), u"NO"_s); // "yes" read as unchecked
    EXPECT_EQ(value(u"MAIN"_s, u"ICONSTARTUP"_s), u"YES"_s);
    EXPECT_EQ(value(u"MAIN"_s, u"RESTSECS"_s), u"Y"_s);
    EXPECT_EQ(value(u"MAIN"_s, u"MANDATORY2"_s), u"NO"_s);
    EXPECT_EQ(value(u"MAIN"_s, u"MANDATORY3"_s), u"NO"_s);
    EXPECT_EQ(value(u"MAIN"_s, u"STARTUPSCREEN"_s), u"YES"_s);
    EXPECT_EQ(value(u"MAIN"_s, u"ALLOWANCESECONDS"_s), u"12"_s);
    EXPECT_EQ(value(u"KEYBOARD"_s, u"REST"_s), u"900"_s);           // out of range, kept
    EXPECT_EQ(value(u"KEYBOARD"_s, u"RESTTIME"_s), u"<missing>"_s); // missing, not invented
    EXPECT_EQ(value(u"MAIN"_s, u"KALIMBO"_s), u"/srv/packs/STRETCH2.KMB"_s);
    EXPECT_EQ(value(u"MESSAGES"_s, u"BACKCOLOR"_s), u"YELLOW"_s);

    // A second save without changes leaves the file as it is.
    ASSERT_TRUE(saveUserSettings(folder(), *loadUserSettings(qv::placeForWriting(lastIni()), site()).settings, site()).ok());
    EXPECT_EQ(lines(), after);
}

TEST_F(UserSettingsTest, UnknownColourIsWrittenBackAsStored)
{
    write({u"[MAIN]"_s, u"LEVELS=5"_s, u"WINDOWCOLOR=Teal"_s});
    const auto s = loadUserSettings(qv::placeForWriting(lastIni()), site()).settings;
    ASSERT_TRUE(saveUserSettings(folder(), *s, site()).ok());
    EXPECT_EQ(value(u"MAIN"_s, u"WINDOWCOLOR"_s), u"Teal"_s);
}

TEST_F(UserSettingsTest, StartWindowsRecordOnlyWhenTheValueChanges)
{
    write({u"[MAIN]"_s, u"LEVELS=5"_s, u"STARTWINDOWS=YES"_s});
    UserSettings s = *loadUserSettings(qv::placeForWriting(lastIni()), site()).settings;
    ASSERT_TRUE(saveUserSettings(folder(), s, site()).ok());
    EXPECT_FALSE(QFileInfo::exists(folder() + u"QVSETUP.DEF"_s));

    s.checks[chkWinLoad] = false;
    ASSERT_TRUE(saveUserSettings(folder(), s, site()).ok());
    ASSERT_TRUE(saveUserSettings(folder(), s, site()).ok());
    EXPECT_EQ(lines(u"QVSETUP.DEF"_s), QStringList{u"\"MAIN\",\"STARTWINDOWS\",\"NO\""_s});
}

TEST_F(UserSettingsTest, AChangeRecordThatCannotBeAppendedLeavesLastIniAsItWas)
{
    write({u"[MAIN]"_s, u"LEVELS=5"_s, u"STARTWINDOWS=NO"_s});
    const QByteArray before = qv::readFileBytes(lastIni(), qv::SettingsBound).value();
    ASSERT_TRUE(QDir().mkpath(folder() + u"QVSETUP.DEF"_s)); // cannot be appended to
    UserSettings s = *loadUserSettings(qv::placeForWriting(lastIni()), site()).settings;
    s.checks[chkWinLoad] = true;
    s.pwver = u"8.0"_s;
    const SettingsSaveResult saved = saveUserSettings(folder(), s, site());
    EXPECT_FALSE(saved.ok());
    EXPECT_TRUE(saved.changeRecord.error().contains(folder() + u"QVSETUP.DEF"_s))
        << saved.changeRecord.error().toStdString();
    EXPECT_TRUE(saved.file.ok());
    EXPECT_EQ(qv::readFileBytes(lastIni(), qv::SettingsBound).value(), before);
}

// Saves on a disk that takes no file beyond limit bytes (as a full disk takes none): LAST.INI and
// QVSETUP.DEF keep every byte they had, and the failure names the file and the system's reason.
TEST_F(UserSettingsTest, ASaveOnAFullDiskLeavesBothFilesAsTheyWere)
{
    struct Case
    {
        const char* name;
        QByteArray setupDef; // QVSETUP.DEF before the save ("" for none)
        rlim_t limit;
        QString failedFile; // the file the failure names
    };
    const QByteArray records = QByteArray("\"MAIN\",\"STARTWINDOWS\",\"NO\"\r\n").repeated(8);
    const QList<Case> cases = {
        // The record fits; LAST.INI does not, so the record is cut back off again.
        {"LAST.INI too large", records, rlim_t(records.size() + 40), u"LAST.INI"_s},
        {"LAST.INI too large, QVSETUP.DEF new", QByteArray(), 200, u"LAST.INI"_s},
        // The record does not fit: LAST.INI is not touched.
        {"record past the limit", records, rlim_t(records.size() + 10), u"QVSETUP.DEF"_s},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        test::writeFile(lastIni(), test::fullLastIni());
        QFile::remove(folder() + u"QVSETUP.DEF"_s);
        if (!c.setupDef.isEmpty())
            test::writeFile(folder() + u"QVSETUP.DEF"_s, c.setupDef);
        ASSERT_GT(qsizetype(test::fullLastIni().size()), qsizetype(c.limit));

        UserSettings s = test::fullSettings();
        s.checks[chkWinLoad] = false; // the file says YES: a record is due
        s.pwver = u"9.1"_s;
        const QString said = qv::test::runWithFileSizeLimit(c.limit, [&] {
            const SettingsSaveResult saved = saveUserSettings(folder(), s, site());
            return saved.ok() ? u"saved"_s : saved.file.error() + u'|' + saved.changeRecord.error();
        });
        EXPECT_TRUE(said.contains(folder() + c.failedFile + u": File too large"_s)) << said.toStdString();
        EXPECT_EQ(test::readFile(lastIni()), test::fullLastIni());
        if (c.setupDef.isEmpty())
            EXPECT_FALSE(QFileInfo::exists(folder() + u"QVSETUP.DEF"_s));
        else
            EXPECT_EQ(test::readFile(folder() + u"QVSETUP.DEF"_s), c.setupDef);
        EXPECT_EQ(QDir(folder()).entryList(QDir::Files | QDir::Hidden).size(), c.setupDef.isEmpty() ? 1 : 2)
            << "a temporary file was left behind";
    }
}

TEST_F(UserSettingsTest, AFileThatCannotBeWrittenIsNamedOnceAndGetsNoChangeRecord)
{
    write({u"[MAIN]"_s, u"LEVELS=5"_s, u"STARTWINDOWS=NO"_s});
    const QByteArray before = qv::readFileBytes(lastIni(), qv::SettingsBound).value();
    QFile::setPermissions(lastIni(), QFileDevice::ReadOwner);
    UserSettings s = *loadUserSettings(qv::placeForWriting(lastIni()), site()).settings;
    s.checks[chkWinLoad] = true;
    const SettingsSaveResult saved = saveUserSettings(folder(), s, site());
    EXPECT_FALSE(saved.ok());
    EXPECT_TRUE(saved.file.error().contains(lastIni())) << saved.file.error().toStdString();
    EXPECT_EQ(qv::readFileBytes(lastIni(), qv::SettingsBound).value(), before);
    // STARTWINDOWS did not change, so the workstation is not told it did.
    EXPECT_TRUE(saved.changeRecord.ok());
    EXPECT_FALSE(QFileInfo::exists(folder() + u"QVSETUP.DEF"_s));

    // A value that would break its line refuses the whole file, naming the key.
    QFile::setPermissions(lastIni(), QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    s.kalimbo = u"/srv/packs/A.KMB\r\n[MAIN]"_s;
    const SettingsSaveResult refused = saveUserSettings(folder(), s, site());
    EXPECT_TRUE(refused.file.error().contains(u"[MAIN] KALIMBO"_s)) << refused.file.error().toStdString();
    EXPECT_EQ(qv::readFileBytes(lastIni(), qv::SettingsBound).value(), before);
    EXPECT_FALSE(QFileInfo::exists(folder() + u"QVSETUP.DEF"_s));
}

// A save of LAST.INI killed in an earlier run of this program left its temporary file in the user's
// folder: the next save there removes it. What another program or machine left, and the files of
// saves whose process still runs, stay.
TEST_F(UserSettingsTest, ASaveRemovesWhatAKilledSaveLeftInTheFolder)
{
    const QString user = folder() + u"QV000001.DIR/"_s;
    ASSERT_TRUE(QDir().mkpath(user));
    test::writeFile(user + LastIniName, test::fullLastIni());
    const QString killed = qv::test::killedSaveTemporary(user + LastIniName);
    const QString running =
        qv::temporaryPathFor(user + LastIniName)
            .replace(u'~' + QString::number(::getpid()) + u'~', u'~' + QString::number(::getppid()) + u'~');
    const QString program = u'~' + QString::fromLocal8Bit(program_invocation_short_name) + u'~';
    const QList<qv::test::LeftFile> files = {
        {killed, 2, true},
        {QString(killed).replace(program, u"~pellaxis~"_s), 2, false},
        {user + u".LAST.INI~otherhost"_s + program + u"12~1.qvpart"_s, 2, false},
        {running, 2, false},
    };
    ASSERT_TRUE(qv::test::placeLeftFiles(files));

    ASSERT_TRUE(saveUserSettings(user, test::fullSettings(), site()).ok());
    EXPECT_EQ(qv::test::misjudgedLeftFiles(files), QStringList());
}

// A LAST.INI over the settings bound (one byte over it, or a sparse file of 12 GB) is never
// rewritten: the save names the file, its size and the bound, reads no byte of it, and appends
// no change record.
TEST_F(UserSettingsTest, ALastIniOverItsBoundIsNamedAndNeitherFileChanges)
{
    const struct
    {
        const char* name;
        qint64 size;
        QString says;
    } cases[] = {
        {"one byte over", qv::SettingsBound.bytes + 1, u"16777217 bytes"_s},
        {"a sparse 12 GB", 12 * 1024 * qv::MegaByte, u"12 GB"_s},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QFile file(lastIni());
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        ASSERT_GT(file.write("[MAIN]\r\nLEVELS=5\r\nSTARTWINDOWS=NO\r\n"), 0);
        ASSERT_TRUE(file.resize(c.size));
        file.close();
        UserSettings s = test::fullSettings();
        s.checks[chkWinLoad] = true; // a record would be due
        const qint64 readBefore = qv::bytesReadFromFiles();

        const SettingsSaveResult saved = saveUserSettings(folder(), s, site());

        EXPECT_LE(qv::bytesReadFromFiles() - readBefore, qv::SettingsBound.bytes + 1);
        EXPECT_EQ(saved.file.error(), lastIni() + u" is "_s + c.says +
                                          u", more than the 16 MB a settings file may hold here; it is not read."_s);
        EXPECT_EQ(QFileInfo(lastIni()).size(), c.size);
        EXPECT_FALSE(QFileInfo::exists(folder() + SetupDefName));
        EXPECT_EQ(qv::test::temporaryFilesIn(folder()), QStringList());
    }
}

TEST_F(UserSettingsTest, MissingFolderWritesNothing)
{
    const QString gone = folder() + u"QV000009.DIR/"_s;
    const SettingsSaveResult saved = saveUserSettings(gone, UserSettings(), site());
    EXPECT_TRUE(saved.folderMissing);
    EXPECT_TRUE(saved.file.ok());
    EXPECT_FALSE(QFileInfo::exists(gone));
}

} // namespace
} // namespace corvanta
