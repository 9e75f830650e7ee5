/*
 * Tests exportUsers and importUsers against a real user database built in a temporary folder.
 * Export writes a quoted, comma-separated header and one line per Users row. Import reads
 * four-field records (last name, first name, middle initial, user id) into free slots and appends
 * one status line per record to a report. The fixture builds MASTER.MDB from UserRecord rows and
 * reads it back in Sub_Dir order; UserImportTest seeds it so the free slots, in that order, are 5,
 * 9 and 12. Most tests use the import's progress callback to act part-way through a run: arm
 * report write faults, end the process, or change the database on another connection.
 */
#include "UserTransfer.h"

#include "common/ListInput.h"
#include "common/TextFile.h"
#include "common/UserDatabase.h"
#include "tests/support/FileBytes.h"
#include "common/files/FileReplacement.h"

#include <QDir>
#include <QFile>
#include <QLocale>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdlib>
#include <gtest/gtest.h>
#include <optional>
#include <string>
#include <unistd.h>

using namespace Qt::StringLiterals;
using namespace corvanta;

namespace {

using qv::test::readBytes;

// Builds a user row whose Sub_Dir is "QV" plus the number zero-padded to six digits, so 17 gives
// QV000017.DIR. Later checks identify slots and their Sub_Dir order by that number.
qv::UserRecord user(const QString& last, const QString& middle, const QString& first, int number,
                    const QString& id)
{
    qv::UserRecord r;
    r.lastName = last;
    r.middleInit = middle;
    r.firstName = first;
    r.subDir = u"QV%1.DIR"_s.arg(number, 6, 10, QChar(u'0'));
    r.userId = id;
    return r;
}

class UserTransferTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Every path used below lives in this folder, which goes away with the fixture, so no file
        // outlasts a test.
        ASSERT_TRUE(m_dir.isValid());
        m_db = m_dir.filePath(u"MASTER.MDB"_s);
    }

    // Creates the database, appends the rows in the given order and closes it before UpdateDB
    // runs. With upgraded false the table is left as created, which is how an export of a
    // never-upgraded table is checked. A caller that rebuilds must remove the old file first.
    void makeDatabase(const QList<qv::UserRecord>& rows, bool upgraded = true)
    {
        auto users = qv::UserDatabase::create(m_db);
        ASSERT_TRUE(users.ok()) << users.error().toStdString();
        for (const qv::UserRecord& r : rows)
            ASSERT_TRUE(users.value().appendSlot(r).ok());
        users.value().database().close();
        if (upgraded) {
            ASSERT_TRUE(qv::UpdateDB(m_db));
        }
    }

    // Opens read-only and returns rows in Sub_Dir order, so in UserImportTest index 0 is slot 1, 1
    // is slot 5, 2 is slot 7, 3 is slot 9 and 4 is slot 12. It uses EXPECT because googletest's
    // ASSERT macros can only be used in functions returning void.
    QList<qv::UserRecord> rowsBySubDir()
    {
        auto users = qv::UserDatabase::open(m_db, qv::Database::Access::ReadOnly);
        EXPECT_TRUE(users.ok());
        auto rows = users.value().users(qv::UserOrder::SubDir);
        EXPECT_TRUE(rows.ok());
        return rows.value();
    }

    QString path(const QString& name) const { return m_dir.filePath(name); }

    QTemporaryDir m_dir;
    QString m_db;
};

TEST_F(UserTransferTest, ExportWritesHeaderAndOneQuotedLinePerRow)
{
    makeDatabase({user(u"Smith"_s, u"Q"_s, u"John"_s, 17, u"A1234"_s),
                  user(u"Say \"Hi\""_s, {}, u"Ann"_s, 3, u"B7"_s)});
    {
        // The update runs on a connection that closes at the end of this block, before the export
        // opens the file. It gives one row a Location_Id, so the export shows a value beyond the
        // record's own five fields.
        auto db = qv::Database::open(m_db);
        ASSERT_TRUE(db.ok());
        ASSERT_TRUE(db.value().exec(u"UPDATE Users SET Location_Id = 3 WHERE User_Id = 'A1234'"_s).ok());
    }
    QList<std::pair<int, int>> progress;
    // The callback records each (done, total) pair, so two rows should give (1, 2) and then (2,
    // 2).
    auto exported = exportUsers(m_db, path(u"out.prn"_s), [&](int done, int total) {
        progress.append({done, total});
    });
    ASSERT_TRUE(exported.ok()) << exported.error().toStdString();
    EXPECT_EQ(exported.value(), 2);

    // Thirteen columns, each quoted and separated by a comma and a space, with CRLF after every
    // line; a column with no value is written as "". The quotes inside Say "Hi" are written as
    // they stand. Slot 17's row comes before slot 3's, so this output is not in Sub_Dir order.
    const QByteArray expected =
        "\"Last_Name\", \"Middle_Init\", \"First_Name\", \"Sub_Dir\", \"User_Id\", \"Location_Id\", "
        "\"Department_Id\", \"Position_Id\", \"LastRunDate\", \"SystemVer\", \"NetLoggingOff\", "
        "\"MachineId\", "
        "\"ComputerName\"\r\n"
        "\"Smith\", \"Q\", \"John\", \"QV000017.DIR\", \"A1234\", \"3\", \"\", \"\", \"\", \"\", \"\", \"\", "
        "\"\"\r\n"
        "\"Say \"Hi\"\", \"\", \"Ann\", \"QV000003.DIR\", \"B7\", \"\", \"\", \"\", \"\", \"\", \"\", \"\", "
        "\"\"\r\n";
    EXPECT_EQ(readBytes(path(u"out.prn"_s)), expected);
    EXPECT_EQ(progress, (QList<std::pair<int, int>>{{1, 2}, {2, 2}}));
}

