#pragma once

#include <functional>

namespace tessaron {

// The points of a walk over the user folders between which what a workstation does to NETDIR
// matters: before a user's folder is opened (the user before it done with, its folder closed),
// once it is open and before its logs are listed, between the listing and the reading of its
// logs, and once its logs of a kind are placed by the notes of what was loaded (some read to
// compare them) and before their days are loaded.
enum class ReadPoint
{
    BeforeFolder,
    BeforeListing,
    BeforeReading,
    BeforeLoading,
};

// Called at each point with the user number, so that a test can change the network there; the
// programs leave it empty.
using ReadPointHook = std::function<void(ReadPoint point, int user)>;

inline void reachPoint(const ReadPointHook& hook, ReadPoint point, int user)
{
    if (hook)
        hook(point, user);
}

} // namespace tessaron
