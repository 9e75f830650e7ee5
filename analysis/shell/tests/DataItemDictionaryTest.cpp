/*
 * Tests ReadDataItemDictionary, which reads the comma-separated PELLAXIS.DIR file in a folder into
 * parallel per-item arrays, a tab-joined choice list and a warning string. The tests write the
 * file into a temporary folder, read it back and check count, choiceList and the arrays slot by
 * slot. They cover quoted fields, records running over several lines and trimmed unquoted fields.
 * They also cover faults that stop reading but keep every complete record before them, the bound
 * of 101 records, and names holding a TAB, which are left out and listed in the warning.
 */
#include "shell/DataItemDictionary.h"

#include "tests/support/FileBytes.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using pellaxis::DataItemDictionary;
using pellaxis::ReadDataItemDictionary;

namespace {

// One record of eight fields as a line of the file.
QByteArray record(int i)
{
    // Eight fields: name "Item i", column "Coli", headers H1 to H3, an empty condition, format
    // "#,##0" and an empty spare field, ending in CRLF so that record i sits on line i + 1.
    return QByteArray("\"Item ") + QByteArray::number(i) + "\",\"Col" + QByteArray::number(i) +
           "\",\"H1\",\"H2\",\"H3\",\"\",\"#,##0\",\"\"\r\n";
}

// Joins record(0) to record(count - 1), one line each, so record n of the file (counted from 1) is
// on line n.
QByteArray records(int count)
{
    QByteArray out;
    for (int i = 0; i < count; ++i)
        out += record(i);
    return out;
}

} // namespace

TEST(ReadDataItemDictionary, RecordsFillTheArraysAndTheChoiceList)
{
    QTemporaryDir dir;
    // A quoted field with a comma, a record over two lines, blanks around unquoted fields, and
    // the file name in another letter case.
    qv::test::writeBytes(dir.filePath(u"pellaxis.dir"_s),
                         "\"Keystrokes\",\"Keystrokes\",\"Key\",\"strokes\",\"typed\",\"\",\"#,##0\",\"\"\r\n"
                         "\"Breaks, taken\",\"Key_L1_Taken + Key_L2_Taken\",\"Breaks\"\r\n"
                         "\"taken\",\"\",  Work_Minutes  ,  0.0 , spare \r\n");
    // The folder is passed here without a trailing slash, and with one in the tests below; both
    // forms must find the file.
    const auto load = ReadDataItemDictionary(dir.path());
    EXPECT_TRUE(load.warning.isEmpty()) << load.warning.toStdString();
    const DataItemDictionary& d = load.dictionary;
    // The second record has three fields on one line and five on the next, so fields are counted
    // across the line break, and it still makes one record.
    ASSERT_EQ(d.count, 2);
    // The empty first entry comes before every name, and the comma inside the quoted name stays
    // part of it.
    EXPECT_EQ(d.choiceList, u"\tKeystrokes\tBreaks, taken"_s);
    EXPECT_EQ(d.DataItemColumn[0], u"Keystrokes"_s);
    EXPECT_EQ(d.DataItemColumn[1], u"Key_L1_Taken + Key_L2_Taken"_s);
    EXPECT_EQ(d.DataItemHeader[0][0], u"Key"_s);
    EXPECT_EQ(d.DataItemHeader[1][0], u"strokes"_s);
    EXPECT_EQ(d.DataItemHeader[2][0], u"typed"_s);
    EXPECT_EQ(d.DataItemHeader[0][1], u"Breaks"_s);
    EXPECT_EQ(d.DataItemHeader[1][1], u"taken"_s);
    // The second record's third header is the quoted empty field, so it reads as an empty string.
    EXPECT_EQ(d.DataItemHeader[2][1], QString());
    EXPECT_EQ(d.DataItemCondition[0], QString());
    // The blanks around the unquoted fields Work_Minutes, 0.0 and spare are trimmed.
    EXPECT_EQ(d.DataItemCondition[1], u"Work_Minutes"_s);
    EXPECT_EQ(d.DataItemFormat[0], u"#,##0"_s);
    EXPECT_EQ(d.DataItemFormat[1], u"0.0"_s);
    EXPECT_EQ(d.DataItemSpare[1], u"spare"_s);
    // Slots past count stay empty.
    EXPECT_EQ(d.DataItemColumn[2], QString());
}

