#include "tests/support/EngineFixture.h"

#include "host/File.h"

#include <gtest/gtest.h>

namespace testsupport {

CEngineFixture::CEngineFixture(const std::filesystem::path& folder)
{
    if (!host::GetCurrentDirectory(m_previousFolder) || !host::SetCurrentDirectory(folder.string())) {
        ADD_FAILURE() << "cannot make " << folder << " the current folder";
        return;
    }
    // The service takes the current folder as its current directory when it
    // starts.
    if (!m_engine.Start(vexa::MakeApplicationFileServiceConfig())) {
        ADD_FAILURE() << "the engine's allocator, its context or its file service could not be had";
    }
}

CEngineFixture::~CEngineFixture()
{
    EXPECT_TRUE(m_engine.Stop()) << "the engine context outlives the fixture";
    if (!m_previousFolder.empty()) host::SetCurrentDirectory(m_previousFolder);
}

} // namespace testsupport
