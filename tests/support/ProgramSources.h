#pragma once

// The programs' own sources, for the checks that read them: where a fault was mended in every place
// of its kind, such a check fails on a new place of the same kind, named with its file and line.
// Qt Core only, so that a check needs no library of the programs.
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QList>
#include <QRegularExpression>
#include <QString>
#include <QStringList>

namespace qv::test {

struct SourceFile
{
    QString path; // relative to the source folder, with '/'
    QString text; // read as UTF-8; empty where the file could not be read
    bool read = false;
};

// Which folders a check reads: the four programs and their common library, with or without the
// developers' tools.
enum class SourceFolders
{
    Programs,
    ProgramsAndTools,
};

// The .cpp and .h files below root's folders, tests left out (a folder named tests), and
// benchmarks too (a folder named bench) unless asked for, in a stable order.
inline QList<SourceFile> programSources(const QString& root, SourceFolders folders = SourceFolders::Programs,
                                        bool withBenchmarks = false)
{
    QStringList names{QStringLiteral("analysis"), QStringLiteral("builder"), QStringLiteral("common"),
                      QStringLiteral("console"), QStringLiteral("verifier")};
    if (folders == SourceFolders::ProgramsAndTools)
        names << QStringLiteral("tools");
    const QDir top(root);
    QList<SourceFile> sources;
    for (const QString& name : names) {
        QStringList paths;
        QDirIterator it(top.filePath(name), {QStringLiteral("*.cpp"), QStringLiteral("*.h")}, QDir::Files,
                        QDirIterator::Subdirectories);
        while (it.hasNext())
            paths << it.next();
        paths.sort();
        for (const QString& path : paths) {
            const QString relative = top.relativeFilePath(path);
            if (relative.contains(QStringLiteral("/tests/")) ||
                (!withBenchmarks && relative.contains(QStringLiteral("/bench/"))))
                continue;
            SourceFile source{relative, QString(), false};
            QFile file(path);
            if (file.open(QIODevice::ReadOnly)) {
                source.text = QString::fromUtf8(file.readAll());
                source.read = true;
            }
            sources.append(source);
        }
    }
    return sources;
}

// Each line of the source that matches the pattern, as "file:line: text"; a source that could not
// be read is one such line saying so.
inline QStringList matchingLines(const SourceFile& source, const QRegularExpression& pattern)
{
    if (!source.read)
        return {source.path + QStringLiteral(": could not be read")};
    QStringList found;
    const QStringList lines = source.text.split(u'\n');
    for (qsizetype i = 0; i < lines.size(); ++i) {
        if (pattern.match(lines[i]).hasMatch())
            found << QStringLiteral("%1:%2: %3").arg(source.path).arg(i + 1).arg(lines[i].trimmed());
    }
    return found;
}

// The lines of the programs' sources below root (tests left out) that match the pattern, except in
// the files allowed.
inline QStringList linesMatching(const QString& root, const QRegularExpression& pattern,
                                 const QStringList& allowed = {})
{
    QStringList found;
    for (const SourceFile& source : programSources(root)) {
        if (!allowed.contains(source.path))
            found << matchingLines(source, pattern);
    }
    return found;
}

} // namespace qv::test
