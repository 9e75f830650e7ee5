/*
 * Tests how the verifier lists a folder's alert logs by day and turns the entries back into dates
 * and file names. Each test writes logs into a temporary folder with chosen names and last-write
 * times. A new-form name such as 20030513.QVL dates itself, while an old-form name such as
 * TALY123.QVL gives only the day of the year and takes its year from the last-write time.
 * LoadLogList and LoadLogListAt read one folder, while LoadFileListAll first finds a user's folder
 * below NETDIR and may bound the days by a DateWindow. The fixture sets the C display locale
 * before each test, and a made-up language table drives the caption and name-replacement checks.
 */
#include "DayLists.h"

#include "DateWords.h"
#include "common/Dates.h"
#include "tests/support/FileBytes.h"
#include "tests/support/LogWriter.h"
#include "tests/support/NetworkBuilder.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using qv::test::LogNameForm;
using qv::test::LogWriter;

namespace {

// These are the runs of blanks between a caption's long date and its form column: 40 in the lists
// read from one folder and 45 in the lists from LoadFileListAll.
const QString Gap40(40, u' ');
const QString Gap45(45, u' ');

// A log file with the given name and last-write time.
QString writeLog(const QString& folder, const QString& name, const QDateTime& lastWrite)
{
    // Only the name and the last-write time matter to the lists; the time is set after the bytes
    // are written, since writing would otherwise leave the file dated now.
    const QString path = qv::test::writeBytes(folder + u'/' + name, "STARTED\r\n");
    EXPECT_TRUE(LogWriter::setLastWrite(path, lastWrite));
    return path;
}

// Builds a language whose 200-entry table is empty except for short month names in entries 156 to
// 167 and weekday names, Monday first, in entries 168 to 174; the caption and DateWords tests
// below show these entries replacing the English names.
qv::Language language()
{
    qv::Language l;
    l.code = u"TST"_s;
    l.table = QStringList(200);
    const QStringList months{u"Jan"_s, u"Feb"_s, u"Mar"_s, u"Apr"_s, u"Mai"_s, u"Jun"_s,
                             u"Jul"_s, u"Aug"_s, u"Sep"_s, u"Okt"_s, u"Nov"_s, u"Dez"_s};
    const QStringList days{u"Montag"_s,  u"Dienstag"_s, u"Mittwoch"_s, u"Donnerstag"_s,
                           u"Freitag"_s, u"Samstag"_s,  u"Sonntag"_s};
    for (int i = 0; i < 12; ++i)
        l.table[156 + i] = months[i];
    for (int i = 0; i < 7; ++i)
        l.table[168 + i] = days[i];
    return l;
}

class DayLists : public ::testing::Test
{
protected:
    // The C locale makes formatLongDate give English dates such as "Saturday, 3 May 2003", as the
    // expected captions spell them out; CaptionsTranslatedOrWithAWeekday changes the locale, so
    // each test resets it.
    void SetUp() override { qv::setDisplayLocale(QLocale::c()); }
    QString folder() const { return m_dir.path(); }
    // Gives a LogPlace for the temporary folder as the chosen folder; LoadLogList({}, {}) further
    // down is the case with no folder chosen.
    vexlor::LogPlace chosen() const { return vexlor::LogPlace::chosenFolder(folder()); }
    // The path of the file an entry opens in the folder.
    QString openedPath(const vexlor::DayEntry& entry) const
    {
        // Dereferences the logNameOf result without checking it, so the entry must name a plain
        // log file of the folder; the path that ReadFolder opens shows which file the entry leads
        // to.
        return vexlor::ReadFolder(chosen()).open(*vexlor::logNameOf(entry)).path;
    }
    QTemporaryDir m_dir;
};

} // namespace

