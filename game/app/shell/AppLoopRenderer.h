#pragma once
// The application's renderer while the game draws no scene: at the start
// of every run-loop pass (on the main thread) it runs the application's
// update inside a frame of the graphics device when one is initialised
// (RecordBeginFrame with a black clear, RecordEndFrame, PresentFrame),
// and, since no frame is rendered whose end would do it, runs the
// application's end-of-frame work (the window pump and the frame time).

#include "engine/framework/RendererInterface.h"

class CAppLoopRenderer final : public pelk::IRenderer {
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
    // The global application's update with no task inside the device's
    // frame bracket, the device's present, then the application's frame
    // end; nothing without an application.
    void BeginRunLoopPass(pelk::CFrameworkContext* pContext) override;
};
