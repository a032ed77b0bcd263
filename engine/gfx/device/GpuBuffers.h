#pragma once
// Every GPU buffer the engine makes: typed, raw (byte-address) and
// structured buffers for shaders, wrapped in a TypedBufferObject with their
// shader-resource and unordered-access views; constant buffers with their
// CPU shadow; vertex buffers (also for stream output) and index buffers.
// Typed, raw and structured buffers are read and written from the CPU
// through MapGpuBufferRange and CommitGpuBufferWrite.
//
// Every creator takes the device first, hands a failing GPU call to the
// device's error sink, and returns null then, having released whatever it
// made before the failure. A request the creators cannot describe (a usage
// index above 3, a format row outside the table, a dynamic value above 1,
// an index format code other than 1 and 2) returns null before any GPU
// call. Every object returned carries one reference.
//
// Usage index of the creators that take one:
//   0 default (no CPU access), 1 immutable (contents given at creation),
//   2 dynamic (CPU write), 3 staging (CPU read and write; no bind flags).
// Bind flags pass straight through; 0x8 makes a shader-resource view,
// 0x80 an unordered-access view, and 0x1 on a typed buffer a companion
// vertex buffer object over the same GPU buffer.
//
// Memory counters: a typed, raw or structured buffer counts its size as a
// static buffer when immutable, else as a dynamic one (its companion vertex
// buffer is not counted again); vertex and index buffers count as dynamic
// or static by their dynamic flag; constant buffers count their requested
// size as dynamic.
//
// Threads: creation runs on any thread; map and commit use the immediate
// context under the device context lock when context locking is on.

#include "engine/gfx/device/GpuResources.h"

#include <cstdint>

namespace vexa {

// The engine object of a typed, raw or structured buffer.
class TypedBufferObject final : public CGpuObjectBase {
public:
    TypedBufferObject(CGraphicsDevice* pDevice, std::uint64_t nSize, host::gpu::Usage eUsage,
                      host::gpu::GpuRef<host::gpu::CGpuBuffer> buffer,
                      host::gpu::GpuRef<host::gpu::CGpuView> shaderView,
                      host::gpu::GpuRef<host::gpu::CGpuView> unorderedView, bool bUncounted);
    // Releases, in order, the buffer, the shader-resource view, the
    // unordered-access view, the staging copy and the companion vertex
    // buffer object.
    ~TypedBufferObject() override;

