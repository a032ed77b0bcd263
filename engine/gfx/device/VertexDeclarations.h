#pragma once
// What decides the input layout of a draw:
//   - the vertex declaration: the engine's description of its vertex
//     streams, one 8-byte element per attribute, shared by every caller that
//     asks for the same elements (AcquireVertexDeclaration);
//   - the vertex input signature: what a vertex program reads, shared by
//     every vertex program with the same inputs, with its cache of input
//     layouts per declaration and per instancing variant (GetInputLayout);
//   - the semantic table that names the usage codes of both.
//
// Threads: declarations and signatures are created by the device from any
// thread (shaders load on loader threads); the device walks and extends its
// two lists under its object-list lock, and both kinds count their
// references under the engine's reference lock. The input-layout cache of a
// signature belongs to the thread that replays draws and is not locked.
//
// Failures: a declaration of more than 32 elements is refused (null); a
// failing CreateInputLayout goes to the device's error sink and its null
// result is cached, so that the combination is not tried again; a cache
// node that cannot be allocated gives null without a report.

#include "engine/gfx/device/GpuResources.h"
#include "host/gpu/GpuDevice.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace vexa {

class IMemoryAllocator;
class VertexShaderObject;

// Rows of the semantic table; kSemanticUnknown where a name is not in it.
inline constexpr std::uint32_t kSemanticCount = 14;
inline constexpr std::uint32_t kSemanticUnknown = 14;
inline constexpr std::uint32_t kSemanticPosition = 0;
inline constexpr std::uint32_t kSemanticTexCoord = 5;
inline constexpr std::uint32_t kSemanticColor = 10;

// The name of a semantic id in one column: 0 vertex inputs ("POSITION"),
// 1 stream output and system values ("SV_Position"); null outside the table.
const char* GetSemanticName(std::uint32_t nId, std::uint32_t nColumn);
// The first row whose name in the column equals the name byte for byte, or
// kSemanticUnknown.
std::uint32_t FindSemanticId(std::string_view name, std::uint32_t nColumn);

// Vertex element format codes of declarations, and the GPU format each reads
// (Format::Unknown for a code outside the table):
//   1-4 one to four 32-bit floats, 5 four unsigned bytes, 6 four unsigned
//   normalised bytes, 7-8 two / four signed 16-bit integers, 9-10 two / four
//   signed normalised 16-bit, 11-12 two / four unsigned normalised 16-bit,
//   13 a 32-bit colour (alpha in the high byte, then red, green, blue),
//   14-15 two / four 16-bit floats, 16 10-10-10-2 unsigned normalised,
//   17 one 32-bit unsigned integer.
inline constexpr std::int8_t kVertexFloat2 = 2;
inline constexpr std::int8_t kVertexFloat3 = 3;
inline constexpr std::int8_t kVertexColor = 13;
host::gpu::Format GetVertexElementFormat(std::int32_t nType);

// One element of a declaration, 8 bytes, compared and hashed as bytes.
struct VertexDeclarationElement {
    std::int16_t m_nStream = 0;
    std::int16_t m_nOffset = 0;     // bytes into the stream's vertex
    std::int8_t m_nType = 0;        // vertex element format code
    std::uint8_t m_nMethod = 0;     // the callers' own; kept, compared and hashed, never read
    std::uint8_t m_nUsage = 0;      // semantic id
    std::uint8_t m_nUsageIndex = 0; // semantic index
};
static_assert(sizeof(VertexDeclarationElement) == 8);

inline constexpr std::uint32_t kMaxDeclarationElements = 32;

// Over the 8 x n element bytes c0 ... taken as signed bytes, in wrapping
// 32-bit arithmetic: c0 + sum of ci x 31^(i+1) (the first byte counts with
// weight 1 + 31). All-zero elements hash to 0.
std::uint32_t ComputeVertexDeclarationHash(const VertexDeclarationElement* pElements, std::uint32_t nCount);

// A shared declaration: one block, the elements after the object.
class VertexDeclaration final : public CGpuObjectBase {
public:
    VertexDeclaration(CGraphicsDevice* pDevice, const VertexDeclarationElement* pElements,
                      std::uint32_t nCount, std::uint32_t nHash);
    static std::size_t BlockSize(std::uint32_t nCount);

    bool IsCountLocked() const override { return true; }
    std::int32_t Release() override { return ReleaseLocked(this); }

    const VertexDeclarationElement* Elements() const
    {
        return reinterpret_cast<const VertexDeclarationElement*>(this + 1);
    }
    std::uint32_t ElementCount() const { return m_nElementCount; }
    std::uint32_t Hash() const { return m_nHash; }
    std::uint32_t StreamCount() const { return m_nStreamCount; }
    // The distinct stream numbers (low byte of each element's stream), in
    // first-use order.
    const std::uint8_t* Streams() const { return m_anStreams; }
    bool SameElements(const VertexDeclarationElement* pElements, std::uint32_t nCount,
                      std::uint32_t nHash) const;

    VertexDeclaration* m_pNext = nullptr; // the device's list
    // Set once the object's address has gone into a display list: from then
    // on segments not yet replayed and the executors may name it, so its
    // last release waits for the frame's end.
    bool m_bRecorded = false;

private:
    void HandBack() override;

    std::uint32_t m_nHash = 0;
    std::uint32_t m_nStreamCount = 0;
    std::uint8_t m_anStreams[kMaxDeclarationElements] = {};
    std::uint32_t m_nElementCount = 0;
};
static_assert(sizeof(VertexDeclaration) % alignof(VertexDeclarationElement) == 0);