TEST_F(UserTransferTest, ExportOfAnEmptyOrNeverUpgradedTable)
{
    // An empty table still gets its header, so exactly one line reads back.
    makeDatabase({}, true);
    auto empty = exportUsers(m_db, path(u"empty.prn"_s));
    ASSERT_TRUE(empty.ok());
    EXPECT_EQ(empty.value(), 0);
    EXPECT_EQ(qv::readTextLines(path(u"empty.prn"_s), qv::ListFileBound).value().size(), 1);

    QFile::remove(m_db);
    // Without UpdateDB the table is left as first created, yet the row still has thirteen values,
    // each one after User_Id empty.
    makeDatabase({user(u"Smith"_s, u"Q"_s, u"John"_s, 1, u"A1"_s)}, false);
    ASSERT_TRUE(exportUsers(m_db, path(u"old.prn"_s)).ok());
    EXPECT_EQ(
        qv::readTextLines(path(u"old.prn"_s), qv::ListFileBound).value().value(1),
        u"\"Smith\", \"Q\", \"John\", \"QV000001.DIR\", \"A1\", \"\", \"\", \"\", \"\", \"\", \"\", \"\", \"\""_s);
}

TEST_F(UserTransferTest, ExportFailureIsReportedAndLeavesTheTargetAlone)
{
    makeDatabase({user(u"Smith"_s, u"Q"_s, u"John"_s, 1, u"A1"_s)});
    // A folder with a target's name, so opening it as a file fails.
    ASSERT_TRUE(QDir(m_dir.path()).mkdir(u"folder.prn"_s));
    // kept.prn is the target of the case whose database does not exist; reading it afterwards
    // shows that a failed export leaves its content as it was.
    ASSERT_TRUE(qv::writeTextLines(path(u"kept.prn"_s), {u"old"_s}).ok());

    struct Case
    {
        const char* name;
        QString database;
        QString target;
    };
    const Case cases[] = {
        {"missing folder", m_db, path(u"no/such/folder/out.prn"_s)},
        {"target is a folder", m_db, path(u"folder.prn"_s)},
        {"no user database", path(u"none.mdb"_s), path(u"kept.prn"_s)},
    };
    // Each case must fail with a message that is not empty; the loop goes on after a failing case,
    // so every case is checked.
    for (const Case& c : cases) {
        auto exported = exportUsers(c.database, c.target);
        EXPECT_FALSE(exported.ok()) << c.name;
        EXPECT_FALSE(exported.error().isEmpty()) << c.name;
    }
    EXPECT_EQ(qv::readTextLines(path(u"kept.prn"_s), qv::ListFileBound).value(), QStringList{u"old"_s});
}

class UserImportTest : public UserTransferTest
{
protected:
    void SetUp() override
    {
        UserTransferTest::SetUp();
        // Free slots are appended out of order (12, 5, 9), so the results show the import fills
        // them in Sub_Dir order: 5, 9, then 12. Slot 1 holds the id TAKEN1. Slot 7 is not free: it
        // holds a user with id QV000007 and no first name or middle initial.
        makeDatabase({user(u"Taken"_s, {}, u"Tom"_s, 1, u"TAKEN1"_s), qv::UserRecord::freeSlot(12),
                      qv::UserRecord::freeSlot(5), user(u"z-Retired"_s, {}, {}, 7, u"QV000007"_s),
                      qv::UserRecord::freeSlot(9)});
        m_report = path(ImportReportFileName);
    }

    // Writes the content to in.prn byte for byte and imports it at a fixed time, so the report
    // heading is predictable. The database and the report carry over between calls in one test.
    qv::Expected<ImportSummary> import(const QByteArray& content)
    {
        QFile f(path(u"in.prn"_s));
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(content);
        f.close();
        return importUsers(m_db, path(u"in.prn"_s), m_report, QDateTime({2024, 3, 14}, {9, 5}));
    }

    QString m_report;
};

