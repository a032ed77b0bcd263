#pragma once
// What the world data tests share: a fixture that builds the list pools the
// application builds at start and a world root over them, and helpers that
// run a serializer over a memory archive stream in either direction.

#include "engine/platform/memory/MallocMemoryAllocator.h"
#include "engine/platform/memory/PtrList.h"
#include "engine/platform/memory/ValueList.h"
#include "game/data/world/GorvData.h"
#include "game/services/archive/ArchiveStream.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace worldtest {

using Bytes = std::vector<std::uint8_t>;

// Builds the pointer-list pool, the int-list pool and the pools of the
// reference and annihilation lists, then the world root; tears all down
// afterwards. m_nIntListNodes lets a test make the int pool small.
class CWorldTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_allocator.Init(std::size_t{256} << 20, 4));
        ASSERT_TRUE(qlib::InitializeSharedListPool(&m_allocator, 1 << 16, 16384));
        ASSERT_TRUE(qlib::list<int>::GetPool().Initialize(m_nIntListNodes, 256, &m_allocator, true));
        ASSERT_TRUE(InitializeDataListPools(&m_allocator));
        ASSERT_TRUE(CreateWorldData());
        m_pRoot = GetGorvData();
        ASSERT_NE(m_pRoot, nullptr);
    }

    void TearDown() override
    {
        DestroyWorldData();
        TerminateDataListPools();
        qlib::list<int>::GetPool().Terminate();
        qlib::TerminateSharedListPool();
    }

    CGorvData& Root() { return *m_pRoot; }
    CWorldData& World() { return *m_pRoot->GetWorldState(); }

    std::uint64_t m_nIntListNodes = 4096;
    vexa::CMallocMemoryAllocator m_allocator;
    CGorvData* m_pRoot = nullptr;
};

// Runs serialize(stream) on a stream writing into memory and gives the bytes
// written; the stream must count no error.
template <class TSerialize> Bytes Write(std::int32_t nVersion, bool bScenario, TSerialize&& serialize)
{
    Bytes buffer(std::size_t{1} << 20);
    ArchiveStream stream(nVersion);
    EXPECT_TRUE(stream.OpenMemory(static_cast<void*>(buffer.data()),
                                  static_cast<std::uint32_t>(buffer.size()), kArchiveModeWrite, bScenario));
    serialize(stream);
    EXPECT_EQ(stream.GetErrorCount(), 0);
    buffer.resize(stream.GetPosition());
    return buffer;
}

// What reading left behind.
struct SReadResult {
    std::int32_t m_nErrors = 0;
    std::uint32_t m_nLeft = 0;
};

// Runs serialize(stream) on a stream reading the bytes.
template <class TSerialize>
SReadResult Read(const Bytes& bytes, std::int32_t nVersion, bool bScenario, TSerialize&& serialize)
{
    ArchiveStream stream(nVersion);
    EXPECT_TRUE(stream.OpenMemory(static_cast<const void*>(bytes.data()),
                                  static_cast<std::uint32_t>(bytes.size()), kArchiveModeRead, bScenario));
    serialize(stream);
    return {stream.GetErrorCount(), stream.GetRemaining()};
}

} // namespace worldtest