TEST_F(DayLists, EntriesOfBothFormsRoundTripToTheirFiles)
{
    // Day 123 of a log last written in 2003 is 3 May 2003.
    const QString old = writeLog(folder(), u"TALY123.QVL"_s, QDateTime(QDate(2003, 5, 3), QTime(17, 0)));
    // A copied new-form log: written after midnight, a day later; its name dates it.
    const QString copied = writeLog(folder(), u"20030513.QVL"_s, QDateTime(QDate(2003, 5, 14), QTime(0, 3)));
    writeLog(folder(), u"20030512.qvl"_s, QDateTime(QDate(2003, 6, 1), QTime(9, 0)));

    // No log is chosen here, so selected points at the last entry, the latest day; 20030512.qvl is
    // listed as 12 May although it was last written in June, because its name dates it.
    const vexlor::LogList list = vexlor::LoadLogList(chosen(), {});
    ASSERT_EQ(list.entries.size(), 3);
    // A caption is yy-mm-dd, two blanks, a dash, two blanks, the long date, 40 blanks and the form
    // column: an old-form log's three day-of-year digits, or a new-form log's first two name
    // digits followed by a star.
    EXPECT_EQ(list.entries[0].text, u"03-05-03  -  Saturday, 3 May 2003"_s + Gap40 + u"123"_s);
    EXPECT_EQ(list.entries[1].text, u"03-05-12  -  Monday, 12 May 2003"_s + Gap40 + u"20*"_s);
    EXPECT_EQ(list.entries[2].text, u"03-05-13  -  Tuesday, 13 May 2003"_s + Gap40 + u"20*"_s);
    EXPECT_EQ(list.selected, 2);
    EXPECT_EQ(list.folder, folder());

    EXPECT_EQ(openedPath(list.entries[0]), old);
    EXPECT_EQ(openedPath(list.entries[2]), copied);
    // The lower-case name is kept as it is found on disk rather than upper-cased.
    EXPECT_EQ(QFileInfo(openedPath(list.entries[1])).fileName(), u"20030512.qvl"_s);

    // DayLabel cuts the caption down to the short date and the weekday, each followed by a comma;
    // entryDay reads the yy-mm-dd back as a full date, with 03 giving 2003.
    EXPECT_EQ(vexlor::DayLabel(list.entries[0].text), u"03-05-03, Saturday,"_s);
    EXPECT_EQ(vexlor::entryDay(list.entries[0].text), QDate(2003, 5, 3));
    EXPECT_EQ(vexlor::entryDay(list.entries[2].text), QDate(2003, 5, 13));
}

TEST_F(DayLists, AnEntryLeadsOnlyToALogOfItsFolder)
{
    const QString text = u"03-05-12  -  x"_s + Gap40 + u"20*"_s;
    for (const QString& name : {QString(), u"../20030512.QVL"_s, u"..\\20030512.QVL"_s, u"/etc/passwd"_s,
                                u"20030512.QVT"_s, u".."_s}) {
        // logNameOf refuses an empty name, a parent reference with either slash, an absolute path,
        // another extension and a bare "..", while a plain lower-case .qvl name passes.
        const auto logName = vexlor::logNameOf({text, name});
        ASSERT_FALSE(logName.ok()) << name.toStdString();
        // The message quotes the caption with every run of blanks cut to one, so "  -  " and the
        // 40-blank gap each become a single blank.
        EXPECT_EQ(logName.error(), u"The day \"03-05-12 - x 20*\" names no log file."_s);
    }
    EXPECT_EQ(*vexlor::logNameOf({text, u"20030512.qvl"_s}), u"20030512.qvl"_s);
}

