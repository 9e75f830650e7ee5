// A long job tells its window how far it got through the one throttle (common/ProgressThrottle.h),
// never per line, log or record: these checks read the programs' sources and name each place that
// posts progress to the window's thread as a queued call of its own, or lets events run for a bar
// without asking the throttle first.
#include "tests/support/ProgramSources.h"

#include <QRegularExpression>
#include <QStringList>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

struct Source
{
    QString path; // relative to the source folder
    QStringList lines;
};

// The programs' own sources: no tests, no benchmarks.
QList<Source> programSources()
{
    QList<Source> sources;
    for (const qv::test::SourceFile& file : qv::test::programSources(QStringLiteral(QV_SOURCE_DIR))) {
        EXPECT_TRUE(file.read) << file.path.toStdString();
        sources.append({file.path, file.text.split(u'\n')});
    }
    return sources;
}

// The lines from `from` lines before at to at, joined.
QString around(const QStringList& lines, qsizetype at, qsizetype from)
{
    return lines.mid(std::max<qsizetype>(0, at - from), std::min(at, from) + 1).join(u'\n');
}

TEST(ProgressRule, ProgressReachesTheWindowOnlyThroughTheThrottle)
{
    const QList<Source> sources = programSources();
    ASSERT_GT(sources.size(), 100) << "the sources were not found under " << QV_SOURCE_DIR;
    const QRegularExpression progress(u"[Pp]rogress"_s);
    QStringList found;
    for (const Source& source : sources) {
        if (source.path.startsWith(u"common/ProgressThrottle."_s))
            continue;
        for (qsizetype i = 0; i < source.lines.size(); ++i) {
            const QString& line = source.lines[i];
            const QString where = u"%1:%2"_s.arg(source.path).arg(i + 1);
            // A queued call or connection per report wakes the window's thread each time.
            if (line.contains(u"QueuedConnection"_s) && around(source.lines, i, 4).contains(progress))
                found << where + u": progress posted as a queued call of its own"_s;
            // Letting events run for a bar at every step repaints far more often than anyone sees.
            if (line.contains(u"processEvents("_s) &&
                around(source.lines, i, 4).contains(u"SetWaitProgress("_s) &&
                !around(source.lines, i, 8).contains(u"due()"_s))
                found << where + u": events run for a bar without ProgressThrottle::due()"_s;
        }
    }
    EXPECT_TRUE(found.isEmpty()) << found.join(u'\n').toStdString();
}

} // namespace
