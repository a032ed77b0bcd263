// The lifetime of vertex buffers, index buffers and vertex declarations the
// device has bound. The recording side, the segments not yet replayed and
// the render executor name them by address without a reference: one whose
// last reference goes while a display list may name it waits on the
// deferred-release list for the end of the frame, and when it is destroyed
// every executor forgets it. Run under AddressSanitizer, a read of a freed
// object fails these tests; both replay modes are covered.

#include "engine/gfx/device/DeviceCommandRecorders.h"
#include "engine/gfx/device/DisplayListExecutor.h"
#include "engine/gfx/device/DisplayListSegments.h"
#include "engine/gfx/device/FramePresentation.h"
#include "engine/gfx/device/GpuBuffers.h"
#include "engine/gfx/device/GpuResources.h"
#include "engine/gfx/device/GraphicsDevice.h"
#include "engine/gfx/device/RenderTargetSets.h"
#include "engine/gfx/device/VertexDeclarations.h"
#include "tests/engine/gfx/device/DeviceTestSupport.h"
#include "tests/engine/gfx/device/RecordingGpuContext.h"
#include "tests/engine/gfx/device/ReplayModeDeviceTest.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

namespace {

using namespace vexa;

constexpr VertexDeclarationElement kPosition{0, 0, 2, 0, 0, 0};

// One kind of object the display lists name by address: how to make one,
// record its bind, and ask who names it.
struct BoundKind {
    const char* m_pszName;
    CResource* (*m_pfnMake)(CGraphicsDevice* pDevice);
    bool (*m_pfnRecord)(CGraphicsDevice* pDevice, CResource* pObject);
    // Takes the address only: the object may be freed by then.
    bool (*m_pfnNamedBy)(const CDisplayListExecutor* pExecutor, const void* pObject);
    const void* (*m_pfnRecorded)(const CGraphicsDevice* pDevice);
    std::uint32_t m_nBufferBytes; // counted in the static-buffer memory; 0 for a declaration
};

const BoundKind kBoundKinds[] = {
    {"vertex buffer", [](CGraphicsDevice* pDevice) -> CResource* { return CreateVertexBuffer(pDevice, nullptr, 256, 0); },
     [](CGraphicsDevice* pDevice, CResource* pObject) {
         return BindVertexBufferCommand(pDevice, 0, static_cast<VertexBufferObject*>(pObject), 16, 0);
     },
     [](const CDisplayListExecutor* pExecutor, const void* pObject) {
         return pExecutor->NamesObject(static_cast<const VertexBufferObject*>(pObject));
     },
     [](const CGraphicsDevice* pDevice) -> const void* { return pDevice->GetRecordedVertexBuffer(0); }, 256},
    {"index buffer", [](CGraphicsDevice* pDevice) -> CResource* { return CreateIndexBuffer(pDevice, nullptr, 256, 1, 0); },
     [](CGraphicsDevice* pDevice, CResource* pObject) {
         return pDevice->RecordIndexBufferCommand(static_cast<IndexBufferObject*>(pObject));
     },
     [](const CDisplayListExecutor* pExecutor, const void* pObject) {
         return pExecutor->NamesObject(static_cast<const IndexBufferObject*>(pObject));
     },
     [](const CGraphicsDevice* pDevice) -> const void* { return pDevice->GetRecordedIndexBuffer(); }, 256},
    {"declaration",
     [](CGraphicsDevice* pDevice) -> CResource* { return AcquireVertexDeclaration(pDevice, &kPosition, 1); },
     [](CGraphicsDevice* pDevice, CResource* pObject) {
         return pDevice->RecordVertexDeclarationCommand(static_cast<VertexDeclaration*>(pObject));
     },
     [](const CDisplayListExecutor* pExecutor, const void* pObject) {
         return pExecutor->NamesObject(static_cast<const VertexDeclaration*>(pObject));
     },
     [](const CGraphicsDevice* pDevice) -> const void* { return pDevice->GetRecordedVertexDeclaration(); }, 0},
};

class BufferLifetimeTest : public gfxtest::ReplayModeDeviceTest {
protected:
    std::int64_t Buffers() const { return m_pDevice->GetMemory(kMemoryStaticBuffers); }
    bool AnyExecutorNames(const BoundKind& kind, const void* pObject) const
    {
        return kind.m_pfnNamedBy(m_pDevice, pObject) ||
               (m_pDevice->GetRenderExecutor() && kind.m_pfnNamedBy(m_pDevice->GetRenderExecutor(), pObject));
    }
    // An object of the kind made and its bind recorded.
    CResource* MakeRecorded(const BoundKind& kind)
    {
        CResource* const pObject = kind.m_pfnMake(m_pDevice);
        if (pObject && !kind.m_pfnRecord(m_pDevice, pObject)) ADD_FAILURE() << "the bind was not recorded";
        return pObject;
    }
};

INSTANTIATE_TEST_SUITE_P(Modes, BufferLifetimeTest, ::testing::Bool(), gfxtest::ReplayModeName);

TEST_P(BufferLifetimeTest, AnObjectReleasedAfterItsBindWasRecordedWaitsForThePresent)
{
    ASSERT_NO_FATAL_FAILURE(CreateDevice(&m_allocator));
    for (const BoundKind& kind : kBoundKinds) {
        SCOPED_TRACE(kind.m_pszName);
        const std::int64_t nBefore = Buffers();
        CResource* const pObject = MakeRecorded(kind);
        ASSERT_NE(pObject, nullptr);
        const std::uint32_t nQueued = m_pDevice->GetDeferredReleaseCount();

        // Released mid-frame: the bind is not replayed yet.
        pObject->Release();
        EXPECT_EQ(Buffers(), nBefore + kind.m_nBufferBytes) << "it waits for the frame's end";
        EXPECT_EQ(m_pDevice->GetDeferredReleaseCount(), nQueued + 1);

        // The frame replays the bind, then the object is destroyed and
        // forgotten; the next frame starts from the render executor's state.
        PresentFrame(m_pDevice, nullptr);
        EXPECT_EQ(Buffers(), nBefore);
        EXPECT_EQ(m_pDevice->GetDeferredReleaseCount(), 0u);
        EXPECT_EQ(kind.m_pfnRecorded(m_pDevice), nullptr);
        EXPECT_FALSE(AnyExecutorNames(kind, pObject));
        PresentFrame(m_pDevice, nullptr);
    }
}

TEST_P(BufferLifetimeTest, AnObjectMadeWhereAFreedOneWasRecordsAndReplaysItsBind)
{
    ASSERT_NO_FATAL_FAILURE(CreateDevice(&m_recycling));
    for (const BoundKind& kind : kBoundKinds) {
        SCOPED_TRACE(kind.m_pszName);
        CResource* const pFirst = MakeRecorded(kind);
        ASSERT_NE(pFirst, nullptr);
        PresentFrame(m_pDevice, nullptr);
        ASSERT_TRUE(kind.m_pfnNamedBy(m_pDevice->GetRenderExecutor(), pFirst));

        m_recycling.Recycle(true);
        pFirst->Release();
        PresentFrame(m_pDevice, nullptr);
        CResource* const pSecond = kind.m_pfnMake(m_pDevice);
        m_recycling.Recycle(false);
        ASSERT_NE(pSecond, nullptr);
        ASSERT_EQ(pSecond, pFirst) << "the allocator hands the freed block back";

        EXPECT_TRUE(kind.m_pfnRecord(m_pDevice, pSecond)) << "a new object, not the one recorded";
        PresentFrame(m_pDevice, nullptr);
        EXPECT_TRUE(kind.m_pfnNamedBy(m_pDevice->GetRenderExecutor(), pSecond));
        pSecond->Release();
        PresentFrame(m_pDevice, nullptr);
    }
}

TEST_P(BufferLifetimeTest, AFullDeferredListWaitsForTheReplayAndFreesAtOnce)
{
    ASSERT_NO_FATAL_FAILURE(CreateDevice(&m_allocator));
    for (const BoundKind& kind : kBoundKinds) {
        SCOPED_TRACE(kind.m_pszName);
        const std::int64_t nBefore = Buffers();
        CResource* const pObject = MakeRecorded(kind);
        ASSERT_NE(pObject, nullptr);
        // Entries without an object fill the list; emptying it skips them.
        while (m_pDevice->DeferRelease(kReleaseVertexBuffer, nullptr)) {
        }
        pObject->Release();
        EXPECT_EQ(Buffers(), nBefore) << "destroyed once the bind was replayed";
        EXPECT_EQ(kind.m_pfnRecorded(m_pDevice), nullptr);
        EXPECT_FALSE(AnyExecutorNames(kind, pObject));
        PresentFrame(m_pDevice, nullptr);
        EXPECT_EQ(m_pDevice->GetDeferredReleaseCount(), 0u);
    }
}

TEST_P(BufferLifetimeTest, TheRenderExecutorBindsItsRebuiltQuadAndFanIndicesWhereTheOldOnesWere)
{
    // The render executor makes its quad and fan index buffers itself and
    // never records them, so the old one is freed at once when a longer
    // draw needs more indices. Its replacement, made in the freed block,
    // must still be bound: the executor may not take it for the old one.
    ASSERT_NO_FATAL_FAILURE(CreateDevice(&m_recycling));
    CDisplayListExecutor* const pRender = m_pDevice->GetRenderExecutor();
    ASSERT_NE(pRender, nullptr);
    host::gpu::IGpuContext* const pContext = pRender->GetContext();
    ASSERT_NE(pContext, nullptr);
    std::vector<ScreenVertex> vertices(40);
    VertexBufferObject* const pVertices = CreateVertexBuffer(
        m_pDevice, vertices.data(), static_cast<std::uint32_t>(vertices.size() * sizeof(ScreenVertex)), 0);
    ASSERT_NE(pVertices, nullptr);
    struct Case {
        const char* pszName;
        std::uint32_t nKind, nShortCount, nLongCount;
        std::uint32_t nLongIndices; // what the longer draw needs
    };
    const Case cases[] = {
        {"quads", 6, 8, 40, 60},
        {"fan", 5, 4, 12, 30},
    };
    {
        // No frame runs meanwhile: the test thread is the executor's. Every
        // case runs to its end, so that the executor gets its context back.
        const std::unique_lock<std::mutex> hold = m_pDevice->GetSegments()->HoldReplay();
        gfxtest::CRecordingGpuContext recorder(pContext);
        pRender->UseContext(&recorder);
        const auto boundBytes = [&recorder] {
            return recorder.m_pLastIndexBuffer ? recorder.m_pLastIndexBuffer->Desc().byteWidth : 0u;
        };
        for (const Case& c : cases) {
            SCOPED_TRACE(c.pszName);
            pRender->DrawPrimitiveBuffer(pVertices, c.nKind, 0, c.nShortCount);
            EXPECT_GT(boundBytes(), 0u);
            EXPECT_LT(boundBytes(), c.nLongIndices * 2);

            recorder.Take();
            recorder.m_pLastIndexBuffer = nullptr;
            const std::uint32_t nReused = m_recycling.GetReusedBlocks();
            m_recycling.Recycle(true);
            pRender->DrawPrimitiveBuffer(pVertices, c.nKind, 0, c.nLongCount);
            m_recycling.Recycle(false);
            EXPECT_GT(m_recycling.GetReusedBlocks(), nReused) << "the new index buffer lands in a freed block";
            const std::vector<std::string> calls = recorder.Take();
            EXPECT_EQ(std::count(calls.begin(), calls.end(), "SetIndexBuffer"), 1) << "the rebuilt indices are bound";
            EXPECT_GE(boundBytes(), c.nLongIndices * 2);
        }
        pRender->UseContext(pContext);
    }
    pVertices->Release();
    PresentFrame(m_pDevice, nullptr);
}

// Nothing can still name an object the display lists never saw, nor any
// object of a device without display lists: it is freed at once.
class BufferReleaseTest : public gfxtest::DeviceTest {};

TEST_F(BufferReleaseTest, AnObjectNoDisplayListNamesIsFreedAtOnce)
{
    for (const bool bWithoutDisplayLists : {false, true}) {
        CGraphicsDevice* const pDevice = CreateInitialised();
        ASSERT_NE(pDevice, nullptr);
        if (bWithoutDisplayLists) {
            ReleaseDeviceObjects(pDevice);
            ASSERT_EQ(pDevice->GetSegments(), nullptr);
        }
        for (const BoundKind& kind : kBoundKinds) {
            SCOPED_TRACE(std::string(kind.m_pszName) + (bWithoutDisplayLists ? ", without display lists" : ", never recorded"));
            const std::int64_t nBefore = pDevice->GetMemory(kMemoryStaticBuffers);
            CResource* const pObject = kind.m_pfnMake(pDevice);
            ASSERT_NE(pObject, nullptr);
            EXPECT_EQ(pDevice->GetMemory(kMemoryStaticBuffers), nBefore + kind.m_nBufferBytes);
            const bool bMadeDeclaration = pDevice->GetVertexDeclarations() == pObject;
            pObject->Release();
            EXPECT_EQ(pDevice->GetMemory(kMemoryStaticBuffers), nBefore);
            EXPECT_EQ(pDevice->GetDeferredReleaseCount(), 0u);
            if (bMadeDeclaration) {
                EXPECT_NE(pDevice->GetVertexDeclarations(), pObject) << "unlinked at once";
            }
        }
        ReleaseLocked(pDevice);
    }
}

} // namespace
