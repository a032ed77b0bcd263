#include "engine/gfx/meshes/PrimitiveMesh.h"

#include "engine/gfx/device/DeviceCommandRecorders.h"
#include "engine/gfx/device/GpuBuffers.h"
#include "engine/platform/context/EngineContext.h"
#include "engine/platform/math/EngineMath.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <limits>
#include <new>

namespace vexa {

static_assert(std::endian::native == std::endian::little, "vertex data is written as little-endian floats");

namespace {

constexpr float kTwoPi = 6.2831855f;
constexpr float kPi = 3.1415927f;
constexpr std::uint64_t kMaxBufferBytes = std::numeric_limits<std::uint32_t>::max();

// Semantic id of "NORMAL" in the device's semantic table.
constexpr std::uint8_t kSemanticNormal = 3;

// Stream 0: position, normal, colour (and texture coordinates for the quad).
constexpr VertexDeclarationElement kPrimitiveElements[] = {
    {0, 0, kVertexFloat3, 0, kSemanticPosition, 0},
    {0, 12, kVertexFloat3, 0, kSemanticNormal, 0},
    {0, 24, kVertexColor, 0, kSemanticColor, 0},
};
constexpr VertexDeclarationElement kQuadElements[] = {
    {0, 0, kVertexFloat3, 0, kSemanticPosition, 0},
    {0, 12, kVertexFloat3, 0, kSemanticNormal, 0},
    {0, 24, kVertexColor, 0, kSemanticColor, 0},
    {0, 28, kVertexFloat2, 0, kSemanticTexCoord, 0},
};

// Writes vertices field by field.
class CVertexWriter {
public:
    explicit CVertexWriter(std::uint8_t* pOut) : m_pOut(pOut) {}

    void Float(float f)
    {
        std::memcpy(m_pOut, &f, sizeof f);
        m_pOut += sizeof f;
    }
    void Word(std::uint32_t n)
    {
        std::memcpy(m_pOut, &n, sizeof n);
        m_pOut += sizeof n;
    }
    void Vertex(float x, float y, float z, float nx, float ny, float nz, std::uint32_t nColour)
    {
        Float(x);
        Float(y);
        Float(z);
        Float(nx);
        Float(ny);
        Float(nz);
        Word(nColour);
    }

private:
    std::uint8_t* m_pOut;
};

// Writes 32-bit indices, three per triangle.
class CIndexWriter {
public:
    explicit CIndexWriter(std::uint8_t* pOut) : m_pOut(pOut) {}

