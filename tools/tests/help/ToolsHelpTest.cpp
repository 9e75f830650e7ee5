// Every command-line tool, the scripts of tools/ and the developer programs as built: --help and -h
// print its usage and end it with 0, an option it does not know is refused with its usage and a
// status other than 0, and neither writes anything (a script neither builds nor installs first).
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// Every entry below root with its size and time: two equal snapshots mean nothing was written.
QMap<QString, QString> snapshot(const QString& root)
{
    QMap<QString, QString> entries;
    QDirIterator it(root, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        entries[path] = u"%1 %2"_s.arg(it.fileInfo().size()).arg(it.fileInfo().lastModified().toMSecsSinceEpoch());
    }
    return entries;
}

// The scripts of tools/: its executable files.
QStringList scripts()
{
    QStringList found;
    const QDir tools(QStringLiteral(QV_SOURCE_DIR "/tools"));
    for (const QFileInfo& file : tools.entryInfoList(QDir::Files | QDir::Executable, QDir::Name))
        found << file.filePath();
    return found;
}

QStringList programs()
{
    return QStringLiteral(QV_TOOL_PROGRAMS).split(u'|', Qt::SkipEmptyParts);
}

class ToolsHelp : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_root.isValid());
        ASSERT_TRUE(m_log.isValid());
        for (const char* folder : {"work", "home", "tmp", "bin"})
            ASSERT_TRUE(QDir().mkpath(m_root.filePath(QString::fromLatin1(folder))));
        // What a script would build, install or write with: each only notes that it was called.
        for (const char* command : {"cmake", "ninja", "apt-get", "sudo", "dpkg-query", "git", "sqlite3", "mktemp"}) {
            QFile fake(m_root.filePath(u"bin/"_s + QString::fromLatin1(command)));
            ASSERT_TRUE(fake.open(QIODevice::WriteOnly));
            fake.write("#!/bin/sh\necho \"$0 $*\" >>'" + QFile::encodeName(m_log.filePath(u"called"_s)) +
                       "'\nexit 1\n");
            fake.close();
            ASSERT_TRUE(fake.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
        }
    }

    struct Run
    {
        int status = -1;
        QString out;
        QString err;
    };

    Run run(const QString& tool, const QStringList& args) const
    {
        QProcess process;
        QProcessEnvironment env;
        env.insert(u"PATH"_s, m_root.filePath(u"bin"_s) + u":/usr/bin:/bin"_s);
        env.insert(u"HOME"_s, m_root.filePath(u"home"_s));
        env.insert(u"TMPDIR"_s, m_root.filePath(u"tmp"_s));
        env.insert(u"XDG_DATA_HOME"_s, m_root.filePath(u"home/data"_s));
        env.insert(u"XDG_CONFIG_HOME"_s, m_root.filePath(u"home/config"_s));
        env.insert(u"QV_BUILD"_s, m_root.filePath(u"build"_s));
        env.insert(u"QT_QPA_PLATFORM"_s, u"offscreen"_s);
        env.insert(u"LC_ALL"_s, u"C.UTF-8"_s);
        process.setProcessEnvironment(env);
        process.setWorkingDirectory(m_root.filePath(u"work"_s));
        process.start(tool, args);
        Run result;
        if (!process.waitForFinished(30000)) {
            process.kill();
            process.waitForFinished();
            ADD_FAILURE() << tool.toStdString() << " did not end";
            return result;
        }
        result.status = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
        result.out = QString::fromLocal8Bit(process.readAllStandardOutput());
        result.err = QString::fromLocal8Bit(process.readAllStandardError());
        return result;
    }

    // The commands a script ran of those that build, install or write, one line each.
    QString called() const
    {
        QFile log(m_log.filePath(u"called"_s));
        return log.open(QIODevice::ReadOnly) ? QString::fromLocal8Bit(log.readAll()) : QString();
    }

    // --help, -h and an unknown option for each tool.
    void answersHelpAndRefusesWhatItDoesNotKnow(const QStringList& tools)
    {
        ASSERT_FALSE(tools.isEmpty());
        const QMap<QString, QString> before = snapshot(m_root.path());
        for (const QString& tool : tools) {
            SCOPED_TRACE(tool.toStdString());
            const Run help = run(tool, {u"--help"_s});
            EXPECT_EQ(help.status, 0) << help.err.toStdString();
            const QString usage = help.out.section(u'\n', 0, 0);
            EXPECT_FALSE(usage.trimmed().isEmpty()) << "no usage printed";
            const Run h = run(tool, {u"-h"_s});
            EXPECT_EQ(h.status, 0) << h.err.toStdString();
            EXPECT_EQ(h.out, help.out);
            for (const QStringList& args : {QStringList{u"--frobnicate"_s}, QStringList{u"--frobnicate"_s, u"x"_s}}) {
                const Run refused = run(tool, args);
                EXPECT_NE(refused.status, 0) << refused.out.toStdString();
                EXPECT_NE(refused.status, -1) << "it crashed";
                const QString said = refused.err + refused.out;
                EXPECT_TRUE(said.contains(u"--frobnicate"_s)) << said.toStdString();
                if (usage.startsWith(u"usage: "_s)) { // Google Benchmark's own help has no such line
                    EXPECT_TRUE(said.contains(usage.section(u' ', 0, 1))) << said.toStdString();
                }
            }
            EXPECT_EQ(snapshot(m_root.path()), before) << "it wrote something";
            EXPECT_EQ(called(), QString()) << "it ran a command";
            QFile::remove(m_log.filePath(u"called"_s));
        }
    }

    QTemporaryDir m_root;
    QTemporaryDir m_log;
};

