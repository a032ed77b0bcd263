#pragma once
// A renderer that draws nothing (rendering always lockable, frames never
// rendered on the main thread unless asked) and records what the framework
// asked of it, for the tests of the frame hand-off and the run loop.

#include "tests/support/RendererStub.h"

#include <atomic>
#include <functional>
#include <string>
#include <vector>

namespace testsupport {

class CHeadlessRenderer final : public CRendererStub {
public:
    void BeginGpuEvent(const char* pszLabel) override { m_log.push_back(std::string("marker ") + pszLabel); }
    void EndGpuEvent() override { m_log.push_back("end marker"); }
    bool BeginFrame() override { return true; }
    void OnDisplayListMarker(const char* pszName) override
    {
        m_log.push_back(std::string("after ") + (pszName ? pszName : "-"));
    }
    void FlushRenderer(std::uint8_t nFlag) override { m_log.push_back("flush " + std::to_string(nFlag)); }
    bool TryLockRendering(std::uint8_t) override { return m_bLockable; }
    void ReleaseFrameResources(pelk::CFrameworkContext*) override { ++m_nFrameResourcesReleased; }
    bool IsFrameUnchanged() override { return m_bFrameUnchanged; }
    void RenderNodeBatchDone() override { m_log.push_back("batch"); }
    void PrepareFrame(pelk::CFrameworkContext*) override { m_log.push_back("prepare"); }
    bool WantsMainThreadRender() override { return m_bMainThreadRender; }
    void BeginRunLoopPass(pelk::CFrameworkContext* pContext) override
    {
        ++m_nPasses;
        if (m_onPass) m_onPass(pContext, m_nPasses);
    }
    void FinishRenderPass(pelk::CFrameworkContext*, std::uint8_t nFrame, std::uint32_t nRendered,
                          pelk::IFramePacket*) override
    {
        m_log.push_back("finish frame " + std::to_string(nFrame) + " with " + std::to_string(nRendered));
    }
    void Present(pelk::CFrameworkContext*, std::uint8_t, pelk::IFramePacket*, std::uint32_t) override
    {
        ++m_nPresented;
    }

    bool m_bLockable = true;
    bool m_bFrameUnchanged = true;
    bool m_bMainThreadRender = false;
    std::vector<std::string> m_log;
    std::atomic<int> m_nPasses{0};
    int m_nPresented = 0;
    int m_nFrameResourcesReleased = 0;
    // Called at the start of every run-loop pass with its number (from 1).
    std::function<void(pelk::CFrameworkContext*, int)> m_onPass;
};

} // namespace testsupport
