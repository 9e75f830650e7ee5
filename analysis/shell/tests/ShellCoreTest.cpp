/*
 * Tests for the shell helpers that turn hour, date, button, tab, export-name and user data into
 * list entries, grid choices, moves and paths. Each test builds its input in place, calls one
 * helper or a small group of them, and compares the result with literal expectations. languageWith
 * stands in for a loaded translation table, and the QListWidget helpers read and set list
 * contents. No test depends on another's state or order; the list-move test reuses one source
 * widget across its steps, so those steps must stay in sequence.
 */
#include "common/Dates.h"
#include "common/ui/CaptionKeyDelegate.h"
#include "shell/DateNames.h"
#include "shell/Dispatch.h"
#include "shell/ExportName.h"
#include "shell/HourLists.h"
#include "shell/ListMoves.h"
#include "shell/UserList.h"

#include <QListWidget>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using namespace pellaxis;

namespace {

// Builds a language whose table has 300 empty slots, with only the given numbers filled, so a
// helper that translates finds text only where a test put it. Every number passed must be below
// 300, or the assignment indexes past the table.
qv::Language languageWith(const QList<std::pair<int, QString>>& texts)
{
    qv::Language language;
    language.code = u"DEU"_s;
    language.table.resize(300);
    for (const auto& [n, text] : texts)
        language.table[n] = text;
    return language;
}

} // namespace

// Each entry is its caption, ten spaces, and a two-character hour key. From-entries carry keys 0
// to 23 and to-entries 1 to 24, so to.at(23) reads " 12:00 AM" but keys 24. hourOfEntry reads that
// key back from the last two characters.
TEST(HourLists, EntriesCarryTheHourInTheirLastTwoCharacters)
{
    const QStringList from = fromHourEntries(qv::MediumTimeName);
    const QStringList to = toHourEntries(qv::MediumTimeName);
    ASSERT_EQ(from.size(), 24);
    ASSERT_EQ(to.size(), 24);
    EXPECT_EQ(from.at(0), QString(u" 12:00 AM" + QString(10, u' ') + u" 0"));
    EXPECT_EQ(from.at(0).right(2), u" 0"_s);
    // The entry at FromListSelected carries hour 9. The one at ToListSelected carries hour 18,
    // which is index 17 because to-entries are shifted by one.
    EXPECT_EQ(from.at(FromListSelected), QString(u" 09:00 AM" + QString(10, u' ') + u" 9"));
    EXPECT_EQ(from.at(23).right(2), u"23"_s);
    EXPECT_EQ(to.at(0).right(2), u" 1"_s);
    EXPECT_EQ(to.at(ToListSelected), QString(u" 06:00 PM" + QString(10, u' ') + u" 18"));
    EXPECT_EQ(to.at(23), QString(u" 12:00 AM" + QString(10, u' ') + u" 24"));
    // Checks every position, not only samples: from-entry i keys hour i, and to-entry i keys hour
    // i + 1.
    for (int i = 0; i < 24; ++i) {
        EXPECT_EQ(hourOfEntry(from.at(i)), i);
        EXPECT_EQ(hourOfEntry(to.at(i)), i + 1);
    }
    // Another time format changes the texts, never the hour numbers.
    const QStringList other = fromHourEntries(u"hh:nn"_s);
    // With "hh:nn" hour 13 shows as " 13:00", and its key is still "13".
    EXPECT_EQ(other.at(13), QString(u" 13:00" + QString(10, u' ') + u" 13"));
    EXPECT_EQ(hourOfEntry(other.at(13)), 13);
}

// entryCaption drops the trailing key and the run of spaces before it. A text with no such run,
// and an empty text, come back unchanged. For example, the 2024 date entry with 40 spaces and key
// "20*" yields only the date caption.
TEST(CaptionKeyDelegate, ListEntriesShowWithoutTheirKeys)
{
    const struct
    {
        QString entry, caption;
    } cases[] = {
        {u"24-03-04  -  Monday, March 4, 2024"_s + QString(40, u' ') + u"20*"_s,
         u"24-03-04  -  Monday, March 4, 2024"_s},
        {u"99-12-31  -  Friday, December 31, 1999"_s + QString(40, u' ') + u"365"_s,
         u"99-12-31  -  Friday, December 31, 1999"_s},
        {hourEntry(9, qv::MediumTimeName), u" 09:00 AM"_s},
        {u"no key"_s, u"no key"_s},
        {QString(), QString()},
    };
    for (const auto& c : cases)
        EXPECT_EQ(qv::entryCaption(c.entry), c.caption) << c.entry.toStdString();
}

