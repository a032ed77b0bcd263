#pragma once
// pending: renderer objects. The renderer interface and the base renderer,
// with the operations the application's renderer overrides or calls: the
// graphics timestamps and events (slots 6 to 10 of the interface), the
// begin and end of a frame (25, 26) and the display-list marker hook (29).
// The base renderer sends timestamps and events to its graphics device:
// timestamps to the query tables of the device's display-list segments
// (recorded once a frame per index, their results read a ring of frames
// later), events as the segments' GPU events (recorded only while the
// segments have events on). Without a device, or before the device is
// initialised, they record nothing and read 0.

#include "engine/framework/RendererInterface.h"
#include "engine/platform/memory/MemoryAllocator.h"

#include <cstdint>

namespace vexa {
class CGraphicsDevice;
} // namespace vexa

namespace pelk {

class CFrameworkContext;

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
    // Ticks a second of the timestamps read; 1 when unknown.
    std::uint64_t GetGpuTimestampFrequency() override;
    void BeginGpuEvent(const char* pszLabel) override;
    void EndGpuEvent() override;
    // False (the frame is not drawn) without a device or while SetFrameRefused.
    bool BeginFrame() override;
    void EndFrame() override;
    // pending: what the application's renderer does once the types are
    // registered comes with the renderer objects; nothing yet.
    void OnTypeRegistrationEnded(CFrameworkContext* /*pContext*/) override {}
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
