// The primitive meshes on a graphics device over the headless GPU back-end:
// their buffers' bytes as the GPU holds them, and the display-list words
// their draws record at the device.
#include "engine/gfx/meshes/PrimitiveMesh.h"

#include "engine/gfx/device/DeviceCommandRecorders.h"
#include "engine/gfx/device/DisplayListCommands.h"
#include "engine/gfx/device/DisplayListSegments.h"
#include "engine/platform/context/EngineContext.h"
#include "engine/platform/memory/MallocMemoryAllocator.h"
#include "host/gpu/HeadlessGpu.h"
#include "tests/engine/gfx/device/CommandStreamBuilder.h"
#include "tests/engine/gfx/device/DeviceTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <span>
#include <vector>

namespace {

using gfxtest::Stream;
using gfxtest::Words;

struct SVertex {
    std::array<float, 3> m_position;
    std::array<float, 3> m_normal;
    std::uint32_t m_nColour;
    std::array<float, 2> m_uv; // quad only
};

// The bytes the GPU holds for a buffer (empty when it has none).
std::span<const std::uint8_t> Bytes(host::gpu::CGpuBuffer* pBuffer, std::uint64_t nSize)
{
    const std::uint8_t* const p = host::gpu::HeadlessSubresourceBytes(pBuffer, 0);
    return p ? std::span<const std::uint8_t>(p, nSize) : std::span<const std::uint8_t>();
}
std::span<const std::uint8_t> Bytes(const vexa::VertexBufferObject& buffer)
{
    return Bytes(buffer.m_buffer.Get(), buffer.m_nSize);
}
std::span<const std::uint8_t> Bytes(const vexa::IndexBufferObject& buffer)
{
    return Bytes(buffer.m_buffer.Get(), buffer.WholeSize());
}

SVertex ReadVertex(const vexa::VertexBufferObject& buffer, std::uint32_t nStride, std::uint32_t n)
{
    SVertex vertex{};
    const std::span<const std::uint8_t> bytes = Bytes(buffer);
    if (bytes.size() < (std::size_t{n} + 1) * nStride) {
        ADD_FAILURE() << "vertex " << n << " is beyond the buffer";
        return vertex;
    }
    const std::uint8_t* const p = bytes.data() + std::size_t{n} * nStride;
    std::memcpy(vertex.m_position.data(), p, 12);
    std::memcpy(vertex.m_normal.data(), p + 12, 12);
    std::memcpy(&vertex.m_nColour, p + 24, 4);
    if (nStride >= 36) std::memcpy(vertex.m_uv.data(), p + 28, 8);
    return vertex;
}

std::vector<std::uint32_t> ReadIndices(const vexa::IndexBufferObject& buffer)
{
    const std::span<const std::uint8_t> bytes = Bytes(buffer);
    std::vector<std::uint32_t> indices(bytes.size() / buffer.ElementSize());
    for (std::size_t i = 0; i < indices.size(); ++i) {
        if (buffer.ElementSize() == 2) {
            std::uint16_t nIndex;
            std::memcpy(&nIndex, bytes.data() + 2 * i, 2);
            indices[i] = nIndex;
        } else {
            std::memcpy(&indices[i], bytes.data() + 4 * i, 4);
        }
    }
    return indices;
}

// The words of the mesh commands.
Stream& SetIndexBuffer(Stream& s, const vexa::IndexBufferObject* p)
{
    return s.Command(vexa::kCmdSetIndexBuffer).Pointer(p);
}
Stream& SetDeclaration(Stream& s, const vexa::VertexDeclaration* p)
{
    return s.Command(vexa::kCmdSetVertexDeclaration).Pointer(p);
}
Stream& BindStream0(Stream& s, const vexa::VertexBufferObject* p, std::uint32_t nStride)
{
    return s.Word(vexa::VertexBufferCommandWord(0, false, nStride)).Word(0).Pointer(p);
}
Stream& Draw(Stream& s, std::uint32_t nCommand, std::uint32_t nTopology, std::uint32_t nCount)
{
    return s.Command(nCommand, nTopology).Word(0).Word(nCount);
}

class PrimitiveMeshTest : public gfxtest::DeviceTest {
protected:
    void SetUp() override
    {
        gfxtest::DeviceTest::SetUp();
        ASSERT_TRUE(m_meshes.Init(1 << 22, 4));
        ASSERT_TRUE(m_staging.Init(1 << 22, 4));
        m_pDevice = CreateInitialised();
        ASSERT_NE(m_pDevice, nullptr);
        m_pSegments = m_pDevice->GetSegments();
        ASSERT_NE(m_pSegments, nullptr);
    }
    void TearDown() override
    {
        // Every mesh given back: no block, one device reference (the
        // device's own memory is checked by the base).
        EXPECT_EQ(m_meshes.GetUsedBlockCount(), 0);
        EXPECT_EQ(m_staging.GetUsedBlockCount(), 0);
        if (m_pDevice) {
            EXPECT_EQ(m_pDevice->GetRefCount(), 1);
        }
        gfxtest::DeviceTest::TearDown();
    }

