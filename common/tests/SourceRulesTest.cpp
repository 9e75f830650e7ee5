// Rules of the file layer that a reading of the sources can hold: where a fault was mended in every
// place of its kind, a new place of the same kind fails here, named with its file and line.
#include "tests/support/ProgramSources.h"

#include <QRegularExpression>
#include <QStringList>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// Each line of the programs' sources (tests left out) that matches the pattern, as "file:line: text",
// except in the files allowed.
QStringList linesMatching(const QRegularExpression& pattern, const QStringList& allowed)
{
    return qv::test::linesMatching(QStringLiteral(QV_SOURCE_DIR), pattern, allowed);
}

// Where a link leads is read in one place, which words a link gone again a moment later as it was
// seen: no message elsewhere says "is a link to " with an empty target.
TEST(SourceRules, WhereALinkLeadsIsReadInOnePlace)
{
    const QStringList found = linesMatching(QRegularExpression(u"symLinkTarget\\(|readlink(at)?\\("_s),
                                            {u"common/files/FolderWalk.cpp"_s});
    EXPECT_TRUE(found.isEmpty()) << found.join(u'\n').toStdString();
}

// A user's file is read through the folder the reading rule judged (qv::userFilePlace, openUserLog),
// never at a path built from the judged folder's name, which another folder may take meanwhile.
TEST(SourceRules, NoUserFileIsReadAtAPathBuiltFromAJudgedFolder)
{
    const QStringList found = linesMatching(
        QRegularExpression(u"QDir\\(\\w+\\.folder\\)|resolvePath\\(\\w+\\.folder|\\.folder \\+ u\"/"_s), {});
    EXPECT_TRUE(found.isEmpty()) << found.join(u'\n').toStdString();
}

} // namespace