TEST_F(UserImportTest, FillsFreeSlotsInSubDirOrderAndReportsEveryRecord)
{
    // Smith goes to slot 5. Dupont's taken1 matches TAKEN1 despite the case and fails. Long's "Q,
    // R" is too long for a middle initial. Quote's unquoted id is 24 characters, over 20. Emma has
    // an empty last name and fails. Jones runs across a line break, the unquoted name trimmed and
    // the quoted comma kept, into slot 9. Brown, with no id, gets slot 12 and its id QV000012.
    // Extra finds no slot: 3 imported, 5 failed.
    auto summary = import("\"Smith\",\"John\",\"Q\",\"A1234\"\r\n"
                          "\"Dupont\",\"Dan\",\"\",\"taken1\"\r\n"
                          "\"Long\",\"Laura\",\"Q, R\",\"L1\"\r\n"
                          "\"Quote\",\"Quinn\",\"\",ID\"0123456789012345678901\r\n"
                          "\"\",\"Emma\",\"E\",\"E1\"\r\n"
                          "  Jones ,\"Jane, J.\"\r\n,\"J1\"\r\n"
                          "\"Brown\",\"\",\"B\",\"\"\r\n"
                          "\"Extra\",\"Ed\",\"\",\"X1\"\r\n");
    ASSERT_TRUE(summary.ok()) << summary.error().toStdString();
    EXPECT_EQ(summary.value().imported, 3);
    EXPECT_EQ(summary.value().failed, 5);
    EXPECT_TRUE(summary.value().hasErrors());

    const QList<qv::UserRecord> rows = rowsBySubDir();
    // Row 0, slot 1's user, is left as it was and is not checked.
    ASSERT_EQ(rows.size(), 5);
    auto fields = [](const qv::UserRecord& r) {
        return QStringList{r.lastName, r.firstName, r.middleInit, r.subDir, r.userId};
    };
    EXPECT_EQ(fields(rows[1]), (QStringList{u"Smith"_s, u"John"_s, u"Q"_s, u"QV000005.DIR"_s, u"A1234"_s}));
    // Slot 7 was never free, so the import passes it by unchanged.
    EXPECT_EQ(fields(rows[2]), (QStringList{u"z-Retired"_s, {}, {}, u"QV000007.DIR"_s, u"QV000007"_s}));
    EXPECT_EQ(fields(rows[3]), (QStringList{u"Jones"_s, u"Jane, J."_s, {}, u"QV000009.DIR"_s, u"J1"_s}));
    EXPECT_EQ(fields(rows[4]), (QStringList{u"Brown"_s, {}, u"B"_s, u"QV000012.DIR"_s, u"QV000012"_s}));

    const QStringList report = qv::readTextLines(m_report, qv::ListFileBound).value();
    // The heading's two lines, eight record lines, and the blank line that ends each import's
    // report.
    ASSERT_EQ(report.size(), 11);
    EXPECT_EQ(report[0], QString(48, u'-'));
    EXPECT_TRUE(report[1].startsWith(u"Import of: "_s + path(u"in.prn"_s) + u" , Date: "_s))
        << report[1].toStdString();
    EXPECT_EQ(report[2], u"\"   Imported\",\"Smith\",\"John\",\"Q\",\"A1234\""_s);
    // The duplicate id is named as typed, taken1, not as its holder's TAKEN1.
    EXPECT_TRUE(report[3].startsWith(u"\"-> Failed: "_s) && report[3].contains(u"taken1"_s));
    EXPECT_TRUE(report[3].endsWith(u",\"Dupont\",\"Dan\",\"\",\"taken1\""_s));
    EXPECT_EQ(report[4], u"\"-> Failed: middle initial 'Q, R' is longer than 1 character\",\"Long\",\"Laura\","
                         "\"Q, R\",\"L1\""_s);
    // In the status, the double quote inside the id shows as an apostrophe, while the last field
    // copies the id as read, its quote inside the quoted value.
    EXPECT_EQ(report[5], u"\"-> Failed: user id 'ID'0123456789012345678901' is longer than 20 characters\","
                         "\"Quote\",\"Quinn\",\"\",\"ID\"0123456789012345678901\""_s);
    EXPECT_TRUE(report[6].startsWith(u"\"-> Failed: "_s) &&
                report[6].endsWith(u",\"\",\"Emma\",\"E\",\"E1\""_s));
    EXPECT_EQ(report[7], u"\"   Imported\",\"Jones\",\"Jane, J.\",\"\",\"J1\""_s);
    EXPECT_EQ(report[8], u"\"   Imported\",\"Brown\",\"\",\"B\",\"\""_s);
    // The no-free-slot status comes from the code's own function rather than being spelled out
    // here.
    EXPECT_EQ(report[9], u"\""_s + noFreeSlotStatus() + u"\",\"Extra\",\"Ed\",\"\",\"X1\""_s);
    EXPECT_EQ(report[10], QString());

    // Every record's line reads back through the import's own list input as five values, the
    // status whole first.
    for (qsizetype i = 2; i < 10; ++i) {
        qv::ListReader line(report[i]);
        QStringList values;
        while (!line.atEnd()) {
            const auto value = line.nextText();
            // A value the reader cannot finish counts as "<cut>", so a line that breaks still
            // shows up in the count instead of ending the loop.
            values << (value ? value.value() : u"<cut>"_s);
        }
        ASSERT_EQ(values.size(), 5) << report[i].toStdString();
        EXPECT_TRUE(values[0].startsWith(u"   Imported"_s) || values[0].startsWith(FailedPrefix))
            << report[i].toStdString();
        // The status must be the line's whole first quoted value, so no character in it ends the
        // value early.
        EXPECT_TRUE(report[i].startsWith(u'"' + values[0] + u"\","_s)) << report[i].toStdString();
    }
}

