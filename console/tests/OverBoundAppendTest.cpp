// The console's appends look at the size of the file they opened before they add to it: a
// QVNOTES.TXT or QVSETUP.DEF that holds more than its readers read (a sparse file of 12 GB, or one
// the record would take past the bound) gets nothing, and the user is told. A deletion still goes
// ahead; User Save says that it did not save instead of "Settings were saved.".
#include "ConsoleFixture.h"
#include "common/IniFile.h"
#include "common/files/ReadBounds.h"
#include "tests/support/FileBytes.h"

#include <QCheckBox>
#include <QFile>
#include <QFileInfo>
#include <QPushButton>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace corvanta {
namespace {

// A file of size bytes at path, sparse, ending in a line end.
void makeSized(const QString& path, qint64 size)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    ASSERT_TRUE(file.resize(size - 2));
    ASSERT_TRUE(file.seek(size - 2));
    ASSERT_EQ(file.write("\r\n"), 2);
}

struct SizeCase
{
    const char* name;
    qint64 size;
    QString said; // after the path
};

QList<SizeCase> sizeCases(const qv::ReadBound& bound, const QString& boundText)
{
    return {
        {"a sparse file of 12 GB", qint64(12) << 30,
         u" is 12 GB, more than the "_s + boundText + u" may hold here; nothing was added to it."_s},
        {"the bound less four bytes", bound.bytes - 4,
         u" is %1 bytes; what is added would take it past the "_s.arg(bound.bytes - 4) + boundText +
             u" may hold here, so nothing was added to it."_s},
    };
}

class OverBoundAppendTest : public test::ConsoleFixture
{
protected:
    void SetUp() override
    {
        ConsoleFixture::SetUp();
        ASSERT_TRUE(network->writeUsers(users(3)).ok());
        for (const int n : {1, 2, 3})
            writeFile(lastIni(n), test::sampleLastIni());
    }
};

TEST_F(OverBoundAppendTest, ADeletionGoesAheadAndSaysTheNoteWasNotAdded)
{
    const QString log = network->netDir() + u"QVNOTES.TXT"_s;
    int user = 4; // the last user in the roster's order first: a freed slot sorts last
    for (const SizeCase& c : sizeCases(qv::NotesLogBound, u"64 MB a notes log"_s)) {
        SCOPED_TRACE(c.name);
        --user; // each case deletes a user of its own
        makeSized(log, c.size);
        writeFile(network->userFolder(user) + u"20020313.QVL"_s, {u"x"_s});
        ASSERT_NE(start(), nullptr);
        window->setCurrentUserRow(user - 1);
        prompter.clear();
        prompter.queueAnswer(qv::AnswerYes);
        window->cmdDelete_Click();

        ASSERT_EQ(prompter.messageTexts().size(), 2);
        EXPECT_EQ(prompter.messageTexts().last(),
                  u"The deletion was not written to the notes log: "_s + log + c.said);
        EXPECT_FALSE(QFileInfo::exists(network->userFolder(user) + u"20020313.QVL"_s)) << "the folder is emptied";
        auto db = qv::UserDatabase::open(network->masterPath(), qv::Database::Access::ReadOnly);
        ASSERT_TRUE(db.ok());
        const auto rows = db.value().users(qv::UserOrder::SubDir);
        ASSERT_TRUE(rows.ok());
        EXPECT_TRUE(rows.value().at(user - 1).isFree()) << "the row is a free slot again";
        EXPECT_EQ(QFileInfo(log).size(), c.size);
        window.reset();
        module.reset();
    }
}

TEST_F(OverBoundAppendTest, UserSaveRefusesTheChangeRecordAndSaysSo)
{
    const QString setupDef = network->userFolder(2) + u"QVSETUP.DEF"_s;
    for (const SizeCase& c : sizeCases(qv::SettingsBound, u"16 MB a settings file"_s)) {
        SCOPED_TRACE(c.name);
        makeSized(setupDef, c.size);
        const QByteArray lastIniBefore = qv::test::readBytes(lastIni(2));
        ASSERT_NE(start(), nullptr);
        window->setCurrentUserRow(1);
        window->checks[chkWinLoad]->click(); // a change record is due
        prompter.clear();
        window->cmdSave->click();

        const QString cannot = u"Cannot fully update "_s + network->userFolder(2) + u"LAST.INI file. "_s;
        EXPECT_EQ(prompter.messageTexts(),
                  QStringList{cannot + u"\r\rThe start-with-Windows change could not be added: "_s + setupDef + c.said});
        EXPECT_TRUE(module->state.SettingsChanged) << "the pane still holds unsaved changes";
        EXPECT_EQ(qv::test::readBytes(lastIni(2)), lastIniBefore);
        EXPECT_EQ(QFileInfo(setupDef).size(), c.size);
        window.reset();
        module.reset();
    }
}

} // namespace
} // namespace corvanta
