#include "engine/platform/context/EngineContext.h"
#include "engine/platform/memory/MallocMemoryAllocator.h"
#include "engine/gfx/meshes/PrimitiveMesh.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <vector>

namespace {

using vexa::SRecordedCommand;

struct SVertex {
    std::array<float, 3> m_position;
    std::array<float, 3> m_normal;
    std::uint32_t m_nColour;
    std::array<float, 2> m_uv; // quad only
};

SVertex ReadVertex(const vexa::CVertexBuffer& buffer, std::uint32_t nStride, std::uint32_t n)
{
    SVertex vertex{};
    const std::uint8_t* const p = buffer.GetData().data() + std::size_t{n} * nStride;
    std::memcpy(vertex.m_position.data(), p, 12);
    std::memcpy(vertex.m_normal.data(), p + 12, 12);
    std::memcpy(&vertex.m_nColour, p + 24, 4);
    if (nStride >= 36) std::memcpy(vertex.m_uv.data(), p + 28, 8);
    return vertex;
}

std::vector<std::uint32_t> ReadIndices(const vexa::CIndexBuffer& buffer)
{
    std::vector<std::uint32_t> indices(buffer.GetSize() / 4);
    std::memcpy(indices.data(), buffer.GetData().data(), indices.size() * 4);
    return indices;
}

SRecordedCommand SetIndexBuffer(const vexa::CIndexBuffer* p)
{
    return {vexa::kCommandSetIndexBuffer, 0, p->GetId(), 0, 0, 0, 0};
}
SRecordedCommand SetDeclaration(const vexa::CVertexDeclaration* p)
{
    return {vexa::kCommandSetVertexDeclaration, 0, p->GetId(), 0, 0, 0, 0};
}
SRecordedCommand BindStream0(const vexa::CVertexBuffer* p, std::uint32_t nStride)
{
    return {vexa::kCommandBindVertexBuffer, 0, p->GetId(), 0, nStride, 0, 0};
}
SRecordedCommand Draw(std::uint32_t nCode, std::uint32_t nTopology, std::uint32_t nCount)
{
    return {nCode, nTopology, 0, 0, 0, 0, nCount};
}

class PrimitiveMeshTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_allocator.Init(1 << 22, 4));
        ASSERT_TRUE(m_staging.Init(1 << 22, 4));
        m_pDevice = vexa::CreateDisplayListRecorder();
    }
    void TearDown() override
    {
        // Every mesh given back: no block, no device resource, one device reference.
        EXPECT_EQ(m_allocator.GetUsedBlockCount(), 0);
        EXPECT_EQ(m_staging.GetUsedBlockCount(), 0);
        EXPECT_EQ(m_pDevice->GetLiveResourceCount(), 0u);
        EXPECT_EQ(m_pDevice->GetRefCount(), 1);
        vexa::ReleaseLocked(m_pDevice);
    }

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

    vexa::CMallocMemoryAllocator m_allocator;
    vexa::CMallocMemoryAllocator m_staging;
    vexa::CDisplayListRecorder* m_pDevice = nullptr;
};

