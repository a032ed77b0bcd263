#pragma once
// Small meshes generated in code: a cone, a sphere, a flat quad, and a mesh
// made from the caller's vertex and index data. The render passes draw them
// as simple shapes (light volumes, debug figures, screen quads). Each mesh
// owns its vertex buffer, index buffer (none for the quad) and vertex
// declaration on the graphics device, holds a reference on the device, and
// draws itself by recording commands into the device's display list:
//
//   PrimitiveMesh* pSphere = CreateSphereMesh(pDevice, nullptr, 0xFFFFFFFF, 1.0f, 32, 32, nullptr);
//   if (!pSphere) return false;
//   pSphere->Draw();
//   pSphere->Release();
//
// Vertex formats (floats): cone and sphere 28 bytes (position, normal,
// colour), quad 36 bytes (position, normal, colour, texture coordinates).
// Cone and sphere indices are 32-bit.
//
// A draw holds the device's recording while it records the index buffer
// (41) and the vertex declaration (42) where they differ from the device's
// shadow, the stream-0 binding (40) when it changes, and the draw: Draw (45)
// or DrawIndexed (46) from vertex or index 0. Giving back the last hold
// flushes the segment.

#include "engine/gfx/device/GpuResources.h"
#include "engine/gfx/device/GraphicsDevice.h"
#include "engine/gfx/device/VertexDeclarations.h"
#include "engine/platform/context/Resource.h"
#include "engine/platform/memory/MemoryAllocator.h"

#include <cstdint>
#include <functional>

namespace vexa {

// Index sizes of the mesh creations: 8-, 16- and 32-bit indices. The
// device has no 8-bit index buffers: 8-bit indices are widened to 16 bits.
inline constexpr std::uint32_t kIndexType8 = 0;
inline constexpr std::uint32_t kIndexType16 = 1;
inline constexpr std::uint32_t kIndexType32 = 2;
inline constexpr std::uint32_t kIndexTypeCount = 3;

inline constexpr std::uint32_t kTopologyTriangleList = 3;

inline constexpr std::uint32_t kPrimitiveVertexStride = 28; // cone, sphere
inline constexpr std::uint32_t kQuadVertexStride = 36;
inline constexpr std::uint32_t kQuadVertexCount = 6;
inline constexpr std::uint32_t kPrimitiveDefaultColour = 0xFF000000;

inline constexpr SAllocationTag kAllocationTagPrimitiveMeshes{kTagPrimitiveMeshes, 0, 0};

class PrimitiveMesh : public CResource {
public:
    // Writes a buffer's bytes.
    using FillFunction = std::function<void(std::uint8_t* pOut)>;

    // Records the mesh's draw (slot 4).
    virtual void Draw() = 0;
    // The primitive topology (slot 5): the triangle list for the built-in kinds.
    virtual std::uint32_t GetTopology() const { return kTopologyTriangleList; }

    // Binds like the cone and sphere and records an indexed triangle-list
    // draw of nIndexCount indices.
    void DrawIndexCount(std::uint32_t nIndexCount);

    CGraphicsDevice* GetDevice() const { return m_pDevice; }
    IMemoryAllocator* GetAllocator() const { return m_pAllocator; }
    VertexDeclaration* GetVertexDeclaration() const { return m_pDeclaration; }
    VertexBufferObject* GetVertexBuffer() const { return m_pVertexBuffer; }
    IndexBufferObject* GetIndexBuffer() const { return m_pIndexBuffer; }
    std::uint32_t GetColour() const { return m_nColour; }

protected:
    PrimitiveMesh(CGraphicsDevice* pDevice, IMemoryAllocator* pAllocator);
    // Releases the vertex buffer, the index buffer, the declaration and the
    // device, in this order.
    ~PrimitiveMesh() override;
    // Runs the destructor and gives the memory back to the mesh's allocator.
    void Destroy() override;

    // Records the index buffer and the declaration where they differ from
    // the device's, and the stream-0 binding when it changes.
    void BindForDraw(std::uint32_t nStride);

    // Acquires the declaration and creates the vertex buffer and, when
    // nIndexBytes is not 0, the index buffer, filled by the functions
    // (through a staging block when pStaging is given). False when anything
    // cannot be had; what was made stays with the mesh and goes with it.
    bool BuildBuffers(const VertexDeclarationElement* pElements, std::uint32_t nElementCount,
                      std::uint64_t nVertexBytes, const FillFunction& fillVertices, std::uint64_t nIndexBytes,
                      std::uint32_t nIndexType, const FillFunction& fillIndices, IMemoryAllocator* pStaging);

    CGraphicsDevice* const m_pDevice;
    IMemoryAllocator* const m_pAllocator;
    VertexDeclaration* m_pDeclaration = nullptr;
    VertexBufferObject* m_pVertexBuffer = nullptr;
    IndexBufferObject* m_pIndexBuffer = nullptr;
    std::uint32_t m_nColour = kPrimitiveDefaultColour;
};

class CConeMesh final : public PrimitiveMesh {
public:
    void Draw() override;
    std::uint32_t GetSegments() const { return m_nSegments; }
    std::uint32_t GetRings() const { return m_nRings; }
    std::uint32_t GetIndexCount() const { return 6 * m_nSegments * m_nRings; }

private:
    friend PrimitiveMesh* CreateConeMesh(CGraphicsDevice*, IMemoryAllocator*, std::uint32_t, float, float,
                                         std::uint32_t, std::uint32_t, IMemoryAllocator*);
    template <class TMesh> friend TMesh* NewMesh(CGraphicsDevice*, IMemoryAllocator*);
    using PrimitiveMesh::PrimitiveMesh;