// The grid choices are the captions joined by tabs, with no empty entry in front, so splitting
// gives exactly 24 parts.
TEST(HourLists, GridChoicesHaveNoEmptyFirstEntryAndEndTheDayAtMidnightText)
{
    const QStringList from = fromHourChoices(qv::MediumTimeName).split(u'\t');
    const QStringList to = toHourChoices(qv::MediumTimeName).split(u'\t');
    ASSERT_EQ(from.size(), 24);
    ASSERT_EQ(to.size(), 24);
    EXPECT_EQ(from.first(), u" 12:00 AM"_s);
    EXPECT_EQ(from.last(), u" 11:00 PM"_s);
    EXPECT_EQ(to.first(), u" 01:00 AM"_s);
    // Noon and the end of the day read apart.
    EXPECT_EQ(to.at(11), u" 12:00 PM"_s);
    EXPECT_EQ(to.last(), u" 12:00 AM"_s);
    // Every caption keeps the leading space that the list entries also have.
    for (const QString& entry : from + to)
        EXPECT_TRUE(entry.startsWith(u' '));
}

// TranslateDateNames replaces one weekday and one month, each at most once. Weekdays are tried in
// Monday-first order, so Monday wins even when Sunday appears earlier in the text. Matching is by
// plain substring and case-sensitive: "Mayday" becomes "Maiday", while lowercase "monday" stays.
TEST(DateNames, FirstWeekdayAndFirstMonthAreTranslatedOnce)
{
    const qv::Language german =
        languageWith({{206, u"Montag"_s}, {212, u"Sonntag"_s}, {196, u"März"_s}, {198, u"Mai"_s}});
    const struct
    {
        QString text, translated;
    } cases[] = {
        {u"Monday, March 12, 2001"_s, u"Montag, März 12, 2001"_s},
        // Monday comes first in the weekday order although Sunday stands first in the text.
        {u"Sunday and Monday"_s, u"Sunday and Montag"_s},
        {u"Monday Monday"_s, u"Montag Monday"_s},
        {u"01-03-12"_s, u"01-03-12"_s},
        {u"Mayday"_s, u"Maiday"_s},
        {u"monday, march"_s, u"monday, march"_s},
    };
    for (const auto& c : cases)
        EXPECT_EQ(TranslateDateNames(c.text, german), c.translated) << c.text.toStdString();
    // TranslateDayName handles the weekday only, so March stays untranslated.
    EXPECT_EQ(TranslateDayName(u"Monday, March 12"_s, german), u"Montag, March 12"_s);
}

