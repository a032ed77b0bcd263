#pragma once
// The end of a frame and the back buffers: PresentFrame closes the frame's
// display list, lets the side queue run to the end of the frame, starts the
// next frame's recording, empties the deferred-release list and presents;
// ResizeBackBuffers fits the swap-chain buffers to the current mode and
// switches between a linear and an sRGB back buffer; the letterbox copy
// draws a separate back-buffer render target into the swap-chain buffer
// with bars; AdoptCurrentRenderTargets wraps the targets an external device
// (one without a swap chain) has bound.
//
// Everything here runs on the main thread. PresentFrame holds the device
// context lock (when the device has one) around the immediate context's
// Flush and the Present; ResizeBackBuffers first makes the render thread
// finish every replayed use of the old buffers.

#include "host/gpu/GpuTypes.h"

#include <cstdint>

namespace host::gpu {
class CGpuSwapChain;
}

namespace vexa {

class CGraphicsDevice;

// What PresentFrame presents: with the alternate flag set, the alternate
// swap chain when one is given (interval 0), else only a test present of
// the device's own chain; with it clear, the device's chain at the mode's
// sync interval.
struct PresentRequest {
    std::uint64_t m_nAlternate = 0;
    host::gpu::CGpuSwapChain* m_pAlternateSwapChain = nullptr;
};

// The kinds of the deferred-release list's entries: which destroy routine
// of the device an entry's object goes to when PresentFrame empties the
// list (in the order of the device's destroy routines).
enum EDeferredReleaseKind : std::uint32_t {
    kReleaseVertexBuffer = 0,
    kReleaseIndexBuffer,
    kReleaseConstantBuffer,
    kReleaseTypedBuffer,
    kReleaseTexture,
    kReleaseCubeTexture,
    kReleaseVolumeTexture,
    kReleaseRenderTargetSurface,
    kReleaseShaderStage,
    kReleaseVertexDeclaration,
    kDeferredReleaseKindCount,
};

// Hands every entry of the deferred-release list, in order, to the
// destroy routine of its kind and empties the list; an entry of unknown
// kind is dropped (logged).
void EmptyDeferredReleases(CGraphicsDevice* pDevice);

// Ends the frame; null takes the settings' default request (their
// alternate flag and swap chain). Present results are not checked. Returns
// the engine's time counter after the present (0 without a device).
std::int64_t PresentFrame(CGraphicsDevice* pDevice, const PresentRequest* pRequest);

// Resizes the swap-chain buffers to the back-buffer size (the overrides of
// the presentation, else the mode) and selects a linear (0) or sRGB (1)
// back buffer. When the flag differs from the colour surface's, the pending
// frame is finished first; either way the render thread's replayed work is
// waited for before the old buffers go. False (reported to the error sink)
// when the resize or a surface creation fails, or without a swap chain;
// the surfaces released before a failure stay released.
bool ResizeBackBuffers(CGraphicsDevice* pDevice, std::int32_t nSrgb);

// The rectangle the mode's image takes in the back buffer, keeping the
// mode's aspect: bars left and right when the back buffer is relatively
// wider (W / H >= w / h), else above and below.
struct LetterboxRect {
    float m_fLeft = 0.0f, m_fTop = 0.0f, m_fRight = 0.0f, m_fBottom = 0.0f;
    friend bool operator==(const LetterboxRect&, const LetterboxRect&) = default;
};
// W x H the back buffer, w x h the mode; a degenerate size (0 or less)
// gives the whole back buffer.
LetterboxRect ComputeLetterboxRect(float fBackWidth, float fBackHeight, float fModeWidth, float fModeHeight);

// Records the copy of the separate back-buffer render target into the
// swap-chain buffer, letterboxed, through the gamma pixel shader (the
// device's gamma in a window, 1.0 in full screen). Does nothing without a
// separate render target. False when it records nothing.
bool DrawBackBufferLetterboxed(CGraphicsDevice* pDevice);

// With an external device and no swap chain: wraps the render target of
// slot 0 and the depth-stencil view the immediate context has bound as the
// device's colour and depth surfaces (a view already wrapped is kept).
// False when neither is bound or a view cannot be wrapped.
bool AdoptCurrentRenderTargets(CGraphicsDevice* pDevice);

// The colour format code and view set (0 linear, 1 sRGB) an adopted
// colour view's format maps to.
struct AdoptedColourFormat {
    std::uint32_t m_nFormat = 0;
    std::uint32_t m_nViewSet = 0;
    friend bool operator==(const AdoptedColourFormat&, const AdoptedColourFormat&) = default;
};
AdoptedColourFormat GetAdoptedColourFormat(host::gpu::Format eViewFormat);
// The depth format code an adopted depth-stencil view's format maps to.
std::uint32_t GetAdoptedDepthFormat(host::gpu::Format eViewFormat);

} // namespace vexa
