/*
 * Checks two groups of Corvanta1 members on a console built straight from the fixture's context,
 * without running start(). These are the INI and profile read and write procedures, including the
 * messages a failed write produces, and FindUserSubDir's lookup of a user's folder by ID. Each
 * test sets the state paths by hand, because no start-up runs to fill them.
 */
#include "ConsoleFixture.h"
#include "tests/support/ReadValue.h"
#include "common/IniFile.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace corvanta {
namespace {

class Corvanta1Test : public test::ConsoleFixture
{
};

TEST_F(Corvanta1Test, IniProceduresReadTheirFileAndReportFailedWrites)
{
    // Built directly rather than through start(), so CurrentIniPath and ProfilePath must be set
    // before any read.
    Corvanta1 console(context);
    console.state.CurrentIniPath = qvnetIni();
    console.state.ProfilePath = tempPath() + u"/office.qvp"_s;
    writeFile(console.state.ProfilePath, {u"[MAIN]"_s, u"LOG=Not Used here"_s, u"LEVELS= 5 "_s});

    // Section and key match regardless of case, and an unknown key reads empty; in the profile,
    // LOG reads empty and LEVELS' padding is trimmed to "5".
    EXPECT_EQ(qv::test::valueOf(console.ReadIniValue(u"main"_s, u"netdir"_s)), network->netDir());
    EXPECT_EQ(qv::test::valueOf(console.ReadIniValue(u"MAIN"_s, u"NOSUCHKEY"_s)), QString());
    EXPECT_EQ(qv::test::valueOf(console.ReadProfileValue(u"MAIN"_s, u"LOG"_s)), QString());
    EXPECT_EQ(qv::test::valueOf(console.ReadProfileValue(u"MAIN"_s, u"LEVELS"_s)), u"5"_s);

    // A successful write reads back at once and shows no prompt.
    EXPECT_TRUE(console.WriteIniValue(u"MAIN"_s, u"LASTUSER"_s, u"QV000002.DIR"_s));
    EXPECT_EQ(qv::test::valueOf(console.ReadIniValue(u"MAIN"_s, u"LASTUSER"_s)), u"QV000002.DIR"_s);
    EXPECT_TRUE(prompter.prompts().isEmpty());

    // A folder that does not exist cannot take the file.
    console.state.CurrentIniPath = tempPath() + u"/gone/QVNET.INI"_s;
    console.state.ProfilePath = tempPath() + u"/gone/office.qvp"_s;
    // Both folders are missing, so each write returns false and shows one message.
    EXPECT_FALSE(console.WriteIniValue(u"MAIN"_s, u"LASTUSER"_s, u"x"_s));
    EXPECT_FALSE(console.WriteProfileValue(u"MAIN"_s, u"LOG"_s, u"YES"_s));
    // Each names the file and the system's reason after the system's own words.
    const QStringList said = prompter.messageTexts();
    ASSERT_EQ(said.size(), 2);
    // The QVNET.INI message names its path in the lead, while the profile message only says "INI
    // file"; both then carry the path followed by the system's reason.
    const QStringList leads{u"Cannot fully update "_s + console.state.CurrentIniPath + u" file. \r\r"_s,
                            u"Cannot fully update INI file. \r\r"_s};
    const QStringList files{console.state.CurrentIniPath, console.state.ProfilePath};
    for (int i = 0; i < 2; ++i) {
        EXPECT_TRUE(said[i].startsWith(leads[i])) << said[i].toStdString();
        EXPECT_TRUE(said[i].contains(files[i] + u": No such file or directory"_s)) << said[i].toStdString();
    }
    EXPECT_EQ(prompter.messages().first().kind, qv::PromptKind::Critical);
}

TEST_F(Corvanta1Test, FindUserSubDirKeepsTheLastFolderFound)
{
    ASSERT_TRUE(network->writeUsers(users(3)).ok());
    Corvanta1 console(context);
    console.state.NetDir = network->netDir();
    console.state.MasterDbName = u"MASTER.MDB"_s;
    // Searching for the lower-case "id0002" still finds user 2, and the folder found is stored in
    // FoundUserDir.
    EXPECT_TRUE(console.FindUserSubDir(u"id0002"_s));
    EXPECT_EQ(console.state.FoundUserDir, u"QV000002.DIR"_s);
    // An ID with no user returns false and leaves FoundUserDir at the folder found last.
    EXPECT_FALSE(console.FindUserSubDir(u"ID0009"_s));
    EXPECT_EQ(console.state.FoundUserDir, u"QV000002.DIR"_s);
}

} // namespace
} // namespace corvanta
