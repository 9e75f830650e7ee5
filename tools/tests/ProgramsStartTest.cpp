// The four programs as built, started as an ordinary account on a network of their own, whatever
// TMPDIR and XDG_RUNTIME_DIR say: each reaches its first window, and the three that run once per
// desktop user take their lock, which a second start finds.
#include "common/HistoryDatabase.h"
#include "common/SingleInstance.h"
#include "tests/support/Accounts.h"
#include "tests/support/NetworkBuilder.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <algorithm>
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

using namespace Qt::StringLiterals;

namespace {

constexpr int StartMs = 60000;
// How long a started program is watched after its first window for a message box that follows.
constexpr int SettleMs = 1500;
// Qt's log of the windows it paints names each by its class: "... update request to
// corvanta::frmCenter(0x..." for the console's main window, "QMessageBox" for a message.
const QByteArray PaintingLog = "qt.widgets.painting";

QString accountName(uid_t uid)
{
    const struct passwd* entry = ::getpwuid(uid);
    return entry ? QFile::decodeName(entry->pw_name) : QString::number(uid);
}

// Gives path and everything below it to the account, when the test may.
void giveTree(const QString& path, uid_t user, gid_t group)
{
    if (!qv::test::asSuperUser())
        return;
    ASSERT_EQ(::lchown(QFile::encodeName(path).constData(), user, group), 0) << path.toStdString();
    const QFileInfo info(path);
    if (!info.isDir() || info.isSymLink())
        return;
    for (const QString& name :
         QDir(path).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot))
        giveTree(path + u'/' + name, user, group);
}

// A program started as the ordinary account, with everything it printed so far.
struct Started
{
    std::unique_ptr<QProcess> process;
    QByteArray output;

    // Reads what it printed until done() holds, it ends or ms have passed.
    void watch(const std::function<bool()>& done, int ms)
    {
        QElapsedTimer waited;
        waited.start();
        while (!done() && process->state() == QProcess::Running && waited.elapsed() < ms) {
            process->waitForReadyRead(50);
            output += process->readAll();
        }
        output += process->readAll();
    }
    bool painted(const QByteArray& windowClass) const
    {
        return output.contains(QByteArray("update request to " + windowClass + '('));
    }
};

class ProgramsStartTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_root.isValid());
        ASSERT_EQ(::chmod(QFile::encodeName(m_root.path()).constData(), 0755), 0);
        m_network = std::make_unique<qv::NetworkBuilder>(m_root.path());
        ASSERT_TRUE(m_network->writeIniFiles().ok());
        ASSERT_TRUE(m_network->writeUsers(qv::NetworkBuilder::demoUsers()).ok());
        ASSERT_TRUE(m_network->writeDemoLogCheck().ok()); // Vexlor's key, without which it says it has none
        ASSERT_TRUE(qv::CreateHistoryDatabase(m_network->netDir() + u"TALYDATA.MDB"_s).ok());
        for (const QString& folder : {home(), session(), deepSession(), locked()})
            ASSERT_TRUE(QDir().mkpath(folder));
        giveTree(m_root.path(), qv::test::OrdinaryAccount::user(), qv::test::OrdinaryAccount::group());
        for (const QString& folder : {session(), deepSession()})
            ASSERT_EQ(::chmod(QFile::encodeName(folder).constData(), 0700), 0);
        // A folder the account may not write: the super-user's, or its own without a write bit.
        ASSERT_EQ(::chown(QFile::encodeName(locked()).constData(), ::geteuid(), ::getegid()), 0);
        ASSERT_EQ(::chmod(QFile::encodeName(locked()).constData(), 0555), 0);
        // The programs as built, with the files the build puts beside them, in the network's
        // program folder: each finds its INIPATH.TXT, and the others, beside itself. They are
        // linked, not given to the account: a link is the built file itself.
        const QDir built(QStringLiteral(QV_BUILD_DIR "/bin"));
        for (const QString& name : built.entryList(QDir::Files)) {
            const QString placed = m_network->programDir() + name;
            if (QFileInfo::exists(placed))
                continue;
            const QByteArray source = QFile::encodeName(built.filePath(name));
            if (::link(source.constData(), QFile::encodeName(placed).constData()) != 0) {
                ASSERT_TRUE(QFile::copy(built.filePath(name), placed)) << name.toStdString();
            }
        }
        if (qv::test::asSuperUser())
            m_setpriv = QStandardPaths::findExecutable(u"setpriv"_s);
    }

    QString path(const QString& name) const { return m_root.path() + u'/' + name; }
    QString home() const { return path(u"home"_s); }
    QString session() const { return path(u"session"_s); }
    // A runtime folder whose path is 200 characters long.
    QString deepSession() const
    {
        const QString deep = path(u"deep/"_s);
        return deep + QString(std::max<qsizetype>(1, 200 - deep.size()), u's');
    }
    QString locked() const { return path(u"locked"_s); }

    // The program started as the ordinary account in the environment env.
    Started start(const QString& program, const QProcessEnvironment& env)
    {
        Started started{std::make_unique<QProcess>(), {}};
        started.process->setProcessEnvironment(env);
        started.process->setWorkingDirectory(home());
        started.process->setProcessChannelMode(QProcess::MergedChannels);
        const QString executable = m_network->programDir() + program;
        if (qv::test::asSuperUser())
            started.process->start(m_setpriv, {u"--reuid=%1"_s.arg(qv::test::Nobody),
                                               u"--regid=%1"_s.arg(qv::test::NoGroup), u"--clear-groups"_s,
                                               u"--"_s, executable});
        else
            started.process->start(executable, QStringList());
        EXPECT_TRUE(started.process->waitForStarted()) << started.process->errorString().toStdString();
        return started;
    }

    static void end(Started& started)
    {
        started.process->kill();
        started.process->waitForFinished();
    }

    // Starts the program with TMPDIR missing, not writable and empty, each with and without the
    // session's runtime folder: it paints its first window (windowClass) and no message box; with
    // a lock (lockName without ".lock"), it takes it in the session's runtime folder, else in the
    // account's own folder in /tmp, and a second start finds it running and ends at once.
    void startsWhateverTheTemporaryFolderIs(const QString& program, const QByteArray& windowClass,
                                            const QString& lockName = QString())
    {
        if (qv::test::asSuperUser() && m_setpriv.isEmpty())
            GTEST_SKIP() << "the super-user starts the programs as an ordinary account through setpriv, "
                            "which is not installed";
        const QString ownFolder = u"/tmp/runtime-"_s + accountName(qv::test::OrdinaryAccount::user());
        const struct
        {
            const char* name;
            QString tmpdir;
        } temporaryFolders[] = {
            {"TMPDIR names a missing folder", path(u"missing"_s)},
            {"TMPDIR names a folder the account may not write", locked()},
            {"TMPDIR is empty", QString()},
        };
        // The session's runtime folder: none, a short one, one as deep as a path of 200 characters
        // (too deep for a socket's name beside the lock), the last with one temporary folder only.
        const struct
        {
            const char* name;
            QString folder;
        } sessions[] = {
            {", outside a session", QString()},
            {", in a session", session()},
            {", in a session of a deep folder", deepSession()},
        };
        for (const auto& temporary : temporaryFolders) {
            for (const auto& runtime : sessions) {
                if (runtime.folder == deepSession() && !temporary.tmpdir.isEmpty())
                    continue;
                const bool inSession = !runtime.folder.isEmpty();
                SCOPED_TRACE(std::string(temporary.name) + runtime.name);
                QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
                env.insert(u"QT_QPA_PLATFORM"_s, u"offscreen"_s);
                env.insert(u"HOME"_s, home());
                env.insert(u"XDG_CONFIG_HOME"_s, home() + u"/.config"_s);
                env.insert(u"TMPDIR"_s, temporary.tmpdir);
                if (inSession)
                    env.insert(u"XDG_RUNTIME_DIR"_s, runtime.folder);
                else
                    env.remove(u"XDG_RUNTIME_DIR"_s);
                // Where the account's copy listens (a deep folder's socket lies in a folder of the
                // account's own).
                const QString socket = [&] {
                    const qv::test::OrdinaryAccount ordinary;
                    return qv::instanceSocketPath(inSession ? runtime.folder : ownFolder, lockName + u".lock"_s);
                }();
                if (!lockName.isEmpty())
                    QFile::remove(socket); // a killed run's
                QProcessEnvironment logged = env;
                logged.insert(u"QT_LOGGING_RULES"_s, QString::fromLatin1(PaintingLog + "=true"));

                Started first = start(program, logged);
                const auto shown = [&] { return first.painted(windowClass) || first.painted("QMessageBox"); };
                first.watch(shown, StartMs);
                first.watch([] { return false; }, SettleMs);
                EXPECT_EQ(first.process->state(), QProcess::Running) << first.output.toStdString();
                if (first.output.contains(PaintingLog)) {
                    EXPECT_TRUE(first.painted(windowClass)) << first.output.toStdString();
                    EXPECT_FALSE(first.painted("QMessageBox")) << first.output.toStdString();
                } else {
                    ADD_FAILURE() << "Qt logged no painting, so the window shown cannot be told: "
                                  << first.output.toStdString();
                }
                if (!lockName.isEmpty() && QFileInfo::exists(socket)) {
                    Started second = start(program, env);
                    EXPECT_TRUE(second.process->waitForFinished(StartMs)) << "the second start did not end";
                    EXPECT_EQ(second.process->exitCode(), 0);
                    EXPECT_EQ(first.process->state(), QProcess::Running);
                    end(second);
                } else if (!lockName.isEmpty()) {
                    ADD_FAILURE() << "no lock was taken: " << socket.toStdString() << " is not there";
                }
                end(first);
            }
        }
    }

    // A short temporary folder of the test's own, wherever the project lies: the built programs
    // are linked into it when it is on the build's file system, else copied.
    QTemporaryDir m_root;
    std::unique_ptr<qv::NetworkBuilder> m_network;
    QString m_setpriv;
};

TEST_F(ProgramsStartTest, TheConsoleStartsWhateverTheTemporaryFolderIs)
{
    startsWhateverTheTemporaryFolderIs(u"corvanta"_s, "corvanta::frmCenter", u"corvanta"_s);
}

TEST_F(ProgramsStartTest, TessaronStartsWhateverTheTemporaryFolderIs)
{
    startsWhateverTheTemporaryFolderIs(u"tessaron"_s, "tessaron::frmPellaxis");
}

TEST_F(ProgramsStartTest, PellaxisStartsWhateverTheTemporaryFolderIs)
{
    startsWhateverTheTemporaryFolderIs(u"pellaxis"_s, "pellaxis::frmManager", u"pellaxis"_s);
}

TEST_F(ProgramsStartTest, VexlorStartsWhateverTheTemporaryFolderIs)
{
    startsWhateverTheTemporaryFolderIs(u"vexlor"_s, "vexlor::frmPellaxis", u"vexlor"_s);
}

} // namespace
