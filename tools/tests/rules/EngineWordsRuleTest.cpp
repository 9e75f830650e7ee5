// The text of a database error is two texts, the engine's ("database disk image is malformed") and
// Qt's step ("Unable to fetch row"), which QSqlError::text() runs together into one sentence that
// reads as nonsense. The database layer puts them apart in one place (common/Database.cpp); no
// other code takes the run-together text.
#include "tests/support/ProgramSources.h"

#include <QRegularExpression>
#include <QStringList>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// text() of a QSqlError: of lastError(), or of a variable named like one.
const QRegularExpression& wholeErrorText()
{
    static const QRegularExpression search(uR"re((\blastError\(\)|\b\w*[eE]rror)\.text\(\))re"_s);
    return search;
}

TEST(EngineWordsRule, TheCheckFindsTheRunTogetherText)
{
    const struct
    {
        const char* line;
        bool found;
    } cases[] = {
        {R"(const QString words = error.text().trimmed();)", true},
        {R"(return failure(query.lastError().text());)", true},
        {R"(const QString said = sqlError.text();)", true},
        {R"(const QString engine = error.databaseText().trimmed();)", false},
        {R"(const QString why = status.error();)", false},
        {R"(label->text())", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(wholeErrorText().match(QString::fromUtf8(c.line)).hasMatch(), c.found) << c.line;
}

TEST(EngineWordsRule, NoProgramTakesTheRunTogetherTextOfADatabaseError)
{
    const QList<qv::test::SourceFile> sources = qv::test::programSources(
        QStringLiteral(QV_SOURCE_DIR), qv::test::SourceFolders::ProgramsAndTools, true);
    ASSERT_GT(sources.size(), 100) << "the sources were not found under " << QV_SOURCE_DIR;
    QStringList found;
    for (const qv::test::SourceFile& source : sources)
        found << qv::test::matchingLines(source, wholeErrorText());
    EXPECT_TRUE(found.isEmpty())
        << "take a database error's words through the database layer (common/Database.cpp):\n"
        << found.join(u'\n').toStdString();
}

} // namespace
