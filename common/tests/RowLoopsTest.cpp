// Every loop over a query's rows is qv::readRows (common/QueryRows.h): a scan of the sources finds one that
// is not.
#include "tests/support/ProgramSources.h"

#include <QRegularExpression>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// The text without its comments (string literals kept: a query's text holds no code).
QString withoutComments(const QString& text)
{
    static const QRegularExpression comments(uR"(//[^\n]*|/\*.*?\*/)"_s,
                                             QRegularExpression::DotMatchesEverythingOption);
    QString result = text;
    return result.replace(comments, QString());
}

// Where the one loop over a query's rows stands: the body of readRows.
std::pair<qsizetype, qsizetype> helperBody(const QString& text)
{
    const qsizetype start = text.indexOf(u"\nDbStatus readRows("_s);
    if (start < 0)
        return {-1, -1};
    return {start, text.indexOf(u"\n}\n"_s, start)};
}

// The lines of a source file that step through a query's rows other than through
// readRows: a next() on anything but an iterator (which has hasNext()), a raw
// sqlite3_step loop that keeps no step code to check the end with, or one of Qt's query models
// (which read rows on their own, unchecked).
QStringList rowLoopsOutsideTheHelper(const QString& file, const QString& source)
{
    const QString text = withoutComments(source);
    const auto [helperStart, helperEnd] =
        file.endsWith(u"common/Database.cpp"_s) ? helperBody(text) : std::pair<qsizetype, qsizetype>{-1, -1};
    static const QRegularExpression step(uR"(([\w\]\)]+)\s*(?:\.|->)\s*next\s*\(\s*\))"_s);
    static const QRegularExpression rawStep(uR"(sqlite3_step\s*\([^()]*\)\s*==\s*SQLITE_ROW)"_s);
    static const QRegularExpression models(uR"(\bQSql(?:Query|Table|RelationalTable)Model\b)"_s);
    QStringList found;
    const auto note = [&](qsizetype at) {
        if (at > helperStart && at < helperEnd)
            return;
        const qsizetype line = text.left(at).count(u'\n') + 1;
        const qsizetype from = text.lastIndexOf(u'\n', at) + 1;
        const qsizetype to = text.indexOf(u'\n', at);
        found << u"%1:%2: %3"_s.arg(file).arg(line).arg(text.mid(from, to < 0 ? -1 : to - from).trimmed());
    };
    for (auto it = step.globalMatch(text); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        const QString receiver = m.captured(1);
        const QRegularExpression iterator(
            u"\\b%1\\s*(?:\\.|->)\\s*hasNext\\s*\\("_s.arg(QRegularExpression::escape(receiver)));
        if (!text.contains(iterator))
            note(m.capturedStart());
    }
    for (const QRegularExpression* pattern : {&rawStep, &models}) {
        for (auto it = pattern->globalMatch(text); it.hasNext();)
            note(it.next().capturedStart());
    }
    return found;
}

TEST(RowLoops, TheScanFindsALoopOverRowsOutsideTheHelper)
{
    struct Case
    {
        const char* name;
        QString file;
        QString source;
        bool found;
    };
    const QList<Case> cases = {
        {"a list", u"common/Groups.cpp"_s, u"while (q.next())\n    rows << q.value(0);\n"_s, true},
        {"through an Expected", u"common/Users.cpp"_s, u"while (query.value().next()) {}\n"_s, true},
        {"through a pointer", u"builder/Job.cpp"_s, u"while (m_query->next()) {}\n"_s, true},
        {"one row read as no row", u"analysis/custom/Scores.cpp"_s, u"if (!q.next())\n    return {};\n"_s,
         true},
        {"a raw loop that keeps no step code", u"tools/Bench.cpp"_s,
         u"while (sqlite3_step(statement) == SQLITE_ROW)\n    ++rows;\n"_s, true},
        {"a query model", u"console/frmList.cpp"_s, u"auto* model = new QSqlQueryModel(this);\n"_s, true},
        {"the helper's own loop", u"common/Database.cpp"_s,
         u"\nDbStatus readRows(QSqlQuery& query, const RowFunction& row)\n{\n    while (query.next())\n"
         u"        row(query);\n}\n"_s,
         false},
        {"a loop outside the helper in its file", u"common/Database.cpp"_s,
         u"\nDbStatus readRows(QSqlQuery& query, const RowFunction& row)\n{\n    while (query.next())\n"
         u"        row(query);\n}\n\nvoid other()\n{\n    while (q.next()) {}\n}\n"_s,
         true},
        {"an iterator", u"tools/Bench.cpp"_s, u"while (it.hasNext()) {\n    it.next();\n}\n"_s, false},
        {"a raw loop that checks its end", u"tools/Bench.cpp"_s,
         u"while ((step = sqlite3_step(s)) == SQLITE_ROW)\n    row(s);\nreturn step == SQLITE_DONE;\n"_s,
         false},
        {"a comment", u"common/Groups.h"_s, u"// read with q.next() /* or q.next() */\n"_s, false},
        {"the helper", u"common/Groups.cpp"_s, u"readRows(q, [&](const QSqlQuery& r) { n++; });\n"_s, false},
    };
    for (const Case& c : cases) {
        const QStringList found = rowLoopsOutsideTheHelper(c.file, c.source);
        EXPECT_EQ(!found.isEmpty(), c.found) << c.name << ": " << found.join(u"; "_s).toStdString();
    }
}

TEST(RowLoops, EveryLoopOverAQuerysRowsOutsideTestsIsTheHelper)
{
    const QList<qv::test::SourceFile> sources = qv::test::programSources(
        QStringLiteral(QV_SOURCE_DIR), qv::test::SourceFolders::ProgramsAndTools, true);
    ASSERT_GT(sources.size(), 100) << "the sources were not found under " << QV_SOURCE_DIR;
    QStringList found;
    for (const qv::test::SourceFile& source : sources) {
        EXPECT_TRUE(source.read) << source.path.toStdString();
        found << rowLoopsOutsideTheHelper(source.path, source.text);
    }
    EXPECT_TRUE(found.isEmpty()) << "read the rows with qv::readRows (common/QueryRows.h):\n"
                                 << found.join(u'\n').toStdString();
}

} // namespace
