#pragma once
// Device command recorders that shaders and render passes call directly:
// binding a vertex buffer to an input slot (SetVertexBuffer, command 40), a
// compute dispatch (Dispatch, command 55) and the device's override value
// (SetScreenVertexShader, command 71: the vertex program of screen drawing,
// 0 for the built-in one; CGraphicsDevice::SetCachedStateValue).
//
// Each writes one command at the open segment's cursor through the
// segments' reserve-then-write path (CDisplayListSegments::Record), and the
// render thread's executor replays it. The vertex-buffer and override-value
// recorders compare with what the device last recorded and record nothing
// when nothing changes. Those records are the device's own executor state
// (the recording side's shadow: its vertex streams and screen vertex
// shader), so whatever forgets the shadow's state (the frame end's
// ResetStateCache, a new display mode) makes the next bind record again,
// in step with the executor that replays the frame.
//
// Only the dispatch spends command budget: compute work closes segments
// early so that the render thread can start on it.
//
// Pointers recorded here are not referenced: the caller keeps a buffer or
// program alive until the frame it was recorded in has been replayed.
// Main thread only, like all recording.

#include "engine/gfx/device/ShaderParameterBinding.h"

#include <cstdint>

namespace vexa {

class CGraphicsDevice;
class VertexBufferObject;

// Command 40's word: slot in bits 16-20, the per-instance flag in bit 21
// (set for a buffer whose layout class is 0), the stride's low 8 bits in
// bits 24-31. The word leaves bits 22-23 unused; they carry stride bits 8-9,
// so that strides up to 1023 replay whole instead of modulo 256.
inline constexpr std::uint32_t kVertexBufferSlotCount = 32;
inline constexpr std::uint32_t kVertexBufferPerInstanceBit = 1u << 21;
inline constexpr std::uint32_t kMaxRecordedVertexStride = 1023;

constexpr std::uint32_t VertexBufferCommandWord(std::uint32_t nSlot, bool bPerInstance, std::uint32_t nStride)
{
    return 40u | ((nSlot & 0x1F) << 16) | (bPerInstance ? kVertexBufferPerInstanceBit : 0) |
           (((nStride >> 8) & 0x3) << 22) | ((nStride & 0xFF) << 24);
}
constexpr std::uint32_t VertexBufferCommandStride(std::uint32_t nWord)
{
    return (nWord >> 24) | (((nWord >> 22) & 0x3) << 8);
}

// Binds a vertex buffer (or none) to input slot nSlot with a stride and a
// byte offset: records command 40 unless the device's record of the slot
// already holds this buffer, stride and offset, then updates the record.
// True when a command was recorded. Nothing is recorded (false, logged) for
// a slot beyond 31, a stride above kMaxRecordedVertexStride, or a device
// without display lists.
bool BindVertexBufferCommand(CGraphicsDevice* pDevice, std::uint32_t nSlot, VertexBufferObject* pBuffer,
                             std::uint32_t nStride, std::uint32_t nOffset);

// Records a dispatch of (x, y, z) thread groups, then spends one command of
// the budget: the segment is closed (without reopening) when it runs out.
// False when the device has no display lists or the command could not be
// reserved.
bool RecordComputeDispatch(CGraphicsDevice* pDevice, std::uint32_t nX, std::uint32_t nY, std::uint32_t nZ);

// The render-target flag of one of the eight targets (its blend switch):
// records command 11 (target in bits 16-23, the value in bits 24-31) when
// the device's record of the target differs from the value, and keeps the
// value. True when it recorded.
bool SetRenderTargetFlag(CGraphicsDevice* pDevice, std::uint32_t nTarget, std::uint8_t nValue);

// Stage programs are kept in archive stage order (vertex, pixel, hull,
// domain, geometry, compute); the executor and the resource commands (30,
// 33, 44) number the stages vertex, hull, domain, geometry, pixel, compute,
// and commands 13-18 set vertex, pixel, geometry, hull, domain, compute,
// the order of the constant commands 56-61.
constexpr std::uint32_t ExecutorStageOfProgramStage(std::uint32_t nStage)
{
    constexpr std::uint32_t kMap[6] = {0, 4, 1, 2, 3, 5};
    return nStage < 6 ? kMap[nStage] : nStage;
}
constexpr std::uint32_t ProgramCommandOfStage(std::uint32_t nStage)
{
    return nStage < 6 ? 13 + CommandStageOfParameterStage(nStage) : 0;
}

} // namespace vexa
