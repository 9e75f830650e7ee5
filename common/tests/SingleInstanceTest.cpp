#include "common/SingleInstance.h"
#include "tests/support/Accounts.h"
#include "tests/support/PlantedLocks.h"
#include "tests/support/PlantedRuntime.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>
#include <QTemporaryDir>
#include <algorithm>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <vector>

using namespace Qt::StringLiterals;

namespace {

class SingleInstanceTest : public ::testing::Test
{
protected:
    void SetUp() override { ASSERT_TRUE(m_dir.isValid()); }
    QString folder() const { return m_dir.path() + u"/run"_s; }
    // The lock lockName in folder(): null when another copy holds it.
    std::unique_ptr<qv::SingleInstance> acquire(const QString& lockName) const
    {
        auto acquired = qv::SingleInstance::acquire(folder(), lockName);
        EXPECT_TRUE(acquired.ok()) << acquired.error().toStdString();
        return acquired ? std::move(acquired).value() : nullptr;
    }
    QTemporaryDir m_dir;
};

TEST_F(SingleInstanceTest, OneCopyPerLockAndALaterStartBringsItToTheFront)
{
    std::unique_ptr<qv::SingleInstance> first = acquire(u"a.lock"_s);
    ASSERT_NE(first, nullptr);
    int shown = 0;
    first->setOnShow([&shown] { ++shown; });
    EXPECT_EQ(acquire(u"a.lock"_s), nullptr);
    EXPECT_NE(acquire(u"b.lock"_s), nullptr)
        << "another program runs beside it";

    EXPECT_TRUE(qv::showRunningInstance(folder(), u"a.lock"_s));
    EXPECT_EQ(shown, 1);
    EXPECT_TRUE(qv::showRunningInstance(folder(), u"a.lock"_s));
    EXPECT_EQ(shown, 2);

    // Once it has ended nothing answers, and the next start runs.
    first.reset();
    EXPECT_FALSE(qv::showRunningInstance(folder(), u"a.lock"_s));
    EXPECT_NE(acquire(u"a.lock"_s), nullptr);
}

TEST_F(SingleInstanceTest, LeftoversOfAnEndedCopyAndACopyThatCannotBeAsked)
{
    // A copy that ended without cleaning up left its socket file: the next copy listens anew.
    ASSERT_EQ(::mkdir(QFile::encodeName(folder()).constData(), 0700), 0);
    QFile leftover(folder() + u"/a.socket"_s);
    ASSERT_TRUE(leftover.open(QIODevice::WriteOnly));
    leftover.close();
    EXPECT_FALSE(qv::showRunningInstance(folder(), u"a.lock"_s));
    {
        std::unique_ptr<qv::SingleInstance> copy = acquire(u"a.lock"_s);
        ASSERT_NE(copy, nullptr);
        EXPECT_TRUE(qv::showRunningInstance(folder(), u"a.lock"_s));
    }

    // A lock held by a copy that does not listen: no second copy, and asking it fails.
    QLockFile held(folder() + u"/c.lock"_s);
    ASSERT_TRUE(held.tryLock(0));
    EXPECT_EQ(acquire(u"c.lock"_s), nullptr);
    EXPECT_FALSE(qv::showRunningInstance(folder(), u"c.lock"_s));
}

// However deep the runtime folder a desktop gives, a later start reaches the running copy: the
// socket's name stays within the 106 bytes a unix socket's name holds as Qt listens (past them
// the socket cannot be listened on), and copies of two deep runtime folders do not answer for each
// other.
TEST_F(SingleInstanceTest, ALaterStartReachesTheCopyWhateverTheRuntimeFolderDepth)
{
    const QString base = m_dir.path() + u"/"_s;
    // The folder's path length, then the socket's name beside the lock ("<folder>/a.socket").
    const auto folderOf = [&base](int length, QChar fill) {
        return base + QString(std::max<qsizetype>(1, length - base.size()), fill);
    };
    const struct
    {
        const char* name;
        QString folder;
    } cases[] = {
        {"a short folder", base + u"run"_s},
        {"the socket's name at 106 bytes", folderOf(106 - 9, u'a')},
        {"the socket's name at 107 bytes", folderOf(107 - 9, u'b')},
        {"the socket's name at 108 bytes", folderOf(108 - 9, u'e')},
        {"a folder of 200 characters", folderOf(200, u'c')},
        {"another folder of 200 characters", folderOf(200, u'd')},
    };
    std::vector<std::unique_ptr<qv::SingleInstance>> running;
    std::vector<int> shown(std::size(cases), 0);
    for (size_t i = 0; i < std::size(cases); ++i) {
        const auto& c = cases[i];
        SCOPED_TRACE(c.name);
        const QString socket = qv::instanceSocketPath(c.folder, u"a.lock"_s);
        EXPECT_LE(QFile::encodeName(socket).size(), 106) << socket.toStdString();
        auto acquired = qv::SingleInstance::acquire(c.folder, u"a.lock"_s);
        ASSERT_TRUE(acquired.ok()) << acquired.error().toStdString();
        ASSERT_NE(acquired.value(), nullptr) << "a lock of another runtime folder is another copy's";
        acquired.value()->setOnShow([&shown, i] { ++shown[i]; });
        running.push_back(std::move(acquired).value());
        EXPECT_TRUE(QFileInfo::exists(socket));
    }
    for (size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(cases[i].name);
        EXPECT_TRUE(qv::showRunningInstance(cases[i].folder, u"a.lock"_s));
        std::vector<int> expected(std::size(cases), 0);
        std::fill_n(expected.begin(), i + 1, 1);
        EXPECT_EQ(shown, expected);
    }
    running.clear();
    for (const auto& c : cases)
        EXPECT_FALSE(qv::showRunningInstance(c.folder, u"a.lock"_s)) << c.name;
}

// A runtime folder that another account may write (one of its own, or this account's left open)
// holds nothing this account trusts: a socket there that answers is never asked, and no lock is
// made there; the refusal names the folder, whose it is and what to remove.
TEST_F(SingleInstanceTest, AFolderOtherAccountsMayWriteIsNeverAskedNorLockedIn)
{
    const struct
    {
        const char* name;
        uid_t owner;
        QString why; // in the lock's refusal, after the folder and whose it is
    } cases[] = {
        {"this account's, open to every account", ::geteuid(), u"'s, but other accounts may write in it (mode 0777): remove it."_s},
        {"another account's", 23456, u"'s, not "_s},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.owner != ::geteuid() && !qv::test::asSuperUser())
            continue; // no other account's folder can be made
        const QString open = m_dir.path() + u"/open-"_s + QString::number(c.owner);
        const qv::test::PlantedRuntimeFolder planted(open, u"a.lock"_s, c.owner, false, true);
        EXPECT_FALSE(qv::showRunningInstance(open, u"a.lock"_s));
        EXPECT_EQ(planted.asked(), 0);
        auto acquired = qv::SingleInstance::acquire(open, u"a.lock"_s);
        ASSERT_FALSE(acquired.ok());
        EXPECT_TRUE(acquired.error().contains(open + u" is "_s)) << acquired.error().toStdString();
        EXPECT_TRUE(acquired.error().contains(c.why)) << acquired.error().toStdString();
        EXPECT_FALSE(QFileInfo::exists(open + u"/a.lock"_s));
    }
}