TEST_F(DayLists, AnOldFormLogClosedAfterNewYearsEveBelongsToTheOldYear)
{
    // Day 365, last written at 00:03 on 1 January 2004, belongs to 31 December 2003, day 365 of
    // 2003; day 001, written at 17:00 that same day, is 1 January 2004.
    writeLog(folder(), u"TALY365.QVL"_s, QDateTime(QDate(2004, 1, 1), QTime(0, 3)));
    writeLog(folder(), u"TALY001.QVL"_s, QDateTime(QDate(2004, 1, 1), QTime(17, 0)));
    const vexlor::LogList list = vexlor::LoadLogList(chosen(), {});
    ASSERT_EQ(list.entries.size(), 2);
    EXPECT_TRUE(list.entries[0].text.startsWith(u"03-12-31  -  Wednesday, 31 December 2003"_s));
    EXPECT_TRUE(list.entries[1].text.startsWith(u"04-01-01  -  Thursday, 1 January 2004"_s));
    EXPECT_EQ(list.entries[0].fileName, u"TALY365.QVL"_s);
}

TEST_F(DayLists, OnlyLogsOfEitherFormInDateOrder)
{
    writeLog(folder(), u"taly045.qvl"_s, QDateTime(QDate(2004, 2, 14), QTime(12, 0)));
    writeLog(folder(), u"20040213.QVL"_s, QDateTime(QDate(2004, 2, 13), QTime(12, 0)));
    writeLog(folder(), u"19991231.QVL"_s, QDateTime(QDate(2000, 1, 1), QTime(0, 1)));
    writeLog(folder(), u"20040214.QVL"_s, QDateTime(QDate(2004, 2, 14), QTime(12, 0)));
    // Three files are left out: NOTES.QVL is of neither form, 20041340.QVL names month 13 and day
    // 40, and the .QVT extension is not a log's.
    writeLog(folder(), u"NOTES.QVL"_s, QDateTime(QDate(2004, 2, 15), QTime(12, 0)));
    writeLog(folder(), u"20041340.QVL"_s, QDateTime(QDate(2004, 2, 15), QTime(12, 0)));
    writeLog(folder(), u"20040216.QVT"_s, QDateTime(QDate(2004, 2, 16), QTime(12, 0)));

    const vexlor::LogList list = vexlor::LoadLogList(chosen(), {});
    QStringList names;
    for (const vexlor::DayEntry& entry : list.entries)
        names.append(entry.fileName);
    // Day 45 of 2004 is 14 February; on a tie the name decides.
    EXPECT_EQ(names,
              (QStringList{u"19991231.QVL"_s, u"20040213.QVL"_s, u"20040214.QVL"_s, u"taly045.qvl"_s}));
    // Again no log is chosen, so selected is the last index, 3, the latest day.
    EXPECT_EQ(list.selected, 3);
    // The lower-case old-form name is old-form in the all-users list too.
    EXPECT_TRUE(list.entries[3].text.endsWith(Gap40 + u"045"_s));
}

TEST_F(DayLists, AChosenLogIsSelectedInItsFolder)
{
    writeLog(folder(), u"20030512.QVL"_s, QDateTime(QDate(2003, 5, 12), QTime(17, 0)));
    writeLog(folder(), u"20030513.QVL"_s, QDateTime(QDate(2003, 5, 13), QTime(17, 0)));
    writeLog(folder(), u"TALY134.QVL"_s, QDateTime(QDate(2003, 5, 14), QTime(17, 0)));

    // LoadLogListAt takes a file path, lists that file's folder and selects the entry whose name
    // matches; taly134.qvl finds TALY134.QVL at index 2 despite the letter case, and a name with
    // no entry selects -1.
    const vexlor::LogList chosen = vexlor::LoadLogListAt(folder() + u"/20030512.QVL"_s, {});
    EXPECT_EQ(chosen.folder, folder());
    ASSERT_EQ(chosen.entries.size(), 3);
    EXPECT_EQ(chosen.selected, 0);
    EXPECT_EQ(vexlor::LoadLogListAt(folder() + u"/taly134.qvl"_s, {}).selected, 2);
    EXPECT_EQ(vexlor::LoadLogListAt(folder() + u"/OTHER.QVL"_s, {}).selected, -1);
    // Beside a name of another letter case, the chosen file itself is selected.
    writeLog(folder(), u"20030512.qvl"_s, QDateTime(QDate(2003, 5, 12), QTime(17, 0)));
    EXPECT_EQ(vexlor::LoadLogListAt(folder() + u"/20030512.qvl"_s, {}).selected, 1);
    EXPECT_EQ(vexlor::LoadLogListAt(folder() + u"/20030512.QVL"_s, {}).selected, 0);

    const vexlor::LogList missing =
        vexlor::LoadLogList(vexlor::LogPlace::chosenFolder(folder() + u"/nowhere"_s), {});
    EXPECT_TRUE(missing.entries.isEmpty());
    EXPECT_EQ(missing.selected, -1);
    // Stand-alone before a folder is chosen: the working folder is not listed.
    const QString working = QDir::currentPath();
    ASSERT_TRUE(QDir::setCurrent(folder()));
    EXPECT_TRUE(vexlor::LoadLogList({}, {}).entries.isEmpty());
    // The working folder is restored so later tests do not run inside this temporary folder, which
    // is removed when the fixture ends.
    QDir::setCurrent(working);
}

