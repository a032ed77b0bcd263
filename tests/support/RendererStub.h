#pragma once
// A renderer that draws nothing, for tests that need the framework context
// to hold one: every operation does nothing and reports the neutral result.
// Tests derive from it and override the operations they watch.

#include "engine/framework/RendererInterface.h"

#include <cstdint>

namespace testsupport {

class CRendererStub : public pelk::IRenderer {
public:
    void IssueGpuTimestamp(std::uint32_t) override {}
    std::uint64_t ReadGpuTimestamp(std::uint32_t) override { return 0; }
    std::uint64_t GetGpuTimestampFrequency() override { return 1; }
    void BeginGpuEvent(const char*) override {}
    void EndGpuEvent() override {}
    bool BeginFrame() override { return false; }
    void EndFrame() override {}
    void OnTypeRegistrationEnded(pelk::CFrameworkContext*) override {}
    void OnDisplayListMarker(const char*) override {}
};

} // namespace testsupport
