#pragma once

#include <gtest/gtest.h>
#include <sys/types.h>
#include <unistd.h>

namespace qv::test {

// Switches the process's effective account while it lives, as a test run by the super-user does to
// meet what an ordinary account meets (a file it may not read or write), and back to the
// super-user's at its end.
class EffectiveAccount
{
public:
    EffectiveAccount(uid_t user, gid_t group)
    {
        EXPECT_EQ(::setegid(group), 0);
        EXPECT_EQ(::seteuid(user), 0);
    }
    ~EffectiveAccount()
    {
        EXPECT_EQ(::seteuid(0), 0);
        EXPECT_EQ(::setegid(0), 0);
    }
    EffectiveAccount(const EffectiveAccount&) = delete;
    EffectiveAccount& operator=(const EffectiveAccount&) = delete;
};

} // namespace qv::test
