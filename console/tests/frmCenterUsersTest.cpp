#include "ConsoleFixture.h"
#include "RosterQueries.h"
#include "UserTransfer.h"

#include <QDir>
#include <QFile>
#include <QLabel>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace corvanta {
namespace {

class frmCenterUsersTest : public test::ConsoleFixture
{
protected:
    void SetUp() override
    {
        ConsoleFixture::SetUp();
        ASSERT_TRUE(network->writeUsers(users(4, {2, 3})).ok());
        ASSERT_NE(start(), nullptr) << prompter.messageTexts().join(u" | "_s).toStdString();
        prompter.clear();
    }
};

TEST_F(frmCenterUsersTest, ExportSaysSavedOnlyWhenTheFileIsWritten)
{
    module->state.UserSlotCount = 0;
    prompter.queuePath(u"users.prn"_s); // no folder: the program folder
    window->cmdExportUsers_Click();
    const QString written = network->programDir() + u"users.prn"_s;
    ASSERT_TRUE(QFile::exists(written));
    EXPECT_EQ(qv::readTextLines(written).value().size(), 5);
    EXPECT_EQ(prompter.messageTexts(), QStringList{u"User file saved."_s});
    EXPECT_EQ(prompter.messages().first().kind, qv::PromptKind::Plain);
    EXPECT_EQ(module->state.UserSlotCount, 4);
    EXPECT_EQ(prompter.prompts()[0].folder, network->programDir() + DefaultExportFileName);

    prompter.clear();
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
    prompter.queuePath(u"  "_s);
    window->cmdExportUsers_Click();
    EXPECT_TRUE(prompter.messages().isEmpty());
}

TEST_F(frmCenterUsersTest, ImportFillsFreeSlotsReportsAndShowsTheRosterAnew)
{
    const QString input = tempPath() + u"/in.prn"_s;
    ASSERT_TRUE(qv::writeTextLines(
                    input, {u"\"Smith\",\"John\",\"Q\",\"A1234\""_s, u"\"Jones\",\"Jane\",\"\",\"J1\""_s})
                    .ok());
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
    EXPECT_EQ(qv::readTextLines(report).value().count(QString(48, u'-')), 2);

    // Cancel at the explanation: no dialog follows.
    prompter.clear();
    prompter.queueAnswer(qv::AnswerCancel);
    window->cmdImport_Click();
    EXPECT_EQ(prompter.prompts().size(), 1);
}

} // namespace
} // namespace corvanta
