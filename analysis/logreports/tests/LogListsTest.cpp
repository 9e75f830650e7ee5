/*
 * Tests listing a user's alert (QVL) and activity (QVT) logs as dated entries, turning entries
 * back into file names, formatting captions, finding the short-date field order, and loading the
 * days stored in the network's TALYDATA.MDB history database. EnglishDates sets a US English
 * display locale before each test and restores the default locale after it, and it opens user
 * folders inside a temporary directory. DatabaseDatesTest creates the database, adds one empty
 * alert row per user and day, and then calls LoadDatabaseDates.
 */
#include "logreports/LogLists.h"

#include "common/Dates.h"
#include "common/HistoryDatabase.h"
#include "common/files/UserFolders.h"
#include "logreports/DatabaseDates.h"
#include "tests/support/LogWriter.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using namespace pellaxis;
using qv::test::LogNameForm;
using qv::test::LogWriter;

namespace {

class EnglishDates : public ::testing::Test
{
protected:
    // Captions are checked against English day and month names, so the locale is fixed for each
    // test and restored in TearDown.
    void SetUp() override { qv::setDisplayLocale(QLocale(QLocale::English, QLocale::UnitedStates)); }
    void TearDown() override { qv::setDisplayLocale(QLocale()); }

    // The folder of a user of the network in the temporary folder, opened for reading.
    qv::UserFolderToRead user(const QString& subDir = u"QV000012.DIR"_s) const
    {
        return qv::userFolderToRead(m_dir.path(), subDir);
    }

