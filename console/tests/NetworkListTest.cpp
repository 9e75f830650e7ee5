/*
 * Tests the network list kept beside QVNET.INI: parsing its records, picking the current network's
 * caption, and switching networks. A switch writes the chosen folder, user and company to
 * QVNET.INI and puts the network's logo into the program folder. The fixture builds separate INI
 * and program folders and two network folders, east and west, each holding a user database, so a
 * switch to either can succeed. The refusal test checks that a failing switch leaves the INI file,
 * the logo and both folders' file counts exactly as they were.
 */
#include "NetworkList.h"

#include "common/IniFile.h"
#include "common/TextFile.h"
#include "tests/support/ReadValue.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using namespace corvanta;

namespace {

class NetworkListTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        m_iniDir = m_dir.path() + u"/ini/"_s;
        m_programDir = m_dir.path() + u"/program/"_s;
        ASSERT_TRUE(QDir().mkpath(m_iniDir));
        ASSERT_TRUE(QDir().mkpath(m_programDir));
        m_ini = m_iniDir + u"QVNET.INI"_s;
        // The networks switched to hold their user databases.
        for (const QString& folder : {east(), west()}) {
            ASSERT_TRUE(QDir().mkpath(folder));
            // switchNetwork is later asked for Master.Mdb, and the tests expect a switch to
            // succeed with this upper-case file on disk.
            ASSERT_TRUE(qv::writeTextLines(folder + u"MASTER.MDB"_s, {u"users"_s}).ok());
        }
    }
    QString east() const { return m_dir.path() + u"/east/"_s; }
    QString west() const { return m_dir.path() + u"/west/"_s; }

    void writeList(const QByteArray& content)
    {
        // Raw bytes are written so each test controls quoting, blanks and CRLF line ends exactly.
        QFile f(m_iniDir + NetworkListFileName);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(content);
    }

    // ListFileBound caps the read, and value() is taken as given, so a failed read is not checked
    // here.
    QString readFile(const QString& path) { return qv::readTextFile(path, qv::ListFileBound).value(); }

    QTemporaryDir m_dir;
    QString m_iniDir;
    QString m_programDir;
    QString m_ini;
};

TEST_F(NetworkListTest, ReadsRecordsOfFiveFieldsInFileOrder)
{
    // With no list file, present is false, which tells a missing list apart from an empty one.
    EXPECT_FALSE(LoadNetworkList(m_iniDir).present);

    writeList("\"F:\\EAST\\\",\"East\",\"Acme\",\"J Doe\",\"East.bmp\"\r\n"
              "  G:\\WEST\\, \"West, main\"\r\n\"Widgets\",\"A Roe\"\r\n\"\"\r\n");
    const NetworkList list = LoadNetworkList(m_iniDir);
    EXPECT_TRUE(list.present);
    EXPECT_TRUE(list.error.isEmpty()) << list.error.toStdString();
    ASSERT_EQ(list.entries.size(), 2);
    EXPECT_EQ(list.entries[0].Folder, u"F:\\EAST\\"_s);
    EXPECT_EQ(list.entries[0].LogoFile, u"East.bmp"_s);
    // The item text is user name, company and label, in that order, joined by three spaces.
    EXPECT_EQ(networkItemText(list.entries[0]), u"J Doe   Acme   East"_s);
    EXPECT_EQ(list.entries[1].Folder, u"G:\\WEST\\"_s);
    EXPECT_EQ(list.entries[1].Label, u"West, main"_s);
    EXPECT_EQ(list.entries[1].UserName, u"A Roe"_s);
    EXPECT_EQ(list.entries[1].LogoFile, QString());
}

TEST_F(NetworkListTest, AnEmptyListOrACutRecordKeepsTheCompleteRecords)
{
    // An empty file counts as present, with no entries and no error.
    writeList("");
    NetworkList list = LoadNetworkList(m_iniDir);
    EXPECT_TRUE(list.present);
    EXPECT_TRUE(list.entries.isEmpty());
    EXPECT_TRUE(list.error.isEmpty());

    // The second record stops after two fields. It is dropped, the first record is kept, and the
    // error reports the count as "2 of 5".
    writeList("\"F:\\EAST\\\",\"East\",\"Acme\",\"J Doe\",\"East.bmp\"\r\n\"G:\\WEST\\\",\"West\"\r\n");
    list = LoadNetworkList(m_iniDir);
    EXPECT_EQ(list.entries.size(), 1);
    EXPECT_TRUE(list.error.contains(u"2 of 5"_s)) << list.error.toStdString();
}