TEST_F(PrimitiveMeshTest, ConeBelowTheMinimumsIsBuiltWithThreeSegmentsAndOneRing)
{
    vexa::PrimitiveMesh* const pMesh =
        vexa::CreateConeMesh(m_pDevice, &m_allocator, 0xFF336699, 1.0f, 2.0f, 2, 0, nullptr);
    ASSERT_NE(pMesh, nullptr);
    const auto* const pCone = static_cast<vexa::CConeMesh*>(pMesh);
    EXPECT_EQ(pCone->GetSegments(), 3u);
    EXPECT_EQ(pCone->GetRings(), 1u);
    EXPECT_EQ(pMesh->GetVertexBuffer()->GetSize(), 10u * 28);
    EXPECT_EQ(pMesh->GetIndexBuffer()->GetSize(), 18u * 4);
    EXPECT_EQ(pMesh->GetIndexBuffer()->GetIndexType(), vexa::kIndexType32);
    EXPECT_EQ(pMesh->GetColour(), 0xFF336699u);
    EXPECT_EQ(pMesh->GetTopology(), vexa::kTopologyTriangleList);

    const vexa::CVertexBuffer& vb = *pMesh->GetVertexBuffer();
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
        vexa::CreateConeMesh(m_pDevice, &m_allocator, 0xFFFFFFFF, 2.0f, 3.0f, 16, 16, nullptr);
    ASSERT_NE(pMesh, nullptr);
    EXPECT_EQ(pMesh->GetVertexBuffer()->GetSize(), (16u * 18 + 1) * 28);
    EXPECT_EQ(pMesh->GetIndexBuffer()->GetSize(), 6u * 16 * 16 * 4);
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
        vexa::CreateSphereMesh(m_pDevice, &m_allocator, 0xFFFFFFFF, 2.5f, 32, 32, nullptr);
    ASSERT_NE(pMesh, nullptr);
    const vexa::CVertexBuffer& vb = *pMesh->GetVertexBuffer();
    ASSERT_EQ(vb.GetSize(), 994u * 28);
    ASSERT_EQ(pMesh->GetIndexBuffer()->GetSize(), 5952u * 4);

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
        vexa::CreateQuadMesh(m_pDevice, &m_allocator, 0x80FF0000, 4.0f, 2.0f, nullptr);
    ASSERT_NE(pMesh, nullptr);
    EXPECT_EQ(pMesh->GetIndexBuffer(), nullptr);
    const vexa::CVertexBuffer& vb = *pMesh->GetVertexBuffer();
    ASSERT_EQ(vb.GetSize(), 6u * 36);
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
        vexa::CreateSphereMesh(m_pDevice, &m_allocator, 0xFF00FF00, 1.0f, 8, 8, &m_staging);
    vexa::PrimitiveMesh* const pMapped =
        vexa::CreateSphereMesh(m_pDevice, &m_allocator, 0xFF00FF00, 1.0f, 8, 8, nullptr);
    ASSERT_NE(pStaged, nullptr);
    ASSERT_NE(pMapped, nullptr);
    EXPECT_TRUE(
        std::ranges::equal(pStaged->GetVertexBuffer()->GetData(), pMapped->GetVertexBuffer()->GetData()));
    EXPECT_TRUE(
        std::ranges::equal(pStaged->GetIndexBuffer()->GetData(), pMapped->GetIndexBuffer()->GetData()));
    // The staged buffers were created from their data, the others written while mapped.
    EXPECT_EQ(pStaged->GetVertexBuffer()->GetCommitCount(), 0u);
    EXPECT_EQ(pMapped->GetVertexBuffer()->GetCommitCount(), 1u);
    EXPECT_FALSE(pMapped->GetVertexBuffer()->IsMapped());
    // The staging blocks are gone; the meshes are charged to tag 13.
    EXPECT_EQ(m_staging.GetUsedBlockCount(), 0);
    EXPECT_GT(m_allocator.GetUsedSizeByTag(vexa::kTagPrimitiveMeshes), 0);
    // Equal layouts share one declaration.
    EXPECT_EQ(pStaged->GetVertexDeclaration(), pMapped->GetVertexDeclaration());
    EXPECT_EQ(pStaged->GetVertexDeclaration()->GetRefCount(), 2);
    pStaged->Release();
    pMapped->Release();
}

