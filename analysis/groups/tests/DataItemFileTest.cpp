#include "common/HistoryGroupQueries.h"
#include "shell/DataItemDictionary.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace pellaxis::test {

namespace {

// The shipped dictionary reads whole, and every record's expression and qualifier pass the
// checks the group reports apply.
TEST(DataItemFile, ShippedDictionaryReadsWholeAndEveryItemIsACheckedExpression)
{
    const DataItemDictionaryLoad load = ReadDataItemDictionary(QStringLiteral(GROUPS_DATA_DIR));
    EXPECT_TRUE(load.warning.isEmpty()) << load.warning.toStdString();
    const DataItemDictionary& d = load.dictionary;
    // One record per AlertSystem counter (35) and the level sums.
    EXPECT_GE(d.count, 41);
    for (int i = 0; i < d.count; ++i) {
        const auto sql = qv::alertExpressionSql(d.DataItemColumn[size_t(i)]);
        EXPECT_TRUE(sql.ok()) << i << ": " << sql.error().toStdString();
        const QString qualifier = d.DataItemCondition[size_t(i)];
        if (!qualifier.isEmpty()) {
            EXPECT_TRUE(qv::alertSystemColumn(qualifier).has_value()) << qualifier.toStdString();
        }
    }
    EXPECT_TRUE(d.choiceList.contains(u"\tKeyboard Alerts Given (All Levels)"_s));
}

} // namespace

} // namespace pellaxis::test
