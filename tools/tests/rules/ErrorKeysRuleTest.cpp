// A day's error keys (AlertSystem.Error_Keys) are counted from the day's activity rows: whatever
// removes rows of a day (a log's note and the rows it wrote, the rows of a day no note owns) counts
// that day's error keys again in the same step, so that no count stays of rows that are gone. This
// check reads Tessaron's sources and names every function that removes rows and does not.
#include "tests/support/ProgramSources.h"

#include <QRegularExpression>
#include <QStringList>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

TEST(ErrorKeysRule, WhatRemovesADaysRowsCountsItsErrorKeysAgain)
{
    const QRegularExpression removes(u"\\b(removeLoadedLog|removeUnownedRows)\\s*\\("_s);
    const QRegularExpression recounts(u"\\brecountDayErrorKeys\\s*\\("_s);
    int read = 0;
    int removals = 0;
    QStringList found;
    for (const qv::test::SourceFile& file : qv::test::programSources(QStringLiteral(QV_SOURCE_DIR))) {
        if (!file.path.startsWith(u"builder/"_s))
            continue;
        EXPECT_TRUE(file.read) << file.path.toStdString();
        ++read;
        // Each function at the file's top level ends with a brace in the first column; its lines
        // are named by their numbers in the file.
        qsizetype linesBefore = 0;
        for (const QString& function : file.text.split(u"\n}\n"_s)) {
            const qsizetype at = linesBefore;
            linesBefore += function.count(u'\n') + 2;
            if (!removes.match(function).hasMatch())
                continue;
            ++removals;
            if (!recounts.match(function).hasMatch())
                found << qv::test::matchingLines({file.path, QString(at, u'\n') + function, true}, removes);
        }
    }
    ASSERT_GT(read, 10) << "the sources were not found under " << QV_SOURCE_DIR;
    ASSERT_GT(removals, 0) << "no removal of rows found: the check reads nothing";
    EXPECT_TRUE(found.isEmpty()) << "rows of a day removed without counting the day's error keys again "
                                    "(HistoryWriter::recountDayErrorKeys in the same function):\n"
                                 << found.join(u'\n').toStdString();
}

} // namespace
