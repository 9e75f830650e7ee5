// Rules on how the programs reach their databases, read from their sources:
// - A database file's state is read in one place (common/files/DatabaseState.cpp): its device,
//   inode, size, time of its last write, SQLite's change counter and the time of its inode's last
//   status change, which tells a copy put back in place with its times kept (cp -p) and bytes
//   written in place with the time set back. A change of mode or owner alone moves that time too,
//   and cannot be told from those: it costs the next Update one whole check of the history (2 GB
//   after a chmod), after which the state is noted again. Nowhere else is a file judged by its
//   status time, so that no other rule adds such a cost.
// - Only the database layer opens SQLite connections (common/Database.cpp and the rules of
//   common/files/DatabaseFiles.cpp): a read-only connection opened elsewhere could not have a
//   journal of a save cut short played back, and its reader would fail "attempt to write a readonly
//   database".
// - A rollback journal is read and judged in one place (common/files/JournalJudgement.*): a second
//   reader of its header would judge it by rules of its own, as the play-back once did when it cut
//   a database to whatever page count a header gave. A database's identity and the mark of its last
//   save (SQLite's application_id and user_version) are written by the database layer alone, which
//   gives every file it makes the one and every save the other.
#include "tests/support/ProgramSources.h"

#include <QRegularExpression>
#include <QStringList>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

struct Rule
{
    const char* what;
    QRegularExpression pattern;
    QStringList allowedIn; // the files the rule lets use it
};

const QList<Rule>& rules()
{
    static const QList<Rule> list = {
        {"judges a file by the time of its last status change",
         QRegularExpression(uR"(\bst_ctim\b|\bst_ctime\b|\bmetadataChangeTime\b|FileMetadataChangeTime)"_s),
         {u"common/files/DatabaseState.cpp"_s}},
        {"opens an SQLite connection outside the database layer",
         QRegularExpression(uR"(\bsqlite3_open(_v2|16)?\s*\()"_s),
         {u"common/Database.cpp"_s, u"common/files/DatabaseFiles.cpp"_s}},
        {"reads a rollback journal's header outside the journal's judgement",
         QRegularExpression(uR"(0xd9\s*,\s*0xd5\s*,\s*0x05\s*,\s*0xf9|d9d505f920a163d7)"_s,
                            QRegularExpression::CaseInsensitiveOption),
         {u"common/files/JournalJudgement.h"_s}},
        {"writes a database's identity or the mark of its save outside the database layer",
         QRegularExpression(uR"(\b(application_id|user_version)\b)"_s, QRegularExpression::CaseInsensitiveOption),
         {u"common/Database.cpp"_s}},
    };
    return list;
}

// The places in source (at path) that break a rule, "<path>:<line>: <what>"; comments are skipped.
QStringList breaches(const QString& path, const QString& source)
{
    static const QRegularExpression comment(uR"(//[^\n]*|/\*.*?\*/)"_s,
                                            QRegularExpression::DotMatchesEverythingOption);
    QString code = source;
    for (auto it = comment.globalMatch(source); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        for (qsizetype i = m.capturedStart(); i < m.capturedEnd(); ++i) {
            if (code[i] != u'\n')
                code[i] = u' ';
        }
    }
    QStringList found;
    for (const Rule& rule : rules()) {
        if (rule.allowedIn.contains(path))
            continue;
        for (auto it = rule.pattern.globalMatch(code); it.hasNext();) {
            const qsizetype at = it.next().capturedStart();
            found << u"%1:%2: %3"_s.arg(path).arg(code.left(at).count(u'\n') + 1).arg(QString::fromLatin1(rule.what));
        }
    }
    return found;
}

TEST(DatabaseStateRule, TheScanFindsEachBreach)
{
    const struct
    {
        const char* name;
        QString path;
        QString source;
        bool found;
    } cases[] = {
        {"a status time compared", u"builder/Note.cpp"_s, u"return a.st_ctim.tv_sec == b;\n"_s, true},
        {"Qt's status time", u"console/Files.cpp"_s, u"info.metadataChangeTime();\n"_s, true},
        {"a connection of its own", u"analysis/Report.cpp"_s,
         u"sqlite3_open_v2(path, &db, SQLITE_OPEN_READONLY, nullptr);\n"_s, true},
        {"the database layer's connection", u"common/Database.cpp"_s, u"sqlite3_open_v2(uri, &db, f, 0);\n"_s,
         false},
        {"a comment", u"common/Other.cpp"_s, u"// not st_ctim, nor sqlite3_open(\n"_s, false},
        {"the time of a write", u"builder/Note.cpp"_s, u"return a.st_mtim.tv_sec;\n"_s, false},
        {"the state of a database file", u"common/files/DatabaseState.cpp"_s, u"info.st_ctim.tv_nsec;\n"_s,
         false},
        {"the journal magic as bytes", u"builder/Check.cpp"_s,
         u"const unsigned char magic[] = {0xD9, 0xD5, 0x05, 0xF9, 0x20};\n"_s, true},
        {"the journal magic as hex", u"common/Other.cpp"_s, u"QByteArray::fromHex(\"d9d505f920a163d7\");\n"_s, true},
        {"the judgement's own magic", u"common/files/JournalJudgement.h"_s, u"{0xd9, 0xd5, 0x05, 0xf9};\n"_s,
         false},
        {"a save's mark set elsewhere", u"console/Roster.cpp"_s, u"db.exec(u\"PRAGMA user_version = 3\"_s);\n"_s,
         true},
        {"an identity set elsewhere", u"builder/Fresh.cpp"_s, u"db.exec(u\"PRAGMA APPLICATION_ID = 7\"_s);\n"_s,
         true},
        {"the database layer's mark", u"common/Database.cpp"_s, u"u\"PRAGMA user_version = %1\"_s;\n"_s, false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(!breaches(c.path, c.source).isEmpty(), c.found) << c.name;
}

TEST(DatabaseStateRule, NoProgramJudgesAFileByItsStatusTimeOrOpensSQLiteOnItsOwn)
{
    const QList<qv::test::SourceFile> sources = qv::test::programSources(QStringLiteral(QV_SOURCE_DIR));
    ASSERT_GT(sources.size(), 100) << "the sources were not found under " << QV_SOURCE_DIR;
    QStringList found;
    for (const qv::test::SourceFile& source : sources) {
        EXPECT_TRUE(source.read) << source.path.toStdString();
        found << breaches(source.path, source.text);
    }
    EXPECT_TRUE(found.isEmpty()) << found.join(u'\n').toStdString();
}

} // namespace
