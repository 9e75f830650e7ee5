// What every program does before its first window, as an ordinary account, whatever TMPDIR and
// XDG_RUNTIME_DIR say: the check of the database library and the lock that keeps a second copy
// from running.
#include "common/SingleInstance.h"
#include "common/files/DatabaseFiles.h"
#include "common/ui/RunOnce.h"
#include "tests/support/Accounts.h"
#include "tests/support/FileBytes.h"
#include "tests/support/TestPrompter.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <optional>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace {

// Sets an environment variable (or removes it, for nullopt) while it lives.
class ScopedVariable
{
public:
    ScopedVariable(const char* name, const std::optional<QByteArray>& value)
        : m_name(name), m_was(qEnvironmentVariableIsSet(name) ? std::optional(qgetenv(name)) : std::nullopt)
    {
        set(value);
    }
    ~ScopedVariable() { set(m_was); }
    ScopedVariable(const ScopedVariable&) = delete;
    ScopedVariable& operator=(const ScopedVariable&) = delete;

private:
    void set(const std::optional<QByteArray>& value)
    {
        if (value)
            qputenv(m_name, *value);
        else
            qunsetenv(m_name);
    }
    const char* m_name;
    std::optional<QByteArray> m_was;
};

void makeFolder(const QString& path, uid_t owner, gid_t group, mode_t mode)
{
    ASSERT_TRUE(QDir().mkpath(path)) << path.toStdString();
    const QByteArray name = QFile::encodeName(path);
    if (qv::test::asSuperUser()) {
        ASSERT_EQ(::chown(name.constData(), owner, group), 0) << path.toStdString();
    }
    ASSERT_EQ(::chmod(name.constData(), mode), 0) << path.toStdString();
}

QString accountName(uid_t uid)
{
    const struct passwd* entry = ::getpwuid(uid);
    return entry ? QFile::decodeName(entry->pw_name) : QString::number(uid);
}

class ProgramStartTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        // The account below reaches its folders through this one.
        ASSERT_EQ(::chmod(QFile::encodeName(m_dir.path()).constData(), 0755), 0);
    }
    QString path(const QString& name) const { return m_dir.path() + u'/' + name; }

    QTemporaryDir m_dir;
};

// TMPDIR missing, not writable or empty, with and without a runtime folder of the session: each
// program passes the database library's check without a word, takes its lock (in the session's
// runtime folder, else in a folder of the account's own in the temporary folder, /tmp when TMPDIR
// names none that can hold it), and a second start finds the first running, never a lock it cannot
// make.
TEST_F(ProgramStartTest, TheProgramsStartWhateverTheTemporaryFolderIs)
{
    const uid_t account = qv::test::OrdinaryAccount::user();
    const gid_t group = qv::test::OrdinaryAccount::group();
    const QString ownFolder = u"/runtime-"_s + accountName(account);
    makeFolder(path(u"locked"_s), ::geteuid(), ::getegid(), 0555);
    makeFolder(path(u"session"_s), account, group, 0700);
    makeFolder(path(u"shared"_s), ::geteuid(), ::getegid(), 01777);
    const bool otherAccountsFolder = qv::test::asSuperUser();
    if (otherAccountsFolder) // what another account made at the name in a shared temporary folder
        makeFolder(path(u"shared"_s) + ownFolder, 0, 0, 0777);
    if (HasFatalFailure())
        return;
    const struct
    {
        const char* name;
        QByteArray tmpdir;
        QString runtime; // where the lock is made without a session's runtime folder
    } temporaryFolders[] = {
        {"TMPDIR names a missing folder", QFile::encodeName(path(u"missing"_s)), u"/tmp"_s + ownFolder},
        {"TMPDIR names a folder the account may not write", QFile::encodeName(path(u"locked"_s)),
         u"/tmp"_s + ownFolder},
        {"TMPDIR is empty", QByteArray(), u"/tmp"_s + ownFolder},
        {"TMPDIR holds the account's own folder", QFile::encodeName(path(u"shared"_s)),
         otherAccountsFolder ? u"/tmp"_s + ownFolder : path(u"shared"_s) + ownFolder},
    };
    const QString lockName = u"program-start-%1.lock"_s.arg(::getpid());
    for (const auto& temporary : temporaryFolders) {
        for (const bool session : {false, true}) {
            SCOPED_TRACE(std::string(temporary.name) + (session ? ", in a session" : ", outside a session"));
            const ScopedVariable tmpdir("TMPDIR", temporary.tmpdir);
            const ScopedVariable runtime("XDG_RUNTIME_DIR",
                                         session ? std::optional(QFile::encodeName(path(u"session"_s)))
                                                 : std::nullopt);
            const qv::test::OrdinaryAccount ordinary;
            const qv::Status checked = qv::checkDatabaseFileRules();
            EXPECT_TRUE(checked.ok()) << checked.error().toStdString();

            const QString folder = qv::runtimeFolder();
            EXPECT_EQ(folder, session ? path(u"session"_s) : temporary.runtime);
            qv::TestPrompter prompter;
            auto first = qv::runOnce(folder, lockName, u"Corvanta"_s, prompter);
            ASSERT_TRUE(first.ok()) << first.error().toStdString();
            EXPECT_NE(first.value(), nullptr);
            auto second = qv::runOnce(folder, lockName, u"Corvanta"_s, prompter);
            ASSERT_TRUE(second.ok()) << second.error().toStdString();
            EXPECT_EQ(second.value(), nullptr);
            EXPECT_EQ(prompter.messageTexts(), QStringList());
            struct stat own{};
            ASSERT_EQ(::lstat(QFile::encodeName(folder).constData(), &own), 0);
            EXPECT_TRUE(S_ISDIR(own.st_mode));
            EXPECT_EQ(own.st_uid, account);
            EXPECT_EQ(own.st_mode & 077, 0u) << "a runtime folder no other account may enter";
        }
    }
}

