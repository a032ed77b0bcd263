#pragma once
// The display-list command stream: the record format of the 105 commands,
// the helpers that write them and their replay on an executor.
//
// A command is a run of 32-bit little-endian words. Word 0 holds the
// command index in bits 0-15 and an inline argument in bits 16-31 (some
// commands split it into byte 2, bits 16-23, and byte 3, bits 24-31).
// Operand words follow. 64-bit operands (object pointers, sampler keys)
// take two words, low word first, at any 4-byte boundary. Floats are stored
// as their bits. Payloads are padded to whole words and their length
// follows from the command word or a fixed operand, so the next command's
// address is always computable from the command alone.
//
// Objects named by pointer operands must outlive the replay of the frame
// they were recorded in; the recording side keeps them alive.

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

namespace host::gpu {
class IGpuContext;
}

namespace vexa {

class CDisplayListExecutor;
class VertexBufferObject;

enum EDisplayListCommand : std::uint32_t {
    kCmdBeginFrame = 0,
    kCmdEndFrame,
    kCmdPushRenderTargets,
    kCmdPopRenderTargets,
    kCmdClear,
    kCmdSetViewports,
    kCmdSetDepthWrite,
    kCmdSetColorWriteMask,
    kCmdSetMultisample,
    kCmdSetAntialiasedLines,
    kCmdSetBlendFunction, // 10
    kCmdSetBlendEnable,
    kCmdSetFillMode,
    kCmdSetVertexShader,
    kCmdSetPixelShader,
    kCmdSetGeometryShader,
    kCmdSetHullShader,
    kCmdSetDomainShader,
    kCmdSetComputeShader,
    kCmdSetScissorEnable,
    kCmdSetScissorRects, // 20
    kCmdSetDepthTest,
    kCmdSetDepthFunction,
    kCmdSetAlphaTest,
    kCmdSetAlphaFunction,
    kCmdSetStencilEnable,
    kCmdSetStencilFunction,
    kCmdSetStencilOperations,
    kCmdSetStencilWriteMask,
    kCmdSetCullMode,
    kCmdBindTexture, // 30
    kCmdSetRenderTargetUav,
    kCmdSetComputeUav,
    kCmdBindShaderResource,
    kCmdSetDepthBiasEnable,
    kCmdSetDepthBias,
    kCmdSetClipPlaneMask,
    kCmdSetClipPlane,
    kCmdSetGeometryInteger,
    kCmdSetGeometryFloat,
    kCmdSetVertexBuffer, // 40
    kCmdSetIndexBuffer,
    kCmdSetVertexDeclaration,
    kCmdSetStreamOutTarget,
    kCmdSetConstantBuffer,
    kCmdDraw,
    kCmdDrawIndexed,
    kCmdDrawIndexedAllInstanced,
    kCmdDrawIndexedInstanced,
    kCmdDrawInstanced,
    kCmdDrawInstancedIndirect, // 50
    kCmdDrawAuto,
    kCmdDrawUserVertices,
    kCmdBeginVariantPass,
    kCmdEndVariantPass,
    kCmdDispatch,
    kCmdSetConstantsVertex, // 56-61: SetConstants per stage
    kCmdSetConstantsPixel,
    kCmdSetConstantsGeometry,
    kCmdSetConstantsHull,
    kCmdSetConstantsDomain, // 60
    kCmdSetConstantsCompute,
    kCmdSetConstantArrayVertex, // 62-67: SetConstantArray per stage
    kCmdSetConstantArrayPixel,
    kCmdSetConstantArrayGeometry,
    kCmdSetConstantArrayHull,
    kCmdSetConstantArrayDomain,
    kCmdSetConstantArrayCompute,
    kCmdPushRenderState,
    kCmdPopRenderState,
    kCmdSetDrawMode, // 70
    kCmdSetScreenVertexShader,
    kCmdDrawPrimitiveBuffer,
    kCmdDrawRect,
    kCmdDrawQuad,
    kCmdDrawColoredQuad,
    kCmdDrawTriangle,
    kCmdDrawColoredTriangle,
    kCmdDrawLine,
    kCmdCopyTextureRect,
    kCmdCopyBufferResource, // 80
    kCmdSetGpuEventsEnabled,
    kCmdBeginGpuEvent,
    kCmdEndGpuEvent,
    kCmdSegmentEnd,
    kCmdSegmentStart,
    kCmdCallFunction,
    kCmdEmbeddedText,
    kCmdSetAlphaToCoverage,
    kCmdLockSamplers,
    kCmdUnlockSamplers, // 90
    kCmdSetSamplerAddressModes,
    kCmdSetSamplerFilters,
    kCmdSetSamplerLodBias,
    kCmdSetSamplerMaxLod,
    kCmdSetSamplerAnisotropy,
    kCmdEndFenceQuery,
    kCmdEndTimestampQuery,
    kCmdSetScreenPixelScale,
    kCmdFlushPrimitives,
    kCmdSetScreenColorScale, // 100
    kCmdBindBufferView,
    kCmdDrawIndexedInstancedIndirect,
    kCmdBeginEndQuery,
    kCmdCopyDepthRect,
    kDisplayListCommandCount // 105
};

// A command word: the command index and its inline argument, whole or as
// its two bytes.
struct DisplayListCommand {
    std::uint32_t m_nWord = 0;
    constexpr std::uint32_t Index() const { return m_nWord & 0xFFFF; }
    constexpr std::uint32_t Argument() const { return m_nWord >> 16; }
    constexpr std::uint32_t Byte2() const { return (m_nWord >> 16) & 0xFF; }
    constexpr std::uint32_t Byte3() const { return m_nWord >> 24; }
};

// The stage order of the stage-indexed commands (56-61 and 62-67 follow
// their own order: vertex, pixel, geometry, hull, domain, compute).
inline constexpr std::uint32_t kConstantCommandStages[6] = {0, 4, 3, 1, 2, 5};

// SegmentEnd's marker word as recorded, and as it reads once replayed.
inline constexpr std::uint32_t kSegmentMarkerRecorded = 0xaaaaaaaau;
inline constexpr std::uint32_t kSegmentMarkerReplayed = 0xbbbbbbbbu;
// PopRenderTargets / EndFrame flag: copy the depth surface into its
// readable texture before the pop.
inline constexpr std::uint32_t kPopCopyDepth = 1u << 30;
// BeginEndQuery's inline bit 31 (bit 15 of the argument): end, else begin.
inline constexpr std::uint32_t kQueryEndFlag = 0x8000u;

// The longest GPU event text taken from a payload, in characters.
inline constexpr std::uint32_t kEventTextLimit = 1024;
// A GPU event text in the system code page (CP932), at most
// kEventTextLimit characters, as the UTF-8 the GPU layer's labels take;
// bytes that are not valid in the code page are passed as they are (cut to
// the limit). pOut gets a terminated string; nCapacity of
// kEventTextLimit x 3 + 1 always holds the result.
void ConvertEventText(std::string_view text, char* pOut, std::size_t nCapacity);

// What a CallFunction command passes to its function on the render thread.
struct DisplayListCallRecord {
    host::gpu::IGpuContext* m_pContext = nullptr;
    CDisplayListExecutor* m_pExecutor = nullptr;
};
using DisplayListFunction = void (*)(const DisplayListCallRecord* pRecord, std::uint64_t nArgument);

// pending: the screen-space primitive buffers (the primitive meshes) come
// with the screen drawing of the recording side; DrawPrimitiveBuffer reads
// this much of one: its vertex buffer of 24-byte screen vertices and its
// primitive kind (6 quads, 5 a fan, 7 a strip of quads, else a topology
// code).
struct ScreenPrimitiveBuffer {
    VertexBufferObject* m_pVertices = nullptr;
    std::uint32_t m_nKind = 0;
};

// One row of the command table: name, fixed size in words and, for the
// variable forms, the rule that reads the size from the command; the replay
// handler returns the address of the next command word.
struct DisplayListCommandInfo {
    const char* m_pszName;
    std::uint32_t m_nWords;
    std::uint32_t (*m_pfnSize)(const std::uint32_t* pCommand);
    std::uint32_t* (*m_pfnReplay)(CDisplayListExecutor& executor, std::uint32_t* pCommand);
};

// The table row of a command index; null beyond the last command.
const DisplayListCommandInfo* GetDisplayListCommandInfo(std::uint32_t nIndex);
// The size in words of the command at pCommand; 0 for an unknown index.
std::uint32_t DisplayListCommandWords(const std::uint32_t* pCommand);
// Replays one command; returns the next command's address, or null for an
// unknown command index.
std::uint32_t* ReplayDisplayListCommand(CDisplayListExecutor& executor, std::uint32_t* pCommand);
// Replays the commands of [pBegin, pEnd); false (and the rest skipped) when
// a command is unknown or runs past pEnd. The check happens before the
// command is replayed, so a truncated command is never read.
bool ReplayDisplayListSegment(CDisplayListExecutor& executor, std::uint32_t* pBegin, std::uint32_t* pEnd);

// ---- Writing commands. Each helper writes at a cursor and returns the
// advanced cursor; the caller has reserved the command's words.
constexpr std::uint32_t CommandWord(std::uint32_t nIndex, std::uint32_t nArgument = 0)
{
    return (nIndex & 0xFFFF) | (nArgument << 16);
}
constexpr std::uint32_t CommandWord(std::uint32_t nIndex, std::uint32_t nByte2, std::uint32_t nByte3)
{
    return (nIndex & 0xFFFF) | ((nByte2 & 0xFF) << 16) | ((nByte3 & 0xFF) << 24);
}
inline std::uint32_t* PutWord(std::uint32_t* pCursor, std::uint32_t nWord)
{
    *pCursor = nWord;
    return pCursor + 1;
}
inline std::uint32_t* PutFloat(std::uint32_t* pCursor, float fValue)
{
    std::memcpy(pCursor, &fValue, 4);
    return pCursor + 1;
}
inline std::uint32_t* PutQword(std::uint32_t* pCursor, std::uint64_t nValue)
{
    pCursor[0] = static_cast<std::uint32_t>(nValue);
    pCursor[1] = static_cast<std::uint32_t>(nValue >> 32);
    return pCursor + 2;
}
inline std::uint32_t* PutPointer(std::uint32_t* pCursor, const void* pObject)
{
    return PutQword(pCursor, reinterpret_cast<std::uintptr_t>(pObject));
}
// Bytes padded with zeros to whole words.
inline std::uint32_t* PutBytes(std::uint32_t* pCursor, const void* pData, std::uint32_t nBytes)
{
    const std::uint32_t nWords = (nBytes + 3) / 4;
    if (nWords) pCursor[nWords - 1] = 0;
    if (nBytes) std::memcpy(pCursor, pData, nBytes);
    return pCursor + nWords;
}
inline std::uint64_t ReadQword(const std::uint32_t* pWords)
{
    return std::uint64_t{pWords[0]} | (std::uint64_t{pWords[1]} << 32);
}
template <class T>
T* ReadPointer(const std::uint32_t* pWords)
{
    return reinterpret_cast<T*>(static_cast<std::uintptr_t>(ReadQword(pWords)));
}
inline float ReadFloat(const std::uint32_t* pWord)
{
    float fValue;
    std::memcpy(&fValue, pWord, 4);
    return fValue;
}

} // namespace vexa
