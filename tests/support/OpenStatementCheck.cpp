/*
 * Connects the common layer's open-statement checks to GoogleTest, failing the running test with
 * the open statements on indented lines; returnToEventLoop runs a local loop for five milliseconds
 * so that the wait-time check fires.
 */
#include "OpenStatementCheck.h"

#include "common/OpenStatements.h"

#include <QEventLoop>
#include <QTimer>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace qv::test {

namespace {

QString described(const QStringList& busy)
{
    return busy.join(u"\n  "_s);
}

} // namespace

void checkStatementsAtEachWait()
{
    qv::checkStatementsAtEachWait([](const QStringList& busy) {
        ADD_FAILURE() << "statements left open while the event loop waits:\n  "
                      << described(busy).toStdString();
    });
}

void expectNoOpenStatement()
{
    const QStringList busy = qv::busyStatements();
    EXPECT_TRUE(busy.isEmpty()) << "statements left open:\n  " << described(busy).toStdString();
}

void returnToEventLoop()
{
    QEventLoop loop;
    // The single-shot timer is the only thing that ends this loop.
    QTimer::singleShot(5, &loop, &QEventLoop::quit);
    loop.exec();
}

} // namespace qv::test