TEST_F(ToolsHelp, EveryScriptAnswersHelpBeforeItBuildsAndRefusesAnUnknownOption)
{
    answersHelpAndRefusesWhatItDoesNotKnow(scripts());
    // The README's test command and CI's call of it keep taking no arguments; one is refused.
    const Run extra = run(QStringLiteral(QV_SOURCE_DIR "/tools/test"), {u"extra"_s});
    EXPECT_EQ(extra.status, 2);
    EXPECT_TRUE(extra.err.contains(u"too many arguments"_s)) << extra.err.toStdString();
}

TEST_F(ToolsHelp, EveryProgramAnswersHelpAndRefusesAnUnknownOption)
{
    answersHelpAndRefusesWhatItDoesNotKnow(programs());
    // Every developer program built in build/tools is one of them.
    const QStringList listed = programs();
    const QDir built(QStringLiteral(QV_BUILD_DIR "/tools"));
    for (const QFileInfo& file : built.entryInfoList({u"qv-*"_s}, QDir::Files | QDir::Executable))
        EXPECT_TRUE(listed.contains(file.absoluteFilePath())) << file.fileName().toStdString() << " is not tested";
}

// A value that is not a whole number, an option without its value and a missing argument are
// refused with the usage before anything is written; so is a demo network's folder named like an
// option.
TEST_F(ToolsHelp, AWrongValueOrAMissingArgumentIsRefused)
{
    const QString build = QFileInfo(programs().value(0)).absolutePath(); // build/tools
    const QMap<QString, QString> before = snapshot(m_root.path());
    const struct
    {
        const char* name;
        QString tool;
        QStringList args;
        QString says;
    } cases[] = {
        {"a count that is no number",
         build + u"/qv-bench-loader"_s,
         {u"--users"_s, u"many"_s},
         u"--users needs a whole number"_s},
        {"an option without its value",
         build + u"/qv-bench-loader"_s,
         {u"--users"_s},
         u"--users needs a value"_s},
        {"no folder", build + u"/qv-demo-network"_s, {}, u"too few arguments"_s},
        {"two folders and one more",
         build + u"/qv-demo-network"_s,
         {u"a"_s, u"b"_s, u"c"_s},
         u"too many arguments"_s},
        {"a script's count that is no number",
         QStringLiteral(QV_SOURCE_DIR "/tools/bench-loader"),
         {u"--days=many"_s},
         u"--days needs a whole number"_s},
        {"a script without its folder",
         QStringLiteral(QV_SOURCE_DIR "/tools/demo-network"),
         {},
         u"too few arguments"_s},
        // A count below 1 is named as the option given, never as one the tool does not take.
        {"a count below 1",
         build + u"/qv-load-network"_s,
         {u"--users"_s, u"-5"_s, u"net"_s},
         u"--users needs 1 or more, not -5"_s},
        {"rounds below the benchmark's 2",
         build + u"/qv-bench-loader"_s,
         {u"--rounds=1"_s},
         u"--rounds needs 2 or more, not 1"_s},
        // Each form of the loader takes its own options: one of the other would be passed over.
        {"a generated network's days for a load",
         build + u"/qv-load-network"_s,
         {u"net"_s, u"--days"_s, u"3"_s},
         u"--days is taken with --generate only"_s},
        {"a day for the generated network",
         build + u"/qv-load-network"_s,
         {u"--generate"_s, u"net"_s, u"--today"_s, u"2026-11-30"_s},
         u"--today is not taken with --generate"_s},
        {"a date with text after it",
         build + u"/qv-load-network"_s,
         {u"net"_s, u"--today"_s, u"2026-11-30junk"_s},
         u"--today needs a date yyyy-MM-dd, not \"2026-11-30junk\""_s},
        {"a day no month has",
         build + u"/qv-load-network"_s,
         {u"--today=2026-02-30"_s, u"net"_s},
         u"--today needs a date yyyy-MM-dd"_s},
        // After "--" everything is an argument.
        {"an option after --",
         build + u"/qv-load-network"_s,
         {u"net"_s, u"--"_s, u"--update"_s},
         u"too many arguments"_s},
        {"a script's count below 1",
         QStringLiteral(QV_SOURCE_DIR "/tools/compare-loads"),
         {u"--users=-5"_s},
         u"--users needs 1 or more, not -5"_s},
        {"a script's count of 0",
         QStringLiteral(QV_SOURCE_DIR "/tools/compare-loads"),
         {u"--days"_s, u"0"_s},
         u"--days needs 1 or more, not 0"_s},
        {"a script's option after --",
         QStringLiteral(QV_SOURCE_DIR "/tools/compare-loads"),
         {u"HEAD"_s, u"--"_s, u"--users=3"_s},
         u"too many arguments"_s},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const Run refused = run(c.tool, c.args);
        EXPECT_EQ(refused.status, 2);
        EXPECT_TRUE(refused.err.contains(c.says)) << refused.err.toStdString();
        EXPECT_FALSE(refused.err.section(u'\n', 0, 0).contains(u"--rounds"_s) &&
                     !c.says.contains(u"--rounds"_s))
            << refused.err.toStdString();
        EXPECT_TRUE(refused.err.contains(u"usage: "_s)) << refused.err.toStdString();
    }
    EXPECT_EQ(snapshot(m_root.path()), before) << "something was written";
    EXPECT_EQ(called(), QString()) << "a command was run";
}

// A script that reads its own options takes them in either form the usage check accepts: the
// "=" form is an option, never the commit compare-loads compares with; a commit that is not there
// is refused before anything is made in the temporary folder.
TEST_F(ToolsHelp, AScriptTakesItsOptionsInEitherForm)
{
    const QMap<QString, QString> before = snapshot(m_root.path());
    const Run refused =
        run(QStringLiteral(QV_SOURCE_DIR "/tools/compare-loads"), {u"--users=3"_s, u"--days"_s, u"2"_s});
    EXPECT_EQ(refused.status, 2) << refused.err.toStdString();
    EXPECT_TRUE(refused.err.contains(u"compare-loads: 53df541 names no commit"_s))
        << refused.err.toStdString();
    EXPECT_TRUE(called().contains(u"rev-parse --verify --quiet 53df541^{commit}"_s))
        << called().toStdString();
    EXPECT_FALSE(called().contains(u"--users=3"_s)) << called().toStdString();
    EXPECT_FALSE(called().contains(u"mktemp"_s)) << called().toStdString();
    EXPECT_EQ(snapshot(m_root.path()), before) << "something was written";
}

} // namespace