TEST_F(DayLists, CaptionsTranslatedOrWithAWeekday)
{
    qv::LogFileEntry log;
    log.day = QDate(1998, 1, 5);
    log.entry = u"98-01-0519*"_s;
    // With the test language, the weekday and month come from its table: 5 January 1998 is a
    // Monday, so the caption shows Montag, and January becomes Jan; the "19*" ending marks the
    // entry as new-form.
    EXPECT_EQ(vexlor::LogListText(log, language()), u"98-01-05  -  Montag, 5 Jan 1998"_s);

    // A long date without a weekday: new-form captions get one, old-form captions never do.
    qv::setDisplayLocale(QLocale(QLocale::German, QLocale::Germany));
    const QString longDate = qv::formatLongDate(log.day);
    // These checks run only when the long date holds no "DAY" in any letter case, so the weekday
    // added below is the only one.
    if (!longDate.toUpper().contains(u"DAY"_s)) {
        EXPECT_EQ(vexlor::LogListText(log, {}), u"98-01-05  -  Montag, "_s + longDate);
        // An entry ending in three digits, such as 005, is old-form, so the same date gets no
        // weekday.
        log.entry = u"98-01-05005"_s;
        EXPECT_EQ(vexlor::LogListText(log, {}), u"98-01-05  -  "_s + longDate);
    }
}

TEST_F(DayLists, FileListsOfUsersInTheirFolders)
{
    QTemporaryDir root;
    qv::NetworkBuilder network(root.path());
    const QString netDir = network.netDir();
    struct Case
    {
        int user;
        QString relativeFolder;
    };
    // User 1000's folder lies directly in NETDIR, while users 1001 and 2500 lie in the six-digit
    // thousand folders 001000 and 002000.
    const Case cases[] = {
        {1000, u"QV001000.DIR"_s},
        {1001, u"001000/QV001001.DIR"_s},
        {2500, u"002000/QV002500.DIR"_s},
    };
    for (const Case& c : cases) {
        const QString userFolder = netDir + c.relativeFolder;
        const LogWriter writer(userFolder);
        const QString newForm = writer.writeAlertLog(QDate(2003, 5, 12), {u"STARTED"_s});
        const QString oldForm = writer.writeAlertLog(QDate(2003, 5, 13), {u"STARTED"_s}, LogNameForm::Old);

        const vexlor::FileList list =
            vexlor::LoadFileListAll(c.user, qv::UserFolders(netDir), {}, {});
        EXPECT_EQ(list.folder, userFolder) << c.user;
        ASSERT_EQ(list.entries.size(), 2) << c.user;
        EXPECT_EQ(list.entries[0].text, u"03-05-12  -  Monday, 12 May 2003"_s + Gap45 + u"20*"_s);
        // The old-form log of 13 May 2003 shows 133, its day of the year: 31 + 28 + 31 + 30 + 13.
        EXPECT_EQ(list.entries[1].text, u"03-05-13  -  Tuesday, 13 May 2003"_s + Gap45 + u"133"_s);
        EXPECT_EQ(list.entries[0].fileName, QFileInfo(newForm).fileName()) << c.user;
        EXPECT_EQ(list.entries[1].fileName, QFileInfo(oldForm).fileName()) << c.user;
        EXPECT_EQ(vexlor::DayLabel(list.entries[1].text), u"03-05-13, Tuesday,"_s);
    }
    // User 7 has no folder, so the list is empty.
    EXPECT_TRUE(vexlor::LoadFileListAll(7, qv::UserFolders(netDir), {}, {}).entries.isEmpty());
}

