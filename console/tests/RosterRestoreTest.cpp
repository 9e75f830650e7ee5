// The user database found damaged in place, its times kept: every roster edit is refused, naming
// the note of the damage and what to do. The backup put back over it in place with its times (cp -p,
// rsync --inplace -t), which leaves device, inode, size, time and change counter as the note names
// them, is checked whole once at the next edit, which is then stored without a word.
#include "ConsoleFixture.h"
#include "RosterQueries.h"
#include "common/Database.h"
#include "common/files/UserFolders.h"
#include "tests/support/DamagedPages.h"
#include "tests/support/FileBytes.h"
#include "tests/support/InPlaceRestore.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace corvanta {
namespace {

class RosterRestoreTest : public test::ConsoleFixture
{
protected:
    QString master() const { return network->masterPath(); }

    // The value stored in the user database now.
    QString stored(const QString& field) const
    {
        auto db = qv::Database::open(master(), qv::Database::Access::ReadOnly);
        EXPECT_TRUE(db.ok());
        const auto value =
            db.value().value(u"SELECT "_s + field + u" FROM Users WHERE Sub_Dir = ?"_s, {qv::subDirForNumber(1)});
        return value ? value->toString() : u"<unreadable>"_s;
    }

    // The first name of user 1 entered in the console's roster and the row written, as a move to
    // another row writes it: the messages the console showed, and the whole checks it ran.
    struct Edit
    {
        QStringList said;
        int wholeChecks = 0;
    };
    Edit editFirstName(const QString& value)
    {
        Edit edit;
        prompter.clear();
        const qv::WholeCheckProgress counted([&edit](const QString&, int percent) {
            edit.wholeChecks += percent == 0 ? 1 : 0;
        });
        RosterModel* roster = window->Data1;
        const int row = roster->findSubDir(qv::subDirForNumber(1));
        EXPECT_GE(row, 0);
        EXPECT_TRUE(roster->setData(roster->index(row, roster->fieldIndex(u"First_Name"_s)), value));
        roster->submit();
        edit.said = prompter.messageTexts();
        return edit;
    }
};

TEST_F(RosterRestoreTest, AUserDatabaseRestoredInPlaceIsTakenBackAfterOneCheck)
{
    using qv::test::InPlace;
    const QString note = master() + u".damaged"_s;
    for (const InPlace how : {InPlace::CopyKeepingTimes, InPlace::RsyncInPlaceTimes}) {
        SCOPED_TRACE(qv::test::inPlaceName(how));
        window.reset();
        module.reset();
        qv::test::forgetWhatThisProcessFound();
        QFile::remove(note);
        QFile::remove(master());
        qv::test::writeManyUsers(master());
        ASSERT_NE(start(), nullptr) << prompter.messageTexts().join(u" | "_s).toStdString();
        // The nightly backup, of the file as the console's start left it.
        const QByteArray backup = qv::test::readBytes(master());
        const qv::test::FileTimes times = qv::test::fileTimes(master());

        // Damaged in place, its times kept, and found so by another program's whole check (as
        // Tessaron's job checks the user database), which notes it.
        qv::test::damageKeepingTimes(master(), qv::test::overwriteLaterPages);
        {
            auto db = qv::Database::openReadOnly(master());
            ASSERT_TRUE(db.ok()) << db.error().toStdString();
            EXPECT_EQ(db.value().checkIntact().kind(), qv::DbErrorKind::Damaged);
        }
        ASSERT_TRUE(QFileInfo::exists(note));
        qv::test::forgetWhatThisProcessFound();
        const QByteArray damaged = qv::test::readBytes(master());
        const Edit refused = editFirstName(u"Refused"_s);
        ASSERT_EQ(refused.said.size(), 1) << refused.said.join(u" | "_s).toStdString();
        EXPECT_EQ(refused.said.first().toStdString(),
                  u"Nothing was written to %1: it was found damaged, as %2 notes, and has not changed since. "
                  u"Restore it from a copy, into it or in its place: the copy is checked whole once before it is "
                  u"written, and the note goes when it is sound."_s.arg(master(), note)
                      .toStdString());
        EXPECT_EQ(refused.wholeChecks, 0);
        EXPECT_TRUE(qv::test::readBytes(master()) == damaged) << "the file was written";

        // The backup put back over it, as a site restores it.
        qv::test::restoreInPlace(master(), backup, times, how);
        const Edit first = editFirstName(u"Cleo"_s);
        EXPECT_TRUE(first.said.isEmpty()) << first.said.join(u" | "_s).toStdString();
        EXPECT_EQ(first.wholeChecks, 1);
        EXPECT_EQ(stored(u"First_Name"_s), u"Cleo"_s);
        EXPECT_FALSE(QFileInfo::exists(note));
        const Edit second = editFirstName(u"Dora"_s);
        EXPECT_TRUE(second.said.isEmpty()) << second.said.join(u" | "_s).toStdString();
        EXPECT_EQ(second.wholeChecks, 0);
        EXPECT_EQ(stored(u"First_Name"_s), u"Dora"_s);
    }
}

} // namespace
} // namespace corvanta
