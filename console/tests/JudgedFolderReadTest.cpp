// A user's LAST.INI and PRNOTES.TXT are read through the folder the reading rule judged, never by a
// path looked up again: a workstation that renames the user's folder aside and puts a link to
// another user's folder at its name right after the judgement (a test step there) gets no other
// user's settings or notes shown, and nothing of them is written back into either folder.
#include "ConsoleFixture.h"
#include "LinkedUserFolders.h"
#include "common/IniFile.h"
#include "common/files/UserFolders.h"
#include "frmAlert.h"
#include "tests/support/FileBytes.h"
#include "tests/support/ReadValue.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace corvanta {
namespace {

constexpr int Own = 2;   // the user whose folder is swapped
constexpr int Other = 3; // the user the link leads to

class JudgedFolderReadTest : public test::ConsoleFixture
{
protected:
    void SetUp() override
    {
        ConsoleFixture::SetUp();
        ASSERT_TRUE(network->writeUsers(users(3)).ok());
        for (const int n : {1, Own, Other}) {
            QStringList settings = test::sampleLastIni();
            settings.replaceInStrings(u"PWVER=7.1"_s, u"PWVER=of user %1"_s.arg(n));
            writeFile(lastIni(n), settings);
            writeFile(notes(n), {u"notes of user %1"_s.arg(n)});
        }
    }

    QString folder(int n) const { return network->userFolder(n).chopped(1); }
    QString notes(int n) const { return network->userFolder(n) + u"PRNOTES.TXT"_s; }
    QString aside() const { return folder(Own) + u".aside"_s; }

    // Right after the rule judged the own user's folder, once: the folder goes aside and a link to
    // the other user's folder takes its name.
    std::unique_ptr<qv::test::AfterUserFolderJudged> swapAfterJudgement()
    {
        return std::make_unique<qv::test::AfterUserFolderJudged>([this](const QString& judged) {
            if (m_swapped || judged != folder(Own))
                return;
            m_swapped = true;
            ASSERT_TRUE(QDir().rename(folder(Own), aside()));
            ASSERT_TRUE(QFile::link(folder(Other), folder(Own)));
        });
    }
    // The workstation puts the folder back.
    void putBack()
    {
        ASSERT_TRUE(QFile::remove(folder(Own)));
        ASSERT_TRUE(QDir().rename(aside(), folder(Own)));
    }

    bool m_swapped = false;
};

// Moving to the user reads LAST.INI; the settings are then edited and saved on leaving, with the
// link still there (refused, named) or the folder put back (written into the own folder).
TEST_F(JudgedFolderReadTest, LastIniIsTheOwnUsersAndGoesBackOnlyThere)
{
    for (const bool linkStays : {true, false}) {
        SCOPED_TRACE(linkStays ? "the link stays" : "the folder is put back");
        m_swapped = false;
        ASSERT_NE(start(), nullptr);
        const QByteArray otherBefore = qv::test::readBytes(lastIni(Other));
        {
            const auto swap = swapAfterJudgement();
            window->setCurrentUserRow(Own - 1);
        }
        ASSERT_TRUE(m_swapped);
        EXPECT_EQ(window->txtEntry4->text(), u"of user 2"_s) << "user 2's own LAST.INI";
        if (!linkStays)
            putBack();
        window->txtEntry4->setText(u"edited"_s);
        prompter.clear();
        prompter.queueAnswer(qv::AnswerYes); // save the changes of the user left
        window->setCurrentUserRow(0);

        EXPECT_EQ(qv::test::readBytes(lastIni(Other)), otherBefore) << "nothing written into user 3's folder";
        const QString ownLastIni = (linkStays ? aside() + u'/' : network->userFolder(Own)) + u"LAST.INI"_s;
        EXPECT_EQ(qv::test::valueOf(qv::IniFile(ownLastIni).read(u"MAIN"_s, u"PWVER"_s)),
                  linkStays ? u"of user 2"_s : u"edited"_s);
        if (linkStays) {
            ASSERT_EQ(prompter.messageTexts().size(), 2);
            EXPECT_EQ(prompter.messageTexts().last(),
                      folder(Own) + u" is a link to "_s + folder(Other) + u"; nothing was saved."_s);
            putBack();
        }
        window.reset();
        module.reset();
    }
}

// Another folder renamed in at the user's name after the settings were read (the other user's
// folder, as an account that may rename folders can do) gets nothing of them on leaving.
TEST_F(JudgedFolderReadTest, SettingsAreNotSavedIntoAFolderPutInTheirPlace)
{
    ASSERT_NE(start(), nullptr);
    window->setCurrentUserRow(Own - 1);
    ASSERT_EQ(window->txtEntry4->text(), u"of user 2"_s);
    ASSERT_TRUE(QDir().rename(folder(Own), aside()));
    ASSERT_TRUE(QDir().rename(folder(Other), folder(Own)));
    const QByteArray before = qv::test::readBytes(lastIni(Own));
    window->txtEntry4->setText(u"edited"_s);
    prompter.clear();
    prompter.queueAnswer(qv::AnswerYes); // save the changes of the user left
    window->setCurrentUserRow(0);

    ASSERT_EQ(prompter.messageTexts().size(), 2);
    EXPECT_EQ(prompter.messageTexts().last(),
              folder(Own) + u" is no longer the folder the settings were read from: it was replaced since; "
                            u"nothing was saved."_s);
    EXPECT_EQ(qv::test::readBytes(lastIni(Own)), before) << "user 3's LAST.INI, now at user 2's name";
    EXPECT_EQ(qv::test::valueOf(qv::IniFile(aside() + u"/LAST.INI"_s).read(u"MAIN"_s, u"PWVER"_s)),
              u"of user 2"_s);
}

// User Notes Log opens on the user's own PRNOTES.TXT, read-only while a link stands at the folder's
// name, and Close writes into neither folder.
TEST_F(JudgedFolderReadTest, PrNotesIsTheOwnUsersAndIsNotWrittenThroughTheLink)
{
    ASSERT_NE(start(), nullptr);
    window->setCurrentUserRow(Own - 1);
    {
        const auto swap = swapAfterJudgement();
        window->cmdReview_Click();
    }
    ASSERT_TRUE(m_swapped);
    QPointer<frmAlert> shown = window->notesWindow();
    ASSERT_NE(shown, nullptr);
    EXPECT_EQ(shown->txtNotes->toPlainText(), u"notes of user 2"_s);
    EXPECT_TRUE(shown->txtNotes->isReadOnly());
    EXPECT_TRUE(shown->lblStatus->text().startsWith(folder(Own) + u" is a link to "_s + folder(Other)))
        << test::utf8(shown->lblStatus->text());
    shown->txtNotes->appendPlainText(u"typed"_s);
    shown->cmdClose_Click();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(shown.isNull());
    EXPECT_EQ(qv::test::readBytes(notes(Other)), "notes of user 3\r\n");
    EXPECT_EQ(qv::test::readBytes(aside() + u"/PRNOTES.TXT"_s), "notes of user 2\r\n");
}

} // namespace
} // namespace corvanta
