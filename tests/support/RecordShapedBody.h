#pragma once
// A body of fixed-size records shaped like the world's (ids, small counters,
// fixed-width names, dates, flags and zero padding, with some noise), the
// same bytes for the save coder's benchmark and for its tests.

#include <cstddef>
#include <cstdint>
#include <random>
#include <string_view>
#include <vector>

namespace testsupport {

inline std::vector<std::uint8_t> RecordShapedBody(std::size_t nSize)
{
    static const char* const kNames[] = {"Arden", "Belvar", "Corwin", "Dunmore", "Elsgrave", "Fenwick"};
    const auto put = [](std::vector<std::uint8_t>& data, std::uint64_t nValue, int nBytes) {
        for (int i = 0; i < nBytes; ++i) data.push_back(static_cast<std::uint8_t>(nValue >> (8 * i)));
    };
    std::mt19937 random(1234);
    std::vector<std::uint8_t> data;
    data.reserve(nSize + 64);
    for (std::uint32_t nId = 0; data.size() < nSize; ++nId) {
        put(data, nId, 2);
        const std::string_view name = kNames[random() % 6];
        data.insert(data.end(), name.begin(), name.end());
        data.insert(data.end(), 13 - name.size(), 0); // fixed-width, zero-padded
        put(data, random() % 101, 1);
        put(data, random() % 101, 1);
        put(data, random() % 4, 1);
        put(data, random() % 5000, 4);
        put(data, 200 + nId / 360, 2);
        put(data, 1 + nId % 12, 1);
        put(data, 1 + nId % 30, 1);
        put(data, 0, 1);
        put(data, 0, 6);
        put(data, nId % 7 == 0 ? 48400 : random() % 48400, 2);
    }
    data.resize(nSize);
    return data;
}

} // namespace testsupport