// pairMove maps a button number to its move kind, list array, and source and target list. Buttons
// 24 to 27 run from list 11 to list 10, the reverse of the lower pairs. Button 28 lies past the
// table and yields no move.
TEST(ListMoves, ButtonsAndListEventsFollowThePairTable)
{
    const struct
    {
        int button;
        MoveKind kind;
        ListArray lists;
        int source, target;
    } buttons[] = {
        {0, MoveKind::Add, ListArray::Logs, 1, 2},          {3, MoveKind::ClearAll, ListArray::Logs, 1, 2},
        {6, MoveKind::Insert, ListArray::Group, 0, 1},      {8, MoveKind::ClearAll, ListArray::Group, 2, 3},
        {11, MoveKind::Add, ListArray::Group, 2, 3},        {14, MoveKind::Remove, ListArray::Group, 4, 5},
        {19, MoveKind::Add, ListArray::Group, 6, 7},        {20, MoveKind::ClearAll, ListArray::Group, 8, 9},
        {24, MoveKind::Add, ListArray::Group, 11, 10},      {25, MoveKind::Remove, ListArray::Group, 11, 10},
        {27, MoveKind::ClearAll, ListArray::Group, 11, 10},
    };
    for (const auto& b : buttons) {
        const auto move = pairMove(b.button);
        ASSERT_TRUE(move) << b.button;
        EXPECT_EQ(move->kind, b.kind) << b.button;
        EXPECT_EQ(move->lists, b.lists) << b.button;
        EXPECT_EQ(move->source, b.source) << b.button;
        EXPECT_EQ(move->target, b.target) << b.button;
    }
    EXPECT_FALSE(pairMove(28));

    // buttonForListEvent gives the button that a key or mouse event on a list stands for, or
    // nothing. For example, a double-click on Logs list 1 is button 0, which adds from list 1 to
    // list 2, while Enter on that same list has no button.
    const struct
    {
        ListArray lists;
        int index;
        ListEvent event;
        std::optional<int> button;
    } events[] = {
        {ListArray::Logs, 1, ListEvent::DoubleClick, 0},
        {ListArray::Logs, 1, ListEvent::Enter, std::nullopt},
        {ListArray::Logs, 2, ListEvent::Delete, 1},
        {ListArray::Logs, 0, ListEvent::DoubleClick, std::nullopt},
        {ListArray::Group, 0, ListEvent::Enter, 4},
        {ListArray::Group, 1, ListEvent::Delete, 5},
        {ListArray::Group, 2, ListEvent::DoubleClick, 9},
        {ListArray::Group, 3, ListEvent::Delete, 10},
        {ListArray::Group, 4, ListEvent::DoubleClick, 15},
        {ListArray::Group, 8, ListEvent::Enter, 23},
        {ListArray::Group, 10, ListEvent::Delete, 25},
        {ListArray::Group, 11, ListEvent::DoubleClick, 24},
        {ListArray::Group, 1, ListEvent::DoubleClick, std::nullopt},
        {ListArray::Group, 0, ListEvent::Delete, std::nullopt},
    };
    for (const auto& e : events)
        EXPECT_EQ(buttonForListEvent(e.lists, e.index, e.event), e.button) << e.index << " " << int(e.event);
}

namespace {

// Reads the row texts in order, so comparisons see both content and order.
QStringList texts(const QListWidget& list)
{
    QStringList result;
    for (int row = 0; row < list.count(); ++row)
        result.append(list.item(row)->text());
    return result;
}

// Switches the list to extended selection before selecting, so that several rows can be chosen
// together as the move helpers expect.
void select(QListWidget& list, const QList<int>& rows)
{
    list.setSelectionMode(QAbstractItemView::ExtendedSelection);
    for (int row : rows)
        list.item(row)->setSelected(true);
}

} // namespace

TEST(ListMoves, AddInsertAndRemove)
{
    QListWidget source;
    source.addItems({u"A"_s, u"B"_s, u"C"_s, u"group"_s});
    QListWidget target;
    // The target needs extended selection too, since it is checked after items are added to it.
    target.setSelectionMode(QAbstractItemView::ExtendedSelection);

    // Add skips an entry already chosen (whole text, case-sensitive) and keeps the source selection.
    target.addItems({u"B"_s, u"Group"_s});
    select(source, {0, 1, 2, 3});
    // "B" is skipped as an exact duplicate, but "group" is still added beside "Group" because
    // matching is case-sensitive. All four source rows stay selected.
    addSelected(source, target);
    EXPECT_EQ(texts(target), (QStringList{u"B"_s, u"Group"_s, u"A"_s, u"C"_s, u"group"_s}));
    EXPECT_EQ(source.selectedItems().size(), 4);

    // Insert lands before the current entry, which stays current.
    QListWidget inserted;
    inserted.addItems({u"first"_s, u"second"_s});
    // Row 1 is current, so the inserted A and B land between "first" and "second".
    inserted.setCurrentRow(1);
    source.clearSelection();
    select(source, {0, 1});
    insertSelected(source, inserted);
    EXPECT_EQ(texts(inserted), (QStringList{u"first"_s, u"A"_s, u"B"_s, u"second"_s}));
    EXPECT_EQ(inserted.currentItem()->text(), u"second"_s);

    // Insert into an empty list appends.
    QListWidget empty;
    // Source still has A and B selected from the earlier step, so the empty list receives them in
    // source order.
    insertSelected(source, empty);
    EXPECT_EQ(texts(empty), (QStringList{u"A"_s, u"B"_s}));

    // Remove takes the selected entries; the others keep their order.
    QListWidget chosen;
    chosen.addItems({u"1"_s, u"2"_s, u"3"_s, u"4"_s});
    select(chosen, {1, 3});
    removeSelected(chosen);
    EXPECT_EQ(texts(chosen), (QStringList{u"1"_s, u"3"_s}));
}

