#pragma once
// pending: the recording side's texture binding and screen rectangles. The
// real recording side compares a binding with its shadow of the replayed
// state (recording nothing for an unchanged view and sampler key), keeps
// the bound-texture table, reserves its words in the command buffer
// (flushing a full segment to the render thread) and counts screen draws
// against the flush budget. Until it exists these write the two commands at
// the device's attached command cursor (PendingCommandCursor.h) and
// nothing more.

#include <cstdint>

namespace vexa {

class CGraphicsDevice;
struct TextureDescription;

// Records BindTexture {stage, slot, the record's sampler key, its active
// view}; a null record unbinds (all-ones key, null view). False when no
// cursor is attached or its words do not fit (the cursor then overflows).
bool RecordBindTextureCommand(CGraphicsDevice* pDevice, std::uint32_t nStage, std::uint32_t nSlot,
                              const TextureDescription* pTexture);
// Records DrawRect: rectangle {x0, y0, x1, y1} (pixels, converted to
// floats), texture rectangle {left, top, right, bottom}, colour (ARGB) and
// depth. False as above.
bool RecordDrawRectInt(CGraphicsDevice* pDevice, const std::int32_t anRect[4], const float afTexture[4],
                       std::uint32_t nColour, float fDepth);

} // namespace vexa