// A lock that cannot be made (its folder cannot be made, or may not be written) is said as such,
// naming it and why, and the program does not start; it is never taken for another copy running.
TEST_F(ProgramStartTest, ALockThatCannotBeMadeIsSaidAsSuch)
{
    qv::test::writeBytes(path(u"a file"_s), "not a folder");
    makeFolder(path(u"locked"_s), ::geteuid(), ::getegid(), 0555);
    // Another account's folder closed to others (as the super-user: its own, entered as nobody).
    makeFolder(path(u"other's"_s), ::geteuid(), ::getegid(), 0700);
    if (HasFatalFailure())
        return;
    // Where the folder is the super-user's, the account below is another one.
    const QString whose = qv::test::asSuperUser() ? u" (it is account %1's)"_s.arg(accountName(::geteuid()))
                                                  : QString();
    const struct
    {
        const char* name;
        QString folder;
        QString reason;
        bool asAnotherAccount;
    } cases[] = {
        {"a folder below a file", path(u"a file/run"_s), path(u"a file/run"_s) + u": Not a directory"_s, false},
        {"a folder the account may not write", path(u"locked"_s),
         path(u"locked"_s) + u": Permission denied"_s + whose, false},
        {"a missing folder in a folder the account may not write", path(u"locked/run/deeper"_s),
         path(u"locked/run/deeper"_s) + u" is missing and cannot be made: "_s + path(u"locked"_s) +
             u": Permission denied"_s + whose,
         false},
        {"another account's folder", path(u"other's"_s), path(u"other's"_s) + u": Permission denied"_s + whose,
         true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.asAnotherAccount && !qv::test::asSuperUser())
            continue; // no other account's folder can be made
        const qv::test::OrdinaryAccount ordinary;
        qv::TestPrompter prompter;
        auto started = qv::runOnce(c.folder, u"vexlor.lock"_s, u"Vexlor"_s, prompter);
        EXPECT_FALSE(started.ok());
        ASSERT_EQ(prompter.messages().size(), 1);
        EXPECT_EQ(prompter.messages()[0].kind, qv::PromptKind::Critical);
        const QString says = u"Vexlor cannot start. The lock file %1/vexlor.lock, which keeps a second copy "
                             u"of the program from running for this desktop user, cannot be made: %2. Set "
                             u"XDG_RUNTIME_DIR or TMPDIR to a folder of your own that you may write, and "
                             u"start Vexlor again."_s.arg(c.folder, c.reason);
        EXPECT_EQ(prompter.messages()[0].text.toStdString(), says.toStdString());
    }
}

} // namespace