    // The words recorded since the last look (within one open segment).
    Words Take() { return gfxtest::TakeRecordedWords(m_pSegments, &m_pMark); }
    // Replays what was recorded, so that the meshes it names can go.
    void Replay() { m_pSegments->EndFrame(); }

    // Triangles of a closed convex mesh all turn the same way seen from a
    // point inside it.
    static void ExpectConsistentWinding(const vexa::PrimitiveMesh& mesh, const std::array<float, 3>& inside)
    {
        const std::vector<std::uint32_t> indices = ReadIndices(*mesh.GetIndexBuffer());
        int nOutward = 0;
        int nInward = 0;
        for (std::size_t t = 0; t + 2 < indices.size(); t += 3) {
            const auto a =
                ReadVertex(*mesh.GetVertexBuffer(), vexa::kPrimitiveVertexStride, indices[t]).m_position;
            const auto b =
                ReadVertex(*mesh.GetVertexBuffer(), vexa::kPrimitiveVertexStride, indices[t + 1]).m_position;
            const auto c =
                ReadVertex(*mesh.GetVertexBuffer(), vexa::kPrimitiveVertexStride, indices[t + 2]).m_position;
            const float u[3] = {b[0] - a[0], b[1] - a[1], b[2] - a[2]};
            const float v[3] = {c[0] - a[0], c[1] - a[1], c[2] - a[2]};
            const float n[3] = {u[1] * v[2] - u[2] * v[1], u[2] * v[0] - u[0] * v[2],
                                u[0] * v[1] - u[1] * v[0]};
            const float d[3] = {a[0] - inside[0], a[1] - inside[1], a[2] - inside[2]};
            const float fSide = n[0] * d[0] + n[1] * d[1] + n[2] * d[2];
            (fSide > 0 ? nOutward : nInward) += 1;
        }
        EXPECT_TRUE(nOutward == 0 || nInward == 0) << nOutward << " one way, " << nInward << " the other";
    }

