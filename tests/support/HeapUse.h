#pragma once

#include <cstddef>
#include <malloc.h>

namespace qv::test {

// Bytes of the heap in use, small blocks and blocks mapped apart alike: what a structure keeps is
// the difference before and after it is built.
inline std::size_t heapInUse()
{
    const struct mallinfo2 info = mallinfo2();
    return info.uordblks + info.hblkhd;
}

} // namespace qv::test
