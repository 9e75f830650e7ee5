#include "common/Notices.h"

#include "common/files/DatabaseFiles.h"
#include "tests/support/TestPrompter.h"

#include <QCoreApplication>
#include <QThread>
#include <gtest/gtest.h>
#include <thread>

using namespace Qt::StringLiterals;

namespace {

// Notes on which thread each message box was shown.
class ThreadNotingPrompter : public qv::TestPrompter
{
public:
    int message(qv::PromptKind kind, const QString& title, const QString& text,
                qv::PromptButtons buttons = qv::PromptButtons::Ok) override
    {
        threads << QThread::currentThread();
        return TestPrompter::message(kind, title, text, buttons);
    }

    QList<QThread*> threads;
};

// What a program's main() sets up first: the database library passes its check without a word, and
// from then on a notice given on a worker thread (a job meeting a journal) is shown as the
// program's exclamation box on the application's thread, once that thread is back in its event
// loop.
TEST(Notices, AProgramShowsANoticeOfAWorkerThreadOnItsOwnThread)
{
    const qv::NoticeSink previous = qv::setNoticeSink({});
    ThreadNotingPrompter prompter;
    EXPECT_TRUE(qv::startWithDatabaseFileRules(prompter, u"Vexlor"_s));
    EXPECT_TRUE(prompter.prompts().isEmpty());

    std::thread worker([] { qv::notice(u"MASTER.MDB-journal was set aside"_s); });
    worker.join();
    EXPECT_TRUE(prompter.prompts().isEmpty());
    QCoreApplication::processEvents();
    ASSERT_EQ(prompter.messages().size(), 1);
    EXPECT_EQ(prompter.messages()[0].kind, qv::PromptKind::Exclamation);
    EXPECT_EQ(prompter.messages()[0].title, u"Vexlor"_s);
    EXPECT_EQ(prompter.messages()[0].text, u"MASTER.MDB-journal was set aside"_s);
    EXPECT_EQ(prompter.threads.value(0), QCoreApplication::instance()->thread());
    qv::setNoticeSink(previous);
}

} // namespace