    const DateTexts texts = DateTexts::english();
    QTemporaryDir m_dir;
};

using LogListTest = EnglishDates;

TEST_F(LogListTest, EntriesOfBothNameFormsInDateOrderNewestSelected)
{
    const QString folder = m_dir.filePath(u"QV000012.DIR"_s);
    LogWriter logs(folder);
    // The old-form name on disk in lower case; its year comes from the last write.
    const QString taly = logs.write(u"QVL"_s, QDate(2003, 2, 1), {u"STA"_s}, LogNameForm::Old);
    QFile::rename(taly, folder + u"/taly032.qvl"_s);
    logs.writeAlertLog(QDate(2000, 1, 5), {u"STA"_s});
    logs.writeAlertLog(QDate(1999, 12, 31), {u"STA"_s});
    logs.write(u"QVL"_s, QDate(2000, 1, 6), {u"STA"_s}); // renamed below into a stray name
    // A name that is not a date is left out of the list.
    QFile::rename(folder + u"/20000106.QVL"_s, folder + u"/NOTES.QVL"_s);
    logs.writeActivityLog(QDate(2000, 1, 7), {u"001 0800 x"_s}); // the other kind

    const LogList list = LoadFileListQVL(user(), texts);
    const QString gap(40, u' ');
    // Entries come oldest first, each as "yy-mm-dd  -  long date", then 40 spaces and a tail:
    // "19*" or "20*" for a dated name, or the day number "032" for the old form.
    EXPECT_EQ(list.entries, (QStringList{u"99-12-31  -  Friday, December 31, 1999"_s + gap + u"19*"_s,
                                         u"00-01-05  -  Wednesday, January 5, 2000"_s + gap + u"20*"_s,
                                         u"03-02-01  -  Saturday, February 1, 2003"_s + gap + u"032"_s}));
    // The newest entry, at index 2, is selected.
    EXPECT_EQ(list.selected, 2);

    QStringList names;
    for (const QString& entry : list.entries)
        names << LogFileNameFromEntry(entry, u"QVL"_s);
    // The old-form name comes back in upper case, though the file on disk is lower case.
    EXPECT_EQ(names, (QStringList{u"19991231.QVL"_s, u"20000105.QVL"_s, u"TALY032.QVL"_s}));
    EXPECT_EQ(LogEntryDateText(list.entries[2]), u"Saturday, February 1, 2003"_s);

    const LogList activity = LoadFileListQVT(user(), texts);
    ASSERT_EQ(activity.entries.size(), 1);
    EXPECT_EQ(LogFileNameFromEntry(activity.entries[0], u"QVT"_s), u"20000107.QVT"_s);
    EXPECT_EQ(activity.selected, 0);

    const LogList none = LoadFileListQVL(user(u"QV000099.DIR"_s), texts);
    EXPECT_TRUE(none.entries.isEmpty());
    // A folder without logs gives an empty list and selected -1.
    EXPECT_EQ(none.selected, -1);
}

TEST_F(LogListTest, AnOldFormLogClosedAfterNewYearsEveBelongsToTheOldYear)
{
    const QString folder = m_dir.filePath(u"QV000012.DIR"_s);
    LogWriter(folder).write(u"QVL"_s, QDate(2003, 12, 31), {u"STA"_s}, LogNameForm::Old,
                            qv::test::LineEnd::CrLf, QDateTime(QDate(2004, 1, 1), QTime(0, 5)));
    LogWriter(folder).writeAlertLog(QDate(2003, 12, 30), {u"STA"_s});
    const LogList list = LoadFileListQVL(user(), texts);
    ASSERT_EQ(list.entries.size(), 2);
    EXPECT_TRUE(list.entries[1].startsWith(u"03-12-31  -  Wednesday, December 31, 2003"_s));
    // 2003 is not a leap year, so TALY365 is December 31 and sorts after December 30.
    EXPECT_EQ(LogFileNameFromEntry(list.entries[1], u"QVL"_s), u"TALY365.QVL"_s);
}

TEST_F(LogListTest, CaptionsTakeTheLongDateFormatAndTheTranslation)
{
    DateTexts german = texts;
    // The long-date function builds the caption's date text, and translateDateNames is then
    // applied to it.
    german.longDate = [](const QDate& d) {
        return QLocale(QLocale::German).toString(d, QLocale::LongFormat);
    };
    german.translateDateNames = [](const QString& s) {
        return QString(s).replace(u"Samstag"_s, u"SAMSTAG"_s);
    };
    EXPECT_EQ(FormatLogCaptionByDate(u"20030201.QVL"_s, german), u"03-02-01  -  SAMSTAG, 1. Februar 2003"_s);
    // Year, month and day from the name in a day-first locale too.
    qv::setDisplayLocale(QLocale(QLocale::German, QLocale::Germany));
    // Without an extension the name still gives yy-mm-dd, even under a day-first locale.
    EXPECT_EQ(FormatLogCaptionByDate(u"20020315"_s, DateTexts::english()).left(8), u"02-03-15"_s);
}

TEST(CheckShortDate, PatternOfTheShortDateFieldOrder)
{
    const struct
    {
        QLocale locale;
        QString pattern;
    } cases[] = {
        {QLocale(QLocale::English, QLocale::UnitedStates), u"mm-dd-yy"_s},
        {QLocale(QLocale::German, QLocale::Germany), u"dd-mm-yy"_s},
        {QLocale(QLocale::Swedish, QLocale::Sweden), u"dd"_s},
        {QLocale(QLocale::Japanese, QLocale::Japan), u"dd"_s},
    };
    for (const auto& c : cases) {
        qv::setDisplayLocale(c.locale);
        EXPECT_EQ(CheckShortDate(), c.pattern) << c.locale.name().toStdString();
        // A second call returns the same pattern.
        EXPECT_EQ(CheckShortDate(), c.pattern);
    }
    qv::setDisplayLocale(QLocale());
    // A custom formatter that prints yy/MM/dd gives "yy-mm-dd".
    EXPECT_EQ(CheckShortDate([](const QDate& d) { return d.toString(u"yy/MM/dd"_s); }), u"yy-mm-dd"_s);
}

class DatabaseDatesTest : public EnglishDates
{
protected:
    // The trailing '/' lets file names be appended directly.
    QString netDir() const { return m_dir.path() + u'/'; }