// dispatchRow maps a tab, a sub-tab and the storage flag to the panel colour, required day list,
// generator and graph flag. Among these cases, the storage flag changes only tab 3, sub-tab 2,
// where false picks CustomSystemNew.
TEST(Dispatch, RowsOfTheTabs)
{
    const struct
    {
        int tab, subTab;
        bool storage;
        QColor panel;
        std::optional<int> dayList;
        std::optional<Generator> generator;
        bool graph;
    } cases[] = {
        {0, 0, true, DetailedColour, 0, Generator::QVL0, false},
        {0, 1, true, DetailedColour, 3, Generator::QVT, false},
        {1, 0, true, SummaryColour, 2, Generator::QVL1, false},
        {1, 1, true, SummaryColour, std::nullopt, std::nullopt, false},
        {2, 0, true, GroupColour, std::nullopt, Generator::SQL, true},
        {2, 1, true, GroupColour, std::nullopt, Generator::SQLT, true},
        {3, 0, true, AdditionalColour, std::nullopt, Generator::CustomPosture, true},
        {3, 1, true, AdditionalColour, std::nullopt, Generator::CustomDiscomfort, true},
        {3, 2, true, AdditionalColour, std::nullopt, Generator::CustomSystem, true},
        {3, 2, false, AdditionalColour, std::nullopt, Generator::CustomSystemNew, true},
    };
    for (const auto& c : cases) {
        const DispatchRow row = dispatchRow(c.tab, c.subTab, c.storage);
        EXPECT_EQ(row.panel, c.panel) << c.tab << c.subTab;
        EXPECT_EQ(row.requiredDayList, c.dayList) << c.tab << c.subTab;
        EXPECT_EQ(row.generator, c.generator) << c.tab << c.subTab;
        EXPECT_EQ(row.hasGraph, c.graph) << c.tab << c.subTab;
    }
    // Only the output pairs (0,0), (0,1) and (1,0) need a day list, namely 0, 3 and 2. Other
    // pairs, including a negative sub-tab, need none.
    EXPECT_EQ(requiredDayListForOutput(1, 0), 2);
    EXPECT_EQ(requiredDayListForOutput(0, 1), 3);
    EXPECT_EQ(requiredDayListForOutput(0, 0), 0);
    EXPECT_EQ(requiredDayListForOutput(2, 0), std::nullopt);
    EXPECT_EQ(requiredDayListForOutput(4, -1), std::nullopt);
}

// stepOneHoursProblem compares the hour keys. from.at(8) and to.at(7) both key hour 8, so they are
// equal. from.at(10) keys 10 against to.at(8) keying 9, so From is later. Hours 9 to 18 pass.
TEST(Dispatch, StepOneHours)
{
    const QStringList from = fromHourEntries(qv::MediumTimeName);
    const QStringList to = toHourEntries(qv::MediumTimeName);
    const QChar cr(13);
    EXPECT_EQ(stepOneHoursProblem(from.at(8), to.at(7), qv::Language()),
              u"In Step 1, the 'From' time is equal to the 'To' time. "_s + cr + cr +
                  u"Please change one of them."_s);
    EXPECT_EQ(stepOneHoursProblem(from.at(10), to.at(8), qv::Language()),
              u"In Step 1, the 'From' time is later than the 'To' time. "_s + cr + cr +
                  u"Please change one of them."_s);
    EXPECT_EQ(stepOneHoursProblem(from.at(9), to.at(17), qv::Language()), std::nullopt);
    const qv::Language german = languageWith({{137, u"Gleich."_s}, {138, u"Bitte ändern."_s}});
    // With a translated table, the two sentences come from entries 137 and 138, still joined by
    // two carriage returns, and the English trailing space is not added.
    EXPECT_EQ(stepOneHoursProblem(from.at(8), to.at(7), german), u"Gleich."_s + cr + cr + u"Bitte ändern."_s);
}

