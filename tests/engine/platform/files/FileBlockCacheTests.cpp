#include "engine/platform/files/FileBlockCache.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using vexa::FileBlockCache;
using vexa::FileCachePage;

constexpr std::int32_t kPage = 64;

// A cache of exactly `pages` pages of 64 bytes.
class BlockCacheTest : public ::testing::Test {
protected:
    void Build(std::size_t pages)
    {
        m_memory.assign(pages * (kPage + sizeof(FileCachePage)) + 64, std::byte{0});
        ASSERT_TRUE(m_cache.SetUp(m_memory.data(), m_memory.size(), kPage));
        ASSERT_EQ(m_cache.GetPageCount(), static_cast<std::int32_t>(pages));
    }

    void Store(const char16_t* key, std::uint64_t offset, const std::string& bytes, bool bOverwrite = false)
    {
        m_cache.Store(key, offset, bytes.data(), bytes.size(), bOverwrite);
    }
    // The bytes at [offset, offset + count), or "<miss>".
    std::string LookUp(const char16_t* key, std::uint64_t offset, std::size_t count)
    {
        std::string out(count, '\0');
        const std::uint64_t got = m_cache.LookUp(key, offset, out.data(), count);
        return got == count ? out : "<miss>";
    }

    std::vector<std::byte> m_memory;
    FileBlockCache m_cache;
};

TEST(BlockCacheKey, HashXorsUnitPairs)
{
    EXPECT_EQ(vexa::HashCacheKey(u""), 0u);
    EXPECT_EQ(vexa::HashCacheKey(u"ab"), 0x00620061u);
    EXPECT_EQ(vexa::HashCacheKey(u"abc"), 0x00620061u ^ 0x63u);
}

TEST(BlockCacheSetUp, TooSmallForOnePageStaysInactive)
{
    std::vector<std::byte> memory(kPage + sizeof(FileCachePage) - 1);
    FileBlockCache cache;
    EXPECT_FALSE(cache.SetUp(memory.data(), memory.size(), kPage));
    EXPECT_FALSE(cache.IsActive());
    char out[4];
    cache.Store(u"k", 0, "abcd", 4, false);
    EXPECT_EQ(cache.LookUp(u"k", 0, out, 4), 0u);
}

TEST(BlockCacheSetUp, PageSizeIsAlignedAndScanLimitBounded)
{
    std::vector<std::byte> memory(100 * (128 + sizeof(FileCachePage)) + 64);
    FileBlockCache cache;
    ASSERT_TRUE(cache.SetUp(memory.data(), memory.size(), 100)); // aligned up to 128
    EXPECT_EQ(cache.GetPageSize(), 128);
    EXPECT_EQ(cache.GetPageCount(), 100);
    EXPECT_EQ(cache.GetScanLimit(), 20);
    EXPECT_FALSE(cache.SetUp(memory.data(), memory.size(), 100)); // already active
    EXPECT_EQ(cache.Reset(), memory.data());
    EXPECT_FALSE(cache.IsActive());
}

TEST_F(BlockCacheTest, OnePageCacheEvictsTheFirstFileForTheSecond)
{
    Build(1);
    Store(u"a", 0, "AAAA");
    EXPECT_EQ(LookUp(u"a", 0, 4), "AAAA");
    Store(u"b", 0, "BBBB");
    EXPECT_EQ(LookUp(u"a", 0, 4), "<miss>");
    EXPECT_EQ(LookUp(u"b", 0, 4), "BBBB");
}

TEST_F(BlockCacheTest, LookUpIsAllOrNothing)
{
    Build(4);
    Store(u"f", 10, std::string(20, 'x'));
    EXPECT_EQ(LookUp(u"f", 12, 10), std::string(10, 'x'));
    EXPECT_EQ(LookUp(u"f", 25, 10), "<miss>"); // runs past the cached bytes
    EXPECT_EQ(LookUp(u"f", 5, 10), "<miss>");  // starts before them
    EXPECT_EQ(LookUp(u"g", 12, 4), "<miss>");  // another file
}

TEST_F(BlockCacheTest, ReadStoresKeepCachedBytesWriteStoresReplaceThem)
{
    Build(4);
    Store(u"f", 4, "oooo");
    Store(u"f", 0, "nnnnnnnnnnnn", false); // a read: only the bytes around the run are new
    EXPECT_EQ(LookUp(u"f", 0, 12), "nnnnoooonnnn");
    Store(u"f", 2, "WWWW", true); // a write replaces
    EXPECT_EQ(LookUp(u"f", 0, 12), "nnWWWWoonnnn");
    EXPECT_EQ(m_cache.GetUsedPageCount(), 1);
}

TEST_F(BlockCacheTest, RunsThatMeetAreMergedAndThePageFreed)
{
    Build(4);
    Store(u"f", 0, "aaaa");
    Store(u"f", 8, "cccc"); // does not touch the first run: a page of its own
    EXPECT_EQ(m_cache.GetUsedPageCount(), 2);
    Store(u"f", 4, "bbbb"); // touches both
    EXPECT_EQ(m_cache.GetUsedPageCount(), 1);
    EXPECT_EQ(LookUp(u"f", 0, 12), "aaaabbbbcccc");
}

TEST_F(BlockCacheTest, PieceCrossingAPageWindowGoesIntoTwoPages)
{
    Build(4);
    Store(u"f", kPage - 4, "01234567");
    EXPECT_EQ(m_cache.GetUsedPageCount(), 2);
    EXPECT_EQ(LookUp(u"f", kPage - 4, 8), "01234567");
    EXPECT_EQ(LookUp(u"f", kPage - 2, 4), "2345");
}

TEST_F(BlockCacheTest, OftenUsedPageSurvivesEvictionsUntilItsCountHasAged)
{
    Build(10); // scan limit 2
    ASSERT_EQ(m_cache.GetScanLimit(), 2);
    for (int i = 0; i < 5; ++i) Store(u"k0", 0, "0"); // use count 5
    const char16_t* const keys[] = {u"k1", u"k2", u"k3", u"k4", u"k5", u"k6", u"k7", u"k8", u"k9"};
    for (const char16_t* key : keys) Store(key, 0, "1");
    // Full: k0 is least recently used but was used most. Each eviction looks
    // at k0 and the next page, ages both and takes the lower.
    const char16_t* const fresh[] = {u"n0", u"n1", u"n2", u"n3"};
    for (int i = 0; i < 4; ++i) {
        Store(fresh[i], 0, "n");
        EXPECT_EQ(LookUp(keys[i], 0, 1), "<miss>") << i;
    }
    // The look-ups above missed and moved nothing; k0 is down to 1 now.
    ASSERT_EQ(m_cache.GetUsedPageCount(), 10);
    Store(u"n4", 0, "n"); // k0 and k5 both age to 0: the first one goes
    EXPECT_EQ(LookUp(u"k0", 0, 1), "<miss>");
    EXPECT_EQ(LookUp(u"k5", 0, 1), "1");
}

TEST(MirrorCache, ReservedEntriesAreClearedAndTakeNoPart)
{
    std::vector<vexa::FileMirrorEntry> entries(3);
    entries[1].m_nSize = 77;
    vexa::FileMirrorCache mirror;
    mirror.SetUp(entries.data(), 3);
    EXPECT_EQ(mirror.GetEntryCount(), 3);
    EXPECT_EQ(entries[1].m_nSize, 0u);
    mirror.Reset();
    EXPECT_EQ(mirror.GetEntryCount(), 0);
}

} // namespace