// The report is read by the administrator, who knows the fields by the names the import's
// explanation gives them, not by the columns of Users.
TEST_F(UserImportTest, AValueLongerThanItsFieldIsNamedAsTheAdministratorKnowsTheField)
{
    // Thirty-one characters, one over the 30 the status gives as the limit for both name fields.
    const QString name31(31, u'n');
    const struct
    {
        QByteArray record;
        QString status;
    } cases[] = {
        {"\"" + name31.toLatin1() + "\",\"Ann\",\"\",\"A1\"\r\n",
         u"-> Failed: last name '"_s + name31 + u"' is longer than 30 characters"_s},
        {"\"Adams\",\"" + name31.toLatin1() + "\",\"\",\"A1\"\r\n",
         u"-> Failed: first name '"_s + name31 + u"' is longer than 30 characters"_s},
    };
    for (const auto& c : cases) {
        // Passes whether or not an earlier case left a report, so each case's report holds one
        // import: dashes, heading, the record and the closing blank line.
        ASSERT_TRUE(QFile::remove(m_report) || !QFile::exists(m_report));
        ASSERT_TRUE(import(c.record).ok());
        const QStringList report = qv::readTextLines(m_report, qv::ListFileBound).value();
        ASSERT_EQ(report.size(), 4);
        EXPECT_TRUE(report[2].startsWith(u'"' + c.status + u"\","_s)) << report[2].toStdString();
    }
}

TEST_F(UserImportTest, ASecondImportAppendsItsReport)
{
    // The first import stores A1 in slot 5, so the second fails on that id. Two reports of four
    // lines each give 8 lines and two dash lines, showing the second was appended.
    ASSERT_TRUE(import("\"Smith\",\"John\",\"Q\",\"A1\"\r\n").ok());
    auto second = import("\"Smith\",\"John\",\"Q\",\"A1\"\r\n");
    ASSERT_TRUE(second.ok());
    EXPECT_EQ(second.value().imported, 0);
    EXPECT_EQ(second.value().failed, 1);
    const QStringList report = qv::readTextLines(m_report, qv::ListFileBound).value();
    EXPECT_EQ(report.count(QString(48, u'-')), 2);
    EXPECT_EQ(report.size(), 8);
}

TEST_F(UserImportTest, ARecordThatCannotBeReadWholeIsReportedOnceAndEndsTheImport)
{
    struct Case
    {
        QByteArray cut;
        QString reported;
    };
    const Case cases[] = {
        // Named by the line the record stands on, also when it is the file's last.
        {"\"Smith\",\"John\",\"Q\",\"A1\"\r\n\"Cut\",\"Off\"\r\n", u"(2 of 4 fields): line 2:"_s},
        {"\"Adams\",\"Ann\",\"A\",\"A2\"\r\n\"Cut\",\"Off\"", u"(2 of 4 fields): line 2:"_s},
        {"\"Jones\",\"Jane\",\"\",\"J1\"\r\n\"Open\",\"never closed, X\r\nNext, N\r\n",
         u"(1 of 4 fields): line 2:"_s},
    };
    // The database is not rebuilt between cases, so each case's whole record takes one more of the
    // three free slots, leaving 2, then 1, then 0.
    qsizetype freeLeft = 3;
    for (const Case& c : cases) {
        // Only the report is reset, so each case gives five lines: dashes, heading, the imported
        // line, the failed line and the closing blank.
        QFile::remove(m_report);
        auto summary = import(c.cut);
        ASSERT_TRUE(summary.ok());
        EXPECT_EQ(summary.value().imported, 1);
        EXPECT_EQ(summary.value().failed, 1);
        const QStringList report = qv::readTextLines(m_report, qv::ListFileBound).value();
        ASSERT_EQ(report.size(), 5) << c.reported.toStdString();
        EXPECT_TRUE(report[3].startsWith(u"\"-> Failed: "_s) && report[3].contains(c.reported))
            << report[3].toStdString();
        // The record that was read whole took one slot; the one cut short took none.
        const QList<qv::UserRecord> rows = rowsBySubDir();
        EXPECT_EQ(std::count_if(rows.begin(), rows.end(),
                                [](const qv::UserRecord& r) { return r.lastName == qv::FreeSlotLastName; }),
                  --freeLeft);
    }
}

