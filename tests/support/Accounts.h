#pragma once

// The accounts a test runs code as: the super-user makes files of other accounts and takes an
// ordinary account's place for a while; an ordinary account is one already.
#include <gtest/gtest.h>
#include <optional>
#include <sys/types.h>
#include <unistd.h>

namespace qv::test {

constexpr uid_t Nobody = 65534;
constexpr gid_t NoGroup = 65534;

inline bool asSuperUser()
{
    return ::geteuid() == 0;
}

// Switches the process's effective account while it lives (the process runs as the super-user).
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

// An ordinary account while it lives: the super-user becomes nobody; any other account stays as
// it is.
class OrdinaryAccount
{
public:
    OrdinaryAccount()
    {
        if (asSuperUser())
            m_switched.emplace(Nobody, NoGroup);
    }
    // The account the code runs as meanwhile.
    static uid_t user() { return asSuperUser() ? Nobody : ::geteuid(); }
    static gid_t group() { return asSuperUser() ? NoGroup : ::getegid(); }

private:
    std::optional<EffectiveAccount> m_switched;
};

} // namespace qv::test
