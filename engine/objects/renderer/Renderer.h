#pragma once
// pending: renderer objects. The renderer interface and the base renderer,
// with the operations the application's renderer overrides or calls: the
// graphics timestamps and events (slots 6 to 10 of the interface), the
// begin and end of a frame (25, 26) and the display-list marker hook (29).
// The base renderer sends timestamps, events and marker captures to its
// graphics device.

#include "engine/gfx/device/GraphicsDevice.h"
#include "engine/platform/memory/MemoryAllocator.h"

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
    // Every marker the render passes record, by its first name.
    virtual void OnDisplayListMarker(const char* pszFirstName) = 0; // slot 29
};

namespace impl_vexa {

// What the renderer is built with; the real renderer takes sixteen values
// (store allocator, map capacity, mode, options, shader systems, the
// application ...), of which only these are used so far.
struct SRendererArgs {
    vexa::IMemoryAllocator* m_pAllocator = nullptr;
    vexa::CGraphicsDevice* m_pDevice = nullptr;
    CFrameworkContext* m_pContext = nullptr;
};

class CRenderer : public IRenderer {
public:
    // Holds a reference on the device while it lives.
    explicit CRenderer(const SRendererArgs& args);
    ~CRenderer() override;

    void IssueGpuTimestamp(std::uint32_t nIndex) override;
    std::uint64_t ReadGpuTimestamp(std::uint32_t nIndex) override;
    std::uint64_t GetGpuTimestampFrequency() override;
    void BeginGpuEvent(const char* pszLabel) override;
    void EndGpuEvent() override;
    // False (the frame is not drawn) without a device or while SetFrameRefused.
    bool BeginFrame() override;
    void EndFrame() override;
    void OnDisplayListMarker(const char* /*pszFirstName*/) override {}

    vexa::CGraphicsDevice* GetDevice() const { return m_pDevice; }
    CFrameworkContext* GetContext() const { return m_pContext; }
    vexa::IMemoryAllocator* GetAllocator() const { return m_pAllocator; }

    // For tests: refuse the frames to come.
    void SetFrameRefused(bool bRefused) { m_bFrameRefused = bRefused; }
    std::uint32_t GetBeginFrameCount() const { return m_nBeginFrames; }
    std::uint32_t GetEndFrameCount() const { return m_nEndFrames; }

private:
    vexa::IMemoryAllocator* const m_pAllocator;
    vexa::CGraphicsDevice* const m_pDevice;
    CFrameworkContext* const m_pContext;
    bool m_bFrameRefused = false;
    std::uint32_t m_nBeginFrames = 0;
    std::uint32_t m_nEndFrames = 0;
};

} // namespace impl_vexa
} // namespace pelk