TEST_F(PrimitiveMeshTest, DrawsRecordOnlyTheStateThatChanges)
{
    vexa::PrimitiveMesh* const pCone =
        vexa::CreateConeMesh(m_pDevice, &m_allocator, 0, 1.0f, 1.0f, 3, 1, nullptr);
    vexa::PrimitiveMesh* const pSphere =
        vexa::CreateSphereMesh(m_pDevice, &m_allocator, 0, 1.0f, 8, 8, nullptr);
    vexa::PrimitiveMesh* const pQuad = vexa::CreateQuadMesh(m_pDevice, &m_allocator, 0, 1.0f, 1.0f, nullptr);
    ASSERT_TRUE(pCone && pSphere && pQuad);

    pCone->Draw();
    pCone->Draw();
    pSphere->Draw();
    pQuad->Draw();
    pCone->DrawIndexCount(6);

    const std::vector<SRecordedCommand> expected = {
        SetIndexBuffer(pCone->GetIndexBuffer()),       SetDeclaration(pCone->GetVertexDeclaration()),
        BindStream0(pCone->GetVertexBuffer(), 28),     Draw(vexa::kCommandDrawIndexedShort, 3, 18),
        Draw(vexa::kCommandDrawIndexedShort, 3, 18), // nothing rebound
        SetIndexBuffer(pSphere->GetIndexBuffer()),   // same declaration as the cone
        BindStream0(pSphere->GetVertexBuffer(), 28),   Draw(vexa::kCommandDrawIndexedShort, 3, 6 * 8 * 7),
        SetDeclaration(pQuad->GetVertexDeclaration()), // the quad has no index buffer
        BindStream0(pQuad->GetVertexBuffer(), 36),     Draw(vexa::kCommandDraw, 3, 6),
        SetIndexBuffer(pCone->GetIndexBuffer()),       SetDeclaration(pCone->GetVertexDeclaration()),
        BindStream0(pCone->GetVertexBuffer(), 28),     Draw(vexa::kCommandDrawIndexedShort, 3, 6),
    };
    EXPECT_EQ(m_pDevice->GetAllCommands(), expected);
    // Nobody else held the recording counter: each draw flushed its segment.
    EXPECT_EQ(m_pDevice->GetSubmittedSegments().size(), 5u);
    EXPECT_TRUE(m_pDevice->GetOpenSegment().empty());
    pCone->Release();
    pSphere->Release();
    pQuad->Release();
}

TEST_F(PrimitiveMeshTest, DrawsInsideAnOpenRecordingAreFlushedTogether)
{
    vexa::PrimitiveMesh* const pCone =
        vexa::CreateConeMesh(m_pDevice, &m_allocator, 0, 1.0f, 1.0f, 3, 1, nullptr);
    ASSERT_NE(pCone, nullptr);
    m_pDevice->HoldRecording();
    pCone->Draw();
    pCone->Draw();
    EXPECT_TRUE(m_pDevice->GetSubmittedSegments().empty());
    m_pDevice->ReleaseRecording();
    ASSERT_EQ(m_pDevice->GetSubmittedSegments().size(), 1u);
    // The segment's words: 41 and 42 with ids, 40 with stream, id, stride
    // and offset, then two short indexed draws (code | topology << 16, count).
    const std::vector<std::uint32_t> words = m_pDevice->GetSubmittedSegments()[0];
    ASSERT_EQ(words.size(), 3u + 3 + 6 + 2 + 2);
    EXPECT_EQ(words[12], vexa::kCommandDrawIndexedShort | (3u << 16));
    EXPECT_EQ(words[13], 18u);
    pCone->Release();
}

