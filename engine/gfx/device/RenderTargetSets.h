#pragma once
// Render-target sets and screen-space drawing of the display-list executor
// (DisplayListExecutor.h holds the operations).
//
// A set is the colour targets (0-8) and depth surface bound together, with
// the viewports and scissor rectangles drawn through. The executor keeps a
// stack of them (render-target-set count deep); a push is refused when the
// stack is full or the surfaces differ in width, height, array size or
// sample count, and a refused push binds nothing.
//
// Screen-space primitives (rectangles, quads, triangles, lines) go into
// one dynamic vertex and index buffer pair, mapped without overwrite while
// a batch grows and with discard when it restarts at 0; the batch is drawn
// when the kind changes, the buffers are full, any state changes, or on an
// explicit flush, so that it always draws with the state its primitives
// were added under.

#include <cstdint>

namespace vexa {

class RenderTargetSurface;

inline constexpr std::uint32_t kSetColourTargets = 8;
inline constexpr std::uint32_t kSetRectangles = 16;

struct RenderTargetSet {
    std::int32_t m_nColourCount = 0;
    std::int32_t m_nViewportCount = 1;
    RenderTargetSurface* m_pDepth = nullptr;
    RenderTargetSurface* m_apColour[kSetColourTargets] = {};
    // The first colour surface, else the depth surface: the set's size.
    RenderTargetSurface* m_pSizeSurface = nullptr;
    // Where the rectangles live: in the set (render executors) or in the
    // size surface, which keeps its last ones between uses (the recording
    // side).
    std::int32_t (*m_pScissors)[4] = nullptr;
    std::int32_t (*m_pViewports)[4] = nullptr;
    std::int32_t m_anScissors[kSetRectangles][4] = {};   // x, y, width, height
    std::int32_t m_anViewports[kSetRectangles][4] = {};  // x, y, width, height
};

// One screen-space vertex (24 bytes).
struct ScreenVertex {
    float x = 0.0f, y = 0.0f, z = 0.0f;
    std::uint32_t colour = 0; // red in bits 0-7
    float u = 0.0f, v = 0.0f;
};
static_assert(sizeof(ScreenVertex) == 24);

// Screen primitive kinds of a batch.
inline constexpr std::uint32_t kBatchLines = 1;
inline constexpr std::uint32_t kBatchTriangles = 3;
inline constexpr std::uint32_t kBatchNone = 4;

// Clear flags: any of bits 0-3 the colour targets, bit 4 depth, bit 5 stencil.
inline constexpr std::uint32_t kClearColour = 0xF;
inline constexpr std::uint32_t kClearDepth = 1u << 4;
inline constexpr std::uint32_t kClearStencil = 1u << 5;

} // namespace vexa