    void Triangle(std::uint32_t a, std::uint32_t b, std::uint32_t c)
    {
        const std::uint32_t triangle[3] = {a, b, c};
        std::memcpy(m_pOut, triangle, sizeof triangle);
        m_pOut += sizeof triangle;
    }
    // Two triangles per segment between two rings of nCount vertices that
    // start at nUpper and nLower.
    void Band(std::uint32_t nUpper, std::uint32_t nLower, std::uint32_t nCount)
    {
        for (std::uint32_t j = 0; j < nCount; ++j) {
            const std::uint32_t jNext = (j + 1) % nCount;
            Triangle(nUpper + j, nUpper + jNext, nLower + j);
            Triangle(nUpper + jNext, nLower + jNext, nLower + j);
        }
    }

private:
    std::uint8_t* m_pOut;
};

void MapForWrite(VertexBufferObject* pBuffer, void** ppData)
{
    MapVertexBuffer(pBuffer, ppData, kMapWrite);
}
void MapForWrite(IndexBufferObject* pBuffer, void** ppData)
{
    MapIndexBuffer(pBuffer, ppData, kMapWrite);
}

template <class TBuffer, class TCreate>
TBuffer* MakeBuffer(std::uint64_t nBytes, const PrimitiveMesh::FillFunction& fill, IMemoryAllocator* pStaging,
                    TCreate create)
{
    const auto nSize = static_cast<std::uint32_t>(nBytes);
    if (pStaging) {
        auto* const pBlock =
            static_cast<std::uint8_t*>(pStaging->Allocate(nSize, &kAllocationTagPrimitiveMeshes));
        if (!pBlock) return nullptr;
        fill(pBlock);
        TBuffer* const pBuffer = create(pBlock, nSize);
        pStaging->Free(pBlock);
        return pBuffer;
    }
    TBuffer* const pBuffer = create(nullptr, nSize);
    if (!pBuffer) return nullptr;
    void* pData = nullptr;
    MapForWrite(pBuffer, &pData);
    if (!pData) {
        pBuffer->Release();
        return nullptr;
    }
    fill(static_cast<std::uint8_t*>(pData));
    CommitBufferWrite(pBuffer);
    return pBuffer;
}

} // namespace

template <class TMesh> TMesh* NewMesh(CGraphicsDevice* pDevice, IMemoryAllocator* pAllocator)
{
    if (!pDevice) return nullptr;
    if (!pAllocator) {
        EngineContext* const pContext = GetEngineContext();
        pAllocator = pContext ? pContext->GetAllocator() : nullptr;
    }
    if (!pAllocator) return nullptr;
    void* const pBlock = pAllocator->Allocate(sizeof(TMesh), &kAllocationTagPrimitiveMeshes);
    if (!pBlock) return nullptr;
    return ::new (pBlock) TMesh(pDevice, pAllocator);
}

// ---------------------------------------------------------------------------
// The base

PrimitiveMesh::PrimitiveMesh(CGraphicsDevice* pDevice, IMemoryAllocator* pAllocator)
    : m_pDevice(pDevice), m_pAllocator(pAllocator)
{
    SetInitialRefCount(1);
    AddRefLocked(m_pDevice);
}

PrimitiveMesh::~PrimitiveMesh()
{
    ReleaseLocked(m_pVertexBuffer);
    ReleaseLocked(m_pIndexBuffer);
    ReleaseLocked(m_pDeclaration);
    ReleaseLocked(m_pDevice);
}

void PrimitiveMesh::Destroy()
{
    IMemoryAllocator* const pAllocator = m_pAllocator;
    void* const pBlock = dynamic_cast<void*>(this);
    this->~PrimitiveMesh();
    pAllocator->Free(pBlock);
}

bool PrimitiveMesh::BuildBuffers(const VertexDeclarationElement* pElements, std::uint32_t nElementCount,
                                 std::uint64_t nVertexBytes, const FillFunction& fillVertices,
                                 std::uint64_t nIndexBytes, std::uint32_t nIndexType,
                                 const FillFunction& fillIndices, IMemoryAllocator* pStaging)
{
    m_pDeclaration = AcquireVertexDeclaration(m_pDevice, pElements, nElementCount);
    if (!m_pDeclaration) return false;
    m_pVertexBuffer = MakeBuffer<VertexBufferObject>(nVertexBytes, fillVertices, pStaging,
                                                [this](const void* pData, std::uint32_t nSize) {
                                                    return CreateVertexBuffer(m_pDevice, pData, nSize, 0);
                                                });
    if (!m_pVertexBuffer) return false;
    if (nIndexBytes == 0) return true;
    m_pIndexBuffer = MakeBuffer<IndexBufferObject>(
        nIndexBytes, fillIndices, pStaging, [this, nIndexType](const void* pData, std::uint32_t nSize) {
            // The device's index format code: 1 for 16-bit, 2 for 32-bit.
            return CreateIndexBuffer(m_pDevice, pData, nSize, nIndexType == kIndexType32 ? 2 : 1, 0);
        });
    return m_pIndexBuffer != nullptr;
}

void PrimitiveMesh::BindForDraw(std::uint32_t nStride)
{
    if (m_pIndexBuffer) m_pDevice->RecordIndexBufferCommand(m_pIndexBuffer);
    m_pDevice->RecordVertexDeclarationCommand(m_pDeclaration);
    BindVertexBufferCommand(m_pDevice, 0, m_pVertexBuffer, nStride, 0);
}

void PrimitiveMesh::DrawIndexCount(std::uint32_t nIndexCount)
{
    m_pDevice->HoldRecording();
    BindForDraw(kPrimitiveVertexStride);
    m_pDevice->RecordDrawIndexedCommand(kTopologyTriangleList, 0, nIndexCount);
    m_pDevice->ReleaseRecording();
}

// ---------------------------------------------------------------------------
// The kinds

void CConeMesh::Draw()
{
    DrawIndexCount(GetIndexCount());
}

void CSphereMesh::Draw()
{
    DrawIndexCount(GetIndexCount());
}

void CQuadMesh::Draw()
{
    m_pDevice->HoldRecording();
    BindForDraw(kQuadVertexStride);
    m_pDevice->RecordDrawCommand(kTopologyTriangleList, 0, kQuadVertexCount);
    m_pDevice->ReleaseRecording();
}

void CCustomMesh::Draw()
{
    m_pDevice->HoldRecording();
    BindForDraw(m_nVertexStride);
    m_pDevice->RecordDrawIndexedCommand(m_nPrimitiveType, 0, m_nIndexCount);
    m_pDevice->ReleaseRecording();
}

PrimitiveMesh* CreateConeMesh(CGraphicsDevice* pDevice, IMemoryAllocator* pAllocator, std::uint32_t nColour,
                              float fRadius, float fHeight, std::uint32_t nSegments, std::uint32_t nRings,
                              IMemoryAllocator* pStaging)
{
    const std::uint32_t S = std::max<std::uint32_t>(nSegments, 3);
    const std::uint32_t R = std::max<std::uint32_t>(nRings, 1);
    const std::uint64_t nVertices = std::uint64_t{S} * (std::uint64_t{R} + 2) + 1;
    const std::uint64_t nIndices = 6 * std::uint64_t{S} * R;
    if (nVertices * kPrimitiveVertexStride > kMaxBufferBytes || nIndices * 4 > kMaxBufferBytes)
        return nullptr;

    CConeMesh* const pMesh = NewMesh<CConeMesh>(pDevice, pAllocator);
    if (!pMesh) return nullptr;
    pMesh->m_nColour = nColour;
    pMesh->m_nSegments = S;
    pMesh->m_nRings = R;

    const auto fillVertices = [=](std::uint8_t* pOut) {
        CVertexWriter out(pOut);
        const float fSlant = std::sqrt(fRadius * fRadius + fHeight * fHeight);
        const float fHalf = fHeight * 0.5f;
        // The side normal of segment j; the sine and cosine are taken of -theta.
        const auto sideNormal = [&](std::uint32_t j, float& nx, float& ny, float& nz) {
            const float fTheta = static_cast<float>(j) * kTwoPi / static_cast<float>(S);
            float fSin = 0.0f;
            float fCos = 0.0f;
            ComputeSinCos(-fTheta, fSin, fCos);
            nx = fHeight * fCos / fSlant;
            ny = fRadius / fSlant;
            nz = fHeight * -fSin / fSlant;
        };
        float nx = 0.0f, ny = 0.0f, nz = 0.0f;
        for (std::uint32_t j = 0; j < S; ++j) {
            sideNormal(j, nx, ny, nz);
            out.Vertex(0.0f, fHalf, 0.0f, nx, ny, nz, nColour);
        }
        for (std::uint32_t i = 1; i <= R; ++i) {
            const float y = static_cast<float>(R - i) * fHeight / static_cast<float>(R) - fHalf;
            const float fRho = static_cast<float>(i) * fRadius / static_cast<float>(R);
            for (std::uint32_t j = 0; j < S; ++j) {
                const float fTheta = static_cast<float>(j) * kTwoPi / static_cast<float>(S);
                sideNormal(j, nx, ny, nz);
                out.Vertex(fRho * ComputeCos(fTheta), y, fRho * ComputeSin(fTheta), nx, ny, nz, nColour);
            }
        }
        for (std::uint32_t j = 0; j < S; ++j) {
            const float fTheta = static_cast<float>(j) * kTwoPi / static_cast<float>(S);
            out.Vertex(fRadius * ComputeCos(fTheta), -fHalf, fRadius * ComputeSin(fTheta), 0.0f, -1.0f, 0.0f,
                       nColour);
        }
        out.Vertex(0.0f, -fHalf, 0.0f, 0.0f, -1.0f, 0.0f, nColour);
    };
    const auto fillIndices = [=](std::uint8_t* pOut) {
        CIndexWriter out(pOut);
        // Apex j is vertex j, ring i (1..R) starts at i * S, the base ring at
        // (R + 1) * S, the base centre follows it.
        for (std::uint32_t j = 0; j < S; ++j) out.Triangle(j, S + (j + 1) % S, S + j);
        for (std::uint32_t k = 1; k < R; ++k) out.Band(k * S, (k + 1) * S, S);
        const std::uint32_t nBase = (R + 1) * S;
        const std::uint32_t nCentre = nBase + S;
        for (std::uint32_t j = 0; j < S; ++j) out.Triangle(nCentre, nBase + j, nBase + (j + 1) % S);
    };
    if (!pMesh->BuildBuffers(kPrimitiveElements, 3, nVertices * kPrimitiveVertexStride, fillVertices,
                             nIndices * 4, kIndexType32, fillIndices, pStaging)) {
        pMesh->Release();
        return nullptr;
    }
    return pMesh;
}

PrimitiveMesh* CreateSphereMesh(CGraphicsDevice* pDevice, IMemoryAllocator* pAllocator, std::uint32_t nColour,
                                float fRadius, std::uint32_t nSlices, std::uint32_t nStacks,
                                IMemoryAllocator* pStaging)
{
    const std::uint32_t S = std::max<std::uint32_t>(nSlices, 3);
    const std::uint32_t T = std::max<std::uint32_t>(nStacks, 2);
    const std::uint64_t nVertices = 2 + std::uint64_t{S} * (T - 1);
    const std::uint64_t nIndices = 6 * std::uint64_t{S} * (T - 1);
    if (nVertices * kPrimitiveVertexStride > kMaxBufferBytes || nIndices * 4 > kMaxBufferBytes)
        return nullptr;

    CSphereMesh* const pMesh = NewMesh<CSphereMesh>(pDevice, pAllocator);
    if (!pMesh) return nullptr;
    pMesh->m_nColour = nColour;
    pMesh->m_nSlices = S;
    pMesh->m_nStacks = T;

    const auto fillVertices = [=](std::uint8_t* pOut) {
        CVertexWriter out(pOut);
        out.Vertex(0.0f, fRadius, 0.0f, 0.0f, 1.0f, 0.0f, nColour);
        for (std::uint32_t i = 1; i < T; ++i) {
            const float fPhi = static_cast<float>(i) * kPi / static_cast<float>(T);
            float fSinPhi = 0.0f;
            float fCosPhi = 0.0f;
            ComputeSinCos(fPhi, fSinPhi, fCosPhi);
            for (std::uint32_t j = 0; j < S; ++j) {
                const float fTheta = static_cast<float>(j) * kTwoPi / static_cast<float>(S);
                float fSinTheta = 0.0f;
                float fCosTheta = 0.0f;
                ComputeSinCos(fTheta, fSinTheta, fCosTheta);
                float dx = fCosTheta * fSinPhi;
                float dy = fCosPhi;
                float dz = fSinTheta * fSinPhi;
                const float fLength = std::sqrt(dx * dx + dy * dy + dz * dz);
                dx /= fLength;
                dy /= fLength;
                dz /= fLength;
                out.Vertex(fRadius * dx, fRadius * dy, fRadius * dz, dx, dy, dz, nColour);
            }
        }
        out.Vertex(0.0f, -fRadius, 0.0f, 0.0f, -1.0f, 0.0f, nColour);
    };
    const auto fillIndices = [=](std::uint8_t* pOut) {
        CIndexWriter out(pOut);
        // Ring i (1..T-1) starts at 1 + (i - 1) * S; the south pole is last.
        for (std::uint32_t j = 0; j < S; ++j) out.Triangle(0, 1 + (j + 1) % S, 1 + j);
        for (std::uint32_t i = 1; i + 1 < T; ++i) out.Band(1 + (i - 1) * S, 1 + i * S, S);
        const std::uint32_t nLast = 1 + (T - 2) * S;
        const std::uint32_t nSouth = 1 + (T - 1) * S;
        for (std::uint32_t j = 0; j < S; ++j) out.Triangle(nSouth, nLast + j, nLast + (j + 1) % S);
    };
    if (!pMesh->BuildBuffers(kPrimitiveElements, 3, nVertices * kPrimitiveVertexStride, fillVertices,
                             nIndices * 4, kIndexType32, fillIndices, pStaging)) {
        pMesh->Release();
        return nullptr;
    }
    return pMesh;
}

PrimitiveMesh* CreateQuadMesh(CGraphicsDevice* pDevice, IMemoryAllocator* pAllocator, std::uint32_t nColour,
                              float fWidth, float fHeight, IMemoryAllocator* pStaging)
{
    CQuadMesh* const pMesh = NewMesh<CQuadMesh>(pDevice, pAllocator);
    if (!pMesh) return nullptr;
    pMesh->m_nColour = nColour;

    const auto fillVertices = [=](std::uint8_t* pOut) {
        CVertexWriter out(pOut);
        const float w = fWidth * 0.5f;
        const float h = fHeight * 0.5f;
        struct SCorner {
            float x, y, u, v;
        };
        // Two triangles; the top-left and bottom-right corners appear twice.
        const SCorner corners[kQuadVertexCount] = {
            {-w, h, 0.0f, 0.0f}, {-w, -h, 0.0f, 1.0f}, {w, -h, 1.0f, 1.0f},
            {w, h, 1.0f, 0.0f},  {-w, h, 0.0f, 0.0f},  {w, -h, 1.0f, 1.0f},
        };
        for (const SCorner& corner : corners) {
            out.Vertex(corner.x, corner.y, 0.0f, 0.0f, 0.0f, 1.0f, nColour);
            out.Float(corner.u);
            out.Float(corner.v);
        }
    };
    if (!pMesh->BuildBuffers(kQuadElements, 4, kQuadVertexCount * kQuadVertexStride, fillVertices, 0, 0, {},
                             pStaging)) {
        pMesh->Release();
        return nullptr;
    }
    return pMesh;
}

PrimitiveMesh* CreateCustomMesh(CGraphicsDevice* pDevice, IMemoryAllocator* pAllocator,
                                const VertexDeclarationElement* pElements, std::uint32_t nElementCount,
                                const void* pVertexData, std::uint32_t nVertexCount,
                                std::uint32_t nVertexStride, const void* pIndexData,
                                std::uint32_t nIndexCount, std::uint32_t nIndexType,
                                std::uint32_t nPrimitiveType)
{
    if (!pElements || nElementCount == 0 || !pVertexData || nVertexCount == 0 || nVertexStride == 0 ||
        !pIndexData || nIndexType >= kIndexTypeCount) {
        return nullptr;
    }
    const std::uint64_t nVertexBytes = std::uint64_t{nVertexStride} * nVertexCount;
    // 8-bit indices are stored widened to 16 bits.
    const std::uint32_t nStoredType = nIndexType == kIndexType8 ? kIndexType16 : nIndexType;
    const std::uint64_t nIndexBytes = std::uint64_t{nIndexCount} << nStoredType; // 2 or 4 bytes each
    if (nVertexBytes > kMaxBufferBytes || nIndexBytes > kMaxBufferBytes) return nullptr;

    CCustomMesh* const pMesh = NewMesh<CCustomMesh>(pDevice, pAllocator);
    if (!pMesh) return nullptr;
    pMesh->m_nVertexCount = nVertexCount;
    pMesh->m_nVertexStride = nVertexStride;
    pMesh->m_nIndexCount = nIndexCount;
    pMesh->m_nPrimitiveType = nPrimitiveType;

    const auto copyVertices = [=](std::uint8_t* pOut) { std::memcpy(pOut, pVertexData, nVertexBytes); };
    const auto copyIndices = [=](std::uint8_t* pOut) {
        if (nIndexType != kIndexType8) {
            std::memcpy(pOut, pIndexData, nIndexBytes);
            return;
        }
        const auto* const pSource = static_cast<const std::uint8_t*>(pIndexData);
        for (std::uint32_t i = 0; i < nIndexCount; ++i) {
            const std::uint16_t nIndex = pSource[i];
            std::memcpy(pOut + 2 * std::size_t{i}, &nIndex, 2);
        }
    };
    // The caller's data is copied into the mapped buffers; never staged.
    // An index count of 0 asks for an empty index buffer, which the device
    // refuses, so the mesh is refused with it.
    if (nIndexBytes == 0 || !pMesh->BuildBuffers(pElements, nElementCount, nVertexBytes, copyVertices,
                                                 nIndexBytes, nStoredType, copyIndices, nullptr)) {
        pMesh->Release();
        return nullptr;
    }
    return pMesh;
}

} // namespace vexa
