/*
 * These tests drive the user export and import buttons of the console window against a fixture
 * network. The fixture's prompter answers each dialog with queued paths and answers, and records
 * every prompt and message. Each test then checks the recorded texts and kinds, the files written
 * or left alone, and the window's state. SetUp writes the user database and starts the window
 * before any test runs, then clears what start-up recorded.
 */
#include "ConsoleFixture.h"
#include "RosterQueries.h"
#include "UserTransfer.h"
#include "common/HistoryDatabase.h"
#include "common/ui/frmMessage.h"
#include "tests/support/FileBytes.h"

#include <QDir>
#include <QFile>
#include <QLabel>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace corvanta {
namespace {

// The fixture base supplies network, module, window, prompter and tempPath(); this subclass only
// adds a user database and a started window.
class frmCenterUsersTest : public test::ConsoleFixture
{
protected:
    void SetUp() override
    {
        ConsoleFixture::SetUp();
        // Writes the user database before start(), so the window opens on these users rather than
        // an empty roster.
        ASSERT_TRUE(network->writeUsers(users(4, {2, 3})).ok());
        // If start() returns null, the failure shows every recorded message joined by " | ", which
        // tells why the window did not open.
        ASSERT_NE(start(), nullptr) << prompter.messageTexts().join(u" | "_s).toStdString();
        // Clears start-up's prompts, so every index checked by a test counts only that test's own
        // prompts.
        prompter.clear();
    }
};

TEST_F(frmCenterUsersTest, ExportSaysSavedOnlyWhenTheFileIsWritten)
{
    // Zeroing the count first lets the check below show that a successful export sets it again, to
    // 4.
    module->state.UserSlotCount = 0;
    prompter.queuePath(u"users.prn"_s); // no folder: the program folder
    window->cmdExportUsers_Click();
    const QString written = network->programDir() + u"users.prn"_s;
    ASSERT_TRUE(QFile::exists(written));
    EXPECT_EQ(qv::readTextLines(written, qv::ListFileBound).value().size(), 5);
    EXPECT_EQ(prompter.messageTexts(), QStringList{u"User file saved."_s});
    EXPECT_EQ(prompter.messages().first().kind, qv::PromptKind::Plain);
    EXPECT_EQ(module->state.UserSlotCount, 4);
    // The dialog is offered the default export name in the program folder, whatever path is queued
    // for it.
    EXPECT_EQ(prompter.prompts()[0].folder, network->programDir() + DefaultExportFileName);

    prompter.clear();
    // A directory named taken.prn and a path under a folder that does not exist each make the
    // write fail, so each must give one Critical message and not "User file saved.".
    ASSERT_TRUE(QDir().mkpath(tempPath() + u"/taken.prn"_s));
    for (const QString& target :
         QStringList{tempPath() + u"/taken.prn"_s, tempPath() + u"/gone/users.prn"_s}) {
        prompter.queuePath(target);
        window->cmdExportUsers_Click();
    }
    ASSERT_EQ(prompter.messages().size(), 2);
    for (const qv::RecordedPrompt& p : prompter.messages()) {
        EXPECT_TRUE(p.text.startsWith(u"The user list could not be exported to "_s)) << p.text.toStdString();
        EXPECT_EQ(p.kind, qv::PromptKind::Critical);
    }

    prompter.clear();
    // A path of nothing but spaces ends the export with no message at all.
    prompter.queuePath(u"  "_s);
    window->cmdExportUsers_Click();
    EXPECT_TRUE(prompter.messages().isEmpty());
}

TEST_F(frmCenterUsersTest, ExportRefusesTheSitesFilesAndStillReplacesAnEarlierList)
{
    const QString net = network->netDir();
    const QString program = network->programDir();
    ASSERT_TRUE(qv::CreateHistoryDatabase(net + u"TALYDATA.MDB"_s).ok());
    ASSERT_TRUE(network->writeGroup(u"Sales"_s, {1}).ok());
    // A link in the program folder to the user database: the export must see through the link,
    // refuse it, and leave the link itself in place (checked after the loop).
    ASSERT_TRUE(QFile::link(network->masterPath(), program + u"users.prn"_s));
    module->state.UserSlotCount = 0;
    const struct
    {
        const char* name;
        QString chosen; // the dialog's path
        QString target; // the file the export would write
        QString stored; // the file that must stay as it was
        QString what;
    } cases[] = {
        {"user database", net + u"MASTER.MDB"_s, net + u"MASTER.MDB"_s, network->masterPath(),
         u"the site's user database"_s},
        {"history database", net + u"TALYDATA.MDB"_s, net + u"TALYDATA.MDB"_s, net + u"TALYDATA.MDB"_s,
         u"the site's history database"_s},
        {"link to the user database, in the program folder", u"users.prn"_s, program + u"users.prn"_s,
         network->masterPath(), u"the site's user database"_s},
        {"group file", net + u"Sales.GRP"_s, net + u"Sales.GRP"_s, net + u"Sales.GRP"_s,
         u"an SQLite database"_s},
        {"analysis", net + u"Weekly.rpt"_s, net + u"Weekly.rpt"_s, {}, u"an analysis"_s},
    };
    const QString next = tempPath() + u"/next.prn"_s;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        prompter.clear();
        QFile::remove(next);
        // Takes the protected file's bytes before the attempt, so it can be compared afterwards;
        // the analysis case has no file and instead checks that the target is never created.
        const QByteArray before = c.stored.isEmpty() ? QByteArray() : qv::test::readBytes(c.stored);
        // The dialog stays open and takes the next name; no question comes before the refusal.
        prompter.queuePath(c.chosen);
        // The second queued path is taken by the same dialog after the refusal, so each case ends
        // with a real save to next.prn.
        prompter.queuePath(next);
        window->cmdExportUsers_Click();
        EXPECT_EQ(prompter.messageTexts(),
                  (QStringList{c.target + u" is "_s + c.what + u"; choose another name."_s,
                               u"User file saved."_s}));
        EXPECT_EQ(prompter.messages().value(0).kind, qv::PromptKind::Exclamation);
        EXPECT_EQ(prompter.messages().value(0).title, u"Corvanta"_s);
        // Prompt 0 is the dialog and prompt 1 the refusal message, which shows that the refusal
        // comes while the dialog is still open.
        EXPECT_EQ(prompter.prompts().value(1).type, qv::RecordedPrompt::Type::Message)
            << "shown over the dialog";
        if (c.stored.isEmpty()) {
            EXPECT_FALSE(QFileInfo::exists(c.target));
        } else {
            EXPECT_EQ(qv::test::readBytes(c.stored), before);
        }
        EXPECT_TRUE(qv::test::readBytes(next).startsWith("\"Last_Name\", \"Middle_Init\""));
        EXPECT_EQ(qv::WaitMessageWindow(), nullptr);
    }
    // A plain file here would mean the export replaced the link rather than refusing it.
    EXPECT_TRUE(QFileInfo(program + u"users.prn"_s).isSymLink());

