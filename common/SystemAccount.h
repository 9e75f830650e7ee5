#pragma once

#include <QByteArray>
#include <optional>
#include <sys/types.h>

namespace qv {

// What the system's account database holds for a user id: the account's name (as the system
// spells it) and its primary group.
struct SystemAccount
{
    QByteArray name;
    gid_t group = 0;
};

// nullopt when the system knows no account of that id.
std::optional<SystemAccount> systemAccount(uid_t uid);

} // namespace qv