// The shared declaration of these elements with one more reference, or a
// new one with its first; null for more than 32 elements, null elements
// with a count, or no memory.
VertexDeclaration* AcquireVertexDeclaration(CGraphicsDevice* pDevice,
                                            const VertexDeclarationElement* pElements, std::uint32_t nCount);
// Copies the elements (when pElements is given) and returns their count.
std::uint32_t GetVertexDeclarationElements(const VertexDeclaration* pDeclaration,
                                           VertexDeclarationElement* pElements);

// One input of a vertex program in 8 bytes: semantic id (row of the table,
// kSemanticUnknown when its name is not there), semantic index, system
// value, register, component type, component mask, read mask, zero.
struct VertexSignatureElement {
    std::uint8_t m_nSemantic = 0;
    std::uint8_t m_nSemanticIndex = 0;
    std::uint8_t m_nSystemValue = 0;
    std::uint8_t m_nRegister = 0;
    std::uint8_t m_nComponentType = 0;
    std::uint8_t m_nMask = 0;
    std::uint8_t m_nReadMask = 0;
    std::uint8_t m_nZero = 0;

    friend bool operator==(const VertexSignatureElement&, const VertexSignatureElement&) = default;
};
VertexSignatureElement MakeVertexSignatureElement(const host::gpu::ShaderSignatureElement& input);

// The input layouts a signature made for one declaration: one per
// instancing variant (bit i: distinct stream i holds per-vertex data), and
// after them one byte per variant saying it was tried (a layout that could
// not be made stays null and is not tried again). Nodes come from the
// device settings' second allocator when there is one, else from the device
// allocator.
struct InputLayoutCacheNode {
    InputLayoutCacheNode* m_pNext = nullptr;
    IMemoryAllocator* m_pAllocator = nullptr; // the node's own memory came from it
    const VertexDeclaration* m_pDeclaration = nullptr;
    const VertexSignatureElement* m_pElements = nullptr;
    std::uint32_t m_nElementCount = 0;
    std::uint32_t m_nVariantCount = 0;
    host::gpu::GpuRef<host::gpu::CGpuInputLayout>* Layouts()
    {
        return reinterpret_cast<host::gpu::GpuRef<host::gpu::CGpuInputLayout>*>(this + 1);
    }
    std::uint8_t* Tried() { return reinterpret_cast<std::uint8_t*>(Layouts() + m_nVariantCount); }
    static std::size_t BlockSize(std::uint32_t nVariants)
    {
        return sizeof(InputLayoutCacheNode) +
               std::size_t{nVariants} * (sizeof(host::gpu::GpuRef<host::gpu::CGpuInputLayout>) + 1);
    }
};
static_assert(sizeof(InputLayoutCacheNode) % alignof(host::gpu::GpuRef<host::gpu::CGpuInputLayout>) == 0);

class VertexInputSignature final : public CGpuObjectBase {
public:
    VertexInputSignature(CGraphicsDevice* pDevice, const host::gpu::CShaderReflection& reflection);
    ~VertexInputSignature() override;
    // The block of a signature of n inputs (room for at least one).
    static std::size_t BlockSize(std::uint32_t nCount);

    bool IsCountLocked() const override { return true; }
    std::int32_t Release() override { return ReleaseLocked(this); }

    const VertexSignatureElement* Elements() const
    {
        return reinterpret_cast<const VertexSignatureElement*>(this + 1);
    }
    std::uint32_t ElementCount() const { return m_nElementCount; }
    InputLayoutCacheNode* GetLayoutCache() const { return m_pLayouts; }

    VertexInputSignature* m_pNext = nullptr; // the device's list

private:
    friend host::gpu::CGpuInputLayout* GetInputLayout(VertexInputSignature*, const VertexDeclaration*,
                                                      const VertexShaderObject*, const std::uint8_t*);
    friend bool RemoveDeclarationLayouts(VertexInputSignature*, const VertexDeclaration*);
    void HandBack() override;
    void FreeNode(InputLayoutCacheNode* pNode);

    InputLayoutCacheNode* m_pLayouts = nullptr;
    std::uint32_t m_nElementCount = 0;
};

// True when the reflection's inputs equal the signature's elements as a
// multiset (any order, each element matched once).
bool VertexSignatureMatches(const VertexInputSignature* pSignature,
                            const host::gpu::CShaderReflection& reflection);

// The signature of a vertex program's inputs: the first one of the device
// that matches, with one more reference, or else a new one
// (CreateVertexInputSignature); null without memory.
VertexInputSignature* AcquireVertexInputSignature(CGraphicsDevice* pDevice,
                                                  const host::gpu::CShaderReflection& reflection);
// A new signature of the reflection's inputs with its first reference,
// linked at the head of the device's list; null without memory.
VertexInputSignature* CreateVertexInputSignature(CGraphicsDevice* pDevice,
                                                 const host::gpu::CShaderReflection& reflection);

// The input layout of a declaration for a vertex program of this signature,
// made on first use and cached per instancing variant. pnStreamFlags holds
// the layout class of every stream number (1 per-vertex, 0 per-instance;
// 32 entries). Null when the layout cannot be made (reported once, then
// cached as null), the declaration uses more streams than the GPU has
// vertex-buffer slots, or the cache node cannot be allocated.
host::gpu::CGpuInputLayout* GetInputLayout(VertexInputSignature* pSignature,
                                           const VertexDeclaration* pDeclaration,
                                           const VertexShaderObject* pShader,
                                           const std::uint8_t* pnStreamFlags);
// Releases everything the signature made for the declaration; true when
// there was something.
bool RemoveDeclarationLayouts(VertexInputSignature* pSignature, const VertexDeclaration* pDeclaration);

} // namespace vexa