// The bytes of the report's heading for an import of inputName at now.
QByteArray reportHeading(const QString& inputPath, const QDateTime& now)
{
    // 48 dashes, CRLF, the input path and the system locale's short date and time, then CRLF,
    // encoded as windows-1252: the report's first two lines as bytes.
    return qv::encodeWindows1252(QString(48, u'-') + u"\r\nImport of: "_s + inputPath + u" , Date: "_s +
                                 QLocale::system().toString(now, QLocale::ShortFormat) + u"\r\n"_s);
}

// The report's disk fills part-way (a write or a sync that a full disk or a network folder makes
// fail, from the record after failAfter on): the import stops at the record whose line did not go
// in, nothing after it is stored, the report keeps the lines before it whole (a failed sync takes
// back every line since the last record stored), and the message names every record stored that
// the report does not.
TEST_F(UserImportTest, AReportThatCannotTakeALineStopsTheImportAndEveryStoredRecordIsNamed)
{
    // The free slots are QV000005, QV000009 and QV000012; TAKEN1 is another user's id.
    const QByteArray input = "\"Ann\",\"A\",\"\",\"J0\"\r\n"
                             "\"Dupe\",\"D\",\"\",\"taken1\"\r\n"
                             "\"Ben\",\"B\",\"Q\",\"J1\"\r\n"
                             "\"Cy\",\"C\",\"\",\"J2\"\r\n"
                             "\"Dan\",\"D\",\"\",\"J3\"\r\n";
    // The report line each record should get, in input order; a case expects the first `reported`
    // of them after the heading.
    const QByteArray lines[] = {
        "\"   Imported\",\"Ann\",\"A\",\"\",\"J0\"\r\n",
        "\"-> Failed: the user id 'taken1' is held by another user\",\"Dupe\",\"D\",\"\",\"taken1\"\r\n",
        "\"   Imported\",\"Ben\",\"B\",\"Q\",\"J1\"\r\n",
        "\"   Imported\",\"Cy\",\"C\",\"\",\"J2\"\r\n",
        "\"" + noFreeSlotStatus().toLatin1() + "\",\"Dan\",\"D\",\"\",\"J3\"\r\n",
    };
    // With failAfter 2 and a failing sync, Ben's line is written but its sync fails, taking back
    // Dupe's unsynced line too and leaving only Ann's: reported 1, with Ben stored and named in
    // the message. A failing sync of the report's end takes back Dan's refused line, since Cy was
    // the last record stored: reported 4.
    const struct
    {
        const char* name;
        int failAfter; // records whose lines go in before the fault
        qv::WriteStep step;
        int error;
        int handled;
        int imported;
        int reported;
        QString unreported; // the message's list of records stored and not in the report
    } cases[] = {
        {"a refused record's line is not written", 1, qv::WriteStep::Write, ENOSPC, 2, 1, 1, {}},
        {"a stored record's line is not written", 2, qv::WriteStep::Write, ENOSPC, 3, 2, 2,
         u"Ben, B Q (user id J1) in QV000009.DIR"_s},
        // The refused record's line before it was not synced either.
        {"a stored record's line is not synced", 2, qv::WriteStep::Sync, EIO, 3, 2, 1,
         u"Ben, B Q (user id J1) in QV000009.DIR"_s},
        {"the report's end is not written", 5, qv::WriteStep::Write, ENOSPC, 5, 3, 5, {}},
        {"the report's end is not synced", 5, qv::WriteStep::Sync, ENOSPC, 5, 3, 4, {}},
    };
    const QDateTime now({2024, 3, 14}, {9, 5});
    const QByteArray heading = reportHeading(path(u"in.prn"_s), now);
    const QByteArray before = "earlier import\r\n";
    // The seeded database bytes are kept so each case starts again from the same three free slots.
    const QByteArray database = readBytes(m_db);
    qv::test::writeBytes(path(u"in.prn"_s), input);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        qv::test::writeBytes(m_db, database);
        // The report starts with earlier content, which must still be there, unchanged, ahead of
        // the heading.
        qv::test::writeBytes(m_report, before);

        std::optional<qv::test::WriteFault> full;
        // The fault is armed from the callback once failAfter records are handled, so only report
        // writes after that point fail. It is reset once the import returns, so the test's own
        // reads and writes are not hit.
        auto summary = importUsers(m_db, path(u"in.prn"_s), m_report, now, [&](int handled, int) {
            if (handled == c.failAfter)
                full.emplace(c.step, c.error, ImportReportFileName);
        });
        full.reset();
        ASSERT_TRUE(summary.ok()) << summary.error().toStdString();
        EXPECT_EQ(summary->handled(), c.handled);
        EXPECT_EQ(summary->imported, c.imported);
        EXPECT_EQ(summary->reported, c.reported);
        // Handled 5 means every record was read and only the report's end failed, which picks the
        // first wording. Parts are joined by "\r\r"; for example, handled 3 and reported 1 end
        // with "names the first 1 of them".
        const bool readToEnd = c.handled == 5;
        QString says = (readToEnd ? u"The import read all %1 records (%2 imported), but the report could not be "
                                    u"finished: Cannot append to %3: %4"_s
                                  : u"The import stopped after %1 records (%2 imported), because the report could "
                                    u"not be written: Cannot append to %3: %4"_s)
                           .arg(c.handled)
                           .arg(c.imported)
                           .arg(m_report, qt_error_string(c.error)) +
                       u"\r\rThe report %1 %2."_s.arg(m_report, c.reported == c.handled
                                                                  ? u"names all of them"_s
                                                                  : u"names the first %1 of them"_s.arg(c.reported));
        if (!c.unreported.isEmpty())
            says += u"\r\rStored, but not in the report:\r"_s + c.unreported;
        EXPECT_EQ(UserTransferTexts::importDone(summary.value(), m_report).toStdString(), says.toStdString());

        QByteArray named = before + heading;
        for (int i = 0; i < c.reported; ++i)
            named += lines[i];
        EXPECT_EQ(readBytes(m_report).toStdString(), named.toStdString());
        // Every record stored is in the report or in the message; none after the stop.
        const QList<qv::UserRecord> rows = rowsBySubDir();
        // Rows 1, 3 and 4 are slots 5, 9 and 12. Ann is stored in every case, Ben once two are
        // imported, Cy once three are, and Dan never.
        EXPECT_EQ(rows[1].lastName, u"Ann"_s);
        EXPECT_EQ(rows[3].lastName, c.imported >= 2 ? u"Ben"_s : qv::FreeSlotLastName);
        EXPECT_EQ(rows[4].lastName, c.imported >= 3 ? u"Cy"_s : qv::FreeSlotLastName);
    }
}

