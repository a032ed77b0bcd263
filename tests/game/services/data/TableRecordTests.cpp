#include "game/services/data/TableRecord.h"
#include "tests/support/ByteBuilder.h"
#include "tools/datawriters/PackageWriter.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace {

using datawriters::Bytes;
using datawriters::CPackageWriter;
using testsupport::CByteBuilder;

std::string EntryText(const TableRecord& view, std::uint32_t k, std::size_t nLength)
{
    const std::uint8_t* const p = view.GetEntry(k);
    return p != nullptr ? std::string(reinterpret_cast<const char*>(p), nLength) : std::string("<null>");
}

// Every layout reads back the entries the writer put in, in its own byte
// order, with or without a count and sizes.
TEST(TableRecord, EveryLayoutReadsItsEntries)
{
    struct SCase {
        std::uint32_t nLayout;
        bool bHasCount;
        bool bHasSizes;
    };
    const SCase cases[] = {
        {0, true, true}, {1, true, false}, {2, false, true}, {3, true, true}, {4, true, false}, {5, false, true},
    };
    for (const SCase& c : cases) {
        CPackageWriter writer(c.nLayout);
        writer.Add(std::string_view("alpha"));
        writer.Add(std::string_view("be"));
        const Bytes block = writer.Build();

        TableRecord view;
        view.Attach(c.nLayout, block.data(), block.size());
        ASSERT_TRUE(view.IsAttached());
        if (c.bHasCount) {
            EXPECT_EQ(view.GetCount(), 2u) << "layout " << c.nLayout;
        }
        EXPECT_EQ(EntryText(view, 0, 5), "alpha") << "layout " << c.nLayout;
        EXPECT_EQ(EntryText(view, 1, 2), "be") << "layout " << c.nLayout;
        if (c.bHasSizes) {
            EXPECT_EQ(view.GetEntrySize(0), 5u) << "layout " << c.nLayout;
            EXPECT_EQ(view.GetEntrySize(1), 2u) << "layout " << c.nLayout;
        }
    }
}

TEST(TableRecord, BigEndianCountIsSwapped)
{
    const Bytes block = CByteBuilder().U8(0).U8(0).U8(0).U8(2).Fill(0, 16).Take();
    TableRecord view;
    view.Attach(3, block.data(), block.size());
    EXPECT_EQ(view.GetCount(), 2u);
    view.Attach(0, block.data(), block.size());
    EXPECT_EQ(view.GetCount(), 0x02000000u);
}

// Layouts 1 and 4 store no sizes: the word after an entry's offset is the
// next entry's offset.
TEST(TableRecord, LayoutWithoutSizesGivesTheNextWord)
{
    CPackageWriter writer(1);
    writer.Add(std::string_view("ab"));
    writer.Add(std::string_view("cd"));
    const Bytes bytes = writer.Build();
    TableRecord view;
    view.Attach(1, bytes.data(), bytes.size());
    EXPECT_EQ(view.GetEntrySize(0), 14u); // offset of entry 1: 3 words + "ab"
}

// A layout number above 5 keeps the first index and stride the view had and
// reads little-endian.
TEST(TableRecord, UnknownLayoutKeepsThePreviousShape)
{
    CPackageWriter writer(2);
    writer.Add(std::string_view("xy"));
    const Bytes bytes = writer.Build();

    TableRecord view;
    view.Attach(5, bytes.data(), bytes.size()); // big-endian, no count
    view.Attach(9, bytes.data(), bytes.size()); // no count, stride 2, little-endian now
    EXPECT_EQ(EntryText(view, 0, 2), "xy");
    EXPECT_EQ(view.GetEntrySize(0), 2u);
}

// The entry table and the entries come from the file: nothing outside the
// block is read, whatever the words say.
TEST(TableRecord, EntriesOutsideTheBlockAreRefused)
{
    struct SCase {
        const char* pszWhat;
        Bytes block;
        std::uint32_t k;
    };
    const SCase cases[] = {
        {"index equal to the count", CByteBuilder().U32(1).U32(12).U32(1).U8('a').Take(), 1},
        {"huge index", CByteBuilder().U32(0xFFFFFFFF).U32(12).U32(1).U8('a').Take(), 0x7FFFFFFF},
        {"count larger than the table", CByteBuilder().U32(5).U32(12).U32(1).U8('a').Take(), 3},
        {"offset beyond the block", CByteBuilder().U32(1).U32(100).U32(1).U8('a').Take(), 0},
        {"size beyond the block", CByteBuilder().U32(1).U32(12).U32(2).U8('a').Take(), 0},
        {"offset + size wraps", CByteBuilder().U32(1).U32(12).U32(0xFFFFFFFF).U8('a').Take(), 0},
    };
    for (const SCase& c : cases) {
        TableRecord view;
        view.Attach(0, c.block.data(), c.block.size());
        EXPECT_EQ(view.GetEntry(c.k), nullptr) << c.pszWhat;
    }

    const Bytes tiny = CByteBuilder().U8(1).U8(0).Take();
    TableRecord view;
    view.Attach(0, tiny.data(), tiny.size());
    EXPECT_EQ(view.GetCount(), 0u);
    EXPECT_EQ(view.GetEntrySize(0), 0u);
    view.Attach(2, tiny.data(), tiny.size());
    EXPECT_EQ(view.GetEntry(0), nullptr);
}

TEST(TableRecord, EntryAtTheVeryEndIsInside)
{
    const Bytes block = CByteBuilder().U32(1).U32(12).U32(0).Take();
    TableRecord view;
    view.Attach(0, block.data(), block.size());
    EXPECT_EQ(view.GetEntry(0), block.data() + 12);
}

class CCountingReleaser : public ITableBlockReleaser {
public:
    void ReleaseBlock(void* pBlock) override
    {
        ++m_nReleased;
        m_pLast = pBlock;
    }
    int m_nReleased = 0;
    void* m_pLast = nullptr;
};

TEST(TableRecord, ReleaseFreesOnlyAnOwnedBlock)
{
    std::uint8_t block[12] = {};
    CCountingReleaser releaser;
    {
        TableRecord view;
        view.Attach(0, block, sizeof block);
        view.Release();
        EXPECT_FALSE(view.IsAttached());
    }
    EXPECT_EQ(releaser.m_nReleased, 0);

    TableRecord view;
    view.AttachOwned(0, block, sizeof block, &releaser);
    view.Release();
    EXPECT_EQ(releaser.m_nReleased, 1);
    EXPECT_EQ(releaser.m_pLast, block);
    EXPECT_FALSE(view.IsAttached());
    view.Release();
    EXPECT_EQ(releaser.m_nReleased, 1) << "a released view owns nothing";
}

TEST(TableRecord, InitTableRecordClearsWithoutFreeing)
{
    std::uint8_t block[12] = {1};
    CCountingReleaser releaser;
    TableRecord view;
    view.AttachOwned(0, block, sizeof block, &releaser);
    EXPECT_EQ(&InitTableRecord(view), &view);
    EXPECT_FALSE(view.IsAttached());
    EXPECT_EQ(view.GetCount(), 0u);
    EXPECT_EQ(view.GetIndexWord(), -1);
    view.Release();
    EXPECT_EQ(releaser.m_nReleased, 0);
}

} // namespace
