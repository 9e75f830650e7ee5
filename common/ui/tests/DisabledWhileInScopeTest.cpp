/*
 * Checks that DisabledWhileInScope disables its widget while the guard exists and enables it again
 * when the scope ends, whether the scope ends normally or through an exception.
 */
#include "common/ui/DisabledWhileInScope.h"

#include <QWidget>
#include <gtest/gtest.h>
#include <stdexcept>

namespace {

TEST(DisabledWhileInScope, DisablesForTheScopeAndEnablesAfter)
{
    QWidget strip;
    {
        qv::DisabledWhileInScope disabled(&strip);
        EXPECT_FALSE(strip.isEnabled());
    }
    EXPECT_TRUE(strip.isEnabled());
}

TEST(DisabledWhileInScope, EnablesAgainWhenTheScopeEndsByAnException)
{
    QWidget strip;
    try {
        qv::DisabledWhileInScope disabled(&strip);
        // Unwinding destroys the guard before the catch block runs, so the widget is already
        // enabled when it is checked.
        throw std::runtime_error("report failed");
    } catch (const std::runtime_error&) {
    }
    EXPECT_TRUE(strip.isEnabled());
}

} // namespace