// An import stopped part-way, the program ended at once after its 400th record: the report
// names each record done, in order, and exactly the records stored.
TEST_F(UserImportTest, AnImportStoppedPartWayLeavesAReportNamingEachRecordDone)
{
    QFile::remove(m_db);
    // A fresh master database of 1333 default records, the first 1000 of which must read back as
    // free slots in Sub_Dir order.
    ASSERT_TRUE(qv::createMasterDatabase(m_dir.path(), QList<qv::UserRecord>(1333)).ok());
    QByteArray input;
    for (int i = 1; i <= 1000; ++i)
        input +=
            "\"Last" + QByteArray::number(i) + "\",\"First\",\"\",\"ID" + QByteArray::number(i) + "\"\r\n";
    qv::test::writeBytes(path(u"in.prn"_s), input);

    GTEST_FLAG_SET(death_test_style, "fast"); // the child goes on from here, in this test's folder
    // std::_Exit ends the child without running destructors or atexit handlers and without
    // flushing streams, so only what the import wrote out by its 400th record can be on disk.
    // ExitedWithCode(3) shows the child got that far.
    EXPECT_EXIT(importUsers(m_db, path(u"in.prn"_s), m_report, QDateTime::currentDateTime(),
                            [](int handled, int) {
                                if (handled == 400)
                                    std::_Exit(3);
                            }),
                ::testing::ExitedWithCode(3), "");

    const QStringList report = qv::readTextLines(m_report, qv::ListFileBound).value();
    ASSERT_EQ(report.size(), 402); // the heading, and a line for each record done
    const QList<qv::UserRecord> rows = rowsBySubDir();
    // Record i is report line i + 1 and row i - 1. The 600 records never reached leave their slots
    // free, and the report has no closing blank line.
    for (int i = 1; i <= 1000; ++i) {
        const QString last = u"Last%1"_s.arg(i);
        if (i <= 400) {
            EXPECT_EQ(report[i + 1], u"\"   Imported\",\"%1\",\"First\",\"\",\"ID%2\""_s.arg(last).arg(i))
                << i;
            EXPECT_EQ(rows[i - 1].lastName, last);
        } else {
            EXPECT_EQ(rows[i - 1].lastName, qv::FreeSlotLastName) << i;
        }
    }
}

