/*
 * Looks up a user id in the system's account database and copies the name and group out before the
 * buffer they point into is freed.
 */
#include "SystemAccount.h"

#include <cerrno>
#include <pwd.h>
#include <unistd.h>
#include <vector>

namespace qv {

std::optional<SystemAccount> systemAccount(uid_t uid)
{
    const long size = ::sysconf(_SC_GETPW_R_SIZE_MAX);
    // sysconf gives -1 when it sets no size, and 16384 bytes are used then.
    std::vector<char> buffer(size_t(size > 0 ? size : 16384));
    struct passwd entry{};
    struct passwd* found = nullptr;
    // Only ERANGE doubles the buffer; any other failure leaves found null.
    while (::getpwuid_r(uid, &entry, buffer.data(), buffer.size(), &found) == ERANGE)
        buffer.resize(buffer.size() * 2);
    if (!found)
        return std::nullopt;
    return SystemAccount{QByteArray(found->pw_name), found->pw_gid};
}

} // namespace qv
