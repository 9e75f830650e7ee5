/*
 * Tests the survey database's response layout and its lookup of a subject's rows. Rows are written
 * with a fixture helper and read back through SurveyDatabase::open and responses.
 */
#include "common/SurveyDatabase.h"

#include "tests/support/SurveyFixtures.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// Only eight of the 43 fields are checked by name and size, using numbers from 1, while every
// field must be of Text type.
TEST(SurveyDatabaseTest, ResponsesHoldFortyThreeTextFieldsInTheirOrder)
{
    const QList<qv::FieldDef>& fields = qv::SurveyDatabase::responseFields();
    ASSERT_EQ(fields.size(), 43);
    const struct
    {
        int number; // from 1
        const char* name;
        int size;
    } named[] = {{1, "UserName", 30},
                 {2, "Date", 8},
                 {3, "Time", 5},
                 {37, "Other_Task_1_Name", 50},
                 {38, "Other_Task_1_Time", 4},
                 {39, "Other_Task_2_Name", 50},
                 {40, "Other_Task_2_Time", 4},
                 {43, "Total", 4}};
    for (const auto& f : named) {
        EXPECT_EQ(fields[f.number - 1].name, QString::fromLatin1(f.name)) << f.number;
        EXPECT_EQ(fields[f.number - 1].size, f.size) << f.number;
    }
    for (const qv::FieldDef& field : fields)
        EXPECT_EQ(field.type, qv::FieldType::Text) << field.name.toStdString();
}

// Two of the three rows name the same person in different letter case, and both come back in the
// order they were written. The total "-2" stays text in the row and scores -2 through surveyScore.
// Opening a file that does not exist fails.
TEST(SurveyDatabaseTest, SubjectRowsMatchWithoutRegardToCaseInTableOrder)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(u"SURVEY.MDB"_s);
    ASSERT_TRUE(qv::test::writeSurveyDatabase(path, {{u"Pat O'Brien"_s, u"03/02/26"_s, u"16:30"_s, u" 6"_s},
                                                     {u"Ann Able"_s, u"03/02/26"_s, u"09:00"_s, u" 1"_s},
                                                     {u"PAT O'BRIEN"_s, u"03/01/26"_s, u"09:00"_s, u"-2"_s}})
                    .ok());
    auto survey = qv::SurveyDatabase::open(path);
    ASSERT_TRUE(survey.ok()) << survey.error().toStdString();
    // The name is asked in lower case, yet it matches "Pat O'Brien" and "PAT O'BRIEN" and leaves
    // "Ann Able" out.
    const auto rows = survey.value().responses(u"pat o'brien"_s);
    ASSERT_TRUE(rows.ok());
    ASSERT_EQ(rows->size(), 2);
    EXPECT_EQ(rows->at(0).date, u"03/02/26"_s);
    EXPECT_EQ(rows->at(1).total, u"-2"_s);
    EXPECT_EQ(qv::surveyScore(rows->at(1).total), -2);
    EXPECT_FALSE(qv::SurveyDatabase::open(dir.filePath(u"NONE.MDB"_s)).ok());
}

} // namespace