// The report is appended a line at a time as the import goes, a line of plain ASCII copied as it
// stands and any other encoded: whatever its characters, it holds every line as the text writer
// writes the same lines.
TEST_F(UserImportTest, TheReportHoldsEveryLineAsTheTextWriterWritesIt)
{
    // Last names in windows-1252: ASCII, letters and signs above it (the euro sign's byte is a
    // control character in Latin-1), the bytes the code page leaves undefined, none, blanks kept.
    const QByteArray lastNames[] = {"Doe", "M\xfcller", "\x80uro", "\x81\x8d\x8f\x90\x9d", "\x9f\xa0\xff", "",
                                    " Pad "};
    const QDateTime now({2024, 3, 14}, {9, 5});
    QByteArray input;
    // The expected text is written by writeTextLines and read back as bytes, so the report must
    // encode each character the way the text writer does.
    QStringList lines = {QString(48, u'-'), u"Import of: "_s + path(u"in.prn"_s) + u" , Date: "_s +
                                                QLocale::system().toString(now, QLocale::ShortFormat)};
    // 21 records, three rounds of the seven names. Only the first three find free slots; the rest,
    // including those with an empty last name, get the no-free-slot status.
    for (int i = 0; i < 3 * int(std::size(lastNames)); ++i) {
        const QByteArray lastName = lastNames[i % std::size(lastNames)];
        input += "\"" + lastName + "\",\"F" + QByteArray::number(i) + "\",\"Q\",\"U" + QByteArray::number(i) +
                 "\"\r\n";
        // The three free slots take the first three records.
        lines.append(u'"' + (i < 3 ? ImportedStatus : noFreeSlotStatus()) + u"\",\""_s +
                     qv::decodeWindows1252(lastName) + u"\",\"F%1\",\"Q\",\"U%1\""_s.arg(i));
    }
    // The blank line that closes the report.
    lines.append(QString());
    ASSERT_TRUE(qv::writeTextLines(path(u"expected.txt"_s), lines).ok());
    const QByteArray expected = readBytes(path(u"expected.txt"_s));

    qv::test::writeBytes(path(u"in.prn"_s), input);
    const auto summary = importUsers(m_db, path(u"in.prn"_s), m_report, now);
    ASSERT_TRUE(summary.ok()) << summary.error().toStdString();
    EXPECT_EQ(summary.value().imported, 3);
    // 24 expected lines less 6 leaves 18, the 21 records less the 3 imported.
    EXPECT_EQ(summary.value().failed, lines.size() - 6); // less the heading, the three imported and the end
    EXPECT_TRUE(summary.value().reportError.isEmpty()) << summary.value().reportError.toStdString();
    const QByteArray report = readBytes(m_report);
    // std::mismatch gives the first differing byte for the failure message. The sizes are compared
    // on their own because mismatch stops at the end of the shorter range.
    const auto differ = std::mismatch(report.begin(), report.end(), expected.begin(), expected.end());
    EXPECT_EQ(report.size(), expected.size());
    EXPECT_TRUE(report == expected) << "first difference at byte " << (differ.first - report.begin());
}

TEST_F(UserImportTest, NothingChangesWhenAFileCannotBeOpened)
{
    // A missing input fails before the report is created.
    auto missingInput = importUsers(m_db, path(u"none.prn"_s), m_report, QDateTime::currentDateTime());
    EXPECT_FALSE(missingInput.ok());
    EXPECT_FALSE(QFile::exists(m_report));

    auto missingDb = importUsers(path(u"none.mdb"_s), m_report, m_report, QDateTime::currentDateTime());
    EXPECT_FALSE(missingDb.ok());

    // A folder at the report path cannot be opened for appending. The import fails and slot 5
    // stays free, so nothing is stored before the report opens.
    ASSERT_TRUE(QDir(m_dir.path()).mkdir(u"report"_s));
    QFile f(path(u"in.prn"_s));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("\"Smith\",\"John\",\"Q\",\"A1\"\r\n");
    f.close();
    auto noReport = importUsers(m_db, path(u"in.prn"_s), path(u"report"_s), QDateTime::currentDateTime());
    EXPECT_FALSE(noReport.ok());
    EXPECT_EQ(rowsBySubDir()[1].lastName, qv::FreeSlotLastName);

    // A user database that is also the site's history database (a hard link) is not written.
    const QString history = path(u"TALYDATA.MDB"_s);
    // POSIX link gives the database file a second name and returns 0 on success, so both paths
    // reach the same file. The import must refuse with this exact message, leave the bytes alone
    // and create no report.
    ASSERT_EQ(::link(QFile::encodeName(m_db).constData(), QFile::encodeName(history).constData()), 0);
    const QByteArray before = readBytes(m_db);
    auto shared = importUsers(m_db, path(u"in.prn"_s), m_report, QDateTime::currentDateTime());
    ASSERT_FALSE(shared.ok());
    EXPECT_EQ(shared.error(), u"The user database could not be opened: "_s + m_db + u" is the same file as "_s +
                                  history + u", the site's history database; nothing was written."_s);
    EXPECT_EQ(readBytes(m_db), before);
    EXPECT_FALSE(QFile::exists(m_report));
}

