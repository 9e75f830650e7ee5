#include "custom/SystemDates.h"

#include "CustomFixture.h"
#include "tests/support/DamagedPages.h"
#include "tests/support/FileBytes.h"
#include "tests/support/FileSizeLimit.h"
#include "tests/support/LinkedFolders.h"
#include "tests/support/LogWriter.h"
#include "tests/support/PipeDeadline.h"
#include "tests/support/PlantedNames.h"

using namespace Qt::StringLiterals;
using namespace pellaxis;
using qv::test::LogNameForm;
using qv::test::LogWriter;

namespace {

class SystemDatesTest : public CustomFixture
{
protected:
    // The program starts at 09:00 on 20 March 2026: the last day is 19 March.
    const QDateTime m_now{QDate(2026, 3, 20), QTime(9, 0)};
    const QDate m_last{2026, 3, 19};

    void writeLog(int user, const QDate& day, LogNameForm form = LogNameForm::New, QDateTime lastWrite = {})
    {
        LogWriter(m_net->userFolder(user))
            .write(u"QVL"_s, day, {u"STA"_s}, form, qv::test::LineEnd::CrLf, lastWrite);
    }

    QString firstEntryDate(const SystemDates& dates)
    {
        return dates.entries.isEmpty() ? QString()
                                       : dates.entries.first().left(dates.entries.first().indexOf(u"  "));
    }
};

TEST_F(SystemDatesTest, ListsRunFromTheFirstLogToTheLastDayInBothLocaleOrders)
{
    // 12 May 2025, which a day-month reading would take for 5 December; the old-form log of
    // 2 March last written in the evening; today's log and a name of neither form change nothing.
    writeLog(2, QDate(2025, 5, 12));
    writeLog(1, QDate(2025, 6, 2), LogNameForm::Old, QDateTime(QDate(2025, 6, 2), QTime(18, 0)));
    writeLog(4, QDate(2026, 3, 20));
    QFile junk(m_net->userFolder(3) + u"NOTES.QVL"_s);
    ASSERT_TRUE(junk.open(QIODevice::WriteOnly));
    junk.close();

    for (const QLocale& locale : {QLocale(QLocale::English, QLocale::UnitedStates),
                                  QLocale(QLocale::English, QLocale::UnitedKingdom)}) {
        qv::setDisplayLocale(locale);
        const SystemDates dates = LoadSystemDates(netDir(), m_now, m_net->site());
        EXPECT_EQ(dates.firstDay, serial(2025, 5, 12)) << locale.name().toStdString();
        EXPECT_EQ(dates.lastDay, serial(2026, 3, 19));
        ASSERT_EQ(dates.entries.size(), dates.lastDay - dates.firstDay + 1);
        EXPECT_EQ(dates.entries.first(), qv::formatLongDate(QDate(2025, 5, 12)) + QString(50, u' ') +
                                             QString::number(dates.firstDay));
        EXPECT_EQ(systemDateKey(dates.entries.last()), dates.lastDay);
        ASSERT_TRUE(dates.masterDat.ok());
        EXPECT_EQ(QString::fromLatin1(qv::test::readBytes(netDir() + u"Master.Dat"_s)),
                  u'"' + qv::formatShortDate(QDate(2025, 5, 12)) + u"\"\r\n"_s);
    }
    qv::setDisplayLocale(QLocale(QLocale::English, QLocale::UnitedKingdom));
    EXPECT_EQ(QString::fromLatin1(qv::test::readBytes(netDir() + u"Master.Dat"_s)), u"\"12/05/2025\"\r\n"_s);
}

TEST_F(SystemDatesTest, AFullNetworkFolderLeavesMasterDatAsItWas)
{
    writeLog(2, QDate(2025, 5, 12));
    const QString file = netDir() + u"Master.Dat"_s;
    qv::test::writeBytes(file, "\"01/02/2024\"\r\n");
    const QString said = qv::test::runWithFileSizeLimit(4, [&] {
        const SystemDates dates = LoadSystemDates(netDir(), m_now, m_net->site());
        return dates.entries.isEmpty() ? u"no dates"_s : dates.masterDat.error();
    });
    EXPECT_EQ(said, u"Cannot write "_s + file + u": File too large"_s);
    EXPECT_EQ(qv::test::readBytes(file), QByteArray("\"01/02/2024\"\r\n"));
}

// Users past the first pages of MASTER.MDB damaged (2,000 of them, the first ones read before the
// damage) give no first day: Master.Dat keeps the date it held.
TEST_F(SystemDatesTest, UsersThatCannotBeReadLeaveMasterDatAsItWas)
{
    writeLog(2, QDate(2025, 5, 12));
    const QString file = qv::test::writeBytes(netDir() + u"Master.Dat"_s, "\"01/02/2024\"\r\n");
    qv::test::writeDamagedUsers(m_net->masterPath());
    if (HasFatalFailure())
        return;
    const SystemDates dates = LoadSystemDates(netDir(), m_now, m_net->site());
    EXPECT_TRUE(dates.masterDat.error().startsWith(u"Master.Dat was not written: The rows of "_s +
                                                   m_net->masterPath() + u" could not be read"_s))
        << dates.masterDat.error().toStdString();
    EXPECT_EQ(qv::test::readBytes(file), QByteArray("\"01/02/2024\"\r\n"));
}

// Master.Dat is written at every start without asking: what a workstation put at its name is
// named and left as it is, and the date lists are filled all the same.
TEST_F(SystemDatesTest, WhatStandsAtMasterDatIsRefusedNamedAndLeftAsItIs)
{
    writeLog(2, QDate(2025, 5, 12));
    const QString notes = qv::test::writeBytes(netDir() + u"notes.txt"_s, "kept\r\n");
    const QString master = m_net->masterPath();
    const QByteArray masterBytes = qv::test::readBytes(master);
    const QString path = netDir() + u"Master.Dat"_s;
    for (const qv::test::Planted& planted : qv::test::PlantedCases) {
        SCOPED_TRACE(planted.name);
        qv::test::plant(planted.at, path, master, notes);
        const mode_t kind = qv::test::kindAt(path);
        const ino_t masterInode = qv::test::inodeOf(master);
        SystemDates dates;
        {
            const qv::test::PipeDeadline deadline({path});
            dates = LoadSystemDates(netDir(), m_now, m_net->site());
        }
        EXPECT_EQ(dates.masterDat.error().left(path.size() + qstrlen(planted.says)),
                  path + QString::fromLatin1(planted.says));
        EXPECT_EQ(dates.firstDay, serial(2025, 5, 12));
        EXPECT_EQ(qv::test::readBytes(master), masterBytes);
        EXPECT_EQ(qv::test::inodeOf(master), masterInode);
        EXPECT_EQ(qv::test::readBytes(notes), "kept\r\n");
        EXPECT_EQ(qv::test::kindAt(path), kind) << "the name still holds what was planted";
        qv::test::unplant(planted.at, path);
    }
}

// The folders are listed through their handles: a log that is a link dates nothing (it is no log
// of the folder), and a folder linked to another disk is read there.
TEST_F(SystemDatesTest, ALinkAtALogsNameDatesNothingAndAFolderOnAnotherDiskIsRead)
{
    writeLog(2, QDate(2025, 5, 12));
    const QString outside = m_dir.filePath(u"other disk"_s);
    LogWriter(outside).write(u"QVL"_s, QDate(2025, 1, 1), {u"STA"_s});
    ASSERT_TRUE(QDir().mkpath(m_net->userFolder(1)) && QDir().mkpath(m_net->userFolder(3)));
    ASSERT_TRUE(QFile::link(outside + u"/20250101.QVL"_s, m_net->userFolder(1) + u"20250101.QVL"_s));
    EXPECT_EQ(LoadSystemDates(netDir(), m_now, m_net->site()).firstDay, serial(2025, 5, 12));

    qv::test::replaceWithLink(m_net->userFolder(3).chopped(1), outside);
    EXPECT_EQ(LoadSystemDates(netDir(), m_now, m_net->site()).firstDay, serial(2025, 1, 1));
}

TEST_F(SystemDatesTest, FifteenHundredDaysBackAtMost)
{
    writeLog(1, m_last.addDays(-1500));
    SystemDates dates = LoadSystemDates(netDir(), m_now, m_net->site());
    EXPECT_EQ(dates.entries.size(), 1); // no log: the last day alone
    writeLog(3, m_last.addDays(-1499));
    dates = LoadSystemDates(netDir(), m_now, m_net->site());
    EXPECT_EQ(dates.entries.size(), 1500);
}

TEST_F(SystemDatesTest, FromNoonTheLastDayIsToday)
{
    const SystemDates dates =
        LoadSystemDates(netDir(), QDateTime(QDate(2026, 3, 20), QTime(12, 0)), m_net->site());
    EXPECT_EQ(dates.lastDay, serial(2026, 3, 20));
}

} // namespace