// batchExportPath trims the status text, drops a leading colon, and joins the name to the net
// folder. Parent references with either slash, absolute paths and blank names are refused, and the
// error names the trimmed text.
TEST(ExportName, BatchNamesArePlainFileNamesInsideNetDir)
{
    QTemporaryDir dir;
    const QString net = dir.path() + u"/net/"_s;
    const struct
    {
        QString status;
        QString path; // empty: refused
    } cases[] = {
        {u" Weekly"_s, net + u"Weekly"_s},
        {u" :Weekly"_s, net + u"Weekly"_s},
        {u" Weekly.tab"_s, net + u"Weekly.tab"_s},
        {u" ..\\x"_s, {}},
        {u" ../x"_s, {}},
        {u" .."_s, {}},
        {u" /etc/passwd"_s, {}},
        {u" "_s, {}},
    };
    for (const auto& c : cases) {
        const qv::Expected<QString> path = batchExportPath(net, c.status);
        if (c.path.isEmpty()) {
            ASSERT_FALSE(path.ok()) << c.status.toStdString();
            EXPECT_TRUE(path.error().contains(c.status.trimmed())) << path.error().toStdString();
        } else {
            ASSERT_TRUE(path.ok()) << c.status.toStdString();
            EXPECT_EQ(path.value(), c.path);
        }
    }
}

// withExportExtension appends ".CSV" only when the file name itself has no extension. A dot in a
// folder name does not count. exportSeparator returns a tab for ".tab" in any case and a comma
// otherwise.
TEST(ExportName, ExtensionAndSeparatorRules)
{
    const struct
    {
        QString chosen, path;
        QChar separator;
    } cases[] = {
        {u"/net/report"_s, u"/net/report.CSV"_s, u','},
        {u"/net/report.tab"_s, u"/net/report.tab"_s, QChar(9)},
        {u"/net/REPORT.TAB"_s, u"/net/REPORT.TAB"_s, QChar(9)},
        {u"/net/report.txt"_s, u"/net/report.txt"_s, u','},
        // Only the file name counts: a dot in a folder does not spare the extension.
        {u"/home/a.b/report"_s, u"/home/a.b/report.CSV"_s, u','},
        {u"C:\\dir.x\\report"_s, u"C:\\dir.x\\report.CSV"_s, u','},
    };
    for (const auto& c : cases) {
        const QString path = withExportExtension(c.chosen);
        EXPECT_EQ(path, c.path);
        EXPECT_EQ(exportSeparator(path), c.separator) << c.chosen.toStdString();
    }
}

// setUsers leaves out the "z-Free Slot" entry and sorts by last name ignoring case, giving Jones,
// smith, Smythe. It then selects row 0 and signals Reposition once.
TEST(UserList, RealUsersByLastNameWithoutRegardToCase)
{
    UserList list;
    const auto user = [](const char16_t* last, const char16_t* first, const char16_t* sub,
                         const char16_t* mid = u"") {
        qv::UserRecord r;
        r.lastName = QString::fromUtf16(last);
        r.firstName = QString::fromUtf16(first);
        r.subDir = QString::fromUtf16(sub);
        r.middleInit = QString::fromUtf16(mid);
        return r;
    };
    int repositions = 0;
    QObject::connect(&list, &UserList::Reposition, &list, [&] { ++repositions; });
    list.setUsers({user(u"smith", u"Ann", u"QV000003"), user(u"z-Free Slot", u"", u"QV000004"),
                   user(u"Jones", u"Bob", u"QV000001", u"K"), user(u"Smythe", u"Cy", u"QV000002")});
    ASSERT_EQ(list.rowCount(), 3);
    EXPECT_EQ(list.users().at(0).lastName, u"Jones"_s);
    EXPECT_EQ(list.users().at(1).lastName, u"smith"_s);
    EXPECT_EQ(list.currentRow(), 0);
    EXPECT_EQ(repositions, 1);
    EXPECT_EQ(UserList::displayName(list.users().at(0)), u"Bob K. Jones"_s);
    EXPECT_EQ(UserList::displayName(list.users().at(1)), u"Ann smith"_s);
    // rowOfSubDir ignores case and finds only listed users. The skipped free slot and a text
    // containing quotes find no row.
    EXPECT_EQ(list.rowOfSubDir(u"qv000002"_s), 2);
    EXPECT_EQ(list.rowOfSubDir(u"QV000004"_s), std::nullopt);
    EXPECT_EQ(list.rowOfSubDir(u"x' OR '1'='1"_s), std::nullopt);
    // Selecting row 2 twice signals only once, and row 7, being out of range, changes nothing. The
    // count therefore ends at 2, and the current user stays the one in QV000002.
    list.setCurrentRow(2);
    list.setCurrentRow(2);
    list.setCurrentRow(7);
    EXPECT_EQ(repositions, 2);
    EXPECT_EQ(list.currentUser()->subDir, u"QV000002"_s);
}
