/*
 * Checks the console's start-up helpers by calling them directly on the fixture's temporary
 * network, without starting the window. Covered are where the INI folder and user database name
 * come from, which language code and language file are taken, where the user database path points,
 * when the database upgrade runs and leaves its marker, which external tools are offered, and the
 * texts read from QVA.DLL or built for a start-up failure. Each test changes a file of the program
 * folder or NETDIR and reads the helper's result again, so the order of steps within a test
 * matters.
 */
#include "ConsoleState.h"

#include "ConsoleFixture.h"
#include "common/Database.h"
#include "common/IniFile.h"
#include "common/UserDatabase.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace corvanta {
namespace {

using test::ConsoleFixture;

// Adds nothing to ConsoleFixture; the subclass only gives these TEST_F cases their own suite name
// while reusing its SetUp.
class ConsoleStateTest : public ConsoleFixture
{
};

TEST_F(ConsoleStateTest, StartupFilesOfTheProgramFolder)
{
    const QString program = context.programDir;
    // With the fixture's INIPATH.TXT in place, the INI folder is the network's and the database
    // name is the default Master.Mdb.
    StartupFiles files = readStartupFiles(program, context.fallbackIniDir);
    EXPECT_EQ(files.IniDir, network->iniDir());
    EXPECT_EQ(files.MasterDbName, u"Master.Mdb"_s);

    // Without INIPATH.TXT the fallback folder is used, and MASTER.ALT's first line names the
    // database; the read is also expected to delete Restore.CVT without raising a warning.
    QFile::remove(program + u"INIPATH.TXT"_s);
    writeFile(program + u"MASTER.ALT"_s, {u"Other.Mdb"_s});
    writeFile(program + u"Restore.CVT"_s);
    files = readStartupFiles(program, context.fallbackIniDir);
    EXPECT_EQ(files.IniDir, context.fallbackIniDir);
    EXPECT_EQ(files.MasterDbName, u"Other.Mdb"_s);
    EXPECT_TRUE(files.warnings.isEmpty());
    EXPECT_FALSE(QFileInfo::exists(program + u"Restore.CVT"_s));

    // A name that reaches out of NETDIR is not taken.
    writeFile(program + u"MASTER.ALT"_s, {u"../elsewhere/Master.Mdb"_s});
    // The rejected name falls back to Master.Mdb and produces exactly one warning, not a failure.
    files = readStartupFiles(program, context.fallbackIniDir);
    EXPECT_EQ(files.MasterDbName, u"Master.Mdb"_s);
    EXPECT_EQ(files.warnings.size(), 1);
}

TEST_F(ConsoleStateTest, LanguageCodeOfTheMainWindow)
{
    // The cases show the rule: a three-letter LANGUAGE is taken and two or four letters give no
    // code; when LANGUAGE.SET exists, its first line replaces LANGUAGE and passes the same
    // three-letter test. For example, "DEU" with a set of "FRA" gives "FRA", while "FRENCH" gives
    // an empty code.
    struct Case
    {
        QString language;           // [MAIN] LANGUAGE
        std::optional<QString> set; // first line of LANGUAGE.SET
        QString expected;
    };
    const Case cases[] = {
        {u"DEU"_s, std::nullopt, u"DEU"_s},   {u"DE"_s, std::nullopt, QString()},
        {u"DEUT"_s, std::nullopt, QString()}, {u"DEU"_s, u"FRA"_s, u"FRA"_s},
        {u"DEU"_s, QString(), QString()},   // an empty line switches translation off
        {u"DEU"_s, u"FRENCH"_s, QString()}, // the three-letter test applies here too
        {QString(), u"../"_s, QString()},   // never a path
    };
    const QString set = network->netDir() + u"LANGUAGE.SET"_s;
    for (const Case& c : cases) {
        ASSERT_TRUE(qv::IniFile(qvnetIni()).write(u"MAIN"_s, u"LANGUAGE"_s, c.language).ok());
        // Removing the file first keeps one case's LANGUAGE.SET from reaching the next; nullopt
        // means no file at all, which is not the same as a file holding an empty line.
        QFile::remove(set);
        if (c.set)
            writeFile(set, {*c.set});
        EXPECT_EQ(mainWindowLanguageCode(qvnetIni(), network->netDir()), c.expected)
            << c.language.toStdString() << " / " << c.set.value_or(u"-"_s).toStdString();
    }
}

TEST_F(ConsoleStateTest, UnusableLanguageFileFallsBackToEnglish)
{
    qv::Language language;
    // No Center.DEU exists yet, so loading fails and the language stays inactive.
    EXPECT_FALSE(loadConsoleLanguage(language, context.programDir, u"DEU"_s, {5}).ok());
    EXPECT_FALSE(language.active());

    writeFile(context.programDir + u"Center.DEU"_s,
              {u"\"Arial\""_s, u"1,\"Corvanta\",\"Corvanta DE\""_s, u"5,\"Five\",\"Fuenf\""_s});
    // Entry 183 is required but absent, so loading fails, the error names 183, and nothing is
    // activated half-loaded.
    const qv::Status lacking = loadConsoleLanguage(language, context.programDir, u"DEU"_s, {5, 183});
    EXPECT_FALSE(lacking.ok());
    EXPECT_NE(lacking.error().indexOf(u"183"_s), -1);
    EXPECT_FALSE(language.active());

    // Requiring only entry 5 succeeds: the title comes from the third field of entry 1, and text 5
    // replaces its fallback.
    ASSERT_TRUE(loadConsoleLanguage(language, context.programDir, u"DEU"_s, {5}).ok());
    EXPECT_EQ(language.title, u"Corvanta DE"_s);
    EXPECT_EQ(language.text(5, u"Five"_s), u"Fuenf"_s);
}

TEST_F(ConsoleStateTest, UserDatabaseIsAlwaysNetdirs)
{
    ConsoleState state;
    state.NetDir = network->netDir();
    state.MasterDbName = u"Master.Mdb"_s;
    // A file of the same name in the working folder is not taken.
    const QString saved = QDir::currentPath();
    // A Master.Mdb in the working folder must not be picked up as a relative name; the path must
    // still start with NETDIR.
    ASSERT_TRUE(QDir::setCurrent(tempPath()));
    writeFile(tempPath() + u"/Master.Mdb"_s);
    EXPECT_TRUE(MasterDbPath(state).startsWith(network->netDir()));
    QDir::setCurrent(saved);

    // An empty NETDIR gives an empty path rather than a bare file name.
    state.NetDir.clear();
    EXPECT_TRUE(MasterDbPath(state).isEmpty());
}

TEST_F(ConsoleStateTest, UpgradeMarkerOnlyAfterAWorkingUpgrade)
{
    const QString marker = network->netDir() + u"Master.V50"_s;
    // No database: nothing to upgrade, no marker.
    EXPECT_TRUE(upgradeUserDatabaseIfNeeded(network->netDir(), u"Master.Mdb"_s));
    EXPECT_FALSE(QFileInfo::exists(marker));

    // A file that is not a database cannot be upgraded either.
    writeFile(network->masterPath(), {u"not a database"_s});
    // A file that is not a database still returns true, yet writes no marker.
    EXPECT_TRUE(upgradeUserDatabaseIfNeeded(network->netDir(), u"MASTER.MDB"_s));
    EXPECT_FALSE(QFileInfo::exists(marker));

    QFile::remove(network->masterPath());
    ASSERT_TRUE(network->writeUsers(users(3), false).ok());
    // A real database of three users is upgraded: the marker appears and the DepartmentsList table
    // exists afterwards.
    EXPECT_TRUE(upgradeUserDatabaseIfNeeded(network->netDir(), u"MASTER.MDB"_s));
    ASSERT_TRUE(QFileInfo::exists(marker));
    auto db = qv::Database::openReadOnly(network->masterPath());
    ASSERT_TRUE(db.ok());
    EXPECT_TRUE(db.value().hasTable(u"DepartmentsList"_s));
    // Closing the read-only handle before the next call keeps the file from being held open while
    // the upgrade checks it.
    db.value().close();

    // Once the marker is there the upgrade does not run again.
    EXPECT_FALSE(upgradeUserDatabaseIfNeeded(network->netDir(), u"MASTER.MDB"_s));
}

TEST_F(ConsoleStateTest, LaunchAvailabilityFollowsTheProgramFolder)
{
    const QString program = context.programDir;
    LaunchAvailability a = launchAvailability(program);
    // An empty program folder offers none of the four launches.
    EXPECT_FALSE(a.analysis || a.analysisFrame || a.builder || a.guide);

    // Empty files are enough: only their presence switches the launches on.
    writeFile(program + u"pellaxis"_s);
    writeFile(program + u"tessaron"_s);
    writeFile(program + u"AdminGuide/INDEX.HTM"_s);
    a = launchAvailability(program);
    EXPECT_TRUE(a.analysis && a.analysisFrame && a.builder && a.guide);

    // Pelax.NO switches off the analysis launch only; the analysis frame stays available.
    writeFile(program + u"Pelax.NO"_s);
    a = launchAvailability(program);
    EXPECT_FALSE(a.analysis);
    EXPECT_TRUE(a.analysisFrame);
}

TEST_F(ConsoleStateTest, AlphaTextAndFailureMessage)
{
    // With no QVA.DLL the text is empty; otherwise it is the first quoted field of the file's
    // first line.
    EXPECT_EQ(alphaText(context.programDir), QString());
    writeFile(context.programDir + u"QVA.DLL"_s, QStringList{});
    EXPECT_EQ(alphaText(context.programDir), QString()); // an empty file is no failure
    writeFile(context.programDir + u"QVA.DLL"_s, {u"\"Licensed to Demo, Inc.\",\"x\""_s});
    EXPECT_EQ(alphaText(context.programDir), u"Licensed to Demo, Inc."_s);

    // The failure text is a fixed lead, two CRs, "Error code:" with the message, three spaces,
    // then "ErrNum= " with the number.
    EXPECT_EQ(startupFailureText(u"Could not find file."_s, 3024),
              u"Please check your network connection and try again. \r\rError code:Could not find file.   "
              u"ErrNum= 3024"_s);
}

} // namespace
} // namespace corvanta
