#include "tests/support/EngineFixture.h"

#include "engine/platform/files/FileService.h"
#include "host/File.h"

#include <gtest/gtest.h>

namespace testsupport {
namespace {

// Room for the context and the service's tables with their 36 handles.
constexpr std::size_t kAllocatorBytes = 4 << 20;

} // namespace

CEngineFixture::CEngineFixture(const std::filesystem::path& folder)
{
    if (!host::GetCurrentDirectory(m_previousFolder) || !host::SetCurrentDirectory(folder.string())) {
        ADD_FAILURE() << "cannot make " << folder << " the current folder";
        return;
    }
    if (!m_allocator.Init(kAllocatorBytes, 4)) {
        ADD_FAILURE() << "cannot set up the engine's allocator";
        return;
    }
    // The service takes the current folder as its current directory when it
    // starts.
    const vexa::SEngineContextParams params = vexa::MakeEngineContextParams(vexa::MakeApplicationFileServiceConfig());
    m_pEngineContext = vexa::AcquireEngineContext(&m_allocator, &params);
    if (m_pEngineContext == nullptr || m_pEngineContext->GetFileService() == nullptr) {
        ADD_FAILURE() << "the engine context or its file service could not be created";
        return;
    }
    m_pFramework = std::make_unique<pelk::CFrameworkContext>(m_pEngineContext);
    pelk::SetFrameworkContext(m_pFramework.get());
    m_pFileService = m_pEngineContext->GetFileService();
}

CEngineFixture::~CEngineFixture()
{
    if (m_pFramework) pelk::SetFrameworkContext(nullptr);
    m_pFramework.reset();
    if (m_pEngineContext != nullptr) {
        EXPECT_EQ(vexa::ReleaseLocked(m_pEngineContext), 0) << "the context is gone";
    }
    m_pFileService = nullptr;
    if (!m_previousFolder.empty()) host::SetCurrentDirectory(m_previousFolder);
}

} // namespace testsupport