    std::uint64_t m_nSize = 0;
    host::gpu::GpuRef<host::gpu::CGpuBuffer> m_buffer;
    host::gpu::GpuRef<host::gpu::CGpuView> m_shaderView;    // null without bind flag 0x8
    host::gpu::GpuRef<host::gpu::CGpuView> m_unorderedView; // null without bind flag 0x80
    host::gpu::GpuRef<host::gpu::CGpuBuffer> m_staging;     // only while mapped through a staging copy
    std::uint64_t m_nMapOffset = 0;
    std::uint64_t m_nMapSize = 0;  // 0: not mapped
    std::uint32_t m_nMapMode = 0;  // map modes of GpuResources.h
    host::gpu::Usage m_eUsage = host::gpu::Usage::Default;
    VertexBufferObject* m_pVertexBuffer = nullptr; // one reference; null unless bound as vertex buffer
    bool m_bUncounted = false;                     // the size is not on the memory counters

private:
    void HandBack() override;
};

// ---- Buffer element formats --------------------------------------------------
// Rows 0-38 of the element format table of typed buffers.
inline constexpr std::uint32_t kBufferFormatRowCount = 39;
// The element format of a row (Format::Unknown outside the table) and its
// size in bytes (0 outside the table).
host::gpu::Format GetBufferElementFormat(std::uint32_t nRow);
std::uint32_t GetBufferElementSize(std::uint32_t nRow);

// ---- Typed, raw and structured buffers ---------------------------------------
// A buffer of elements of a format row; views over size / element size
// elements. nIndirectArgs non-zero lets draws read their arguments from it.
TypedBufferObject* CreateTypedBuffer(CGraphicsDevice* pDevice, const void* pData, std::uint32_t nSize,
                                     std::uint32_t nFormatRow, std::uint32_t nUsage, std::uint32_t nBindFlags,
                                     std::uint8_t nIndirectArgs);
// A byte-address buffer: raw views of 32-bit words over size / 4 elements.
TypedBufferObject* CreateRawBuffer(CGraphicsDevice* pDevice, const void* pData, std::uint32_t nSize,
                                   std::uint32_t nUsage, std::uint32_t nBindFlags, std::uint8_t nIndirectArgs);
// A buffer of structures of nStride bytes; views over size / stride elements.
TypedBufferObject* CreateStructuredBuffer(CGraphicsDevice* pDevice, const void* pData, std::uint32_t nSize,
                                          std::uint32_t nStride, std::uint32_t nUsage, std::uint32_t nBindFlags);

// The size in bytes, also written to *pnSize when given.
std::uint32_t GetTypedBufferSize(const TypedBufferObject* pBuffer, std::uint32_t* pnSize);
// Maps nSize bytes from nOffset (size 0: the whole buffer, only with offset
// 0): a dynamic buffer discarded whole (mode 3) and a staging buffer mapped
// whole are mapped directly, anything else through a staging copy of the
// buffer that holds its contents unless the mode is 3.
// *ppData is the first mapped byte. Returns the mapped size, or 0 with
// *ppData null when the buffer is empty, the range leaves it, the mode is
// not 0-3, the buffer is mapped already (commit first) or the GPU fails.
std::uint64_t MapGpuBufferRange(TypedBufferObject* pBuffer, void** ppData, std::uint32_t nMode,
                                std::uint32_t nOffset, std::uint32_t nSize);
std::uint64_t MapGpuBuffer(TypedBufferObject* pBuffer, void** ppData, std::uint32_t nMode);
// Ends the mapping; a staging copy's range goes back to the buffer for
// modes 1-3. Nothing happens to a buffer that is not mapped.
void CommitGpuBufferWrite(TypedBufferObject* pBuffer);

// ---- Constant, vertex and index buffers ----------------------------------------
// A dynamic constant buffer of nSize rounded up to 16 bytes, with a CPU
// shadow of nSize bytes after the object (holding the initial data, or
// zeros).
ConstantBufferObject* CreateConstantBuffer(CGraphicsDevice* pDevice, const void* pData, std::uint32_t nSize);
// The same without initial data; nUnused has no effect.
ConstantBufferObject* CreateConstantBufferOne(CGraphicsDevice* pDevice, std::uint32_t nSize);
ConstantBufferObject* CreateEmptyConstantBuffer(CGraphicsDevice* pDevice, std::uint32_t nSize,
                                                std::uint32_t nUnused);

// nDynamic 0: default usage; 1: dynamic with CPU write; above 1: null.
VertexBufferObject* CreateVertexBuffer(CGraphicsDevice* pDevice, const void* pData, std::uint32_t nSize,
                                       std::uint32_t nDynamic);
// The same, also bindable as a stream-output target.
VertexBufferObject* CreateStreamOutputVertexBuffer(CGraphicsDevice* pDevice, const void* pData,
                                                   std::uint32_t nSize, std::uint32_t nDynamic);
// A vertex buffer object over a GPU buffer made elsewhere (it takes its own
// reference); bUncounted leaves the memory counters alone.
VertexBufferObject* WrapVertexBuffer(CGraphicsDevice* pDevice, host::gpu::CGpuBuffer* pBuffer, std::uint64_t nSize,
                                     bool bDynamic, bool bUncounted);
// nFormatCode 1: 16-bit indices, 2: 32-bit; anything else: null.
IndexBufferObject* CreateIndexBuffer(CGraphicsDevice* pDevice, const void* pData, std::uint32_t nSize,
                                     std::uint32_t nFormatCode, std::uint32_t nDynamic);

} // namespace vexa
