// Every file a program reads by name is read through the file layer's one reader (common/files/,
// readFileIfThere and the readers beside it), whose answer is the file, nothing at the name, or a
// refusal in its own words. A question asked first ("is there an ordinary file?") takes a folder, a
// named pipe, a device or a link that leads nowhere for nothing at all, and the program then keeps
// its default without a word. These checks read the programs' sources and name each such question
// outside the file layer that is not on the list below of those that stand before no read; and
// each refusal joined to the sentence after it without ending it first.
#include "tests/support/ProgramSources.h"

#include <QRegularExpression>
#include <QStringList>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// The questions of the kind: whether an ordinary file (or anything) stands at a name.
const QRegularExpression& existenceQuestion()
{
    static const QRegularExpression question(
        uR"(\bfileExists\(|QFile::exists\(|QFileInfo::exists\(|\.isFile\(\)|::access\()"_s);
    return question;
}

// A refusal's text followed at once by a sentence of its own: "<refusal> Corvanta is shown in
// English." (qv::thenSentence ends the refusal first).
const QRegularExpression& joinedSentence()
{
    static const QRegularExpression joined(
        uR"(\b(error\(\)|refusal|refused|unread|why)\s*\+=?\s*(u|QStringLiteral\()?"\s+([A-Z]|%))"_s);
    return joined;
}

// The questions that stand before no read of the file asked about, each with why.
struct Allowed
{
    const char* path;
    const char* code; // a piece of the line
    const char* why;
};

const Allowed AllowedQuestions[] = {
    {"common/Prompter.cpp", "fileExists(existing, true)", "a save dialog's question before replacing a file"},
    {"common/SingleInstance.cpp", "!QFileInfo::exists(above) && !QFileInfo(above).isSymLink()",
     "the nearest folder above a lock's folder that is there, made below"},
    {"common/UserDatabase.cpp", "QFileInfo::exists(path)", "a create refuses a name that is taken"},
    {"common/report/PreviewFiles.cpp", "QFileInfo::exists(folder)", "the folder a preview is written into"},
    {"common/GroupPane.cpp", "::access(path.constData(), W_OK)", "whether a group file may be written"},
    {"common/LogFiles.cpp", "entry && file.isFile()", "the size and time a listing gives a log"},
    {"common/Database.cpp", "QFileInfo(resolved).isFile()", "the database engine opens the file itself"},
    {"common/Database.cpp", "QFileInfo::exists(resolved)", "a create refuses a name that is taken"},
    {"console/LogArchive.cpp", "QFileInfo::exists(qv::resolvePath(folder + name))", "a backup's free name"},
    {"console/NetworkList.cpp", "QFileInfo::exists(logoTarget)", "the logo a network switch removes"},
    {"console/SystemUpgrade.cpp", "info.isFile() && !info.isSymLink()", "which of a disk's files are copied"},
    {"builder/JobClaim.cpp", "::access(QFile::encodeName(folder)", "whether NETDIR may be written"},
    {"builder/JobChecks.cpp", "::access(QFile::encodeName(db.path())", "whether a database may be written"},
    {"analysis/shell/ExportName.cpp", "!info.isFile()", "what an export would replace"},
    {"analysis/manager/ManagerOperations.cpp", "qv::fileExists(*path, true) &&", "a save's question before replacing"},
    {"analysis/manager/ManagerOperations.cpp", "path && qv::fileExists(*path, true)", "a delete's question"},
    {"analysis/manager/ManagerFiles.cpp", "!file.isFile() && !file.isSymLink()", "the files a delete removes"},
};

struct Found
{
    QString where; // path:line
    QString path;
    QString line;
};

// The lines of the sources that match pattern; the file layer itself, which answers the question,
// left out.
QList<Found> linesMatching(const QList<qv::test::SourceFile>& sources, const QRegularExpression& pattern)
{
    QList<Found> found;
    for (const qv::test::SourceFile& source : sources) {
        if (source.path.startsWith(u"common/files/"_s))
            continue;
        const QStringList lines = source.text.split(u'\n');
        for (qsizetype i = 0; i < lines.size(); ++i) {
            if (pattern.match(lines[i]).hasMatch())
                found.append({u"%1:%2"_s.arg(source.path).arg(i + 1), source.path, lines[i].trimmed()});
        }
    }
    return found;
}