TEST_F(DayLists, UserFoldersFoundWithoutRegardToLetterCaseFromTheParentsListings)
{
    const QString net = folder() + u"/net/"_s;
    for (const QString& made :
         {u"qv000002.dir"_s, u"QV000003.DIR"_s, u"qv000003.dir"_s, u"001000/Qv001005.Dir"_s, u"002000"_s,
          u"QV001007.DIR"_s, u"../outside/QV000006.DIR"_s})
        ASSERT_TRUE(QDir().mkpath(net + made));
    // User 4's folder name is taken by a plain file, which does not count as a folder.
    qv::test::writeBytes(net + u"QV000004.DIR"_s, "not a folder");
    // User 6's folder name is a link to a folder made outside NETDIR; the case table expects it to
    // be found and read there.
    ASSERT_TRUE(QFile::link(folder() + u"/outside/QV000006.DIR"_s, net + u"QV000006.DIR"_s));

    const struct
    {
        int user;
        QString found; // below NETDIR, empty for none
    } cases[] = {
        {1, {}},                          // no folder
        {2, u"qv000002.dir"_s},           // another letter case
        {3, u"QV000003.DIR"_s},           // the exact name wins over a look-alike
        {4, {}},                          // a file, not a folder
        {6, u"QV000006.DIR"_s},           // a link to a folder outside NETDIR, read there
        {1005, u"001000/Qv001005.Dir"_s}, // in its thousand folder
        {1007, {}},                       // not directly in NETDIR
        {2001, {}},                       // an empty thousand folder
        {200000, {}},                     // no thousand folder
    };
    // NETDIR itself is found without regard to letter case too.
    for (const QString& netDir : {net, QString(folder() + u"/NET"_s)}) {
        // The second NETDIR, spelt NET, does not exist as typed, yet each expected folder is the
        // spelling on disk below net, so the lookup goes by directory listings rather than by the
        // typed path.
        const qv::UserFolders folders(netDir);
        for (const auto& c : cases) {
            const vexlor::FileList list = vexlor::LoadFileListAll(c.user, folders, {}, {});
            EXPECT_EQ(list.folder, c.found.isEmpty() ? QString() : net + c.found) << c.user;
            // None of these cases gives a refusal: a missing or unusable folder just leaves folder
            // empty.
            EXPECT_TRUE(list.refusal.isEmpty()) << c.user;
        }
    }
    // An empty NETDIR finds no folder, even for user 2, whose folder exists.
    EXPECT_TRUE(vexlor::LoadFileListAll(2, qv::UserFolders(QString()), {}, {}).folder.isEmpty());
}

