/*
 * A gtest fixture that builds a whole site in a temporary folder before each test: the ini files,
 * a user database with an empty fourth slot, the check values, a console file and Able's logs. It
 * then fixes the clock the window reads. A test can change any of these files before it calls
 * start(), which builds the window and runs Form_Load. TearDown drops the window first and then
 * clears any busy message left showing.
 */
#pragma once

#include "TestKey.h"
#include "common/AppContext.h"
#include "common/Dates.h"
#include "common/UserDatabase.h"
#include "common/ui/frmMessage.h"
#include "frmPellaxis.h"
#include "tests/support/LogWriter.h"
#include "tests/support/NetworkBuilder.h"
#include "tests/support/OpenStatementCheck.h"
#include "tests/support/TestPrompter.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <algorithm>
#include <gtest/gtest.h>
#include <memory>
#include <ostream>

// Test failures show texts as text.
inline void PrintTo(const QString& text, std::ostream* os)
{
    *os << '"' << text.toStdString() << '"';
}
inline void PrintTo(const QByteArray& bytes, std::ostream* os)
{
    *os << '"' << bytes.toStdString() << '"';
}

namespace vexlor::test {

// A network in a temporary folder with five user slots (one free), the test key in LOGCHECK.INI,
// the console beside the verifier (network mode) and three days of Pat Able's logs, the last
// with one altered line.
class VerifierWindow : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The C locale keeps dates and numbers in the window's texts the same on every machine.
        qv::setDisplayLocale(QLocale::c());
        ASSERT_TRUE(m_dir.isValid());
        ASSERT_TRUE(network.writeIniFiles().ok());
        // The user ID is the upper-cased last name, so "O'Brien" becomes "O'BRIEN".
        const auto user = [](const char16_t* last, const char16_t* first, const char16_t* middle) {
            qv::UserRecord record;
            record.lastName = QString::fromUtf16(last);
            record.firstName = QString::fromUtf16(first);
            record.middleInit = QString::fromUtf16(middle);
            record.userId = record.lastName.toUpper();
            return record;
        };
        // The list order is the slot order. The empty record fills slot 4, and Able is slot 2,
        // which is why his logs go to userFolder(2).
        ASSERT_TRUE(
            network
                .writeUsers({user(u"Smith", u"Ann", u""), user(u"Able", u"Pat", u"J"),
                             user(u"O'Brien", u"Sean", u""), qv::UserRecord{}, user(u"Zimmer", u"Kim", u"")})
                .ok());
        ASSERT_TRUE(qv::test::writeLogCheckIni(logCheckPath(), TestKeyValues));
        writeFile(network.programDir() + QStringLiteral("corvanta"), "#!/bin/sh\n");
        context.programDir = network.programDir();
        context.prompter = &prompter;
        // The clock stands at 10:00 on 12 December 2026, after the three log days of 1 to 3
        // December, so report dates do not change from run to run.
        context.now = [] { return QDateTime(QDate(2026, 12, 12), QTime(10, 0)); };
        runtimeFolder = m_dir.path() + QStringLiteral("/run");

        const qv::test::LogWriter able(network.userFolder(2));
        for (int day = 1; day <= 3; ++day) {
            QStringList lines{QStringLiteral("STA Quorvane 5.0"), genuineLine(9, 0, busyMinute()),
                              genuineLine(9, 1, busyMinute()), genuineLine(12, 0, busyMinute())};
            // Only the newest day gets an altered line at 12:01, so that day's detail report ends
            // with one "* NO *".
            if (day == 3)
                lines.append(alteredLine(12, 1));
            able.writeAlertLog(QDate(2026, 12, day), lines);
        }
    }

    void TearDown() override
    {
        // The window goes before the busy message is hidden, so nothing it owns outlives the test.
        window.reset();
        qv::HideBusyMessage(false);
    }

    static void writeFile(const QString& path, const QByteArray& bytes)
    {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly)) << path.toStdString();
        file.write(bytes);
    }
    static QByteArray readFile(const QString& path)
    {
        QFile file(path);
        // A file that cannot be opened reads as empty, so it compares equal to an empty file.
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    QString logCheckPath() const { return network.iniDir() + QStringLiteral("LOGCHECK.INI"); }
    QString folderOf(int user) const
    {
        QString folder = network.userFolder(user);
        // Dropping the last character makes the result equal to what logFolder() and pnlLocation
        // show.
        folder.chop(1);
        return folder;
    }
    // Changes a user's Sub_Dir in MASTER.MDB.
    void setSubDir(int userNumber, const QString& subDir)
    {
        auto db = qv::UserDatabase::open(network.masterPath());
        ASSERT_TRUE(db.ok());
        auto users = db.value().users(qv::UserOrder::SubDir);
        ASSERT_TRUE(users.ok());
        // The slots in user-number order, by their rows.
        QList<qv::UserRecord> rows = users.value();
        // Sorted by rowId, user number 2 is rows.at(1).
        std::sort(rows.begin(), rows.end(), [](const auto& a, const auto& b) { return a.rowId < b.rowId; });
        qv::UserRecord record = rows.at(userNumber - 1);
        record.subDir = subDir;
        ASSERT_TRUE(db.value().updateSlot(record).ok());
    }

    // Form_Load of a new window; the window, or null when the program ended.
    frmPellaxis* start()
    {
        window = std::make_unique<frmPellaxis>(context);
        // Failed and HandedOver both count as ended, so start() returns null for either.
        const bool ended = window->Form_Load(runtimeFolder) != frmPellaxis::LoadResult::Ready;
        qv::test::expectNoOpenStatement();
        return ended ? nullptr : window.get();
    }

    QTemporaryDir m_dir;
    // network is declared after m_dir, so m_dir already holds its path when network is built.
    qv::NetworkBuilder network{m_dir.path()};
    qv::TestPrompter prompter;
    qv::AppContext context;
    QString runtimeFolder;
    std::unique_ptr<frmPellaxis> window;
};

} // namespace vexlor::test
