#include "common/SingleInstance.h"

#include <QDir>
#include <QFile>
#include <QLockFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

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
    ASSERT_TRUE(QDir().mkpath(folder()));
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

} // namespace