TEST_F(NetworkListTest, TheCurrentNetworkIsTheLastExactMatch)
{
    // Only folder and company vary; the other fields are fixed, so the caption shows which entry
    // matched.
    auto entry = [](const QString& folder, const QString& company) {
        return NetworkEntry{folder, u"L"_s, company, u"U"_s, {}};
    };
    const QList<NetworkEntry> entries = {entry(u"F:\\QV\\"_s, u"First"_s), entry(u"G:\\QV\\"_s, u"Other"_s),
                                         entry(u"F:\\QV\\"_s, u"Later"_s)};
    // Two entries match F:\QV\, and the later one (Later) wins. Matching is case-sensitive and
    // does not add a missing trailing backslash, so the next two lookups find nothing.
    EXPECT_EQ(currentDatabaseText(entries, u"F:\\QV\\"_s), u"Current database: Later"_s);
    EXPECT_EQ(currentDatabaseText(entries, u"f:\\qv\\"_s), std::nullopt);
    EXPECT_EQ(currentDatabaseText(entries, u"F:\\QV"_s), std::nullopt);
    EXPECT_EQ(currentDatabaseText({}, u"F:\\QV\\"_s), std::nullopt);
}

TEST_F(NetworkListTest, SwitchWritesTheThreeKeysAndCopiesTheLogo)
{
    // LASTUSER is set here to check that a switch keeps keys it does not own.
    ASSERT_TRUE(
        qv::writeTextLines(m_ini, {u"[MAIN]"_s, u"NETDIR=F:\\OLD\\"_s, u"LASTUSER=QV000001.DIR"_s}).ok());
    // The entry names East.bmp while the file on disk is east.BMP, yet its content is expected to
    // arrive as LogoFileName.
    ASSERT_TRUE(qv::writeTextLines(m_programDir + u"east.BMP"_s, {u"east logo"_s}).ok());
    ASSERT_TRUE(qv::writeTextLines(m_programDir + LogoFileName, {u"old logo"_s}).ok());

    const NetworkEntry entry{east(), u"East"_s, u"Acme"_s, u"J Doe"_s, u"East.bmp"_s};
    ASSERT_TRUE(switchNetwork(entry, m_programDir, m_ini, u"Master.Mdb"_s).ok());
    const qv::IniFile ini(m_ini);
    EXPECT_EQ(qv::test::valueOf(ini.read(u"MAIN"_s, u"NETDIR"_s)), east());
    EXPECT_EQ(qv::test::valueOf(ini.read(u"MAIN"_s, u"USERNAME"_s)), u"J Doe"_s);
    EXPECT_EQ(qv::test::valueOf(ini.read(u"MAIN"_s, u"USERCOMPANY"_s)), u"Acme"_s);
    EXPECT_EQ(qv::test::valueOf(ini.read(u"MAIN"_s, u"LASTUSER"_s)), u"QV000001.DIR"_s);
    // writeTextLines ends each line with CRLF, hence the trailing \r\n.
    EXPECT_EQ(readFile(m_programDir + LogoFileName), u"east logo\r\n"_s);
    // Only east.BMP and the logo remain, so no temporary copy is left behind.
    EXPECT_EQ(QDir(m_programDir).entryList(QDir::Files).size(), 2);

    // A network without a logo takes the last one's away.
    ASSERT_TRUE(switchNetwork({west(), {}, u"W"_s, u"U"_s, {}}, m_programDir, m_ini, u"Master.Mdb"_s).ok());
    EXPECT_FALSE(QFile::exists(m_programDir + LogoFileName));
}