TEST_F(DayLists, TheDateWindowComparesDatesBothEndsIncluded)
{
    const LogWriter writer(folder() + u"/QV000003.DIR"_s);
    for (const QDate& day :
         {QDate(1999, 12, 30), QDate(1999, 12, 31), QDate(2000, 1, 1), QDate(2000, 1, 2), QDate(2000, 1, 3)})
        writer.writeAlertLog(day, {u"STARTED"_s});
    // dateWindowFromSelected takes its ends from the first and last of these captions, and the two
    // flags choose which ends bound the window.
    const QStringList selected{u"99-12-31  -  Friday, 31 December 1999"_s + Gap40 + u"19*"_s,
                               u"00-01-01  -  Saturday, 1 January 2000"_s + Gap40 + u"20*"_s,
                               u"00-01-02  -  Sunday, 2 January 2000"_s + Gap40 + u"20*"_s};
    struct Case
    {
        const char* name;
        bool first;
        bool last;
        QStringList days;
    };
    const Case cases[] = {
        {"no window",
         false,
         false,
         {u"99-12-30"_s, u"99-12-31"_s, u"00-01-01"_s, u"00-01-02"_s, u"00-01-03"_s}},
        {"from the first", true, false, {u"99-12-31"_s, u"00-01-01"_s, u"00-01-02"_s, u"00-01-03"_s}},
        {"to the last", false, true, {u"99-12-30"_s, u"99-12-31"_s, u"00-01-01"_s, u"00-01-02"_s}},
        {"both, across the century", true, true, {u"99-12-31"_s, u"00-01-01"_s, u"00-01-02"_s}},
    };
    for (const Case& c : cases) {
        // Dates are compared rather than text, so 00-01-01 stays after 99-12-31 across the
        // century, and both ends are included.
        const vexlor::DateWindow window = vexlor::dateWindowFromSelected(selected, c.first, c.last);
        QStringList days;
        for (const vexlor::DayEntry& entry :
             vexlor::LoadFileListAll(3, qv::UserFolders(folder()), window, {}).entries)
            days.append(entry.text.left(8));
        EXPECT_EQ(days, c.days) << c.name;
    }
}

TEST(DateWords, FirstNameInListOrderReplacedOnce)
{
    const qv::Language l = language();
    struct Case
    {
        QString text;
        QString day;   // LocalizeDayNames
        QString month; // LocalizeMonthNames
    };
    const Case cases[] = {
        {u"Monday, January 05, 1998"_s, u"Montag, January 05, 1998"_s, u"Montag, Jan 05, 1998"_s},
        {u"Sunday or Friday"_s, u"Sunday or Freitag"_s, u"Sunday or Freitag"_s},
        {u"May and March, May"_s, u"May and March, May"_s, u"May and Mar, May"_s},
        {u"monday, january"_s, u"monday, january"_s, u"monday, january"_s},
        {u"Tuesday Tuesday"_s, u"Dienstag Tuesday"_s, u"Dienstag Tuesday"_s},
        {u"no names"_s, u"no names"_s, u"no names"_s},
    };
    // Each function replaces only the first occurrence of the first English name, in list order,
    // that the text holds, and it matches letter case exactly: in "Sunday or Friday", Friday comes
    // before Sunday in the Monday-first list, and in "May and March, May", March comes before May.
    // LocalizeMonthNames also replaces a day name, as the first case shows.
    for (const Case& c : cases) {
        EXPECT_EQ(vexlor::LocalizeDayNames(c.text, l), c.day) << c.text.toStdString();
        EXPECT_EQ(vexlor::LocalizeMonthNames(c.text, l), c.month) << c.text.toStdString();
    }
    // With an empty language table the text is left as it is.
    EXPECT_EQ(vexlor::LocalizeMonthNames(u"Monday, May 5"_s, {}), u"Monday, May 5"_s);
}

TEST(DateWords, ReportTimes)
{
    // Each hhmmss field becomes a 12-hour time padded to five characters, with hour 00 shown as 12
    // AM and the seconds dropped; an hour above 23 comes back as hh:mm with no AM or PM.
    const std::pair<QString, QString> cases[] = {
        {u"090500"_s, u"  9:05 AM"_s}, {u"100500"_s, u"10:05 AM"_s}, {u"130500"_s, u"  1:05 PM"_s},
        {u"003000"_s, u"12:30 AM"_s},  {u"235900"_s, u"11:59 PM"_s}, {u"997500"_s, u"99:75"_s},
    };
    for (const auto& [field, text] : cases)
        EXPECT_EQ(vexlor::reportTimeText(field), text) << field.toStdString();
}
