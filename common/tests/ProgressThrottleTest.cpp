#include "common/ProgressThrottle.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QSemaphore>
#include <QTest>
#include <QThread>
#include <gtest/gtest.h>
#include <memory>
#include <algorithm>
#include <vector>

using namespace Qt::StringLiterals;

namespace {

// What the window's thread was shown: each channel's values in the order shown.
struct Shown
{
    std::vector<int> status;
    std::vector<int> percent;
};

// A worker that reports far more often than a window can show: the window's thread is shown a
// report at most every interval (and the last ones when the job ends), each channel's latest;
// nothing is lost at the end.
TEST(ThrottledProgress, AJobThatReportsEveryStepIsShownItsLatestAtMostEveryInterval)
{
    constexpr int Steps = 300000;
    qv::ThrottledProgress throttled;
    Shown shown;
    enum
    {
        Status,
        Percent,
    };
    QElapsedTimer clock;
    clock.start();
    std::unique_ptr<QThread> worker(QThread::create([&] {
        for (int step = 1; step <= Steps; ++step) {
            throttled.post(Percent, [&shown, step] { shown.percent.push_back(step); });
            if (step % 1000 == 0)
                throttled.post(Status, [&shown, step] { shown.status.push_back(step); });
        }
    }));
    QEventLoop loop;
    QObject::connect(worker.get(), &QThread::finished, &loop, &QEventLoop::quit);
    worker->start();
    loop.exec();
    worker->wait();
    throttled.flush();
    const qint64 elapsed = clock.elapsed();

    ASSERT_FALSE(shown.percent.empty());
    EXPECT_EQ(shown.percent.back(), Steps);
    EXPECT_EQ(shown.status.back(), Steps);
    EXPECT_TRUE(std::is_sorted(shown.percent.begin(), shown.percent.end()));
    // One flush every interval at most (timers may fire a little early), and the last one.
    const size_t most = size_t(elapsed / (qv::ProgressIntervalMs * 9 / 10)) + 3;
    EXPECT_LE(shown.percent.size(), most) << elapsed << " ms";
    EXPECT_LE(shown.status.size(), most) << elapsed << " ms";
}

// A job that reports once and then works on for long still shows that report, without waiting for
// a later one or for its end.
TEST(ThrottledProgress, AReportFollowedBySilenceIsShownWithinTheInterval)
{
    qv::ThrottledProgress throttled;
    QSemaphore ended;
    QStringList shown;
    std::unique_ptr<QThread> worker(QThread::create([&] {
        throttled.post(0, [&shown] { shown << u"first"_s; });
        throttled.post(0, [&shown] { shown << u"second"_s; });
        ended.acquire(); // the job works on
    }));
    worker->start();
    QTRY_COMPARE_WITH_TIMEOUT(shown.size(), qsizetype(1), 10000);
    EXPECT_EQ(shown, QStringList{u"second"_s});
    ended.release();
    worker->wait();
    throttled.flush();
    EXPECT_EQ(shown, QStringList{u"second"_s}) << "nothing waits once shown";
}

TEST(ProgressThrottle, IsDueAtFirstAndThenOncePerInterval)
{
    qv::ProgressThrottle throttle;
    EXPECT_TRUE(throttle.due());
    EXPECT_FALSE(throttle.due());
    QThread::msleep(qv::ProgressIntervalMs + 5);
    EXPECT_TRUE(throttle.due());
    EXPECT_FALSE(throttle.due());
}

} // namespace