const Allowed* allowedFor(const Found& found)
{
    for (const Allowed& allowed : AllowedQuestions) {
        if (found.path == QLatin1StringView(allowed.path) && found.line.contains(QLatin1StringView(allowed.code)))
            return &allowed;
    }
    return nullptr;
}

TEST(FileReadRule, TheChecksFindAQuestionBeforeAReadAndARefusalRunOn)
{
    const struct
    {
        const char* line;
        bool question;
        bool joined;
    } cases[] = {
        {R"(    if (qv::fileExists(path, true)) {)", true, false},
        {R"(    if (!QFile::exists(marker)) {)", true, false},
        {R"(    return QFileInfo::exists(qv::resolvePath(folder + name));)", true, false},
        {R"(    if (info.isFile() && !info.isSymLink()))", true, false},
        {R"(    if (::access(path.constData(), R_OK) == 0))", true, false},
        {R"(    const qv::NameLook look = qv::lookAtName(path);)", false, false},
        {R"(    const auto read = qv::readFileIfThere(path, qv::SettingsBound);)", false, false},
        {R"(        *unread = line.error() + u" Corvanta is shown in English."_s;)", false, true},
        {R"(    return refusal + u" Tessaron can run no job."_s;)", false, true},
        {R"(            refused += u" The report is shown without it."_s;)", false, true},
        {R"(    english.warning = code.error() + u" %1 is shown in English."_s.arg(programName);)", false, true},
        {R"(        *unread = qv::thenSentence(line.error(), u"Corvanta is shown in English."_s);)", false, false},
        {R"(    return why.error() + u"; it is not read."_s;)", false, false},
    };
    for (const auto& c : cases) {
        const QString line = QString::fromUtf8(c.line);
        EXPECT_EQ(existenceQuestion().match(line).hasMatch(), c.question) << c.line;
        EXPECT_EQ(joinedSentence().match(line).hasMatch(), c.joined) << c.line;
    }
}

TEST(FileReadRule, NoFileIsAskedAboutBeforeItIsRead)
{
    const QList<qv::test::SourceFile> sources = qv::test::programSources(QStringLiteral(QV_SOURCE_DIR));
    ASSERT_GT(sources.size(), 100) << "the sources were not found under " << QV_SOURCE_DIR;
    QStringList questions;
    QList<const Allowed*> used;
    for (const Found& found : linesMatching(sources, existenceQuestion())) {
        if (const Allowed* allowed = allowedFor(found))
            used.append(allowed);
        else
            questions << found.where + u": "_s + found.line;
    }
    EXPECT_TRUE(questions.isEmpty())
        << "asks whether a file is there instead of reading it (read it with readFileIfThere or the "
           "readers beside it, or look with qv::lookAtName):\n"
        << questions.join(u'\n').toStdString();
    // A question taken out of the code is taken off the list, so that the list cannot hide a new one.
    for (const Allowed& allowed : AllowedQuestions)
        EXPECT_TRUE(used.contains(&allowed)) << allowed.path << ": " << allowed.code << " is no longer there";
}

TEST(FileReadRule, NoRefusalRunsOnIntoTheNextSentence)
{
    const QList<qv::test::SourceFile> sources = qv::test::programSources(QStringLiteral(QV_SOURCE_DIR));
    ASSERT_GT(sources.size(), 100) << "the sources were not found under " << QV_SOURCE_DIR;
    QStringList joined;
    for (const Found& found : linesMatching(sources, joinedSentence()))
        joined << found.where + u": "_s + found.line;
    EXPECT_TRUE(joined.isEmpty()) << "a refusal joined to the next sentence without ending it (qv::thenSentence):\n"
                                  << joined.join(u'\n').toStdString();
}

} // namespace
