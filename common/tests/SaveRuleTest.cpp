// The one rule of every save, append and cut-back outside NETDIR (common/files/FolderWalk.h): only an
// ordinary file at the name is written, a link only when it and the file it leads to are the running
// account's own, and everything else is refused, named, and left as it stood, with all it leads to.
#include "TempFolder.h"
#include "common/IniFile.h"
#include "common/ListInput.h"
#include "common/TextFile.h"
#include "common/files/FileReplacement.h"
#include "common/files/FolderWalk.h"
#include "common/files/OwnFiles.h"
#include "common/files/Paths.h"
#include "tests/support/Accounts.h"
#include "tests/support/PipeDeadline.h"
#include "tests/support/StandingAtName.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <functional>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace {

// One way the programs write a file of their program or settings folder, given its path and a
// file to copy from.
struct Writer
{
    const char* name;
    std::function<qv::Status(const QString& path, const QString& source)> run;
    bool cut = false; // a cut-back, which words its refusal as a cut
};

const Writer Writers[] = {
    {"replacement", [](const QString& path, const QString&) { return qv::replaceFileBytes(path, "new\r\n"); }},
    {"streamed replacement",
     [](const QString& path, const QString&) {
         return qv::writeFileWith(path, [](QIODevice& device) {
             return device.write("streamed\r\n") == 10 ? qv::Status() : qv::Status::failure(device.errorString());
         });
     }},
    {"text lines", [](const QString& path, const QString&) { return qv::writeTextLines(path, {u"line"_s}); }},
    {"list file",
     [](const QString& path, const QString&) { return qv::ListWriter().text(u"stamp"_s).endLine().save(path); }},
    {"settings value",
     [](const QString& path, const QString&) { return qv::IniFile(path).write(u"MAIN"_s, u"DISKLOC"_s, u"/x"_s); }},
    {"settings section",
     [](const QString& path, const QString&) {
         return qv::IniFile(path).replaceWithSection(u"Main"_s, {{u"Main"_s, u"Type"_s, u"3"_s}});
     }},
    {"copy", [](const QString& path, const QString& source) { return qv::copyFileKeepTime(source, path); }},
    {"move onto it",
     [](const QString& path, const QString& source) {
         const QString moved = source + u".moved"_s;
         if (!QFile::copy(source, moved))
             return qv::Status::failure(u"the test could not copy "_s + source);
         const qv::Status done = qv::moveFile(moved, path);
         QFile::remove(moved);
         return done;
     }},
    {"append", [](const QString& path, const QString&) { return qv::appendFileBytes(path, "added\r\n"); }},
    {"append lines", [](const QString& path, const QString&) { return qv::appendTextLines(path, {u"added"_s}); }},
    {"appender",
     [](const QString& path, const QString&) {
         auto file = qv::FileAppender::open(path);
         if (!file)
             return file.status();
         if (const qv::Status appended = file.value().append("piece\r\n", true); !appended)
             return appended;
         return file.value().close();
     }},
    {"cut back",
     [](const QString& path, const QString&) {
         qv::AppendPoint point;
         point.path = path;
         point.length = 0;
         return qv::cutBack(point);
     },
     true},
    {"own-file cut back",
     [](const QString& path, const QString&) { return qv::cutBackOwnFile(qv::OwnAppendPoint{path, 0, 0, 0}); },
     true},
};

class SaveRule : public ::testing::Test
{
protected:
    void SetUp() override
    {
        program = dir.mkdir(u"program"_s) + u'/';
        elsewhere = dir.mkdir(u"elsewhere"_s);
        source = dir.write(u"source.txt"_s, "copied\r\n");
    }

    TempFolder dir;
    QString program;   // a program or settings folder
    QString elsewhere; // where a link at a name there leads
    QString source;
};