TEST_F(NetworkListTest, ASwitchThatCannotCompleteChangesNothing)
{
    ASSERT_TRUE(qv::writeTextLines(m_ini, {u"[MAIN]"_s, u"NETDIR=F:\\OLD\\"_s}).ok());
    ASSERT_TRUE(qv::writeTextLines(m_programDir + LogoFileName, {u"old logo"_s}).ok());
    ASSERT_TRUE(qv::writeTextLines(m_dir.path() + u"/outside.bmp"_s, {u"outside"_s}).ok());
    ASSERT_TRUE(qv::writeTextLines(m_programDir + u"East.bmp"_s, {u"east logo"_s}).ok());
    ASSERT_TRUE(QDir().mkpath(m_programDir + u"sub"_s));

    ASSERT_TRUE(QDir().mkpath(m_dir.path() + u"/empty"_s));
    struct Case
    {
        const char* name;
        QString logo;
        QString ini;
        // When set, the INI file's permissions are reduced to ReadOwner only for that one case.
        bool readOnlyIni = false;
        QString folder = {};
        QString says = {}; // the whole message, where it matters
    };
    // %1 appears twice, so arg() puts the folder in both places.
    const QString noDatabase =
        u"The network %1 cannot be chosen: its user database %1Master.Mdb does not exist. Nothing was changed."_s;
    const QString gone = m_dir.path() + u"/gone/"_s;
    const QString empty = m_dir.path() + u"/empty/"_s;
    // Each case breaks exactly one thing: the logo name, the INI location, its write permission,
    // or the network folder. The stored-form case passes backslashes and expects the folder echoed
    // as given, while the database path in the message has forward slashes.
    const Case cases[] = {
        {"missing logo", u"Missing.bmp"_s, m_ini},
        {"logo outside the program folder", u"../outside.bmp"_s, m_ini},
        {"logo with a folder", u"sub\\x.bmp"_s, m_ini},
        {"logo that is a folder", u"sub"_s, m_ini},
        {"INI folder missing", u"East.bmp"_s, m_dir.path() + u"/gone/QVNET.INI"_s},
        // No write bit: read-only for the super-user too.
        {"read-only QVNET.INI", u"East.bmp"_s, m_ini, true},
        {"network folder gone", u"East.bmp"_s, m_ini, false, gone, noDatabase.arg(gone)},
        {"network folder without its user database", u"East.bmp"_s, m_ini, false, empty,
         noDatabase.arg(empty)},
        {"network folder given in the stored form", u"East.bmp"_s, m_ini, false, u"\\nowhere\\qv\\"_s,
         u"The network \\nowhere\\qv\\ cannot be chosen: its user database /nowhere/qv/Master.Mdb does not "
         u"exist. Nothing was changed."_s},
    };
    // The original permissions are saved so each case can restore them and the next case starts
    // writable.
    const QFile::Permissions writable = QFile::permissions(m_ini);
    for (const Case& c : cases) {
        QFile::setPermissions(m_ini, c.readOnlyIni ? QFile::ReadOwner : writable);
        // An empty folder stands for east, which has its database, so the failure comes only from
        // the logo or the INI file.
        const QString folder = c.folder.isEmpty() ? east() : c.folder;
        qv::Status switched = switchNetwork({folder, u"East"_s, u"Acme"_s, u"J Doe"_s, c.logo}, m_programDir,
                                            c.ini, u"Master.Mdb"_s);
        // Restored before the checks so a read-only file cannot leak into the next case or the
        // temporary folder's cleanup.
        QFile::setPermissions(m_ini, writable);
        EXPECT_FALSE(switched.ok()) << c.name;
        EXPECT_FALSE(switched.error().isEmpty()) << c.name;
        if (!c.says.isEmpty()) {
            EXPECT_EQ(switched.error(), c.says) << c.name;
        }
        // NETDIR stays at its old value, and USERNAME reads as NotUsed, so nothing was written to
        // the INI file.
        EXPECT_EQ(qv::test::valueOf(qv::IniFile(m_ini).read(u"MAIN"_s, u"NETDIR"_s)), u"F:\\OLD\\"_s)
            << c.name;
        EXPECT_EQ(qv::test::valueOf(qv::IniFile(m_ini).read(u"MAIN"_s, u"USERNAME"_s)), qv::IniFile::NotUsed)
            << c.name;
        EXPECT_EQ(readFile(m_programDir + LogoFileName), u"old logo\r\n"_s) << c.name;
    }
    // The program folder holds only East.bmp and the old logo (sub is a folder and is not
    // counted), so no partial copy remains.
    EXPECT_EQ(QDir(m_programDir).entryList(QDir::Files).size(), 2);
    // Only QVNET.INI remains in the INI folder, so no temporary INI file survives a refused
    // switch.
    EXPECT_EQ(QDir(m_iniDir).entryList(QDir::Files).size(), 1);
}

} // namespace
