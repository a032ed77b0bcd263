#include "engine/platform/memory/MallocMemoryAllocator.h"
#include "engine/platform/memory/PtrList.h"
#include "engine/platform/memory/ValueList.h"
#include "game/data/records/CmdAction.h"
#include "game/rules/orders/OrderBook.h"
#include "game/services/archive/ArchiveStream.h"
#include "game/services/baselib/GameAllocation.h"
#include "tests/support/ByteBuilder.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace {

using testsupport::CByteBuilder;
using Bytes = std::vector<std::uint8_t>;

class COrderBookTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_allocator.Init(std::size_t{16} << 20, 4));
        ASSERT_TRUE(qlib::InitializeSharedListPool(&m_allocator, 4096, 64));
        ASSERT_TRUE(qlib::list<int>::GetPool().Initialize(64, 2048, &m_allocator, true));
    }
    void TearDown() override
    {
        qlib::list<int>::GetPool().Terminate();
        qlib::TerminateSharedListPool();
    }

    vexa::CMallocMemoryAllocator m_allocator;
};

// The block of a book without orders: 1302 links, the head, two empty
// sections and the end marker.
Bytes EmptyBlock()
{
    CByteBuilder block;
    block.U16(1302);
    for (int i = 1; i < 1302; ++i) block.U16(static_cast<std::uint16_t>(i - 1));
    block.U16(1301).U32(0).U32(0).I32(13243424);
    return block.Take();
}

TEST_F(COrderBookTest, AnEmptyBookStoresItsFreeChainAndTheMarker)
{
    OrderBook book;
    Bytes buffer(4096);
    ArchiveStream writer(26);
    ASSERT_TRUE(writer.OpenMemory(static_cast<void*>(buffer.data()), 4096, kArchiveModeWrite, false));
    EXPECT_TRUE(SerializeCmdActions(book, writer));
    buffer.resize(writer.GetPosition());
    EXPECT_EQ(buffer.size(), 2618u);
    EXPECT_EQ(buffer, EmptyBlock());

    OrderBook loaded;
    ArchiveStream reader(26);
    ASSERT_TRUE(reader.OpenMemory(static_cast<const void*>(buffer.data()), 2618, kArchiveModeRead, false));
    EXPECT_TRUE(SerializeCmdActions(loaded, reader));
    EXPECT_EQ(reader.GetRemaining(), 0u);
}

TEST_F(COrderBookTest, AWrongMarkerOrAnOrderThatCannotBeRebuiltFails)
{
    Bytes wrongMarker = EmptyBlock();
    wrongMarker[wrongMarker.size() - 4] = 0x21;
    Bytes withOrder = EmptyBlock();
    withOrder.resize(2606);
    const Bytes tail = CByteBuilder().U32(1).I32(1).U32(0).I32(13243424).Take();
    withOrder.insert(withOrder.end(), tail.begin(), tail.end());
    Bytes hugeCount = EmptyBlock();
    hugeCount[2604] = 0xFF;
    hugeCount[2607] = 0x7F;
    for (const Bytes& block : {wrongMarker, withOrder, hugeCount}) {
        OrderBook book;
        ArchiveStream reader(26);
        ASSERT_TRUE(reader.OpenMemory(static_cast<const void*>(block.data()),
                                      static_cast<std::uint32_t>(block.size()), kArchiveModeRead, false));
        EXPECT_FALSE(SerializeCmdActions(book, reader));
        EXPECT_TRUE(book.GetActiveList().IsEmpty());
    }
}

TEST_F(COrderBookTest, NumbersAreHandedOutDownwardsUntilNoneIsLeft)
{
    OrderBook book;
    std::vector<CCmdAction*> actions;
    for (int i = 0; i < OrderBook::kCapacity; ++i) {
        CCmdAction* const pAction = GameNew<CCmdAction>();
        ASSERT_NE(pAction, nullptr);
        ASSERT_TRUE(book.Accept(pAction)) << i;
        actions.push_back(pAction);
    }
    EXPECT_EQ(actions[0]->GetActionNumber(), 1301);
    EXPECT_EQ(actions[1]->GetActionNumber(), 1300);
    EXPECT_EQ(actions.back()->GetActionNumber(), 0);
    EXPECT_EQ(book.GetFreeHead(), 1302);

    CCmdAction* const pRefused = GameNew<CCmdAction>();
    EXPECT_FALSE(book.Accept(pRefused));
    EXPECT_EQ(pRefused->GetActionNumber(), -1);
    GameDelete(pRefused);
    EXPECT_FALSE(book.Accept(nullptr));

    book.MoveToEnded(actions[0]);
    EXPECT_EQ(book.GetEndedList().Size(), 1u);
    EXPECT_EQ(book.GetActiveList().Size(), 1301u);
}

} // namespace
