#pragma once
// Compares two states of the world field by field: a snapshot holds, for
// every record of every pool, the bytes its fixed part and its state part
// store (the stored forms name every field the game keeps), the world
// state's bytes and the members of every world list by pool position. Two
// worlds are equal when their snapshots are; the first differences are
// described by pool, record and byte offset, so a failing round trip says
// which field went wrong.
//
//   const testsupport::SWorldSnapshot before = testsupport::TakeWorldSnapshot(root);
//   ... save, reset, load ...
//   EXPECT_EQ(testsupport::DescribeWorldDifferences(before, testsupport::TakeWorldSnapshot(root)), "");

#include <cstdint>
#include <map>
#include <string>
#include <vector>

class CGorvData;

namespace testsupport {

struct SWorldSnapshot {
    using Bytes = std::vector<std::uint8_t>;
    // Per pool (in the whole-world order, by record class name): the stored
    // bytes of each record, fixed part then state part.
    std::map<std::string, std::vector<Bytes>> m_records;
    Bytes m_worldState;
    // Per world list: the pool positions of its members, in list order.
    std::map<std::string, std::vector<int>> m_lists;
};

SWorldSnapshot TakeWorldSnapshot(CGorvData& root);

// Empty when the snapshots are equal; else up to nMaxLines lines, one per
// difference.
std::string DescribeWorldDifferences(const SWorldSnapshot& expected, const SWorldSnapshot& actual,
                                     int nMaxLines = 20);

} // namespace testsupport