    // An earlier list is replaced as before, once the dialog asked about it.
    prompter.clear();
    qv::test::writeBytes(program + DefaultExportFileName, "old list\r\n");
    prompter.queuePath(DefaultExportFileName);
    prompter.queueAnswer(qv::AnswerYes);
    window->cmdExportUsers_Click();
    EXPECT_EQ(prompter.messageTexts(), (QStringList{program + DefaultExportFileName +
                                                        u" already exists.\rDo you want to replace it?"_s,
                                                    u"User file saved."_s}));
    // The dialog was opened with Ask, so the replace question comes from the dialog and the queued
    // Yes lets it overwrite "old list".
    EXPECT_EQ(prompter.prompts().at(0).overwrite, qv::OverwriteQuestion::Ask);
    EXPECT_TRUE(
        qv::test::readBytes(program + DefaultExportFileName).startsWith("\"Last_Name\", \"Middle_Init\""));
    EXPECT_EQ(module->state.UserSlotCount, 4);
}

TEST_F(frmCenterUsersTest, ImportFillsFreeSlotsReportsAndShowsTheRosterAnew)
{
    const QString input = tempPath() + u"/in.prn"_s;
    ASSERT_TRUE(qv::writeTextLines(
                    input, {u"\"Smith\",\"John\",\"Q\",\"A1234\""_s, u"\"Jones\",\"Jane\",\"\",\"J1\""_s})
                    .ok());
    // The first Ok answers the explanation message; the queued path then goes to the file dialog
    // that follows it.
    prompter.queueAnswer(qv::AnswerOk);
    prompter.queuePath(input);
    window->cmdImport_Click();
    const QStringList texts = prompter.messageTexts();
    ASSERT_EQ(texts.size(), 2);
    EXPECT_TRUE(texts[0].startsWith(u"You can load lists of users created from other systems.\r\r"_s));
    EXPECT_EQ(texts[1], u"All records were imported without error."_s);
    EXPECT_EQ(prompter.messages()[0].kind, qv::PromptKind::Information);
    EXPECT_EQ(prompter.messages()[1].kind, qv::PromptKind::Plain);
    EXPECT_EQ(window->Data1->text(1, u"Last_Name"_s), u"Smith"_s);
    EXPECT_EQ(window->Data1->text(1, u"Sub_Dir"_s), u"QV000002.DIR"_s);
    EXPECT_EQ(window->currentUserRow(), 0);

    // Nothing left to fill: the errors message names the report.
    prompter.clear();
    prompter.queueAnswer(qv::AnswerOk);
    prompter.queuePath(input);
    window->cmdImport_Click();
    const QString report = network->programDir() + ImportReportFileName;
    EXPECT_EQ(
        prompter.messageTexts().value(1),
        u"Errors were encountered in the import operation.\r\rDetails of the import operation can be found "
        "in the file: "_s +
            report);
    // The report holds exactly two lines of 48 dashes.
    EXPECT_EQ(qv::readTextLines(report, qv::ListFileBound).value().count(QString(48, u'-')), 2);

    // Cancel at the explanation: no dialog follows.
    prompter.clear();
    prompter.queueAnswer(qv::AnswerCancel);
    window->cmdImport_Click();
    // After Cancel only the explanation is recorded, so no file dialog is opened.
    EXPECT_EQ(prompter.prompts().size(), 1);
}

} // namespace
} // namespace corvanta
