#include "engine/platform/context/ResourcePtr.h"

#include "engine/platform/memory/MallocMemoryAllocator.h"

#include <gtest/gtest.h>

namespace {

struct ICommand {
    virtual int Code() const = 0;

protected:
    ~ICommand() = default;
};

int g_nDestroyed = 0;

struct CCommand final : ICommand {
    explicit CCommand(int nCode) : m_nCode(nCode) {}
    ~CCommand() { ++g_nDestroyed; }
    int Code() const override { return m_nCode; }
    int m_nCode;
};

using Holder = vexa::seq::CAllocatorBaseResourcePtrDirect<CCommand, ICommand>;

TEST(ResourcePtr, TheLastReleaseDestroysTheObjectAndFreesTheBlockThroughItsAllocator)
{
    vexa::CMallocMemoryAllocator allocator;
    ASSERT_TRUE(allocator.Init(1 << 16, 4));
    g_nDestroyed = 0;
    Holder* const pHolder = Holder::Create(&allocator, &vexa::kAllocationTagGameHeap, 100);
    ASSERT_NE(pHolder, nullptr);
    EXPECT_EQ(allocator.GetUsedBlockCount(), 1);
    EXPECT_EQ(pHolder->GetAllocator(), &allocator);
    EXPECT_EQ(pHolder->GetRefCount(), 0);

    vexa::seq::IResourcePtr<ICommand>* const pPtr = pHolder;
    pPtr->Retain();
    pPtr->Retain();
    EXPECT_EQ(pPtr->Get()->Code(), 100);
    EXPECT_EQ(pPtr->Release(), 1);
    EXPECT_EQ(g_nDestroyed, 0);
    EXPECT_EQ(pPtr->Release(), 0);
    EXPECT_EQ(g_nDestroyed, 1);
    EXPECT_EQ(allocator.GetUsedBlockCount(), 0);
}

TEST(ResourcePtr, NoAllocatorOrNoRoomGivesNoHolder)
{
    EXPECT_EQ(Holder::Create(nullptr, &vexa::kAllocationTagGameHeap, 1), nullptr);
    vexa::CMallocMemoryAllocator allocator;
    ASSERT_TRUE(allocator.Init(64, 4));
    g_nDestroyed = 0;
    EXPECT_EQ(Holder::Create(&allocator, &vexa::kAllocationTagGameHeap, 1), nullptr);
    EXPECT_EQ(g_nDestroyed, 0);
}

} // namespace
