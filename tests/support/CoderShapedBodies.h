#pragma once
// Bodies of a few shapes that take different roads through the save coder's
// match finder, the same bytes for its benchmark and for its tests: random
// bytes, text over sixteen letters, zeros, runs of sixteen bytes apart by one
// byte, runs of 3 to 40 zeros with random bytes between, and "aaa" with one
// random byte after it, repeated.

#include <cstddef>
#include <cstdint>
#include <random>
#include <vector>

namespace testsupport {

enum class ECoderShape { Random, Text16, Zeros, Runs16, ZeroRuns, TripleA };

inline std::vector<std::uint8_t> CoderShapedBody(ECoderShape eShape, std::size_t nSize,
                                                 std::uint32_t nSeed = 4321)
{
    std::mt19937 random(nSeed);
    const auto byte = [&random] { return static_cast<std::uint8_t>(random()); };
    std::vector<std::uint8_t> data;
    data.reserve(nSize + 64);
    while (data.size() < nSize) {
        switch (eShape) {
        case ECoderShape::Random:
            data.push_back(byte());
            break;
        case ECoderShape::Text16:
            data.push_back(static_cast<std::uint8_t>('a' + random() % 16));
            break;
        case ECoderShape::Zeros:
            data.push_back(0);
            break;
        case ECoderShape::Runs16:
            data.insert(data.end(), 16, static_cast<std::uint8_t>('a' + random() % 4));
            data.push_back(byte());
            break;
        case ECoderShape::ZeroRuns:
            data.insert(data.end(), 3 + random() % 38, 0);
            for (std::uint32_t i = 1 + random() % 4; i > 0; --i)
                data.push_back(static_cast<std::uint8_t>(1 + random() % 255));
            break;
        case ECoderShape::TripleA:
            data.insert(data.end(), {'a', 'a', 'a'});
            data.push_back(byte());
            break;
        }
    }
    data.resize(nSize);
    return data;
}

} // namespace testsupport
