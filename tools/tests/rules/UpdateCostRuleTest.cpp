// An update of the history costs what changed: Tessaron's loading job reads the notes of the users'
// logs and, for a day it loads, that day's notes and rows; it never reads every day a user has from
// the history's tables, nor goes over every user's error keys in a pass of its own. This check reads
// Tessaron's sources and names every call that would. The question before a fresh create, which
// counts the users' days the history holds (builder/LostHistory.cpp), is no update and may.
#include "tests/support/ProgramSources.h"

#include <QRegularExpression>
#include <QStringList>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

TEST(UpdateCostRule, TheLoadingJobReadsNoUsersWholeHistory)
{
    const QRegularExpression wholeHistory(u"\\b(historyUserDays|loadedDays|sideDays|recountErrorKeys)\\s*\\("_s);
    int read = 0;
    QStringList found;
    for (const qv::test::SourceFile& file : qv::test::programSources(QStringLiteral(QV_SOURCE_DIR))) {
        if (!file.path.startsWith(u"builder/"_s) || file.path.contains(u"/tests/"_s) ||
            file.path == u"builder/LostHistory.cpp"_s)
            continue;
        EXPECT_TRUE(file.read) << file.path.toStdString();
        ++read;
        const QStringList lines = file.text.split(u'\n');
        for (qsizetype i = 0; i < lines.size(); ++i) {
            const QString code = lines[i].trimmed();
            if (!code.startsWith(u"//"_s) && wholeHistory.match(code).hasMatch())
                found << u"%1:%2: %3"_s.arg(file.path).arg(i + 1).arg(code);
        }
    }
    ASSERT_GT(read, 10) << "the sources were not found under " << QV_SOURCE_DIR;
    EXPECT_TRUE(found.isEmpty()) << "the loading job reads a user's whole history (read the notes of the day's "
                                    "logs instead, HistoryWriter::loadedLogs, unownedDays, recountDayErrorKeys):\n"
                                 << found.join(u'\n').toStdString();
}

} // namespace