    vexa::CMallocMemoryAllocator m_meshes;
    vexa::CMallocMemoryAllocator m_staging;
    vexa::CGraphicsDevice* m_pDevice = nullptr;
    vexa::CDisplayListSegments* m_pSegments = nullptr;
    std::uint32_t* m_pMark = nullptr;
};

TEST_F(PrimitiveMeshTest, ConeBelowTheMinimumsIsBuiltWithThreeSegmentsAndOneRing)
{
    vexa::PrimitiveMesh* const pMesh =
        vexa::CreateConeMesh(m_pDevice, &m_meshes, 0xFF336699, 1.0f, 2.0f, 2, 0, nullptr);
    ASSERT_NE(pMesh, nullptr);
    const auto* const pCone = static_cast<vexa::CConeMesh*>(pMesh);
    EXPECT_EQ(pCone->GetSegments(), 3u);
    EXPECT_EQ(pCone->GetRings(), 1u);
    EXPECT_EQ(pMesh->GetVertexBuffer()->m_nSize, 10u * 28);
    EXPECT_EQ(pMesh->GetIndexBuffer()->WholeSize(), 18u * 4);
    EXPECT_EQ(pMesh->GetIndexBuffer()->m_nFormat, vexa::kIndexFormat32);
    EXPECT_EQ(pMesh->GetColour(), 0xFF336699u);
    EXPECT_EQ(pMesh->GetTopology(), vexa::kTopologyTriangleList);

    const vexa::VertexBufferObject& vb = *pMesh->GetVertexBuffer();
    const float fSlant = std::sqrt(5.0f);
    for (std::uint32_t j = 0; j < 3; ++j) {
        const SVertex apex = ReadVertex(vb, 28, j);
        EXPECT_EQ(apex.m_position, (std::array<float, 3>{0.0f, 1.0f, 0.0f}));
        // The side normal leans out along the segment's angle.
        const float fTheta = static_cast<float>(j) * 6.2831855f / 3.0f;
        EXPECT_NEAR(apex.m_normal[0], 2.0f * std::cos(fTheta) / fSlant, 1e-4f);
        EXPECT_NEAR(apex.m_normal[1], 1.0f / fSlant, 1e-6f);
        EXPECT_NEAR(apex.m_normal[2], 2.0f * std::sin(fTheta) / fSlant, 1e-4f);
        const SVertex rim = ReadVertex(vb, 28, 3 + j);
        EXPECT_NEAR(rim.m_position[0], std::cos(fTheta), 1e-4f);
        EXPECT_FLOAT_EQ(rim.m_position[1], -1.0f);
        EXPECT_NEAR(rim.m_position[2], std::sin(fTheta), 1e-4f);
        EXPECT_EQ(rim.m_normal, apex.m_normal);
        const SVertex base = ReadVertex(vb, 28, 6 + j);
        EXPECT_EQ(base.m_position, rim.m_position);
        EXPECT_EQ(base.m_normal, (std::array<float, 3>{0.0f, -1.0f, 0.0f}));
        EXPECT_EQ(base.m_nColour, 0xFF336699u);
    }
    const SVertex centre = ReadVertex(vb, 28, 9);
    EXPECT_EQ(centre.m_position, (std::array<float, 3>{0.0f, -1.0f, 0.0f}));

    const std::vector<std::uint32_t> expected = {0, 4, 3, 1, 5, 4, 2, 3, 5, 9, 6, 7, 9, 7, 8, 9, 8, 6};
    EXPECT_EQ(ReadIndices(*pMesh->GetIndexBuffer()), expected);
    EXPECT_EQ(pMesh->Release(), 0);
}

TEST_F(PrimitiveMeshTest, ConeBandsBetweenRingsTurnLikeTheFans)
{
    vexa::PrimitiveMesh* const pMesh =
        vexa::CreateConeMesh(m_pDevice, &m_meshes, 0xFFFFFFFF, 2.0f, 3.0f, 16, 16, nullptr);
    ASSERT_NE(pMesh, nullptr);
    EXPECT_EQ(pMesh->GetVertexBuffer()->m_nSize, (16u * 18 + 1) * 28);
    EXPECT_EQ(pMesh->GetIndexBuffer()->WholeSize(), 6u * 16 * 16 * 4);
    ExpectConsistentWinding(*pMesh, {0.0f, -0.5f, 0.0f});
    // Ring i sits at height (R - i) h / R - h / 2 with radius i r / R.
    const SVertex ring4 = ReadVertex(*pMesh->GetVertexBuffer(), 28, 4 * 16);
    EXPECT_NEAR(ring4.m_position[0], 0.5f, 1e-5f);
    EXPECT_NEAR(ring4.m_position[1], 12.0f * 3.0f / 16.0f - 1.5f, 1e-5f);
    pMesh->Release();
}

TEST_F(PrimitiveMeshTest, SphereOf32By32HasExactPolesAndUnitNormals)
{
    vexa::PrimitiveMesh* const pMesh =
        vexa::CreateSphereMesh(m_pDevice, &m_meshes, 0xFFFFFFFF, 2.5f, 32, 32, nullptr);
    ASSERT_NE(pMesh, nullptr);
    const vexa::VertexBufferObject& vb = *pMesh->GetVertexBuffer();
    ASSERT_EQ(vb.m_nSize, 994u * 28);
    ASSERT_EQ(pMesh->GetIndexBuffer()->WholeSize(), 5952u * 4);

    const SVertex north = ReadVertex(vb, 28, 0);
    const SVertex south = ReadVertex(vb, 28, 993);
    EXPECT_EQ(north.m_normal, (std::array<float, 3>{0.0f, 1.0f, 0.0f}));
    EXPECT_EQ(south.m_normal, (std::array<float, 3>{0.0f, -1.0f, 0.0f}));
    EXPECT_EQ(north.m_position, (std::array<float, 3>{0.0f, 2.5f, 0.0f}));
    EXPECT_EQ(south.m_position, (std::array<float, 3>{0.0f, -2.5f, 0.0f}));
    for (std::uint32_t n = 1; n < 993; ++n) {
        const SVertex v = ReadVertex(vb, 28, n);
        const float fLength = std::hypot(v.m_normal[0], v.m_normal[1], v.m_normal[2]);
        ASSERT_NEAR(fLength, 1.0f, 1e-5f) << n;
        for (int k = 0; k < 3; ++k) ASSERT_FLOAT_EQ(v.m_position[k], 2.5f * v.m_normal[k]) << n;
    }
    for (const std::uint32_t nIndex : ReadIndices(*pMesh->GetIndexBuffer())) ASSERT_LT(nIndex, 994u);
    ExpectConsistentWinding(*pMesh, {0.0f, 0.0f, 0.0f});
    pMesh->Release();
}

TEST_F(PrimitiveMeshTest, QuadRepeatsItsTopLeftAndBottomRightCorners)
{
    vexa::PrimitiveMesh* const pMesh =
        vexa::CreateQuadMesh(m_pDevice, &m_meshes, 0x80FF0000, 4.0f, 2.0f, nullptr);
    ASSERT_NE(pMesh, nullptr);
    EXPECT_EQ(pMesh->GetIndexBuffer(), nullptr);
    const vexa::VertexBufferObject& vb = *pMesh->GetVertexBuffer();
    ASSERT_EQ(vb.m_nSize, 6u * 36);
    struct SCorner {
        float x, y, u, v;
    };
    const SCorner expected[6] = {{-2, 1, 0, 0}, {-2, -1, 0, 1}, {2, -1, 1, 1},
                                 {2, 1, 1, 0},  {-2, 1, 0, 0},  {2, -1, 1, 1}};
    for (std::uint32_t n = 0; n < 6; ++n) {
        const SVertex v = ReadVertex(vb, 36, n);
        EXPECT_EQ(v.m_position, (std::array<float, 3>{expected[n].x, expected[n].y, 0.0f})) << n;
        EXPECT_EQ(v.m_normal, (std::array<float, 3>{0.0f, 0.0f, 1.0f})) << n;
        EXPECT_EQ(v.m_uv, (std::array<float, 2>{expected[n].u, expected[n].v})) << n;
        EXPECT_EQ(v.m_nColour, 0x80FF0000u);
    }
    pMesh->Release();
}

TEST_F(PrimitiveMeshTest, StagedAndMappedBuffersHoldTheSameBytes)
{
    vexa::PrimitiveMesh* const pStaged =
        vexa::CreateSphereMesh(m_pDevice, &m_meshes, 0xFF00FF00, 1.0f, 8, 8, &m_staging);
    vexa::PrimitiveMesh* const pMapped =
        vexa::CreateSphereMesh(m_pDevice, &m_meshes, 0xFF00FF00, 1.0f, 8, 8, nullptr);
    ASSERT_NE(pStaged, nullptr);
    ASSERT_NE(pMapped, nullptr);
    ASSERT_FALSE(Bytes(*pStaged->GetVertexBuffer()).empty());
    EXPECT_TRUE(std::ranges::equal(Bytes(*pStaged->GetVertexBuffer()), Bytes(*pMapped->GetVertexBuffer())));
    ASSERT_FALSE(Bytes(*pStaged->GetIndexBuffer()).empty());
    EXPECT_TRUE(std::ranges::equal(Bytes(*pStaged->GetIndexBuffer()), Bytes(*pMapped->GetIndexBuffer())));
    // The mapped buffers were committed.
    EXPECT_EQ(pMapped->GetVertexBuffer()->m_nMapSize, 0u);
    EXPECT_EQ(pMapped->GetIndexBuffer()->m_nMapSize, 0u);
    // The staging blocks are gone; the meshes are charged to tag 13.
    EXPECT_EQ(m_staging.GetUsedBlockCount(), 0);
    EXPECT_GT(m_meshes.GetUsedSizeByTag(vexa::kTagPrimitiveMeshes), 0);
    // Equal layouts share one declaration.
    EXPECT_EQ(pStaged->GetVertexDeclaration(), pMapped->GetVertexDeclaration());
    EXPECT_EQ(pStaged->GetVertexDeclaration()->GetRefCount(), 2);
    pStaged->Release();
    pMapped->Release();
}

TEST_F(PrimitiveMeshTest, DrawsRecordOnlyTheStateThatChanges)
{
    vexa::PrimitiveMesh* const pCone =
        vexa::CreateConeMesh(m_pDevice, &m_meshes, 0, 1.0f, 1.0f, 3, 1, nullptr);
    vexa::PrimitiveMesh* const pSphere =
        vexa::CreateSphereMesh(m_pDevice, &m_meshes, 0, 1.0f, 8, 8, nullptr);
    vexa::PrimitiveMesh* const pQuad = vexa::CreateQuadMesh(m_pDevice, &m_meshes, 0, 1.0f, 1.0f, nullptr);
    ASSERT_TRUE(pCone && pSphere && pQuad);

    // Held by the test, the draws stay in one segment.
    m_pDevice->HoldRecording();
    Take();
    pCone->Draw();
    pCone->Draw();
    pSphere->Draw();
    pQuad->Draw();
    pCone->DrawIndexCount(6);

    using vexa::kCmdDraw;
    using vexa::kCmdDrawIndexed;
    Stream s;
    SetIndexBuffer(s, pCone->GetIndexBuffer());
    SetDeclaration(s, pCone->GetVertexDeclaration());
    BindStream0(s, pCone->GetVertexBuffer(), 28);
    Draw(s, kCmdDrawIndexed, 3, 18);
    Draw(s, kCmdDrawIndexed, 3, 18); // nothing rebound
    SetIndexBuffer(s, pSphere->GetIndexBuffer()); // same declaration as the cone
    BindStream0(s, pSphere->GetVertexBuffer(), 28);
    Draw(s, kCmdDrawIndexed, 3, 6 * 8 * 7);
    SetDeclaration(s, pQuad->GetVertexDeclaration()); // the quad has no index buffer
    BindStream0(s, pQuad->GetVertexBuffer(), 36);
    Draw(s, kCmdDraw, 3, 6);
    SetIndexBuffer(s, pCone->GetIndexBuffer()); // the sphere's was bound
    SetDeclaration(s, pCone->GetVertexDeclaration());
    BindStream0(s, pCone->GetVertexBuffer(), 28);
    Draw(s, kCmdDrawIndexed, 3, 6);
    EXPECT_EQ(Take(), s.Get());
    m_pDevice->ReleaseRecording();
    Replay();
    pCone->Release();
    pSphere->Release();
    pQuad->Release();
}

TEST_F(PrimitiveMeshTest, TheLastHoldGivenBackFlushesTheSegment)
{
    vexa::PrimitiveMesh* const pCone =
        vexa::CreateConeMesh(m_pDevice, &m_meshes, 0, 1.0f, 1.0f, 3, 1, nullptr);
    ASSERT_NE(pCone, nullptr);
    const std::uint32_t nPushed = m_pSegments->GetPushedCount();
    // Inside an open hold two draws stay in the open segment ...
    m_pDevice->HoldRecording();
    pCone->Draw();
    pCone->Draw();
    EXPECT_EQ(m_pSegments->GetPushedCount(), nPushed);
    EXPECT_EQ(m_pDevice->GetRecordingHolds(), 1u);
    // ... and go together when it is given back.
    m_pDevice->ReleaseRecording();
    EXPECT_EQ(m_pSegments->GetPushedCount(), nPushed + 1);
    // A draw held by nobody flushes its own segment.
    pCone->Draw();
    EXPECT_EQ(m_pSegments->GetPushedCount(), nPushed + 2);
    // A release without a hold changes nothing.
    m_pDevice->ReleaseRecording();
    EXPECT_EQ(m_pDevice->GetRecordingHolds(), 0u);
    EXPECT_EQ(m_pSegments->GetPushedCount(), nPushed + 2);
    Replay();
    pCone->Release();
}

TEST_F(PrimitiveMeshTest, CustomMeshCopiesTheCallersDataAndDrawsItsOwnTopology)
{
    const vexa::VertexDeclarationElement elements[] = {{0, 0, vexa::kVertexFloat2, 0, vexa::kSemanticPosition, 0}};
    const float vertices[] = {0, 0, 1, 0, 1, 1, 0, 1};
    const std::uint16_t indices[] = {0, 1, 2, 0, 2, 3};
    vexa::PrimitiveMesh* const pMesh = vexa::CreateCustomMesh(m_pDevice, &m_meshes, elements, 1, vertices,
                                                              4, 8, indices, 6, vexa::kIndexType16, 5);
    ASSERT_NE(pMesh, nullptr);
    EXPECT_EQ(pMesh->GetTopology(), 5u);
    ASSERT_EQ(Bytes(*pMesh->GetVertexBuffer()).size(), sizeof vertices);
    EXPECT_EQ(std::memcmp(Bytes(*pMesh->GetVertexBuffer()).data(), vertices, sizeof vertices), 0);
    EXPECT_EQ(ReadIndices(*pMesh->GetIndexBuffer()), (std::vector<std::uint32_t>{0, 1, 2, 0, 2, 3}));
    EXPECT_EQ(pMesh->GetIndexBuffer()->ElementSize(), 2u);
    m_pDevice->HoldRecording();
    Take();
    pMesh->Draw();
    Stream s;
    SetIndexBuffer(s, pMesh->GetIndexBuffer());
    SetDeclaration(s, pMesh->GetVertexDeclaration());
    BindStream0(s, pMesh->GetVertexBuffer(), 8);
    Draw(s, vexa::kCmdDrawIndexed, 5, 6);
    EXPECT_EQ(Take(), s.Get());
    m_pDevice->ReleaseRecording();
    Replay();
    pMesh->Release();
}

TEST_F(PrimitiveMeshTest, CustomMeshWidensEightBitIndices)
{
    const vexa::VertexDeclarationElement elements[] = {{0, 0, vexa::kVertexFloat3, 0, vexa::kSemanticPosition, 0}};
    const float vertices[9] = {};
    const std::uint8_t indices[] = {2, 1, 0, 255};
    vexa::PrimitiveMesh* const pMesh = vexa::CreateCustomMesh(m_pDevice, &m_meshes, elements, 1, vertices, 3,
                                                              12, indices, 4, vexa::kIndexType8, 3);
    ASSERT_NE(pMesh, nullptr);
    EXPECT_EQ(pMesh->GetIndexBuffer()->ElementSize(), 2u);
    EXPECT_EQ(ReadIndices(*pMesh->GetIndexBuffer()), (std::vector<std::uint32_t>{2, 1, 0, 255}));
    pMesh->Release();
}

TEST_F(PrimitiveMeshTest, CustomMeshRefusesIncompleteArguments)
{
    const vexa::VertexDeclarationElement elements[] = {{0, 0, vexa::kVertexFloat3, 0, vexa::kSemanticPosition, 0}};
    const float vertices[9] = {};
    const std::uint8_t indices[3] = {0, 1, 2};
    struct SCase {
        const char* m_pszWhat;
        const vexa::VertexDeclarationElement* m_pElements;
        std::uint32_t m_nElements;
        const void* m_pVertices;
        std::uint32_t m_nVertices;
        std::uint32_t m_nStride;
        const void* m_pIndices;
        std::uint32_t m_nIndices;
        std::uint32_t m_nIndexType;
    };
    const SCase cases[] = {
        {"no elements", nullptr, 1, vertices, 3, 12, indices, 3, 0},
        {"zero elements", elements, 0, vertices, 3, 12, indices, 3, 0},
        {"no vertex data", elements, 1, nullptr, 3, 12, indices, 3, 0},
        {"zero vertices", elements, 1, vertices, 0, 12, indices, 3, 0},
        {"zero stride", elements, 1, vertices, 3, 0, indices, 3, 0},
        {"no index data", elements, 1, vertices, 3, 12, nullptr, 3, 0},
        {"zero indices", elements, 1, vertices, 3, 12, indices, 0, 0},
        {"index type 3", elements, 1, vertices, 3, 12, indices, 3, 3},
        {"vertex bytes past 32 bits", elements, 1, vertices, 0x10000, 0x10000, indices, 3, 0},
    };
    for (const SCase& c : cases) {
        EXPECT_EQ(vexa::CreateCustomMesh(m_pDevice, &m_meshes, c.m_pElements, c.m_nElements, c.m_pVertices,
                                         c.m_nVertices, c.m_nStride, c.m_pIndices, c.m_nIndices,
                                         c.m_nIndexType, 3),
                  nullptr)
            << c.m_pszWhat;
    }
}

TEST_F(PrimitiveMeshTest, FailedCreationsGiveBackWhatWasMade)
{
    // Every GPU creation of a build fails in turn, staged (the buffers made
    // from their data) and mapped (written through the device's mapping).
    for (vexa::IMemoryAllocator* pStaging : {static_cast<vexa::IMemoryAllocator*>(&m_staging),
                                             static_cast<vexa::IMemoryAllocator*>(nullptr)}) {
        SCOPED_TRACE(pStaging ? "staged" : "mapped");
        const std::uint32_t nBefore = gfxtest::LastFaultingDevice()->CreationCount();
        vexa::PrimitiveMesh* const pMesh = vexa::CreateSphereMesh(m_pDevice, &m_meshes, 0, 1.0f, 8, 8, pStaging);
        ASSERT_NE(pMesh, nullptr);
        const std::uint32_t nCreations = gfxtest::LastFaultingDevice()->CreationCount() - nBefore;
        pMesh->Release();
        ASSERT_GT(nCreations, 0u);
        for (std::uint32_t nNth = 1; nNth <= nCreations; ++nNth) {
            gfxtest::LastFaultingDevice()->FailCreation(nNth);
            EXPECT_EQ(vexa::CreateSphereMesh(m_pDevice, &m_meshes, 0, 1.0f, 8, 8, pStaging), nullptr) << nNth;
            gfxtest::LastFaultingDevice()->FailCreation(0);
        }
    }

    vexa::CMallocMemoryAllocator tiny;
    ASSERT_TRUE(tiny.Init(64, 4));
    EXPECT_EQ(vexa::CreateQuadMesh(m_pDevice, &tiny, 0, 1.0f, 1.0f, nullptr), nullptr);
    EXPECT_EQ(vexa::CreateQuadMesh(m_pDevice, &m_meshes, 0, 1.0f, 1.0f, &tiny), nullptr);
    EXPECT_EQ(vexa::CreateQuadMesh(nullptr, &m_meshes, 0, 1.0f, 1.0f, nullptr), nullptr);
    // Without an allocator the mesh comes from the engine context's.
    ASSERT_NE(vexa::GetEngineContext(), nullptr);
    vexa::PrimitiveMesh* const pFromContext = vexa::CreateQuadMesh(m_pDevice, nullptr, 0, 1.0f, 1.0f, nullptr);
    ASSERT_NE(pFromContext, nullptr);
    EXPECT_EQ(pFromContext->GetAllocator(), vexa::GetEngineContext()->GetAllocator());
    pFromContext->Release();
}

TEST_F(PrimitiveMeshTest, SizesBeyondThirtyTwoBitsAreRefused)
{
    EXPECT_EQ(vexa::CreateConeMesh(m_pDevice, &m_meshes, 0, 1.0f, 1.0f, 0x10000, 0x10000, nullptr),
              nullptr);
    EXPECT_EQ(vexa::CreateSphereMesh(m_pDevice, &m_meshes, 0, 1.0f, 0xFFFFFFFF, 0xFFFFFFFF, nullptr),
              nullptr);
}

} // namespace
