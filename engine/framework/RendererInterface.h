#pragma once
// The renderer the framework context holds (the application's renderer).
// pending: the interface has 31 operations, which the run loop and the
// render graphs call; only those called so far are declared, each with its
// slot number.

#include <cstdint>

namespace pelk {

class CFrameworkContext;

class IRenderer {
public:
    IRenderer() = default;
    IRenderer(const IRenderer&) = delete;
    IRenderer& operator=(const IRenderer&) = delete;
    virtual ~IRenderer() = default;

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
};

} // namespace pelk
