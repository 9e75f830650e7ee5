// Every save, append and cut-back goes through the one rule of saves (qv::WriteTarget,
// common/files/FolderWalk.h), which looks at what stands at the name before anything is opened for
// writing: these checks read the programs' sources and name each place that writes a file some other
// way (an open for writing of a name that may already stand, a rename over a name, a cut, a Qt or
// standard-library file writer), so that no write bypasses the rule.
#include "tests/support/ProgramSources.h"

#include <QRegularExpression>
#include <QStringList>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// A way of writing a file past the rule, and the files where it is the rule's own work.
struct Bypass
{
    const char* what;
    QRegularExpression pattern;
    QStringList allowed; // the places that carry out the rule, each with its reason below
    bool exclusiveCreateAllowed = false; // a match that makes a new file with O_EXCL is none
};

// The line of text that holds the character at.
qsizetype lineOf(const QString& text, qsizetype at)
{
    return text.left(at).count(u'\n') + 1;
}

const QList<Bypass>& bypasses()
{
    static const QList<Bypass> list = {
        // An open for writing that may reach what already stands at the name: only an exclusive
        // create (O_CREAT | O_EXCL, which meets nothing that stands there, a link included) may be
        // written anywhere. FolderWalk.cpp opens a file the rule looked at, through O_PATH.
        {"an open for writing of a name that may already stand",
         QRegularExpression(u"\\b(open|openat|creat)\\s*\\([^;]*\\b(O_WRONLY|O_RDWR|O_APPEND|O_TRUNC)\\b[^;]*;"_s),
         {u"common/files/FolderWalk.cpp"_s},
         true},
        // A rename over a name: the rule's replacement and move put a file in place of a file alone;
        // a database built aside is judged by the rule before it takes its name, and SQLite's side
        // files go by the databases' own rule; the job's claim is moved aside to a fresh name of its
        // own.
        {"a rename over a name",
         QRegularExpression(u"(::rename(at2?)?\\s*\\(|std::filesystem::rename|QFile::rename|QDir\\(\\)\\.rename|\\bQFile\\s*\\([^)]*\\)\\.rename)"_s),
         {u"common/files/FileReplacement.cpp"_s, u"common/files/FolderWalk.cpp"_s,
          u"common/files/DatabaseFiles.cpp"_s, u"common/Database.cpp"_s, u"builder/JobClaim.cpp"_s}},
        // A cut of a file's length: an append's cut-back cuts the file it went to, as the rule found it.
        {"a cut of a file", QRegularExpression(u"::f?truncate\\s*\\("_s),
         {u"common/files/FileReplacement.cpp"_s, u"common/files/OwnFiles.cpp"_s}},
        // The writers of Qt and the standard library open the name as it stands.
        {"a file writer that opens the name as it stands",
         QRegularExpression(u"QSaveFile|\\bofstream\\b|\\bfopen\\s*\\(|QFile::copy|std::filesystem::copy|"
                            u"QFile::(WriteOnly|ReadWrite|Append)|QPdfWriter\\s*(\\w+\\s*)?\\(\\s*[^&\\s)]"_s),
         {}},
    };
    return list;
}

// An open of a Qt device for writing, unless the device is a buffer in memory or the replacement's
// own device.
QStringList deviceWrites(const qv::test::SourceFile& source)
{
    static const QRegularExpression open(u"(\\w+)\\s*(\\.|->|::)\\s*open\\s*\\([^;]*QIODevice::(WriteOnly|ReadWrite|Append)"_s);
    QStringList found;
    for (auto it = open.globalMatch(source.text); it.hasNext();) {
        const QRegularExpressionMatch match = it.next();
        const QString object = match.captured(1);
        const bool buffer = source.text.contains(QRegularExpression(u"QBuffer\\s+"_s + object + u"\\b"_s));
        const bool replacementDevice = source.path == u"common/files/FileReplacement.cpp"_s && object == u"QIODevice"_s;
        if (!buffer && !replacementDevice)
            found << u"%1:%2: a device opened for writing past the rule"_s.arg(source.path).arg(
                lineOf(source.text, match.capturedStart()));
    }
    return found;
}

TEST(WriteRule, NoWriteOfAFileBypassesTheRuleOfSaves)
{
    const QList<qv::test::SourceFile> sources =
        qv::test::programSources(QStringLiteral(QV_SOURCE_DIR));
    ASSERT_GT(sources.size(), 100) << "the sources were not found under " << QV_SOURCE_DIR;
    for (const Bypass& bypass : bypasses())
        ASSERT_TRUE(bypass.pattern.isValid()) << bypass.what << ": " << bypass.pattern.errorString().toStdString();
    QStringList found;
    for (const qv::test::SourceFile& source : sources) {
        EXPECT_TRUE(source.read) << source.path.toStdString();
        // Comments say how files are written; only code writes them.
        QString code = source.text;
        code.replace(QRegularExpression(u"//[^\\n]*"_s), QString());
        for (const Bypass& bypass : bypasses()) {
            if (bypass.allowed.contains(source.path))
                continue;
            for (auto it = bypass.pattern.globalMatch(code); it.hasNext();) {
                const QRegularExpressionMatch match = it.next();
                if (bypass.exclusiveCreateAllowed && match.captured(0).contains(u"O_EXCL"_s))
                    continue;
                found << u"%1:%2: %3"_s.arg(source.path).arg(lineOf(code, match.capturedStart())).arg(
                    QString::fromUtf8(bypass.what));
            }
        }
        found << deviceWrites(qv::test::SourceFile{source.path, code, true});
    }
    EXPECT_TRUE(found.isEmpty()) << found.join(u'\n').toStdString();
}

// Qt's printer dialog opens the file it prints into for writing as the user confirms it (making
// it, or waiting for good on a named pipe), before the program can judge the name: every printer
// dialog of the programs leaves that choice out, and a PDF file is chosen in the save dialog.
TEST(WriteRule, NoPrinterDialogOffersToPrintIntoAFile)
{
    const QList<qv::test::SourceFile> sources = qv::test::programSources(QStringLiteral(QV_SOURCE_DIR));
    static const QRegularExpression dialog(u"\\bQPrintDialog\\s+\\w+\\s*[({]|\\bnew\\s+QPrintDialog\\b"_s);
    static const QRegularExpression noFile(
        u"setOption\\s*\\(\\s*QAbstractPrintDialog::PrintToFile\\s*,\\s*false\\s*\\)"_s);
    QStringList found;
    qsizetype dialogs = 0;
    for (const qv::test::SourceFile& source : sources) {
        QString code = source.text;
        code.replace(QRegularExpression(u"//[^\\n]*"_s), QString());
        for (auto it = dialog.globalMatch(code); it.hasNext();) {
            const QRegularExpressionMatch match = it.next();
            ++dialogs;
            // The option is set on the dialog before it is shown, a few lines below.
            if (!noFile.match(code.mid(match.capturedStart(), 600)).hasMatch())
                found << u"%1:%2: a printer dialog that offers to print into a file"_s.arg(source.path).arg(
                    lineOf(code, match.capturedStart()));
        }
    }
    EXPECT_GT(dialogs, 0) << "no printer dialog was found in the sources";
    EXPECT_TRUE(found.isEmpty()) << found.join(u'\n').toStdString();
}

} // namespace
