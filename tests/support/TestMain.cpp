// The main() of every test executable: a QApplication (offscreen under CTest) around GoogleTest,
// with the check for statements left open while the event loop waits.
#include "OpenStatementCheck.h"

#include <QApplication>
#include <gtest/gtest.h>

int main(int argc, char** argv)
{
    // Tests never need a display; listing the cases must not need one either.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    qv::test::checkStatementsAtEachWait();
    return RUN_ALL_TESTS();
}