    std::uint32_t m_nSegments = 0;
    std::uint32_t m_nRings = 0;
};

class CSphereMesh final : public PrimitiveMesh {
public:
    void Draw() override;
    std::uint32_t GetSlices() const { return m_nSlices; }
    std::uint32_t GetStacks() const { return m_nStacks; }
    std::uint32_t GetIndexCount() const { return 6 * m_nSlices * (m_nStacks - 1); }

private:
    friend PrimitiveMesh* CreateSphereMesh(CGraphicsDevice*, IMemoryAllocator*, std::uint32_t, float,
                                           std::uint32_t, std::uint32_t, IMemoryAllocator*);
    template <class TMesh> friend TMesh* NewMesh(CGraphicsDevice*, IMemoryAllocator*);
    using PrimitiveMesh::PrimitiveMesh;

    std::uint32_t m_nSlices = 0;
    std::uint32_t m_nStacks = 0;
};

class CQuadMesh final : public PrimitiveMesh {
public:
    void Draw() override;

private:
    friend PrimitiveMesh* CreateQuadMesh(CGraphicsDevice*, IMemoryAllocator*, std::uint32_t, float, float,
                                         IMemoryAllocator*);
    template <class TMesh> friend TMesh* NewMesh(CGraphicsDevice*, IMemoryAllocator*);
    using PrimitiveMesh::PrimitiveMesh;
};

class CCustomMesh final : public PrimitiveMesh {
public:
    void Draw() override;
    std::uint32_t GetTopology() const override { return m_nPrimitiveType; }
    std::uint32_t GetVertexCount() const { return m_nVertexCount; }
    std::uint32_t GetVertexStride() const { return m_nVertexStride; }
    std::uint32_t GetIndexCount() const { return m_nIndexCount; }

private:
    friend PrimitiveMesh* CreateCustomMesh(CGraphicsDevice*, IMemoryAllocator*, const VertexDeclarationElement*,
                                           std::uint32_t, const void*, std::uint32_t, std::uint32_t,
                                           const void*, std::uint32_t, std::uint32_t, std::uint32_t);
    template <class TMesh> friend TMesh* NewMesh(CGraphicsDevice*, IMemoryAllocator*);
    using PrimitiveMesh::PrimitiveMesh;

    std::uint32_t m_nVertexCount = 0;
    std::uint32_t m_nVertexStride = 0;
    std::uint32_t m_nIndexCount = 0;
    std::uint32_t m_nPrimitiveType = 0;
};

// Each creation takes the mesh from pAllocator (none: the engine context's
// allocator) with tag {13, 0} and yields it with one reference, or none when
// memory, a buffer or the declaration cannot be had (what was made is given
// back). With a staging allocator the data is generated in a staging block
// (tag {13, 0}) that the buffer is created from and that is freed at once;
// without one the buffers are created empty and filled while mapped.
//
// A cone of nSegments (at least 3) around and nRings (at least 1) bands,
// apex up at height / 2: nSegments * (nRings + 2) + 1 vertices,
// 6 * nSegments * nRings indices.
PrimitiveMesh* CreateConeMesh(CGraphicsDevice* pDevice, IMemoryAllocator* pAllocator, std::uint32_t nColour,
                              float fRadius, float fHeight, std::uint32_t nSegments, std::uint32_t nRings,
                              IMemoryAllocator* pStaging);
// A sphere of nSlices (at least 3) and nStacks (at least 2):
// 2 + nSlices * (nStacks - 1) vertices, 6 * nSlices * (nStacks - 1) indices.
PrimitiveMesh* CreateSphereMesh(CGraphicsDevice* pDevice, IMemoryAllocator* pAllocator, std::uint32_t nColour,
                                float fRadius, std::uint32_t nSlices, std::uint32_t nStacks,
                                IMemoryAllocator* pStaging);
// A quad of two triangles in the z = 0 plane facing +z, six vertices.
PrimitiveMesh* CreateQuadMesh(CGraphicsDevice* pDevice, IMemoryAllocator* pAllocator, std::uint32_t nColour,
                              float fWidth, float fHeight, IMemoryAllocator* pStaging);
// A mesh of the caller's vertices (nVertexCount of nVertexStride bytes) and
// indices (nIndexCount of index type 0, 1 or 2: 8-, 16- or 32-bit; 8-bit
// indices are stored widened to 16 bits, the device having no 8-bit index
// buffers), drawn as nPrimitiveType. Refused (none) for a missing element list or zero
// elements, missing vertex data, zero vertices or stride, missing index
// data, an index type of 3 or more, or sizes beyond 32 bits.
PrimitiveMesh* CreateCustomMesh(CGraphicsDevice* pDevice, IMemoryAllocator* pAllocator,
                                const VertexDeclarationElement* pElements, std::uint32_t nElementCount,
                                const void* pVertexData, std::uint32_t nVertexCount,
                                std::uint32_t nVertexStride, const void* pIndexData,
                                std::uint32_t nIndexCount, std::uint32_t nIndexType,
                                std::uint32_t nPrimitiveType);

} // namespace vexa
