#include "common/LineStarts.h"

#include <gtest/gtest.h>
#include <vector>

using qv::LineStarts;

namespace {

constexpr qint64 FourGb = qint64(1) << 32;

std::vector<qint64> evenlySpaced(int count, qint64 step, qint64 from = 0)
{
    std::vector<qint64> starts;
    for (int i = 0; i < count; ++i)
        starts.push_back(from + i * step);
    return starts;
}

std::vector<qint64> joined(std::vector<qint64> a, const std::vector<qint64>& b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

} // namespace

// Every start comes back as it was added: in one block, across the edges of blocks of rows, and
// where lines 4 GB long or more put a start too far from its block's first for 4 bytes.
TEST(LineStartsTest, EveryStartComesBackAsAdded)
{
    const struct
    {
        const char* name;
        std::vector<qint64> starts;
    } cases[] = {
        {"one line", {0}},
        {"one block, from the middle of the file", evenlySpaced(100, 13, 12345)},
        {"blocks of rows and one more", evenlySpaced(3 * 4096 + 1, 4)},
        {"the farthest start that fits and the nearest that does not",
         {0, 1, FourGb - 1, FourGb + 1, FourGb + 2}},
        {"far starts one after another", {0, FourGb, 2 * FourGb, 3 * FourGb + 7, 10 * FourGb}},
        {"a block closed early, then blocks of rows",
         joined(joined(evenlySpaced(10, 3), evenlySpaced(2, 5 * FourGb, FourGb)),
                evenlySpaced(2 * 4096 + 5, 9, 20 * FourGb))},
        {"a far start at a block's edge",
         joined(evenlySpaced(4096, 1), evenlySpaced(4097, FourGb + 3, 2 * FourGb))},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        LineStarts starts;
        for (const qint64 start : c.starts)
            starts.add(start);
        ASSERT_EQ(starts.count(), int(c.starts.size()));
        for (int i = 0; i < starts.count(); ++i)
            ASSERT_EQ(starts.at(i), c.starts[size_t(i)]) << i;
    }
}
