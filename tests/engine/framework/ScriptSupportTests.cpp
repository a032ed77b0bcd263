#include "engine/framework/script/ScriptSupport.h"
#include "engine/platform/memory/MallocMemoryAllocator.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace {

TEST(ScriptSupport, NameHashTakesEachByteAsSigned)
{
    // h ^= c + 0x9e3779b9 + (h << 6) + (h >> 2), worked by hand.
    EXPECT_EQ(pelk::HashStringCombine32(""), 0u);
    EXPECT_EQ(pelk::HashStringCombine32("a"), 0x9e3779b9u + 0x61u);
    const std::uint32_t h1 = 0x9e3779b9u + 0x61u;
    const std::uint32_t h2 = h1 ^ (0x62u + 0x9e3779b9u + (h1 << 6) + (h1 >> 2));
    EXPECT_EQ(pelk::HashStringCombine32("ab"), h2);
    // A byte above 0x7f counts as negative: 0xff is −1.
    const std::uint32_t hHigh = 0xffffffffu + 0x9e3779b9u;
    EXPECT_EQ(pelk::HashStringCombine32("\xff"), hHigh);
    EXPECT_EQ(pelk::HashStringCombine32(std::string_view("ab")), pelk::HashStringCombine32("ab"));
}

TEST(ScriptSupport, ReaderRefusesShortReadsAndSkipsWithoutMoving)
{
    const std::uint8_t bytes[] = {1, 2, 3};
    pelk::MemoryImageReader reader(bytes, sizeof bytes);
    std::uint8_t out[4] = {9, 9, 9, 9};
    EXPECT_FALSE(reader.Read(out, 4));
    EXPECT_EQ(reader.GetPosition(), 0u);
    EXPECT_EQ(out[0], 9);
    EXPECT_TRUE(reader.Read(out, 2));
    EXPECT_EQ(out[1], 2);
    EXPECT_FALSE(reader.Skip(2));
    EXPECT_TRUE(reader.Skip(1));
    EXPECT_EQ(reader.GetPosition(), 3u);
    EXPECT_EQ(reader.GetBase(), bytes);
}

TEST(ScriptSupport, VersionCheckAcceptsOnlyTheExactStamp)
{
    vexa::CMallocMemoryAllocator allocator;
    ASSERT_TRUE(allocator.Init(1 << 20, 4));
    const auto image = [](std::string text, int length) {
        std::vector<std::uint8_t> v{static_cast<std::uint8_t>(length)};
        v.insert(v.end(), text.begin(), text.end());
        return v;
    };
    const std::string stamp(pelk::ProgramVersionStamp);
    std::string lastDiffers = stamp;
    lastDiffers.back() = '1';
    struct Case {
        std::vector<std::uint8_t> bytes;
        bool accepted;
    };
    const Case cases[] = {
        {image(stamp, 24), true},
        {image(lastDiffers, 24), false},
        {image(stamp + "x", 25), false},             // longer text
        {image(stamp.substr(0, 23), 23), false},     // shorter text
        {image(stamp.substr(0, 10), 24), false},     // truncated image
        {image(std::string(129, 'x'), 129), false},  // length above 128
        {{}, false},
    };
    for (const Case& c : cases) {
        pelk::MemoryImageReader reader(c.bytes.data(), c.bytes.size());
        EXPECT_EQ(pelk::CheckScriptModuleVersion(&allocator, reader), c.accepted) << c.bytes.size();
    }
    EXPECT_EQ(allocator.GetUsedBlockCount(), 0);
}

} // namespace