// Another workstation fills free slots while the import runs (a roster edit, or an import of its
// own on its own connection): a slot taken since the import read the free slots keeps its user,
// and the record goes into the next slot that is still free, or is reported as not imported.
class ConcurrentImportTest : public UserImportTest
{
protected:
    // The file is closed when f leaves scope, before any import reads it.
    void writeInput(const QString& name, const QByteArray& content)
    {
        QFile f(path(name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(content);
    }

    // Gives free slot `number` to a user on a connection of its own.
    void takeSlot(int number, const QString& lastName)
    {
        // Uses a second connection, looks the number up among the free slots, and stores the slot
        // with a new last name. A failed ASSERT returns only from this helper, and a number that
        // is not free fails the test.
        auto other = qv::UserDatabase::open(m_db);
        ASSERT_TRUE(other.ok()) << other.error().toStdString();
        const auto slots = other.value().freeSlots();
        ASSERT_TRUE(slots.ok());
        for (qv::UserRecord slot : slots.value()) {
            if (slot.userNumber() == number) {
                slot.lastName = lastName;
                ASSERT_TRUE(other.value().updateSlot(slot).ok());
                return;
            }
        }
        FAIL() << "slot " << number << " is not free";
    }

    // "number last name" of every row that is no longer free, in Sub_Dir order.
    std::string takenSlots()
    {
        // For example "1 Taken, 5 Smith, 7 z-Retired", the form the cases compare against.
        QStringList taken;
        for (const qv::UserRecord& r : rowsBySubDir())
            if (r.lastName != qv::FreeSlotLastName)
                taken << u"%1 %2"_s.arg(r.userNumber()).arg(r.lastName);
        return taken.join(u", "_s).toStdString();
    }
};

TEST_F(ConcurrentImportTest, ASlotTakenElsewhereKeepsItsUserAndTheRecordGoesToTheNextFreeSlot)
{
    const struct
    {
        const char* name;
        QList<int> takenMeanwhile; // after the first record was stored
        const char* taken; // afterwards
        int imported;
    } cases[] = {
        {"the next slot taken", {9}, "1 Taken, 5 Smith, 7 z-Retired, 9 Other9, 12 Jones", 2},
        {"every slot left taken", {9, 12}, "1 Taken, 5 Smith, 7 z-Retired, 9 Other9, 12 Other12", 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QFile::remove(m_report);
        QFile::remove(m_db);
        // Removing both files and rerunning SetUp reseeds the free slots 5, 9 and 12, so each case
        // starts the same way.
        UserImportTest::SetUp();
        writeInput(u"in.prn"_s, "\"Smith\",\"John\",\"\",\"S1\"\r\n\"Jones\",\"Jane\",\"\",\"J1\"\r\n");
        // Once Smith is stored in slot 5, the callback takes slots elsewhere. Jones, whose import
        // had read slot 9 as the next free slot, must go to 12 or be reported as having no free
        // slot.
        auto summary = importUsers(m_db, path(u"in.prn"_s), m_report, QDateTime::currentDateTime(),
                                   [&](int handled, int) {
                                       if (handled == 1)
                                           for (int number : c.takenMeanwhile)
                                               takeSlot(number, u"Other%1"_s.arg(number));
                                   });
        ASSERT_TRUE(summary.ok()) << summary.error().toStdString();
        EXPECT_EQ(summary.value().imported, c.imported);
        EXPECT_EQ(summary.value().failed, 2 - c.imported);
        EXPECT_EQ(takenSlots(), c.taken);
        const QStringList report = qv::readTextLines(m_report, qv::ListFileBound).value();
        ASSERT_EQ(report.size(), 5);
        EXPECT_EQ(report[3], (c.imported == 2 ? u"\"   Imported\""_s : u"\""_s + noFreeSlotStatus() + u'"') +
                                 u",\"Jones\",\"Jane\",\"\",\"J1\""_s);
    }
}

TEST_F(ConcurrentImportTest, TwoImportsAtOnceBothLandEveryUser)
{
    {
        // Adds free slots 20 and 21 on a connection closed at the end of this block, so the free
        // slots are 5, 9, 12, 20 and 21.
        auto users = qv::UserDatabase::open(m_db);
        ASSERT_TRUE(users.ok());
        for (int number : {20, 21})
            ASSERT_TRUE(users.value().appendSlot(qv::UserRecord::freeSlot(number)).ok());
    }
    writeInput(u"a.prn"_s, "\"Adams\",\"Ann\",\"\",\"A1\"\r\n\"Avery\",\"Al\",\"\",\"A2\"\r\n");
    writeInput(u"b.prn"_s, "\"Baker\",\"Bob\",\"\",\"B1\"\r\n\"Brown\",\"Bea\",\"\",\"B2\"\r\n");
    // The second import runs whole between the first one's records, on its own connection, with
    // the free slots the first one read still ahead of it.
    qv::Expected<ImportSummary> second = qv::Status::failure(u"not run"_s);
    // The first import stores Adams in slot 5; the second then runs whole, putting Baker in 9 and
    // Brown in 12. The first finds 9 and 12 taken and puts Avery in 20, leaving 21 free. Each
    // import writes its own report.
    auto first = importUsers(m_db, path(u"a.prn"_s), path(u"a.txt"_s), QDateTime::currentDateTime(),
                             [&](int handled, int) {
                                 if (handled == 1)
                                     second = importUsers(m_db, path(u"b.prn"_s), path(u"b.txt"_s),
                                                          QDateTime::currentDateTime());
                             });
    ASSERT_TRUE(first.ok()) << first.error().toStdString();
    ASSERT_TRUE(second.ok()) << second.error().toStdString();
    EXPECT_EQ(first.value().imported, 2);
    EXPECT_EQ(second.value().imported, 2);
    EXPECT_EQ(takenSlots(), "1 Taken, 5 Adams, 7 z-Retired, 9 Baker, 12 Brown, 20 Avery");
}

} // namespace