TEST(ReadDataItemDictionary, FaultsKeepTheCompleteRecordsAndSayWhere)
{
    const struct
    {
        const char* name;
        std::optional<QByteArray> file; // nothing: no file at all
        int count;
        QString lastName; // display name of the last record kept
        QStringList warningHolds;
    } cases[] = {
        {"empty file", QByteArray(), 0, QString(), {}},
        {"blank lines only", QByteArray("\r\n  \r\n"), 0, QString(), {}},
        {"no file", std::nullopt, 0, QString(), {u"PELLAXIS.DIR"_s, u"not found"_s}},
        {"record cut short",
         records(2) + "\"Item 2\",\"Col2\",\"H1\"\r\n",
         2,
         u"Item 1"_s,
         {u"PELLAXIS.DIR"_s, u"record 3"_s, u"line 3"_s}},
        {"quote left open",
         records(1) + "\"Item 1,Col1\r\n",
         1,
         u"Item 0"_s,
         {u"PELLAXIS.DIR"_s, u"record 2"_s, u"closing quote"_s}},
        {"101 records", records(101), 101, u"Item 100"_s, {}},
        {"102 records",
         records(102),
         101,
         u"Item 100"_s,
         {u"PELLAXIS.DIR"_s, u"record 102"_s, u"line 102"_s}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir dir;
        if (c.file)
            qv::test::writeBytes(dir.filePath(u"PELLAXIS.DIR"_s), *c.file);
        // After a fault, reading stops, the complete records so far are kept, and the warning
        // names the file, the record and its line.
        const auto load = ReadDataItemDictionary(dir.path() + u'/');
        EXPECT_EQ(load.dictionary.count, c.count);
        // Splitting an empty choice list gives one empty entry, so the case with no records checks
        // isEmpty instead.
        const QStringList choices = load.dictionary.choiceList.split(u'\t');
        if (c.count == 0) {
            EXPECT_TRUE(load.dictionary.choiceList.isEmpty());
        } else {
            // One entry more than count, for the leading empty entry.
            EXPECT_EQ(choices.size(), c.count + 1);
            EXPECT_EQ(choices.first(), QString());
            EXPECT_EQ(choices.last(), c.lastName);
            EXPECT_EQ(load.dictionary.DataItemColumn[c.count - 1], u"Col"_s + QString::number(c.count - 1));
        }
        // The slot after the last kept record is checked only while count is below MaxItems.
        if (c.count < DataItemDictionary::MaxItems) {
            EXPECT_EQ(load.dictionary.DataItemColumn[c.count], QString());
        }
        if (c.warningHolds.isEmpty()) {
            EXPECT_TRUE(load.warning.isEmpty()) << load.warning.toStdString();
        }
        for (const QString& part : c.warningHolds)
            EXPECT_TRUE(load.warning.contains(part)) << load.warning.toStdString();
    }
}

TEST(ReadDataItemDictionary, ANameHoldingATabIsLeftOutAndTheChoicesKeepTheirItems)
{
    const QByteArray tabbed = "\"Two\tparts\",\"ColX\",\"H1\",\"H2\",\"H3\",\"\",\"#,##0\",\"\"\r\n";
    QTemporaryDir dir;
    qv::test::writeBytes(dir.filePath(u"PELLAXIS.DIR"_s),
                         record(0) + tabbed + record(2) + tabbed + record(4));
    const auto load = ReadDataItemDictionary(dir.path() + u'/');
    const DataItemDictionary& d = load.dictionary;
    // The three plain records 0, 2 and 4 are kept and the two TAB names are not counted.
    ASSERT_EQ(d.count, 3);
    const QStringList choices = d.choiceList.split(u'\t');
    EXPECT_EQ(choices, (QStringList{QString(), u"Item 0"_s, u"Item 2"_s, u"Item 4"_s}));
    // Choice k reads item k - 1: each name with its own column.
    for (int k = 1; k < choices.size(); ++k)
        EXPECT_EQ(d.DataItemColumn[size_t(k - 1)], u"Col"_s + choices[k].right(1)) << k;
    // In the warning each left-out name shows its TAB as a space.
    for (const QString& part :
         {u"2 records are left out"_s, u"record 2 (line 2) \"Two parts\""_s, u"record 4 (line 4) \"Two parts\""_s, u"TAB"_s})
        EXPECT_TRUE(load.warning.contains(part)) << load.warning.toStdString();
    // With only two left out, the warning has no "and N more" tail.
    EXPECT_FALSE(load.warning.contains(u"more"_s)) << load.warning.toStdString();
}

// A file of many records with TAB names (records of several lines each, so that every line
// number must be counted): each counts as one of the 101 records, so reading stops at the
// 102nd whatever follows, and the warning names five of them and counts the rest.
TEST(ReadDataItemDictionary, LeftOutRecordsCountTowardsTheBoundAndTheWarningStaysShort)
{
    // The name is 121 characters long with a TAB in the middle, so the warning must shorten it.
    const QByteArray longName = QByteArray(60, 'n') + "\t" + QByteArray(60, 'm');
    auto tabbed = [&](int i) -> QByteArray {
        return "\"" + longName + QByteArray::number(i) + "\",\"ColX\",\"H1\"\r\n\"H2\",\"H3\"\r\n\"\",\"#,##0\",\"\"\r\n";
    };
    QByteArray file = record(0) + record(1); // lines 1 and 2
    for (int i = 0; i < 20000; ++i)          // records 3 onwards, three lines each
        file += tabbed(i);
    QTemporaryDir dir;
    qv::test::writeBytes(dir.filePath(u"PELLAXIS.DIR"_s), file);

    const auto load = ReadDataItemDictionary(dir.path() + u'/');
    EXPECT_EQ(load.dictionary.count, 2);
    EXPECT_EQ(load.dictionary.choiceList, u"\tItem 0\tItem 1"_s);
    // A shortened name is its first 40 characters followed by "...", in quotes.
    const QString cut = QString(u"\""_s + QString(40, u'n') + u"...\""_s);
    // Records 3 to 101 are left out: 99, of which five are named, each line found.
    for (const QString& part : QStringList{u"99 records are left out"_s,
                                u"record 3 (line 3) "_s + cut,
                                u"record 7 (line 15) "_s + cut,
                                u"and 94 more"_s,
                                u"record 102 (line 300) is beyond the 101 records"_s})
        EXPECT_TRUE(load.warning.contains(part)) << load.warning.toStdString();
    // Only five left-out records are named: the sixth, record 8, is not.
    EXPECT_FALSE(load.warning.contains(u"record 8 "_s)) << load.warning.toStdString();
    EXPECT_LT(load.warning.size(), 1000) << load.warning.toStdString();
}