TEST_F(SaveRule, WhatIsNoFileOfThisAccountIsRefusedNamedAndLeftAsItStood)
{
    for (const qv::test::StandingCase& c : qv::test::standingCases()) {
        for (const Writer& writer : Writers) {
            SCOPED_TRACE(std::string(c.name) + ", " + writer.name);
            const QString path = program + u"QVNET.INI"_s;
            const qv::test::StandingAtName standing(c.at, path, elsewhere);
            const qv::test::PipeDeadline deadline(standing.pipes());
            const qv::Status written = writer.run(path, source);
            ASSERT_FALSE(written.ok());
            const QString said = writer.cut ? path + u" back to its old length: it is "_s + standing.kind()
                                            : standing.refusal();
            EXPECT_TRUE(written.error().contains(said)) << written.error().toStdString();
            EXPECT_TRUE(standing.changes().isEmpty()) << standing.changes().join(u'\n').toStdString();
            EXPECT_EQ(QDir(program).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot),
                      QStringList{u"QVNET.INI"_s});
        }
    }
}

// A link of the account's own to its own file elsewhere (an administrator's dotfiles folder) is
// written through, the file replaced where it stands and the link kept; so is a chain of such
// links. A link of another account's on the way is refused.
TEST_F(SaveRule, ALinkOfTheAccountsOwnToItsOwnFileIsWrittenWhereTheFileStands)
{
    const QString file = dir.write(u"dotfiles/QVNET.INI"_s, "[MAIN]\r\nNETDIR=/srv/qv/\r\n");
    const QString path = program + u"QVNET.INI"_s;
    const QString hop = dir.path(u"dotfiles/current.ini"_s);
    ASSERT_TRUE(QFile::link(file, hop));
    for (const QString& leadsTo : {file, hop}) {
        SCOPED_TRACE(leadsTo.toStdString());
        ASSERT_TRUE(QFile::link(leadsTo, path));
        EXPECT_TRUE(qv::IniFile(path).write(u"MAIN"_s, u"DISKLOC"_s, u"/media/disk"_s).ok());
        EXPECT_TRUE(qv::appendTextLines(path, {u"; kept"_s}).ok());
        EXPECT_EQ(dir.read(u"dotfiles/QVNET.INI"_s), "[MAIN]\r\nNETDIR=/srv/qv/\r\nDISKLOC=/media/disk\r\n; kept\r\n");
        EXPECT_EQ(QFile::symLinkTarget(path), leadsTo);
        EXPECT_EQ(QDir(program).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
                  QStringList{u"QVNET.INI"_s});
        ASSERT_TRUE(qv::replaceFileBytes(path, "[MAIN]\r\nNETDIR=/srv/qv/\r\n").ok());
        QFile::remove(path);
    }
    if (!qv::test::asSuperUser())
        return;
    // The same chain with its middle link another account's.
    ASSERT_EQ(::lchown(QFile::encodeName(hop).constData(), qv::test::Nobody, qv::test::NoGroup), 0);
    ASSERT_TRUE(QFile::link(hop, path));
    const qv::Status refused = qv::replaceFileBytes(path, "new\r\n");
    EXPECT_EQ(refused.error(), path + u" is a link to "_s + hop + u"; nothing was written, as "_s + hop +
                                   u" on its way is a link that belongs to nobody, not to root, which runs this "
                                   u"program."_s);
    EXPECT_EQ(dir.read(u"dotfiles/QVNET.INI"_s), "[MAIN]\r\nNETDIR=/srv/qv/\r\n");
}

// A folder at the name is refused by every writer as well, in its own words.
TEST_F(SaveRule, AFolderAtTheNameIsNamedAFolder)
{
    const QString path = dir.mkdir(u"program/Tessaron.SET"_s);
    for (const Writer& writer : Writers) {
        SCOPED_TRACE(writer.name);
        const qv::Status written = writer.run(path, source);
        ASSERT_FALSE(written.ok());
        EXPECT_TRUE(written.error().contains(path + (writer.cut ? u" back to its old length"_s : QString()) +
                                             u": it is a folder"_s))
            << written.error().toStdString();
        EXPECT_TRUE(QFileInfo(path).isDir());
    }
}

} // namespace