    void writeDays(const QList<std::pair<int, int>>& userDays)
    {
        ASSERT_TRUE(qv::CreateHistoryDatabase(netDir() + u"TALYDATA.MDB"_s));
        auto db = qv::Database::open(netDir() + u"TALYDATA.MDB"_s);
        auto writer = qv::HistoryWriter::open(db.value());
        for (const auto& [user, date] : userDays)
            ASSERT_TRUE(writer.value().addAlertRow(user, date, 0, qv::AlertValues{}));
    }
};

TEST_F(DatabaseDatesTest, TheUsersDaysOldestFirstAcrossTheCenturyNothingSelected)
{
    writeDays({{12, 20020105}, {12, 19991231}, {13, 20000101}, {12, 20020315}});
    // The surrounding spaces in the folder name still give user 12.
    const DatabaseDates dates = LoadDatabaseDates(netDir(), u" QV000012.DIR "_s, texts);
    EXPECT_TRUE(dates.status.ok());
    EXPECT_EQ(dates.userNumber, 12);
    // 1999-12-31 sorts before 2002 dates, so the short "99" year does not disturb the order, and
    // user 13's day is left out.
    EXPECT_EQ(dates.userDbDates, (QStringList{u"99-12-31"_s, u"02-01-05"_s, u"02-03-15"_s}));
    EXPECT_EQ(dates.userDbDateKeys, (QStringList{u"19991231"_s, u"20020105"_s, u"20020315"_s}));
    EXPECT_EQ(dates.userDbDateCount(), 3);
    ASSERT_EQ(dates.userDays.entries.size(), 3);
    EXPECT_EQ(dates.userDays.entries[0],
              u"99-12-31  -  Friday, December 31, 1999"_s + QString(40, u' ') + u"19*"_s);
    EXPECT_EQ(LogFileNameFromEntry(dates.userDays.entries[2], u"QVL"_s), u"20020315.QVL"_s);
    // Database days start with nothing selected, unlike the file list, which selects the newest
    // entry.
    EXPECT_EQ(dates.userDays.selected, -1);
    EXPECT_EQ(dates.shortDatePattern, u"mm-dd-yy"_s);
}

TEST_F(DatabaseDatesTest, ADayFirstLocaleCaptionsTheStoredDateWithoutASwap)
{
    writeDays({{12, 20020315}});
    qv::setDisplayLocale(QLocale(QLocale::German, QLocale::Germany));
    const DatabaseDates dates = LoadDatabaseDates(netDir(), u"QV000012.DIR"_s, texts);
    EXPECT_EQ(dates.shortDatePattern, u"dd-mm-yy"_s);
    ASSERT_EQ(dates.userDays.entries.size(), 1);
    // The caption keeps the stored yy-mm-dd order and only the long date follows the German
    // locale.
    EXPECT_TRUE(dates.userDays.entries[0].startsWith(u"02-03-15  -  Freitag, 15. März 2002"_s));
    EXPECT_EQ(dates.userDbDateKeys, QStringList{u"20020315"_s});
}

TEST_F(DatabaseDatesTest, EveryUsersDaysInDateOrderInBothDayOrders)
{
    writeDays({{12, 20020105}, {13, 19991231}, {14, 20020315}, {12, 19991231}});
    for (const QLocale& locale :
         {QLocale(QLocale::English, QLocale::UnitedStates), QLocale(QLocale::German, QLocale::Germany)}) {
        qv::setDisplayLocale(locale);
        const DatabaseDates dates = LoadDatabaseDates(netDir(), u"QV000015.DIR"_s, texts);
        EXPECT_TRUE(dates.status.ok());
        // A user without rows still gets every user's days.
        EXPECT_EQ(dates.userDbDateCount(), 0);
        // The 1999-12-31 rows of users 12 and 13 give a single day, and the choice list joins the
        // short dates with tabs.
        EXPECT_EQ(dates.allDbDates, (QList<int>{19991231, 20020105, 20020315}));
        EXPECT_EQ(dates.dateChoiceList, u"99-12-31\t02-01-05\t02-03-15"_s);
    }

    // A changed history file is read again.
    QFile::remove(netDir() + u"TALYDATA.MDB"_s);
    // The file is replaced between loads, and the second load must show only the new day.
    writeDays({{12, 20240301}});
    const DatabaseDates changed = LoadDatabaseDates(netDir(), u"QV000012.DIR"_s, texts);
    EXPECT_EQ(changed.allDbDates, QList<int>{20240301});
    EXPECT_EQ(changed.dateChoiceList, u"24-03-01"_s);
}

TEST_F(DatabaseDatesTest, NoRowsNoDatabaseOrABrokenOneGiveEmptyLists)
{
    const DatabaseDates missing = LoadDatabaseDates(netDir(), u"QV000012.DIR"_s, texts);
    EXPECT_TRUE(missing.status.ok());
    EXPECT_EQ(missing.userDbDateCount(), 0);
    // Loading does not create a missing database.
    EXPECT_FALSE(QFile::exists(netDir() + u"TALYDATA.MDB"_s));

    writeDays({{13, 20020315}});
    const DatabaseDates none = LoadDatabaseDates(netDir(), u"QV000012.DIR"_s, texts);
    EXPECT_TRUE(none.status.ok());
    EXPECT_TRUE(none.userDays.entries.isEmpty());

    QFile::remove(netDir() + u"TALYDATA.MDB"_s);
    QFile broken(netDir() + u"TALYDATA.MDB"_s);
    ASSERT_TRUE(broken.open(QIODevice::WriteOnly));
    broken.write("not a database");
    broken.close();
    const DatabaseDates bad = LoadDatabaseDates(netDir(), u"QV000012.DIR"_s, texts);
    // A file that is not a database gives a failed status and empty lists.
    EXPECT_FALSE(bad.status.ok());
    EXPECT_TRUE(bad.userDays.entries.isEmpty());
    EXPECT_EQ(bad.userDbDateCount(), 0);
    EXPECT_TRUE(bad.allDbDates.isEmpty());
    EXPECT_TRUE(bad.dateChoiceList.isEmpty());
}

} // namespace
