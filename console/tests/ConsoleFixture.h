#pragma once

#include "Corvanta1.h"
#include "common/TextFile.h"
#include "frmCenter.h"
#include "tests/support/NetworkBuilder.h"
#include "tests/support/OpenStatementCheck.h"
#include "tests/support/PipeDeadline.h"
#include "tests/support/TestPrompter.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <unistd.h>

namespace corvanta::test {

using namespace Qt::StringLiterals;

// A LAST.INI as the workstation program writes it, with a comment and keys the console does not
// know.
inline QStringList sampleLastIni()
{
    return {
        u"; written by the workstation"_s,
        u"[MAIN]"_s,
        u"LEVELS=5"_s,
        u"WINDOWCOLOR=DARK BLUE"_s,
        u"TIMECOLOR=RED"_s,
        u"ICONSTARTUP=yes"_s,
        u"PERSISTANT=yes"_s,
        u"STARTWINDOWS=YES"_s,
        u"ALWAYSONTOP=YES"_s,
        u"LOG=NO"_s,
        u"RESTSECS=Y"_s,
        u"MANDATORY1=YES"_s,
        u"MANDATORY2=yes"_s,
        u"KALIMBO=/srv/packs/STRETCH2.KMB"_s,
        u"STRETCHMINUTES=45"_s,
        u"ALLOWANCESECONDS=12.5"_s,
        u"PWVER=7.1"_s,
        u"HOTKEY=F11"_s,
        u"[MESSAGES]"_s,
        u"BACKCOLOR=YELLOW"_s,
        u"[KEYBOARD]"_s,
        u"WORK=25"_s,
        u"REST=900"_s,
        u"WARN1=30"_s,
        u"[MOUSE]"_s,
        u"WORK=12"_s,
        u"[SOUNDS]"_s,
        u"SOUNDOFF=Yes"_s,
    };
}

// What can stand where the console writes a file of its own in NETDIR instead of an ordinary file
// of its own: a symbolic or a hard link to the user database at master, a named pipe, a folder.
// make() puts it at path; the refusal reads path + why.
struct NotOwnFileCase
{
    const char* name;
    std::function<void()> make;
    QString why;
};
inline QList<NotOwnFileCase> notOwnFileCases(const QString& master, const QString& path)
{
    return {
        {"symbolic link", [=] { ASSERT_TRUE(QFile::link(master, path)); }, u" is a link to "_s + master},
        {"hard link",
         [=] {
             ASSERT_EQ(::link(QFile::encodeName(master).constData(), QFile::encodeName(path).constData()), 0);
         },
         u" is the site's user database"_s},
        {"named pipe", [=] { qv::test::makePipe(path); }, u" is a named pipe, not a file"_s},
        {"folder", [=] { ASSERT_TRUE(QDir().mkpath(path)); }, u" is a folder"_s},
    };
}

// A network in a temporary folder and a console started on it.
class ConsoleFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_root.isValid());
        network = std::make_unique<qv::NetworkBuilder>(m_root.path());
        ASSERT_TRUE(network->writeIniFiles().ok());
        context.programDir = network->programDir();
        context.prompter = &prompter;
        context.runtimeFolder = QString(m_root.path() + u"/run"_s);
        context.now = [] { return QDateTime(QDate(2002, 3, 14), QTime(9, 5)); };
        context.fallbackIniDir = m_root.path() + u"/fallback/"_s;
    }

    // Users 1..n with last names User01.., the given free slots among them.
    QList<qv::UserRecord> users(int count, const QList<int>& freeNumbers = {}) const
    {
        QList<qv::UserRecord> slots;
        for (int n = 1; n <= count; ++n) {
            qv::UserRecord r;
            if (!freeNumbers.contains(n)) {
                r.lastName = u"User%1"_s.arg(n, 2, 10, QChar(u'0'));
                r.firstName = u"First%1"_s.arg(n);
                r.userId = u"ID%1"_s.arg(n, 4, 10, QChar(u'0'));
            }
            slots << r;
        }
        return slots;
    }

    void writeFile(const QString& path, const QStringList& lines = {u""_s})
    {
        QDir().mkpath(QFileInfo(path).absolutePath());
        ASSERT_TRUE(qv::writeTextLines(path, lines).ok()) << path.toStdString();
    }

    // Center.<code> in the program folder: title "Korvanta", text n reads "t<n>" (texts 115 to
    // 130, the colour names, show upper-cased as "T115" ...).
    void writeConsoleLanguage(const QString& code)
    {
        QStringList file{u"\"Sans\""_s, u"1,\"Corvanta\",\"Korvanta\""_s};
        for (int n = 2; n <= 215; ++n)
            file << u"%1,\"en\",\"t%1\""_s.arg(n);
        writeFile(context.programDir + u"Center."_s + code, file);
    }

    QString qvnetIni() const { return network->iniDir() + u"QVNET.INI"_s; }
    QString lastIni(int user) const { return network->userFolder(user) + u"LAST.INI"_s; }

    // Runs the program entry; null on a start-up failure.
    frmCenter* start()
    {
        module = std::make_unique<Corvanta1>(context);
        window = Main(*module);
        qv::test::expectNoOpenStatement();
        return window.get();
    }

    QString tempPath() const { return m_root.path(); }

    QTemporaryDir m_root;
    std::unique_ptr<qv::NetworkBuilder> network;
    qv::TestPrompter prompter;
    qv::AppContext context;
    std::unique_ptr<Corvanta1> module;
    std::unique_ptr<frmCenter> window;
};

} // namespace corvanta::test
