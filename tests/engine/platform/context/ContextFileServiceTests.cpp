// The engine context creates the file service its parameters ask for, in a
// block of its own allocator, and destroys it at shutdown; a service that
// cannot be had means no context.

#include "engine/platform/context/EngineContext.h"
#include "engine/platform/files/FileService.h"
#include "tests/engine/platform/context/ContextTestSupport.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

using namespace vexa;
using contexttest::CTestAllocator;

namespace {

// The application's settings as context parameters.
SEngineContextParams ApplicationParams()
{
    const FileServiceConfig config = MakeApplicationFileServiceConfig();
    return {config.m_nFlags,          config.m_nHandleCount,   config.m_nExtraMounts, config.m_nWorkerPriority,
            config.m_nBlockCacheBytes, config.m_nMirrorEntries, nullptr};
}

class ContextFileServiceTest : public ::testing::Test {
protected:
    void TearDown() override { EXPECT_EQ(GetEngineContext(), nullptr) << "a test left the context behind"; }

    CTestAllocator m_allocator;
};

TEST_F(ContextFileServiceTest, TheContextCreatesItsServiceInATaggedBlockAndDestroysIt)
{
    testsupport::CTempFolder folder;
    folder.WriteFile("a.bin", "abc");
    const SEngineContextParams params = ApplicationParams();
    EngineContext* const pContext = AcquireEngineContext(&m_allocator, &params);
    ASSERT_NE(pContext, nullptr);
    FileService* const pService = pContext->GetFileService();
    ASSERT_NE(pService, nullptr);
    EXPECT_TRUE(pService->IsActive());
    EXPECT_EQ(m_allocator.GetUsedBlockCount(), 2) << "the context and the service's block";
    EXPECT_EQ(m_allocator.GetUsedSizeByTag(kTagEngineSystem), m_allocator.GetUsedSize());
    EXPECT_GE(m_allocator.GetUsedSize(),
              static_cast<std::int64_t>(sizeof(EngineContext) + MakeApplicationFileServiceConfig().GetRequiredSize()));

    // It serves files: the current drive is mounted and host paths work.
    FileHandle handle = 0;
    ASSERT_EQ(pService->Open((folder / "a.bin").c_str(), kFileAccessRead, 2, &handle, nullptr, false), kFileOk);
    EXPECT_EQ(pService->GetSize(handle), 3u);
    EXPECT_EQ(pService->Close(&handle, false), kFileOk);

    EXPECT_EQ(ReleaseLocked(pContext), 0);
    EXPECT_EQ(m_allocator.GetUsedBlockCount(), 0);
    // The process has no service any more: another one can start.
    const FileServiceConfig config = MakeDefaultFileServiceConfig();
    std::vector<std::byte> memory(config.GetRequiredSize());
    FileService* pOther = nullptr;
    ASSERT_EQ(FileService::Create(&pOther, &config, memory.data(), memory.size()), kFileOk);
    EXPECT_EQ(FileService::Destroy(pOther), memory.data());
}

TEST_F(ContextFileServiceTest, ContextsInABlockAndWithoutParametersHaveTheDefaultService)
{
    constexpr std::size_t kBlockBytes = 1 << 20;
    const auto pBlock = std::make_unique<std::byte[]>(kBlockBytes);
    EngineContext* const pContext = AcquireEngineContextInBlock(pBlock.get(), kBlockBytes, nullptr);
    ASSERT_NE(pContext, nullptr);
    ASSERT_NE(pContext->GetFileService(), nullptr);
    EXPECT_NE(pContext->GetFileService()->GetCurrentMount(), nullptr) << "the current drive is mounted";
    EXPECT_EQ(pContext->GetFileService()->CountFreeSlots(), 5);
    EXPECT_EQ(ReleaseLocked(pContext), 0);
}

TEST_F(ContextFileServiceTest, AServiceThatCannotBeHadMeansNoContext)
{
    // No memory for the service's block: the context was granted, then given
    // back.
    const SEngineContextParams params = ApplicationParams();
    m_allocator.FailAfter(1);
    EXPECT_EQ(AcquireEngineContext(&m_allocator, &params), nullptr);
    EXPECT_EQ(GetEngineContext(), nullptr);
    EXPECT_EQ(m_allocator.GetUsedBlockCount(), 0);
    m_allocator.FailAfter(-1);

    // Settings the service refuses.
    SEngineContextParams bad = params;
    bad.m_nHandleCount = 0;
    EXPECT_EQ(AcquireEngineContext(&m_allocator, &bad), nullptr);
    bad = params;
    bad.m_nWorkerPriority = 3;
    EXPECT_EQ(AcquireEngineContext(&m_allocator, &bad), nullptr);
    EXPECT_EQ(GetEngineContext(), nullptr);
    EXPECT_EQ(m_allocator.GetUsedBlockCount(), 0);

    // Another service already runs in the process.
    const FileServiceConfig config = MakeDefaultFileServiceConfig();
    std::vector<std::byte> memory(config.GetRequiredSize());
    FileService* pOther = nullptr;
    ASSERT_EQ(FileService::Create(&pOther, &config, memory.data(), memory.size()), kFileOk);
    EXPECT_EQ(AcquireEngineContext(&m_allocator, &params), nullptr);
    EXPECT_EQ(GetEngineContext(), nullptr);
    EXPECT_EQ(m_allocator.GetUsedBlockCount(), 0);
    EXPECT_EQ(FileService::Destroy(pOther), memory.data());

    // And with it gone, the same parameters give a context.
    EngineContext* const pContext = AcquireEngineContext(&m_allocator, &params);
    ASSERT_NE(pContext, nullptr);
    EXPECT_NE(pContext->GetFileService(), nullptr);
    EXPECT_EQ(ReleaseLocked(pContext), 0);
}

} // namespace
