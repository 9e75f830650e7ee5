// Two rules of the programs' start, read from their sources. The lock that keeps a second copy
// from running and the socket a later start asks through are made in one place only, which puts
// them in a folder of the account's alone (never in one another account made at the name first).
// And a program's main() reports a start that ended the program by the program's own exit-status
// function, whose only 0 is an end on purpose, never by a 0 of its own.
#include "tests/support/ProgramSources.h"

#include <QRegularExpression>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

const QString SourceDir = QStringLiteral(QV_SOURCE_DIR);

TEST(StartRules, OnlyTheOneCopyGuardMakesALockOrListensOnALocalSocket)
{
    static const QRegularExpression made(uR"(\bQLockFile\b|\bQLocalServer\b|"/?runtime-)"_s);
    const QStringList found =
        qv::test::linesMatching(SourceDir, made, {u"common/SingleInstance.cpp"_s, u"common/SingleInstance.h"_s});
    EXPECT_EQ(found.join(u'\n').toStdString(), "");
}

TEST(StartRules, AProgramsMainNeverEndsAStartWithZeroOfItsOwn)
{
    static const QRegularExpression zero(uR"(\breturn\s+0\s*;|\?\s*0\s*:|:\s*0\s*;)"_s);
    QStringList found;
    int mains = 0;
    for (const qv::test::SourceFile& source : qv::test::programSources(SourceDir)) {
        if (!source.path.endsWith(u"/main.cpp"_s))
            continue;
        ++mains;
        found << qv::test::matchingLines(source, zero);
    }
    EXPECT_EQ(mains, 4);
    EXPECT_EQ(found.join(u'\n').toStdString(), "");
}

} // namespace