TEST_F(PrimitiveMeshTest, CustomMeshCopiesTheCallersDataAndDrawsItsOwnTopology)
{
    const vexa::SVertexElement elements[] = {
        {0, vexa::EVertexFormat::kFloat2, vexa::EVertexSemantic::kPosition, 0}};
    const float vertices[] = {0, 0, 1, 0, 1, 1, 0, 1};
    const std::uint16_t indices[] = {0, 1, 2, 0, 2, 3};
    vexa::PrimitiveMesh* const pMesh = vexa::CreateCustomMesh(m_pDevice, &m_allocator, elements, 1, vertices,
                                                              4, 8, indices, 6, vexa::kIndexType16, 5);
    ASSERT_NE(pMesh, nullptr);
    EXPECT_EQ(pMesh->GetTopology(), 5u);
    EXPECT_EQ(std::memcmp(pMesh->GetVertexBuffer()->GetData().data(), vertices, sizeof vertices), 0);
    ASSERT_EQ(pMesh->GetIndexBuffer()->GetSize(), sizeof indices);
    EXPECT_EQ(std::memcmp(pMesh->GetIndexBuffer()->GetData().data(), indices, sizeof indices), 0);
    pMesh->Draw();
    const std::vector<SRecordedCommand> expected = {
        SetIndexBuffer(pMesh->GetIndexBuffer()),
        SetDeclaration(pMesh->GetVertexDeclaration()),
        BindStream0(pMesh->GetVertexBuffer(), 8),
        Draw(vexa::kCommandDrawIndexed, 5, 6),
    };
    EXPECT_EQ(m_pDevice->GetAllCommands(), expected);
    pMesh->Release();
}

TEST_F(PrimitiveMeshTest, CustomMeshRefusesIncompleteArguments)
{
    const vexa::SVertexElement elements[] = {
        {0, vexa::EVertexFormat::kFloat3, vexa::EVertexSemantic::kPosition, 0}};
    const float vertices[9] = {};
    const std::uint8_t indices[3] = {0, 1, 2};
    struct SCase {
        const char* m_pszWhat;
        const vexa::SVertexElement* m_pElements;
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
        EXPECT_EQ(vexa::CreateCustomMesh(m_pDevice, &m_allocator, c.m_pElements, c.m_nElements, c.m_pVertices,
                                         c.m_nVertices, c.m_nStride, c.m_pIndices, c.m_nIndices,
                                         c.m_nIndexType, 3),
                  nullptr)
            << c.m_pszWhat;
    }
}

TEST_F(PrimitiveMeshTest, FailedCreationsGiveBackWhatWasMade)
{
    // The declaration, the vertex buffer, then the index buffer fail in turn.
    for (std::uint32_t nNth = 1; nNth <= 3; ++nNth) {
        m_pDevice->FailCreation(nNth);
        EXPECT_EQ(vexa::CreateSphereMesh(m_pDevice, &m_allocator, 0, 1.0f, 8, 8, &m_staging), nullptr)
            << nNth;
        m_pDevice->FailCreation(0);
    }
    m_pDevice->SetMapFails(true);
    EXPECT_EQ(vexa::CreateConeMesh(m_pDevice, &m_allocator, 0, 1.0f, 1.0f, 8, 2, nullptr), nullptr);
    m_pDevice->SetMapFails(false);

    vexa::CMallocMemoryAllocator tiny;
    ASSERT_TRUE(tiny.Init(64, 4));
    EXPECT_EQ(vexa::CreateQuadMesh(m_pDevice, &tiny, 0, 1.0f, 1.0f, nullptr), nullptr);
    EXPECT_EQ(vexa::CreateQuadMesh(m_pDevice, &m_allocator, 0, 1.0f, 1.0f, &tiny), nullptr);
    EXPECT_EQ(vexa::CreateQuadMesh(nullptr, &m_allocator, 0, 1.0f, 1.0f, nullptr), nullptr);
    // Without an allocator the engine context's is taken; there is none here.
    ASSERT_EQ(vexa::GetEngineContext(), nullptr);
    EXPECT_EQ(vexa::CreateQuadMesh(m_pDevice, nullptr, 0, 1.0f, 1.0f, nullptr), nullptr);
}

TEST_F(PrimitiveMeshTest, SizesBeyondThirtyTwoBitsAreRefused)
{
    EXPECT_EQ(vexa::CreateConeMesh(m_pDevice, &m_allocator, 0, 1.0f, 1.0f, 0x10000, 0x10000, nullptr),
              nullptr);
    EXPECT_EQ(vexa::CreateSphereMesh(m_pDevice, &m_allocator, 0, 1.0f, 0xFFFFFFFF, 0xFFFFFFFF, nullptr),
              nullptr);
}

} // namespace
