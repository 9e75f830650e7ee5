// What every program does before its first window, as an ordinary account, whatever TMPDIR and
// XDG_RUNTIME_DIR say: the check of the database library and the lock that keeps a second copy
// from running.
#include "common/SingleInstance.h"
#include "common/files/DatabaseFiles.h"
#include "common/ui/RunOnce.h"
#include "tests/support/Accounts.h"
#include "tests/support/FileBytes.h"
#include "tests/support/PlantedRuntime.h"
#include "tests/support/TestPrompter.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSysInfo>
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

            const QString folder = qv::runtimeFolder().path;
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

// A lock that cannot be made (its folder cannot be made, is not the account's alone, or may not be
// written) is said as such, naming it and why, and the program does not start; it is never taken
// for another copy running.
TEST_F(ProgramStartTest, ALockThatCannotBeMadeIsSaidAsSuch)
{
    qv::test::writeBytes(path(u"a file"_s), "not a folder");
    makeFolder(path(u"locked"_s), ::geteuid(), ::getegid(), 0555);
    // Another account's folder closed to others (as the super-user: its own, entered as nobody).
    makeFolder(path(u"other's"_s), ::geteuid(), ::getegid(), 0700);
    if (HasFatalFailure())
        return;
    // Where the folder is the super-user's, the account below is another one.
    const bool another = qv::test::asSuperUser();
    const QString whose = another ? u" (it is account %1's)"_s.arg(accountName(::geteuid())) : QString();
    const QString notOwn = u" is account %1's, not %2's: remove it, as account %1 or the super-user"_s.arg(
        accountName(::geteuid()), accountName(qv::test::OrdinaryAccount::user()));
    const struct
    {
        const char* name;
        QString folder;
        QString reason;
        bool asAnotherAccount;
    } cases[] = {
        {"a folder below a file", path(u"a file/run"_s),
         path(u"a file/run"_s) + u" is missing and cannot be made: "_s + path(u"a file"_s) + u": Not a directory"_s +
             whose,
         false},
        {"a folder the account may not write", path(u"locked"_s),
         path(u"locked"_s) + (another ? notOwn : u": Permission denied"_s), false},
        {"a missing folder in a folder the account may not write", path(u"locked/run/deeper"_s),
         path(u"locked/run/deeper"_s) + u" is missing and cannot be made: "_s + path(u"locked"_s) +
             u": Permission denied"_s + whose,
         false},
        {"another account's folder", path(u"other's"_s), path(u"other's"_s) + notOwn, true},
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

// Another account's folder at the name of a runtime folder, with a lock of a running process or
// a socket that answers: the program keeps its guard in a folder of its own (in the account's
// home when the temporary folders hold none), or, where every folder tried is another account's,
// says so, naming each folder, its owner and what to remove, and starts without the guard. It
// never says that it already runs, and never ends without a word.
TEST_F(ProgramStartTest, AnotherAccountsRuntimeFolderNeverKeepsTheProgramFromStarting)
{
    if (!qv::test::asSuperUser())
        GTEST_SKIP() << "only the super-user can make a folder of another account";
    constexpr uid_t Other = 23456;
    const uid_t account = qv::test::OrdinaryAccount::user();
    const QString lockName = u"pellaxis.lock"_s;
    const QString own = u"/runtime-"_s + accountName(account);
    makeFolder(path(u"tmp"_s), 0, 0, 01777);
    makeFolder(path(u"var-tmp"_s), 0, 0, 01777);
    makeFolder(path(u"home"_s), account, qv::test::OrdinaryAccount::group(), 0755);
    if (HasFatalFailure())
        return;
    const QList<qv::RuntimeCandidate> candidates = {
        {path(u"tmp"_s) + own, path(u"tmp"_s)},
        {path(u"var-tmp"_s) + own, path(u"var-tmp"_s)},
        {path(u"home/.cache/Quorvane/runtime-"_s) + QSysInfo::machineHostName(), path(u"home"_s)},
    };
    const struct
    {
        const char* name;
        qsizetype planted; // the candidates, first to last, made another account's
        bool lock;
        bool socket;
    } cases[] = {
        {"the temporary folders' with a lock held", 2, true, false},
        {"the temporary folders' with a socket that answers", 2, false, true},
        {"the temporary folders' with both", 2, true, true},
        {"every one, with both", 3, true, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        for (const qv::RuntimeCandidate& candidate : candidates)
            QDir(candidate.folder).removeRecursively();
        std::vector<std::unique_ptr<qv::test::PlantedRuntimeFolder>> planted;
        for (qsizetype i = 0; i < c.planted; ++i)
            planted.push_back(
                std::make_unique<qv::test::PlantedRuntimeFolder>(candidates[i].folder, lockName, Other, c.lock, c.socket));
        if (HasFatalFailure())
            return;
        qv::TestPrompter prompter;
        const qv::test::OrdinaryAccount ordinary;
        const qv::RuntimeFolder runtime = qv::runtimeFolder(candidates);
        auto started = qv::runOnce(runtime, lockName, u"Pellaxis"_s, prompter);
        ASSERT_TRUE(started.ok()) << started.error().toStdString();
        ASSERT_NE(started.value(), nullptr) << "the program ended: " << prompter.messageTexts().join(u" | "_s).toStdString();
        for (const auto& folder : planted)
            EXPECT_EQ(folder->asked(), 0) << "the start asked another account's socket";
        for (const QString& text : prompter.messageTexts())
            EXPECT_NE(text, qv::alreadyRunningMessage(u"Pellaxis"_s));
        if (c.planted < candidates.size()) {
            EXPECT_EQ(runtime.path, candidates.last().folder);
            EXPECT_TRUE(started.value()->guarded());
            EXPECT_EQ(prompter.messageTexts(), QStringList());
            struct stat at{};
            ASSERT_EQ(::lstat(QFile::encodeName(runtime.path).constData(), &at), 0);
            EXPECT_EQ(at.st_uid, account);
            EXPECT_EQ(at.st_mode & 07777, 0700u);
            // The guard works: a second start finds the first and brings it to the front.
            auto second = qv::runOnce(runtime, lockName, u"Pellaxis"_s, prompter);
            ASSERT_TRUE(second.ok()) << second.error().toStdString();
            EXPECT_EQ(second.value(), nullptr);
            EXPECT_EQ(prompter.messageTexts(), QStringList());
        } else {
            EXPECT_EQ(runtime.path, QString());
            EXPECT_FALSE(started.value()->guarded());
            ASSERT_EQ(prompter.messages().size(), 1);
            const qv::RecordedPrompt said = prompter.messages().constFirst();
            EXPECT_EQ(said.kind, qv::PromptKind::Exclamation);
            for (const qv::RuntimeCandidate& candidate : candidates)
                EXPECT_TRUE(said.text.contains(candidate.folder + u" is account 23456's"_s)) << said.text.toStdString();
            EXPECT_TRUE(said.text.contains(u"remove it, as account 23456 or the super-user"_s)) << said.text.toStdString();
            EXPECT_TRUE(said.text.startsWith(u"Pellaxis starts without the lock that keeps a second copy of it from running"_s))
                << said.text.toStdString();
        }
    }
    for (const qv::RuntimeCandidate& candidate : candidates)
        QDir(candidate.folder).removeRecursively();
}

// Only a folder the start makes is given its mode (0700, whatever the umask). One that was there
// keeps its mode: the account's own closed to others is taken as it is; one that others may
// enter, list or write (a home folder that XDG_RUNTIME_DIR names) is passed over with the reason,
// for the next candidate, or, as the only one, said when the program starts without its lock.
TEST_F(ProgramStartTest, OnlyAFolderTheStartMakesIsGivenItsMode)
{
    const uid_t account = qv::test::OrdinaryAccount::user();
    const gid_t group = qv::test::OrdinaryAccount::group();
    const QString own = path(u"own"_s);
    makeFolder(own, account, group, 0755);
    if (HasFatalFailure())
        return;
    const QString is = u" is %1's, but other accounts may "_s.arg(accountName(account));
    const struct
    {
        const char* name;
        int mode;     // -1: missing, made by the start
        mode_t umask; // the start's
        QString why;  // after the folder, when it is passed over
    } cases[] = {
        {"the account's own, closed to others", 0700, 022, QString()},
        {"the account's own, closed to others and to itself for writing", 0500, 022, QString()},
        {"the account's own that others may enter (a home folder)", 0755, 022,
         is + u"enter it (mode 0755): it is left as it is and not used."_s},
        {"the account's own that its group may enter", 0710, 022,
         is + u"enter it (mode 0710): it is left as it is and not used."_s},
        {"the account's own that others may list", 0704, 022,
         is + u"list it (mode 0704): it is left as it is and not used."_s},
        {"the account's own that others may write", 0777, 022,
         is + u"write in it (mode 0777): remove it."_s},
        {"missing, under a umask that leaves it open", -1, 0, QString()},
        {"missing, under a umask that closes it to the account too", -1, 0277, QString()},
    };
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString folder = own + u"/case-%1"_s.arg(++n);
        const QString next = own + u"/next-%1"_s.arg(n);
        if (c.mode >= 0)
            makeFolder(folder, account, group, mode_t(c.mode));
        if (HasFatalFailure())
            return;
        const mode_t kept = mode_t(c.mode >= 0 ? c.mode : 0700);
        const auto modeOf = [](const QString& at) {
            struct stat info{};
            return ::lstat(QFile::encodeName(at).constData(), &info) == 0 ? info.st_mode & 07777 : mode_t(-1);
        };
        const qv::test::OrdinaryAccount ordinary;
        const mode_t was = ::umask(c.umask);
        const qv::RuntimeFolder only = qv::runtimeFolder({{folder, own}});
        const qv::RuntimeFolder either = qv::runtimeFolder({{folder, own}, {next, own}});
        ::umask(was);
        EXPECT_EQ(modeOf(folder), kept);
        if (c.why.isEmpty()) {
            EXPECT_EQ(only.path, folder) << only.whyNone.toStdString();
            EXPECT_EQ(either.path, folder);
            EXPECT_FALSE(QFileInfo::exists(next));
            continue;
        }
        EXPECT_EQ(only.path, QString());
        EXPECT_EQ(only.whyNone.toStdString(), QString(folder + c.why).toStdString());
        EXPECT_EQ(either.path, next);
        EXPECT_EQ(modeOf(next), 0700u);
        qv::TestPrompter prompter;
        auto started = qv::runOnce(only, u"pellaxis.lock"_s, u"Pellaxis"_s, prompter);
        ASSERT_TRUE(started.ok()) << started.error().toStdString();
        ASSERT_NE(started.value(), nullptr);
        EXPECT_FALSE(started.value()->guarded());
        ASSERT_EQ(prompter.messages().size(), 1);
        EXPECT_TRUE(prompter.messages()[0].text.contains(folder + c.why)) << prompter.messages()[0].text.toStdString();
        EXPECT_EQ(modeOf(folder), kept);
    }
}

// Outside a session, after the temporary folders, the account's own cache folder is tried.
TEST_F(ProgramStartTest, TheRuntimeFolderIsTriedInTheSessionThenTheTemporaryFoldersThenTheCache)
{
    const QString name = u"/runtime-"_s + accountName(::geteuid());
    const QString cache = u"/Quorvane/runtime-"_s + QSysInfo::machineHostName();
    const struct
    {
        const char* name;
        std::optional<QByteArray> session, tmpdir, cacheHome;
        QStringList folders;
        QString cacheBase;
    } cases[] = {
        {"outside a session, no TMPDIR", std::nullopt, std::nullopt, std::nullopt,
         {u"/tmp"_s + name, path(u"home/.cache"_s) + cache}, path(u"home"_s)},
        {"in a session, TMPDIR set, a cache folder named",
         QFile::encodeName(path(u"session"_s)), QFile::encodeName(path(u"temporary"_s)),
         QFile::encodeName(path(u"cache"_s)),
         {path(u"session"_s), path(u"temporary"_s) + name, u"/tmp"_s + name, path(u"cache"_s) + cache},
         path(u"cache"_s)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const ScopedVariable session("XDG_RUNTIME_DIR", c.session);
        const ScopedVariable tmpdir("TMPDIR", c.tmpdir);
        const ScopedVariable cacheHome("XDG_CACHE_HOME", c.cacheHome);
        const ScopedVariable home("HOME", QFile::encodeName(path(u"home"_s)));
        QStringList folders;
        for (const qv::RuntimeCandidate& candidate : qv::runtimeFolderCandidates())
            folders << candidate.folder;
        EXPECT_EQ(folders.join(u" | "_s).toStdString(), c.folders.join(u" | "_s).toStdString());
        EXPECT_EQ(qv::runtimeFolderCandidates().constLast().base.toStdString(), c.cacheBase.toStdString());
    }
}

} // namespace