// What stands at the lock's name in the account's own runtime folder is looked at before it is
// opened and judged: a running copy's lock is held (a second start ends); what provably is no
// running copy's is replaced, saying what it was; a lock that names a live process of this
// machine, a copy on another machine, or that cannot be read is kept, named with what it says.
// The shapes are planted as an ordinary account, which cannot read a file of mode 0.
TEST_F(SingleInstanceTest, WhatStandsAtTheLocksNameIsJudgedBeforeItIsOpened)
{
    ASSERT_EQ(::chmod(QFile::encodeName(m_dir.path()).constData(), 0755), 0);
    ASSERT_EQ(::mkdir(QFile::encodeName(folder()).constData(), 0700), 0);
    ASSERT_EQ(::chown(QFile::encodeName(folder()).constData(), qv::test::OrdinaryAccount::user(),
                      qv::test::OrdinaryAccount::group()),
              0);
    const qv::test::OrdinaryAccount ordinary;
    const QString lock = folder() + u"/a.lock"_s;
    for (const qv::test::LockShapeCase& c : qv::test::lockShapes()) {
        SCOPED_TRACE(c.name);
        qv::test::PlantedLock planted(c.shape, lock);
        if (HasFailure())
            return;
        qv::HeldLock held;
        auto acquired = qv::SingleInstance::acquire(folder(), u"a.lock"_s, &held);
        ASSERT_TRUE(acquired.ok()) << acquired.error().toStdString();
        const std::unique_ptr<qv::SingleInstance> taken = std::move(acquired).value();
        switch (c.outcome) {
        case qv::test::LockOutcome::Replaced:
            ASSERT_NE(taken, nullptr) << held.why.toStdString();
            EXPECT_TRUE(taken->replaced().contains(planted.says()))
                << taken->replaced().toStdString() << "\n" << planted.says().toStdString();
            EXPECT_TRUE(planted.takenByThisProcess());
            break;
        case qv::test::LockOutcome::Runs:
            EXPECT_EQ(taken, nullptr);
            EXPECT_TRUE(held.byRunningCopy);
            EXPECT_TRUE(planted.standsAsPlanted());
            break;
        case qv::test::LockOutcome::Kept:
            EXPECT_EQ(taken, nullptr);
            EXPECT_FALSE(held.byRunningCopy);
            EXPECT_TRUE(held.why.startsWith(planted.says()))
                << held.why.toStdString() << "\n" << planted.says().toStdString();
            EXPECT_TRUE(planted.standsAsPlanted());
            break;
        }
    }
}

} // namespace
