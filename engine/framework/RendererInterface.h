#pragma once
// The renderer the framework context holds (the application's renderer).
// pending: the interface has 31 operations, which the run loop and the
// render graphs call; only those called so far are declared, each with its
// slot number.

#include <cstdint>

namespace vexa {
class CResource;
}

namespace pelk {

class CFrameworkContext;
class IFramePacket;

class IRenderer {
public:
    IRenderer() = default;
    IRenderer(const IRenderer&) = delete;
    IRenderer& operator=(const IRenderer&) = delete;
    virtual ~IRenderer() = default;

    // The operations the run loop and the frame hand-off call. Their
    // defaults are those of a renderer that draws nothing on the main
    // thread: the headless programs and the tests keep them.
    // pending: the application's renderer overrides them with its frame
    // and device work (and its slot 19 forward runs the application's
    // update once per pass).
    virtual void ReleaseFrameResources(CFrameworkContext* /*pContext*/) {} // slot 2
    // True when nothing new needs drawing (the frame is skipped).
    virtual bool IsFrameUnchanged() { return true; } // slot 3
    virtual std::uint64_t ReadDeviceCounter() { return 0; } // slot 11
    // After every fourth rendered node.
    virtual void RenderNodeBatchDone() {} // slot 12
    // True when frames are rendered and presented from the main thread.
    virtual bool WantsMainThreadRender() { return false; } // slot 13
    virtual bool WantsPeriodicFlush() { return false; }    // slot 14
    // A new object was committed for rendering.
    virtual void OnObjectCommitted() {} // slot 18
    // The start of every pass of the run loop, on the main thread.
    virtual void BeginRunLoopPass(CFrameworkContext* /*pContext*/) {} // slot 19
    // Serves a render request raised in the context's render-request word.
    virtual void ServeRenderRequest() {} // slot 20
    // Tests and clears the renderer's resynchronisation request.
    virtual bool TakePendingResync() { return false; } // slot 21
    // Non-zero when the render graph must begin its frame before drawing.
    virtual std::uint8_t GetFrameBeginRequest() { return 0; } // slot 22
    virtual bool IsMarkerSuppressed(CFrameworkContext* /*pContext*/, std::uint8_t /*nFrame*/,
                                    IFramePacket* /*pFrame*/) // slot 23
    {
        return false;
    }
    // Prepares a frame before the render nodes' per-frame begin.
    virtual void PrepareFrame(CFrameworkContext* /*pContext*/) {} // slot 24
    // True when the render pass should run; by default the frame begins.
    virtual bool BeginRenderPass(CFrameworkContext* /*pContext*/, std::uint8_t /*nFrame*/,
                                 IFramePacket* /*pFrame*/) // slot 25
    {
        return BeginFrame();
    }
    virtual void FinishRenderPass(CFrameworkContext* /*pContext*/, std::uint8_t /*nFrame*/,
                                  std::uint32_t /*nRenderedNodes*/, IFramePacket* /*pFrame*/) // slot 26
    {
        EndFrame();
    }
    virtual void Present(CFrameworkContext* /*pContext*/, std::uint8_t /*nFrame*/, IFramePacket* /*pFrame*/,
                         std::uint32_t /*nPresentArgument*/) // slot 27
    {
    }

    virtual void IssueGpuTimestamp(std::uint32_t nIndex) = 0;         // slot 6
    virtual std::uint64_t ReadGpuTimestamp(std::uint32_t nIndex) = 0; // slot 7
    virtual std::uint64_t GetGpuTimestampFrequency() = 0;             // slot 8
    virtual void BeginGpuEvent(const char* pszLabel) = 0;             // slot 9
    virtual void EndGpuEvent() = 0;                                   // slot 10
    virtual bool BeginFrame() = 0;                                    // slot 25
    virtual void EndFrame() = 0;                                      // slot 26
    // Called once, by EndTypeRegistration, when the type registry has been
    // built and is read-only from then on.
    virtual void OnTypeRegistrationEnded(CFrameworkContext* pContext) = 0; // slot 28
    // Every marker the render passes record, by its first name.
    virtual void OnDisplayListMarker(const char* pszFirstName) = 0; // slot 29

    // Flushes the renderer's command stream; called with the rendering lock
    // held. A renderer without a command stream of its own does nothing.
    virtual void FlushRenderer(std::uint8_t nFlag) { (void)nFlag; } // slot 1
    // Tries to take the renderer's rendering lock; true when taken (the
    // caller then calls UnlockRendering). A renderer without a lock has
    // nothing to wait for.
    virtual bool TryLockRendering(std::uint8_t nFlag) // slot 4
    {
        (void)nFlag;
        return true;
    }
    virtual void UnlockRendering() {} // slot 5
    // The resource the renderer shares with the shaders that draw through
    // it (no reference added); none by default.
    virtual vexa::CResource* GetSharedResource() { return nullptr; } // slot 36
};

} // namespace pelk
