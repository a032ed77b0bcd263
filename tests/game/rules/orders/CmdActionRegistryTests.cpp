#include "engine/platform/memory/MallocMemoryAllocator.h"
#include "engine/platform/memory/PtrList.h"
#include "engine/platform/memory/ValueList.h"
#include "game/data/records/CmdAction.h"
#include "game/rules/orders/CmdActionRegistry.h"
#include "game/services/archive/ArchiveStream.h"
#include "game/services/baselib/GameAllocation.h"
#include "tests/support/ByteBuilder.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace {

using testsupport::CByteBuilder;
using Bytes = std::vector<std::uint8_t>;

class CCmdActionRegistryTest : public ::testing::Test {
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

// The block of a registry without actions: 1302 links, the head, two empty
// sections and the end marker.
Bytes EmptyBlock()
{
    CByteBuilder block;
    block.U16(1302);
    for (int i = 1; i < 1302; ++i) block.U16(static_cast<std::uint16_t>(i - 1));
    block.U16(1301).U32(0).U32(0).I32(13243424);
    return block.Take();
}

TEST_F(CCmdActionRegistryTest, AnEmptyRegistryStoresItsFreeChainAndTheMarker)
{
    CCmdActionRegistry registry;
    Bytes buffer(4096);
    ArchiveStream writer(26);
    ASSERT_TRUE(writer.OpenMemory(static_cast<void*>(buffer.data()), 4096, kArchiveModeWrite, false));
    EXPECT_TRUE(SerializeCmdActions(registry, writer));
    buffer.resize(writer.GetPosition());
    EXPECT_EQ(buffer.size(), 2618u);
    EXPECT_EQ(buffer, EmptyBlock());

    CCmdActionRegistry loaded;
    ArchiveStream reader(26);
    ASSERT_TRUE(reader.OpenMemory(static_cast<const void*>(buffer.data()), 2618, kArchiveModeRead, false));
    EXPECT_TRUE(SerializeCmdActions(loaded, reader));
    EXPECT_EQ(reader.GetRemaining(), 0u);
}

TEST_F(CCmdActionRegistryTest, AWrongMarkerOrAnActionThatCannotBeRebuiltFails)
{
    Bytes wrongMarker = EmptyBlock();
    wrongMarker[wrongMarker.size() - 4] = 0x21;
    // An active section of one order of a kind, with the rest of the block.
    const auto withOrder = [](std::int32_t nKind, const Bytes& state) {
        Bytes block = EmptyBlock();
        block.resize(2606);
        const Bytes tail = CByteBuilder().U32(1).I32(nKind).Bytes(state).U32(0).I32(13243424).Take();
        block.insert(block.end(), tail.begin(), tail.end());
        return block;
    };
    const Bytes unknownKind = withOrder(17, Bytes(80, 0));
    const Bytes kindZero = withOrder(0, Bytes(80, 0));
    const Bytes truncatedOrder = withOrder(1, Bytes(4, 0));
    Bytes hugeCount = EmptyBlock();
    hugeCount[2604] = 0xFF;
    hugeCount[2607] = 0x7F;
    for (const Bytes& block : {wrongMarker, unknownKind, kindZero, truncatedOrder, hugeCount}) {
        CCmdActionRegistry registry;
        ArchiveStream reader(26);
        ASSERT_TRUE(reader.OpenMemory(static_cast<const void*>(block.data()),
                                      static_cast<std::uint32_t>(block.size()), kArchiveModeRead, false));
        EXPECT_FALSE(SerializeCmdActions(registry, reader));
        EXPECT_TRUE(registry.GetActiveList().IsEmpty());
    }
}

TEST_F(CCmdActionRegistryTest, IdsAreHandedOutDownwardsUntilNoneIsLeft)
{
    CCmdActionRegistry registry;
    std::vector<CCmdAction*> actions;
    for (int i = 0; i < CCmdActionRegistry::kCapacity; ++i) {
        CCmdAction* const pAction = GameNew<CCmdAction>();
        ASSERT_NE(pAction, nullptr);
        ASSERT_TRUE(registry.Register(pAction)) << i;
        actions.push_back(pAction);
    }
    EXPECT_EQ(actions[0]->GetId(), 1301);
    EXPECT_EQ(actions[1]->GetId(), 1300);
    EXPECT_EQ(actions.back()->GetId(), 0);
    EXPECT_EQ(registry.GetFreeHead(), 1302);

    CCmdAction* const pRefused = GameNew<CCmdAction>();
    EXPECT_FALSE(registry.Register(pRefused));
    EXPECT_EQ(pRefused->GetId(), -1);
    GameDelete(pRefused);
    EXPECT_FALSE(registry.Register(nullptr));

    registry.Retire(actions[0]);
    EXPECT_EQ(registry.GetRetiredList().Size(), 1u);
    EXPECT_EQ(registry.GetActiveList().Size(), 1301u);
}

// Every kind the factory knows: its class family and its kind tests.
TEST_F(CCmdActionRegistryTest, TheFactoryMakesTheClassOfEveryKind)
{
    for (int nKind = -1; nKind <= 17; ++nKind) {
        CCmdAction* const pAction = CreateCmdAction(nKind);
        if (nKind < 1 || nKind > 16) {
            EXPECT_EQ(pAction, nullptr) << nKind;
            continue;
        }
        ASSERT_NE(pAction, nullptr) << nKind;
        EXPECT_EQ(pAction->GetKind(), nKind);
        EXPECT_TRUE(pAction->IsKind(0));
        EXPECT_TRUE(pAction->IsKind(nKind));
        EXPECT_FALSE(pAction->IsKind(nKind == 1 ? 15 : 1));
        EXPECT_FALSE(pAction->IsValid()) << "not registered";
        const bool bMoves = nKind == 1 || nKind == 15;
        EXPECT_EQ(dynamic_cast<CCmdActionMove*>(pAction) != nullptr, bMoves) << nKind;
        EXPECT_EQ(dynamic_cast<CCmdActionStay*>(pAction) != nullptr, !bMoves) << nKind;
        GameDelete(pAction);
    }
}

// The reader makes each stored order's own class, so its state reads back in
// full and the block ends in step.
TEST_F(CCmdActionRegistryTest, StoredActionsComeBackAsTheirKinds)
{
    CCmdActionRegistry registry;
    for (const int nKind : {1, 7, 15, 12}) {
        CCmdAction* const pAction = CreateCmdAction(nKind);
        ASSERT_TRUE(registry.Register(pAction));
        pAction->AddMember(2000 + nKind);
        pAction->SetSuccessRate(nKind * 10);
        if (auto* const pStay = dynamic_cast<CCmdActionStay*>(pAction)) pStay->SetStayHex(100 + nKind);
    }
    registry.Retire(*registry.GetActiveList().begin());

    Bytes buffer(8192);
    ArchiveStream writer(26);
    ASSERT_TRUE(writer.OpenMemory(static_cast<void*>(buffer.data()), 8192, kArchiveModeWrite, false));
    ASSERT_TRUE(SerializeCmdActions(registry, writer));
    buffer.resize(writer.GetPosition());

    CCmdActionRegistry loaded;
    ArchiveStream reader(26);
    ASSERT_TRUE(reader.OpenMemory(static_cast<const void*>(buffer.data()),
                                  static_cast<std::uint32_t>(buffer.size()), kArchiveModeRead, false));
    ASSERT_TRUE(SerializeCmdActions(loaded, reader));
    EXPECT_EQ(reader.GetRemaining(), 0u);
    std::vector<int> kinds;
    for (CCmdAction* const pAction : loaded.GetActiveList()) {
        kinds.push_back(pAction->GetKind());
        EXPECT_EQ(pAction->GetSuccessRate(), pAction->GetKind() * 10);
        EXPECT_TRUE(pAction->HasMember(2000 + pAction->GetKind()));
        EXPECT_TRUE(pAction->IsValid());
        if (auto* const pStay = dynamic_cast<CCmdActionStay*>(pAction)) {
            EXPECT_EQ(pStay->GetStayHexId(), 100 + pAction->GetKind());
        }
    }
    EXPECT_EQ(kinds, (std::vector<int>{7, 15, 12}));
    ASSERT_EQ(loaded.GetRetiredList().Size(), 1u);
    EXPECT_EQ((*loaded.GetRetiredList().begin())->GetKind(), 1);
    EXPECT_EQ((*loaded.GetRetiredList().begin())->GetId(), 1301);
}

} // namespace
