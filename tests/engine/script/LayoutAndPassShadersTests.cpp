#include "engine/script/LayoutAndPassShaders.h"

#include "engine/gfx/device/DisplayListCommands.h"
#include "engine/gfx/device/DisplayListSegments.h"
#include "engine/gfx/device/GraphicsDevice.h"
#include "engine/gfx/device/RenderTargets.h"
#include "engine/gfx/device/ShaderArchive.h"
#include "engine/gfx/device/ShaderParameterBlocks.h"
#include "engine/gfx/shaders/ShaderSharedContext.h"
#include "engine/platform/streams/MemoryStream.h"

#include "tests/engine/gfx/device/CommandStreamBuilder.h"
#include "tests/engine/gfx/material/FeatureTestSupport.h"
#include "tests/engine/platform/context/ContextTestSupport.h"
#include "tests/support/CountedResource.h"
#include "tests/support/CountingAllocator.h"
#include "tools/datawriters/ShaderArchiveWriter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <memory>
#include <new>
#include <string>
#include <vector>
#include <type_traits>

namespace {

using pelk::impl_vexa::CLightPassShader;
using pelk::impl_vexa::CReflectionPassShader;
using vexa::scl::CLayoutShader;

using CCountedObject = testsupport::CCountedResource;

using vexa::ShaderParameterDescriptor;
using vexa::ShaderParameterNameTable;

constexpr std::int8_t kFloat = vexa::kParameterTypeFloat;
constexpr std::int8_t kFloat2 = vexa::kParameterTypeFloat2;
constexpr std::int8_t kFloat3 = vexa::kParameterTypeFloat3;
constexpr std::int8_t kFloat4 = vexa::kParameterTypeFloat4;
constexpr std::int8_t kMatrix = vexa::kParameterTypeMatrix;

// The option-block rows the classes address by index: the layout shader's
// 40-byte parameter data (row 8), scale (9, 10) and UV rectangle (21); the
// pass shaders' copy-block matrices (0, 1, 2, 6) and the reflection
// defaults (7 to 11).
constexpr ShaderParameterDescriptor kLayoutRows[22] = {
    {"r0", 1, kFloat4, 0, 0},  {"r1", 1, kFloat4, 0, 0},  {"r2", 1, kFloat4, 0, 0},  {"r3", 1, kFloat4, 0, 0},
    {"r4", 1, kFloat4, 0, 0},  {"r5", 1, kFloat4, 0, 0},  {"r6", 1, kFloat4, 0, 0},  {"r7", 1, kFloat4, 0, 0},
    {"vLayout", 1, kFloat4, 3, 0}, {"fScaleX", 1, kFloat, 0, 0}, {"fScaleY", 1, kFloat, 0, 0},
    {"r11", 1, kFloat4, 0, 0}, {"r12", 1, kFloat4, 0, 0}, {"r13", 1, kFloat4, 0, 0}, {"r14", 1, kFloat4, 0, 0},
    {"r15", 1, kFloat4, 0, 0}, {"r16", 1, kFloat4, 0, 0}, {"r17", 1, kFloat4, 0, 0}, {"r18", 1, kFloat4, 0, 0},
    {"r19", 1, kFloat4, 0, 0}, {"r20", 1, kFloat4, 0, 0}, {"vUVRect", 1, kFloat4, 0, 0},
};
constexpr ShaderParameterDescriptor kPassRows[12] = {
    {"mA", 1, kMatrix, 0, 0},   {"mB", 1, kMatrix, 0, 0},   {"mC", 1, kMatrix, 0, 0},  {"r3", 1, kFloat4, 0, 0},
    {"r4", 1, kFloat4, 0, 0},   {"r5", 1, kFloat4, 0, 0},   {"mD", 1, kMatrix, 0, 0},  {"v7", 1, kFloat3, 0, 0},
    {"v8", 1, kFloat2, 0, 0},   {"v9", 1, kFloat3, 0, 0},   {"v10", 1, kFloat2, 0, 0}, {"v11", 1, kFloat4, 0, 0},
};
constexpr ShaderParameterNameTable kLayoutTable{nullptr, 0, 22, kLayoutRows};
constexpr ShaderParameterNameTable kPassTable{nullptr, 0, 12, kPassRows};

template <class T> const ShaderParameterNameTable* RowsOf()
{
    return std::is_same_v<T, CLayoutShader> ? &kLayoutTable : &kPassTable;
}

// Constructs T in zero-filled memory, as the decorator creator does, and
// gives it the option block and working block the set-up would.
template <class T>
struct SPlaced {
    alignas(T) unsigned char m_abStorage[sizeof(T)];
    T* m_pShader;
    testsupport::CCountingAllocator m_allocator;
    vexa::ShaderParameterBlock* m_pOptionBlock = nullptr;
    std::uint32_t m_anWorkingBlock[4] = {};
    SPlaced()
    {
        std::memset(m_abStorage, 0, sizeof(m_abStorage));
        m_pShader = ::new (static_cast<void*>(m_abStorage)) T();
        m_pOptionBlock = vexa::CreateShaderParameterBlock(&m_allocator, RowsOf<T>(), 0);
        m_pShader->m_pOptionBlock = m_pOptionBlock;
        m_pShader->m_pWorkingBlock = reinterpret_cast<std::uint8_t*>(m_anWorkingBlock);
        m_pShader->m_nParameterSetSize = sizeof(m_anWorkingBlock);
    }
    ~SPlaced()
    {
        m_pShader->~T();
        vexa::ReleaseShaderParameterBlock(m_pOptionBlock);
    }
    T& operator*() { return *m_pShader; }
    T* operator->() { return m_pShader; }
    const vexa::ShaderParameterEntry& Row(std::uint32_t k) const { return m_pOptionBlock->Entry(k); }
    float RowFloat(std::uint32_t k, std::uint32_t nComponent) const
    {
        float f = 0.0f;
        std::memcpy(&f, &Row(k).m_anInline[nComponent], sizeof(f));
        return f;
    }
    std::uint64_t Dirty() const { return m_pOptionBlock->m_nDirtyMask; }
};

constexpr std::uint64_t Bit(std::uint32_t k)
{
    return std::uint64_t{1} << k;
}

const std::uint8_t* Bytes(const std::uint32_t (&anWords)[4])
{
    return reinterpret_cast<const std::uint8_t*>(anWords);
}

bool IsZero(const void* p, std::size_t n)
{
    const auto* b = static_cast<const unsigned char*>(p);
    for (std::size_t k = 0; k < n; ++k)
        if (b[k] != 0) return false;
    return true;
}

void ExpectFreshCopyBlock(const vexa::ParameterCopyBlock& block, const char* what)
{
    EXPECT_EQ(block.m_header.m_nChunkSize, 64u) << what;
    EXPECT_EQ(block.m_header.m_nUnused0, 0u) << what;
    EXPECT_EQ(block.m_header.m_nCurrentChunk, 0u) << what;
    EXPECT_EQ(block.m_header.m_nUnused1, 4u) << what << ": four copies";
    EXPECT_TRUE(IsZero(block.m_afCopies, sizeof(block.m_afCopies))) << what << ": copies zero";
}

template <class T> void ExpectShaderBase(const SPlaced<T>& placed, const char* what)
{
    const vexa::CShader& shader = *placed.m_pShader;
    EXPECT_EQ(shader.GetRefCount(), 1) << what;
    EXPECT_EQ(shader.m_nStateFlags & 0x3c0u, 0x3c0u) << what;
    EXPECT_EQ(shader.m_nStateFlags & 0x2407u, 0u) << what;
    for (std::uint32_t k = 0; k < placed.m_pOptionBlock->m_nEntryCount; ++k)
        EXPECT_LE(placed.Row(k).m_nDataKind, vexa::kParameterDataInline) << what << ": row " << k << " holds no data";
}

// An initialised headless graphics device (320 x 180) with render targets
// for the layout shader's textures, and the words recorded at the open
// segment since the last look.
class LayoutDeviceTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_pContext = vexa::AcquireEngineContext(&m_contextAllocator, &contexttest::kNoFileService);
        ASSERT_NE(m_pContext, nullptr);
        m_pDevice = vexa::CreateGraphicsDevice(&m_settings, &m_allocator);
        ASSERT_NE(m_pDevice, nullptr);
        m_mode.m_nWidth = m_mode.m_nRequestedWidth = 320;
        m_mode.m_nHeight = m_mode.m_nRequestedHeight = 180;
        ASSERT_TRUE(vexa::InitializeGraphicsDevice(m_pDevice, &m_mode, nullptr));
        m_pSegments = m_pDevice->GetSegments();
        ASSERT_NE(m_pSegments, nullptr);
        const std::uint32_t nFormat = m_pDevice->GetColourSurface()->m_nFormat;
        m_pFirst = vexa::CreateRenderTarget(m_pDevice, 128, 64, 1, nFormat, 0, 0);
        m_pSecond = vexa::CreateRenderTarget(m_pDevice, 96, 48, 1, nFormat, 0, 0);
        m_pSource = vexa::CreateRenderTarget(m_pDevice, 320, 180, 1, nFormat, 0, 0);
        ASSERT_TRUE(m_pFirst && m_pSecond && m_pSource);
        Take();
    }
    void TearDown() override
    {
        if (m_pSegments) m_pSegments->EndFrame();
        if (m_pPrototype) {
            EXPECT_EQ(m_pPrototype->Release(), 0);
        }
        if (m_pArchive) {
            EXPECT_EQ(m_pArchive->Release(), 0);
        }
        while (vexa::ShaderSharedContext* pContext = vexa::ShaderSharedContext::Current())
            vexa::ReleaseLocked(pContext);
        EXPECT_EQ(m_shaderAllocator.GetLiveBlocks(), 0) << "a shader's block was not given back";
        EXPECT_EQ(m_archiveAllocator.GetLiveBlocks(), 0);
        for (vexa::TextureObject* pTarget : {m_pFirst, m_pSecond, m_pSource})
            if (pTarget) {
                EXPECT_EQ(pTarget->Release(), 0) << "a shader kept a texture reference";
            }
        while (vexa::CGraphicsDevice* const pDevice = vexa::GetGraphicsDevice()) vexa::ReleaseLocked(pDevice);
        EXPECT_EQ(m_allocator.GetLiveBlocks(), 0);
        if (m_pContext) vexa::ReleaseLocked(m_pContext);
    }
    gfxtest::Words Take()
    {
        std::uint32_t* const pCursor = m_pSegments->GetCursor()->m_pNext;
        gfxtest::Words words;
        if (m_pMark && pCursor >= m_pMark) words.assign(m_pMark, pCursor);
        m_pMark = pCursor;
        return words;
    }
    vexa::RenderTargetSurface* Surface(vexa::TextureObject* pTarget) const { return &pTarget->m_pSurfaces[0]; }
    // The push of one colour target without depth, viewport kept whole.
    static gfxtest::Stream& Push(gfxtest::Stream& s, vexa::RenderTargetSurface* pColour)
    {
        return s.Command(vexa::kCmdPushRenderTargets).Word(1 | 1 << 8).Word(0).Float(1.0f).Pointer(nullptr)
            .Pointer(pColour);
    }
    static gfxtest::Stream& Copy(gfxtest::Stream& s, const std::int32_t (&anSource)[4],
                                 vexa::RenderTargetSurface* pDestination, const std::int32_t (&anDestination)[4])
    {
        s.Command(vexa::kCmdCopyTextureRect, 0);
        for (std::int32_t n : anSource) s.Word(static_cast<std::uint32_t>(n));
        for (std::int32_t n : anDestination) s.Word(static_cast<std::uint32_t>(n));
        return s.Pointer(pDestination);
    }

    // The prototype: a standard shader over an archive of nEntries program
    // entries (each with the one vertex and pixel program) naming these features ({name, flags}), in a block of its own
    // allocator.
    void MakePrototype(const std::vector<std::pair<std::string, std::uint32_t>>& features,
                       std::uint32_t nEntries = 1, bool bBrokenPixelProgram = false)
    {
        datawriters::CShaderArchiveWriter w;
        w.m_nEntriesPerCombination = nEntries;
        w.m_blocks.push_back({0, {}});
        w.m_entries.assign(nEntries, {0, 0, 0});
        w.m_programs[datawriters::kVertex].push_back(datawriters::ArchiveTestProgram(datawriters::kVertex, 0));
        w.m_programs[datawriters::kPixel].push_back(datawriters::ArchiveTestProgram(datawriters::kPixel, 0));
        if (bBrokenPixelProgram) w.m_programs[datawriters::kPixel][0].assign(64, 0xAB);
        for (const auto& [name, flags] : features) w.m_features.push_back({name, flags, {}});
        m_archiveBytes = w.Build();
        vexa::CMemoryInputStream stream;
        stream.Open(m_archiveBytes.data(), 0, m_archiveBytes.size());
        // With its programs' bytes (the tail), so that they can be made.
        m_pArchive = vexa::LoadShaderArchive(&stream, &m_archiveAllocator, &m_archiveAllocator);
        ASSERT_NE(m_pArchive, nullptr);
        void* const pMemory = m_prototypeAllocator.AllocateZeroed(sizeof(vexa::CStandardShader), nullptr);
        m_pPrototype = ::new (pMemory) vexa::CStandardShader();
        m_pPrototype->m_pAllocator = &m_prototypeAllocator;
        m_pArchive->AddRef();
        m_pPrototype->m_pArchive = m_pArchive;
    }
    // Drops the prototype and the archive (the shaders made keep theirs).
    void DropPrototype()
    {
        EXPECT_EQ(m_pPrototype->Release(), 0);
        m_pArchive->Release();
        m_pPrototype = nullptr;
        m_pArchive = nullptr;
    }
    // A shader of class T from the prototype, as a render-state build step
    // makes it (device, prototype with a reference handed over, blocks,
    // allocator, programs made).
    template <class T>
    vexa::CShader* Create(std::uint32_t nBlocks = 0, vexa::ShaderParameterBlock* const* ppBlocks = nullptr)
    {
        m_pPrototype->AddRef();
        return vexa::CreateShaderThroughDecorator<T>(m_pDevice, m_pPrototype, nBlocks, ppBlocks, &m_shaderAllocator,
                                                     1, 0, nullptr);
    }

    std::vector<std::uint8_t> m_archiveBytes;
    testsupport::CCountingAllocator m_archiveAllocator;
    testsupport::CCountingAllocator m_prototypeAllocator;
    testsupport::CCountingAllocator m_shaderAllocator;
    vexa::ShaderArchive* m_pArchive = nullptr;
    vexa::CShader* m_pPrototype = nullptr;
    contexttest::CTestAllocator m_contextAllocator;
    vexa::EngineContext* m_pContext = nullptr;
    testsupport::CCountingAllocator m_allocator;
    vexa::GraphicsDeviceSettings m_settings;
    vexa::DisplayMode m_mode;
    vexa::CGraphicsDevice* m_pDevice = nullptr;
    vexa::CDisplayListSegments* m_pSegments = nullptr;
    vexa::TextureObject* m_pFirst = nullptr;
    vexa::TextureObject* m_pSecond = nullptr;
    vexa::TextureObject* m_pSource = nullptr;
    std::uint32_t* m_pMark = nullptr;
};

TEST(LayoutAndPassShaders, PassShadersStartWithTheirCopyBlocksUnbound)
{
    SPlaced<CLightPassShader> light;
    ExpectShaderBase(light, "light pass");
    ExpectFreshCopyBlock(light->m_pass.m_copyBlock0, "light entry 0");
    ExpectFreshCopyBlock(light->m_pass.m_copyBlock1, "light entry 1");
    ExpectFreshCopyBlock(light->m_pass.m_copyBlock2, "light entry 2");
    EXPECT_TRUE(IsZero(&light->m_pass.m_matrixA, sizeof(vexa::SMatrix44))) << "matrix A zero until the reset";
    EXPECT_TRUE(IsZero(light->m_pass.m_apTextureOwners, sizeof(light->m_pass.m_apTextureOwners)));
    EXPECT_EQ(light->m_nMode, 0);
    EXPECT_EQ(light->m_bProjection, 0);

    SPlaced<CReflectionPassShader> reflection;
    ExpectShaderBase(reflection, "reflection pass");
    ExpectFreshCopyBlock(reflection->m_pass.m_copyBlock0, "reflection entry 0");
    ExpectFreshCopyBlock(reflection->m_pass.m_copyBlock2, "reflection entry 2");
    ExpectFreshCopyBlock(reflection->m_copyBlock6, "reflection entry 6");
    EXPECT_EQ(reflection->m_nFlags, 0);
    EXPECT_TRUE(IsZero(reflection->m_afPassValues, sizeof(reflection->m_afPassValues)));
}

TEST_F(LayoutDeviceTest, LayoutShaderInitialisationKeepsTargetAndScreenSize)
{
    SPlaced<CLayoutShader> layout;
    ExpectShaderBase(layout, "layout");
    EXPECT_EQ(layout->m_anTargetSize[0], 0u);
    EXPECT_EQ(layout->m_anScreenSize[1], 0);
    EXPECT_EQ(layout->m_nMode, 0);
    EXPECT_EQ(layout->GetVariantCount(), 1u) << "mode 0 as constructed";

    // Sizes as the texture and screen-size setters leave them.
    layout->m_anTargetSize[0] = 512;
    layout->m_anTargetSize[1] = 256;
    layout->m_anScreenSize[0] = 1920;
    layout->m_anScreenSize[1] = 1080;
    m_pFirst->AddRef();
    m_pSecond->AddRef();
    layout->m_pFirstTexture = m_pFirst;
    layout->m_pSecondTexture = m_pSecond;
    layout->m_abLayoutParameters[39] = 7;
    for (int pass = 0; pass < 2; ++pass) {
        ASSERT_TRUE(layout->Initialize()) << pass;
        EXPECT_EQ(layout->m_anTargetSize[0], 512u) << pass;
        EXPECT_EQ(layout->m_anTargetSize[1], 256u) << pass;
        EXPECT_EQ(layout->m_anScreenSize[0], 1920) << pass;
        EXPECT_EQ(layout->m_anScreenSize[1], 1080) << pass;
        EXPECT_EQ(layout->m_nMode, -1) << pass;
        EXPECT_EQ(layout->GetVariantCount(), 0u) << pass;
        const std::int32_t rect[4] = {0, 0, 256, 256};
        EXPECT_EQ(std::memcmp(layout->m_anRect, rect, sizeof(rect)), 0) << pass;
        EXPECT_EQ(layout->m_bCopy, 1) << pass;
        EXPECT_EQ(layout->m_fScale, 1.0f) << pass;
        EXPECT_TRUE(IsZero(layout->m_abLayoutParameters, 40)) << pass;
        const vexa::ShaderParameterEntry& entry = layout.Row(8);
        EXPECT_EQ(entry.m_nDataKind, vexa::kParameterDataExternal2) << pass;
        EXPECT_EQ(entry.m_pData, layout->m_abLayoutParameters) << pass;
        EXPECT_EQ(entry.m_nDataSize, 40u) << pass;
        EXPECT_EQ(layout->m_pFirstTexture, nullptr) << pass;
        EXPECT_EQ(layout->m_pSecondTexture, nullptr) << pass;
    }
    EXPECT_EQ(m_pFirst->GetRefCount(), 1) << "the held texture reference is given back";
    EXPECT_EQ(m_pSecond->GetRefCount(), 1);
}

TEST(LayoutAndPassShaders, LayoutVariantCountByMode)
{
    struct Case { std::int32_t nMode; std::uint32_t nVariants; };
    const Case cases[] = {{0, 1}, {1, 2}, {2, 0}, {3, 1}, {4, 1}, {5, 1}, {6, 0}, {-1, 0}};
    SPlaced<CLayoutShader> layout;
    for (const Case& c : cases) {
        layout->m_nMode = c.nMode;
        EXPECT_EQ(layout->GetVariantCount(), c.nVariants) << "mode " << c.nMode;
    }
}

TEST(LayoutAndPassShaders, ParameterSetMatchComparesEachClassesWords)
{
    SPlaced<CLayoutShader> layout;
    SPlaced<CLightPassShader> light;
    SPlaced<CReflectionPassShader> reflection;
    const std::uint32_t options[4] = {1, 2, 3, 4};
    struct Case {
        const char* name;
        std::uint32_t key[4];
        bool bLayout, bLight, bReflection;
    };
    const Case cases[] = {
        {"all equal", {1, 2, 3, 4}, true, true, true},
        {"word 0 differs", {9, 2, 3, 4}, false, false, false},
        {"word 1 differs", {1, 9, 3, 4}, false, false, false},
        {"word 2 differs", {1, 2, 9, 4}, false, true, true},
        {"word 3 differs", {1, 2, 3, 9}, true, false, true},
        {"words 2 and 3 differ", {1, 2, 9, 9}, false, false, true},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(layout->ParameterSetMatches(Bytes(c.key), Bytes(options)), c.bLayout) << c.name;
        EXPECT_EQ(light->ParameterSetMatches(Bytes(c.key), Bytes(options)), c.bLight) << c.name;
        EXPECT_EQ(reflection->ParameterSetMatches(Bytes(c.key), Bytes(options)), c.bReflection) << c.name;
    }
}

TEST(LayoutAndPassShaders, PassShaderResetBindsItsCopyBlocksAndGivesTexturesBack)
{
    CCountedObject owner;
    owner.AddRef();
    SPlaced<CLightPassShader> light;
    light->m_pass.m_apTextureOwners[8] = &owner;
    light->m_pass.m_anSlotValues[3] = 5;
    light->m_pass.m_anFurther[1] = 6;
    light->m_nMode = 2;
    vexa::WriteWorkingWord(*light, 1, 4);
    ASSERT_TRUE(light->Initialize());
    EXPECT_EQ(owner.GetRefCount(), 1);
    EXPECT_EQ(light->m_pass.m_apTextureOwners[8], nullptr);
    EXPECT_EQ(light->m_pass.m_anSlotValues[3], 0u);
    EXPECT_EQ(light->m_pass.m_anFurther[1], 0u);
    EXPECT_EQ(light->m_pass.m_matrixA.At(2, 2), 1.0f);
    EXPECT_EQ(light->m_pass.m_matrixB.At(0, 1), 0.0f);
    EXPECT_EQ(light->m_nMode, 0);
    EXPECT_EQ(light->m_bProjection, 1);
    EXPECT_EQ(vexa::ReadWorkingWord(*light, 1), 0u);
    EXPECT_EQ(light->m_nStateFlags & 0x20u, 0x20u) << "an option word changed";
    const vexa::ParameterCopyBlock* blocks[3] = {&light->m_pass.m_copyBlock0, &light->m_pass.m_copyBlock1,
                                                  &light->m_pass.m_copyBlock2};
    for (std::uint32_t k = 0; k < 3; ++k) {
        EXPECT_EQ(light.Row(k).m_nDataKind, vexa::kParameterDataBlock) << k;
        EXPECT_EQ(light.Row(k).m_pData, blocks[k]->m_afCopies[0]) << k << ": the current copy";
    }
    EXPECT_LE(light.Row(3).m_nDataKind, vexa::kParameterDataInline);
    // Unchanged option words leave the flag alone.
    light->m_nStateFlags &= ~0x20u;
    ResetLightPassShader(*light);
    EXPECT_EQ(light->m_nStateFlags & 0x20u, 0u);
}

TEST(LayoutAndPassShaders, ReflectionResetBindsEntrySixAndWritesDefaultsOnlyWhereTheyDiffer)
{
    SPlaced<CReflectionPassShader> reflection;
    reflection->m_nFlags = 3;
    reflection->m_afPassValues[5] = 2.0f;
    ASSERT_TRUE(reflection->Initialize());
    EXPECT_EQ(reflection.Row(6).m_nDataKind, vexa::kParameterDataBlock);
    EXPECT_EQ(reflection.Row(6).m_pData, reflection->m_copyBlock6.m_afCopies[0]);
    EXPECT_LE(reflection.Row(3).m_nDataKind, vexa::kParameterDataInline) << "the fourth block is entry 6's, not entry 3's";
    EXPECT_EQ(reflection->m_nFlags, 0);
    EXPECT_EQ(reflection->m_afPassValues[5], 0.0f);

    struct Case { std::uint32_t nEntry; float afValue[4]; };
    const Case cases[] = {{7, {0.01f, 0, 0.5f, 0}}, {8, {0, 0, 0, 0}}, {9, {1, 1, 1, 0}}, {10, {0, 5000, 0, 0}},
                          {11, {10, 10, 32000, 32000}}};
    for (const Case& c : cases)
        for (int k = 0; k < 4; ++k)
            EXPECT_EQ(reflection.RowFloat(c.nEntry, k), c.afValue[k]) << c.nEntry << "/" << k;
    // Row 8's default (0, 0) is what a fresh row holds: not dirty.
    const std::uint64_t nDefaults = Bit(7) | Bit(8) | Bit(9) | Bit(10) | Bit(11);
    const std::uint64_t nWritten = Bit(7) | Bit(9) | Bit(10) | Bit(11);
    EXPECT_EQ(reflection.Dirty() & nDefaults, nWritten);
    reflection.m_pOptionBlock->m_nDirtyMask = 0;
    ResetReflectionPassShader(*reflection);
    EXPECT_EQ(reflection.Dirty() & nDefaults, 0u) << "a second reset changes nothing";
    const float fChanged = 1.0f;
    std::memcpy(&reflection.m_pOptionBlock->Entry(10).m_anInline[1], &fChanged, sizeof(fChanged));
    ResetReflectionPassShader(*reflection);
    EXPECT_EQ(reflection.Dirty() & nDefaults, Bit(10));
}

// Rows declared as arrays take the default in their first element only:
// the defaults are one element each, and no more is read of them.
TEST(LayoutAndPassShaders, ReflectionDefaultsWriteOneElementOfArrayRows)
{
    static constexpr ShaderParameterDescriptor kArrayRows[12] = {
        {"mA", 1, kMatrix, 1, 0},  {"mB", 1, kMatrix, 1, 0},  {"mC", 1, kMatrix, 1, 0}, {"r3", 1, kFloat4, 1, 0},
        {"r4", 1, kFloat4, 1, 0},  {"r5", 1, kFloat4, 1, 0},  {"mD", 1, kMatrix, 1, 0}, {"v7", 1, kFloat3, 3, 0},
        {"v8", 1, kFloat2, 2, 0},  {"v9", 1, kFloat3, 3, 0},  {"v10", 1, kFloat2, 2, 0}, {"v11", 1, kFloat4, 4, 0},
    };
    static constexpr ShaderParameterNameTable kArrayTable{nullptr, 0, 12, kArrayRows};
    testsupport::CCountingAllocator allocator;
    vexa::ShaderParameterBlock* const pBlock = vexa::CreateShaderParameterBlock(&allocator, &kArrayTable, 0);
    ASSERT_NE(pBlock, nullptr);
    std::vector<float> afRow11(16, -1.0f);
    ASSERT_TRUE(vexa::AttachParameterDataKind2(pBlock, 11, afRow11.data(), 64));
    {
        CReflectionPassShader reflection;
        reflection.m_pOptionBlock = pBlock;
        ResetReflectionPassShader(reflection);
        const std::vector<float> want = {10, 10, 32000, 32000, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1};
        EXPECT_EQ(afRow11, want);
    }
    vexa::ReleaseShaderParameterBlock(pBlock);
    EXPECT_EQ(allocator.GetLiveBlocks(), 0);
}

// Each class, made in a block of a counting allocator, gives its textures
// and its block back when the last reference goes.
template <class T>
T* MakeInAllocator(testsupport::CCountingAllocator& allocator)
{
    void* pBlock = allocator.AllocateZeroed(sizeof(T), nullptr);
    T* pShader = ::new (pBlock) T();
    pShader->m_pAllocator = &allocator;
    return pShader;
}

TEST_F(LayoutDeviceTest, LastReleaseGivesTexturesAndTheBlockBack)
{
    testsupport::CCountingAllocator allocator;
    CCountedObject passOwner, reflectionOwner;
    for (CCountedObject* p : {&passOwner, &reflectionOwner})
        p->AddRef();
    vexa::TextureObject& first = *m_pFirst;

    CLayoutShader* pLayout = MakeInAllocator<CLayoutShader>(allocator);
    ASSERT_TRUE(SetLayoutTextures(*pLayout, m_pDevice, m_pFirst, m_pSecond, 0));
    CLightPassShader* pLight = MakeInAllocator<CLightPassShader>(allocator);
    pLight->m_pass.m_apTextureOwners[0] = &passOwner;
    CReflectionPassShader* pReflection = MakeInAllocator<CReflectionPassShader>(allocator);
    pReflection->m_pass.m_apTextureOwners[4] = &reflectionOwner;
    ASSERT_EQ(allocator.GetLiveBlocks(), 3);

    pLayout->AddRef();
    EXPECT_EQ(pLayout->Release(), 1);
    EXPECT_EQ(first.GetRefCount(), 2) << "not the last reference";
    EXPECT_EQ(pLayout->Release(), 0);
    EXPECT_EQ(pLight->Release(), 0);
    EXPECT_EQ(pReflection->Release(), 0);
    EXPECT_EQ(allocator.GetLiveBlocks(), 0);
    for (CCountedObject* p : {&passOwner, &reflectionOwner})
        EXPECT_EQ(p->GetRefCount(), 1);
    EXPECT_EQ(m_pFirst->GetRefCount(), 1);
    EXPECT_EQ(m_pSecond->GetRefCount(), 1);
}

TEST_F(LayoutDeviceTest, LayoutBindNeedsTheTexturesOfItsMode)
{
    vexa::TextureObject* const texture = m_pFirst;
    vexa::RenderTargetSurface* const source = Surface(m_pSource);
    struct Case { const char* name; std::int32_t nMode; bool bFirst, bSecond, bSource, bBinds; };
    const Case cases[] = {
        {"mode 1 with both", 1, true, true, false, true},
        {"mode 1 without the second", 1, true, false, false, false},
        {"mode 1 without the first", 1, false, true, true, false},
        {"mode 4 with source", 4, false, false, true, true},
        {"mode 4 without source", 4, true, true, false, false},
        {"mode 5 without source", 5, false, false, false, true},
        {"mode 0 without anything", 0, false, false, false, true},
    };
    // The base binding makes the shader the shared context's current one
    // before it looks for a program entry (this shader has no archive, so
    // the base then refuses): a shader that got past its own checks is the
    // current one afterwards.
    testsupport::CCountingAllocator contextAllocator;
    vexa::ShaderSharedContext* const pContext = vexa::ShaderSharedContext::Acquire(nullptr, &contextAllocator);
    ASSERT_NE(pContext, nullptr);
    for (const Case& c : cases) {
        SPlaced<CLayoutShader> layout;
        layout->m_nMode = c.nMode;
        layout->m_pFirstTexture = c.bFirst ? texture : nullptr;
        layout->m_pSecondTexture = c.bSecond ? texture : nullptr;
        layout->m_pSourceTexture = c.bSource ? source : nullptr;
        EXPECT_FALSE(layout->Bind()) << c.name << ": no program entry without an archive";
        EXPECT_EQ(pContext->GetCurrentShader() == &*layout, c.bBinds) << c.name;
        pContext->SetCurrentShader(nullptr);
        layout->m_pFirstTexture = nullptr; // not counted here
        layout->m_pSecondTexture = nullptr;
    }
    vexa::ReleaseLocked(pContext);
    EXPECT_EQ(contextAllocator.GetLiveBlocks(), 0);
}

TEST(LayoutAndPassShaders, LayoutCommitWritesScaleAndUVRectangleInModeOne)
{
    SPlaced<CLayoutShader> layout;
    ASSERT_TRUE(layout->Initialize());
    const std::uint64_t nLayoutRows = Bit(9) | Bit(10) | Bit(21);
    layout.m_pOptionBlock->m_nDirtyMask = 0;
    layout->CommitParameters();
    EXPECT_EQ(layout.Dirty() & nLayoutRows, 0u) << "mode -1 writes no layout parameters";

    layout->m_nMode = 1;
    layout->m_fScale = 2.0f;
    layout->m_anScreenSize[0] = 1280;
    layout->m_anScreenSize[1] = 720;
    const float uv[4] = {0.1f, 0.2f, 0.9f, 0.8f};
    std::memcpy(layout->m_afUVRect, uv, sizeof(uv));
    layout->CommitParameters();
    EXPECT_EQ(layout.Dirty() & nLayoutRows, nLayoutRows);
    EXPECT_FLOAT_EQ(layout.RowFloat(9, 0), 2.0f / 1280.0f);
    EXPECT_FLOAT_EQ(layout.RowFloat(10, 0), 2.0f / 720.0f);
    for (std::uint32_t k = 0; k < 4; ++k) EXPECT_EQ(layout.RowFloat(21, k), uv[k]) << k;

    // A screen size never set leaves the scale parameters unwritten.
    SPlaced<CLayoutShader> unsized;
    unsized->m_nMode = 1;
    unsized.m_pOptionBlock->m_nDirtyMask = 0;
    const float afDirty[4] = {5, 5, 5, 5};
    std::memcpy(unsized->m_afUVRect, afDirty, sizeof(afDirty));
    unsized->CommitParameters();
    EXPECT_EQ(unsized.Dirty() & nLayoutRows, Bit(21));
}

TEST(LayoutAndPassShaders, PassTextureSlotsGoToOwnFieldsOrDirectBindings)
{
    CCountedObject owner;
    const vexa::STextureView view{3, 64};
    struct Case {
        const char* name;
        std::uint32_t nSlot;
        bool bOwnFieldLight;      // kept in the light pass shader's fields
        bool bOwnFieldReflection; // kept in the reflection pass shader's fields
        bool bDirectReflection;   // bound directly by the reflection pass shader
    };
    const Case cases[] = {
        {"first pass slot", 128, true, true, false},
        {"slot 130", 130, true, false, true},
        {"last pass slot", 136, true, true, false},
        {"slot 24", 24, false, false, true},
        {"below the pass slots", 127, false, false, false},
        {"past the pass slots", 137, false, false, false},
    };
    for (const Case& c : cases) {
        SPlaced<CLightPassShader> light;
        SPlaced<CReflectionPassShader> reflection;
        light->SetSystemResource(c.nSlot, &view, &owner);
        reflection->SetSystemResource(c.nSlot, &view, &owner);
        const std::uint32_t k = c.nSlot - 128;
        const bool bInRange = c.nSlot >= 128 && k < 9;
        EXPECT_EQ(bInRange && light->m_pass.m_apTextureViews[k] == &view, c.bOwnFieldLight) << c.name;
        EXPECT_EQ(bInRange && reflection->m_pass.m_apTextureViews[k] == &view, c.bOwnFieldReflection) << c.name;
        EXPECT_EQ(vexa::GetBindingData(reflection->m_bindingTables, c.nSlot) == &view, c.bDirectReflection)
            << c.name;
        EXPECT_EQ(vexa::GetBindingData(light->m_bindingTables, c.nSlot), nullptr) << c.name;
        const int nHeld = int{c.bOwnFieldLight} + int{c.bOwnFieldReflection};
        EXPECT_EQ(owner.GetRefCount(), 1 + nHeld) << c.name;
        // The reset gives the owners back.
        ResetLightPassShader(*light);
        ResetReflectionPassShader(*reflection);
        EXPECT_EQ(owner.GetRefCount(), 1) << c.name;
    }
}

// Each case: a fresh frame, the set-up, SelectVariant and its words, then
// (when it selected) ResetVariant and its words; the frame's own target is
// current again afterwards.
TEST_F(LayoutDeviceTest, LayoutVariantsRecordTheirCopiesAndTargetSwitchesByMode)
{
    using gfxtest::Stream;
    using gfxtest::Words;
    struct Case {
        std::string name;
        std::int32_t nMode;
        std::int32_t nVariant;
        bool bTextures;  // SetLayoutTextures (first, second)
        std::uint8_t bCopy;
        bool bSource;    // the source texture set
        bool bSelects;
        std::int32_t nBaseVariant; // the standard selection's variant
        std::function<Words()> select;
        std::function<Words()> reset;
    };
    const std::int32_t anRect[4] = {10, 20, 110, 70};
    const std::int32_t anTargetRect[4] = {0, 0, 128, 48}; // first's width, second's height
    auto none = [] { return Words{}; };
    auto pop = [] { return Stream().Command(vexa::kCmdPopRenderTargets).Word(1).Get(); };
    const std::vector<Case> cases = {
        {"mode 1 variant 0 copies into the first texture and draws into the second", 1, 0, true, 1, false, true, 1,
         [&] {
             Stream s;
             Copy(s, anTargetRect, Surface(m_pFirst), anTargetRect);
             return Push(s, Surface(m_pSecond)).Get();
         },
         pop},
        {"mode 1 variant 0 without the copy flag only switches", 1, 0, true, 0, false, true, 1,
         [&] {
             Stream s;
             return Push(s, Surface(m_pSecond)).Get();
         },
         pop},
        {"mode 1 variant 1 draws into the caller's target again", 1, 1, true, 1, false, true, 2,
         [&] {
             Stream s;
             return Push(s, m_pDevice->GetColourSurface()).Get();
         },
         pop},
        {"mode 1 has no variant 2", 1, 2, true, 1, false, false, -1, none, none},
        {"mode 1 without its textures selects nothing", 1, 0, false, 1, false, false, -1, none, none},
        {"mode 4 copies the rectangle into the source texture", 4, 0, false, 0, true, true, 4,
         [&] {
             Stream s;
             return Copy(s, anRect, Surface(m_pSource), anRect).Get();
         },
         none},
        {"mode 5 copies the same way", 5, 0, false, 0, true, true, 5,
         [&] {
             Stream s;
             return Copy(s, anRect, Surface(m_pSource), anRect).Get();
         },
         none},
        {"mode 5 without a source texture copies nothing", 5, 0, false, 0, false, true, 5, none, none},
        {"mode 4 without a source texture selects nothing", 4, 0, false, 0, false, false, -1, none, none},
        {"mode 4 has no variant 1", 4, 1, false, 0, true, false, -1, none, none},
        {"mode 5 has no variant 1", 5, 1, false, 0, true, false, -1, none, none},
        {"mode 0 draws with variant 0", 0, 0, true, 1, true, true, 0, none, none},
        {"mode 3 draws with variant 3", 3, 0, false, 0, false, true, 3, none, none},
        {"mode 0 has no variant 1 (it would be mode 1's program)", 0, 1, false, 0, false, false, -1, none, none},
    };
    MakePrototype({}, 6); // one program entry per variant the modes select
    for (const Case& c : cases) {
        vexa::CShader* const pShader = Create<CLayoutShader>();
        ASSERT_NE(pShader, nullptr) << c.name;
        CLayoutShader* const layout = static_cast<CLayoutShader*>(pShader);
        ASSERT_TRUE(SetLayoutMode(*layout, c.nMode, anRect)) << c.name;
        if (c.bTextures) {
            ASSERT_TRUE(SetLayoutTextures(*layout, m_pDevice, m_pFirst, m_pSecond, c.bCopy)) << c.name;
        }
        if (c.bSource) SetLayoutSourceTexture(*layout, Surface(m_pSource));

        m_pSegments->EndFrame();
        ASSERT_TRUE(m_pDevice->RecordBeginFrame(0, 0, 1.0f, 0)) << c.name;
        Take();
        EXPECT_EQ(layout->SelectVariant(c.nVariant), c.bSelects) << c.name;
        // The layout shader's own words come first; the standard selection
        // then binds the variant's programs. A refusal records nothing.
        const Words recorded = Take();
        const Words own = c.select();
        if (c.bSelects) {
            ASSERT_GE(recorded.size(), own.size()) << c.name;
            EXPECT_EQ(Words(recorded.begin(), recorded.begin() + static_cast<std::ptrdiff_t>(own.size())), own)
                << c.name;
        } else {
            EXPECT_EQ(recorded, Words{}) << c.name;
        }
        EXPECT_EQ(layout->m_nSelectedVariant, c.nBaseVariant) << c.name;
        if (c.bSelects) {
            layout->ResetVariant();
            EXPECT_EQ(Take(), c.reset()) << c.name;
            EXPECT_EQ(layout->m_nSelectedVariant, -1) << c.name;
        }
        EXPECT_EQ(m_pDevice->GetCurrentColorTarget(0), m_pDevice->GetColourSurface()) << c.name << ": stack balanced";
        // A reset without a selected variant pops nothing of the caller's.
        layout->ResetVariant();
        EXPECT_EQ(Take(), Words{}) << c.name;
        m_pDevice->RecordEndFrame(0);
        Take();
        m_pSegments->EndFrame(); // replayed before its programs go
        EXPECT_EQ(pShader->Release(), 0) << c.name;
    }
}

TEST_F(LayoutDeviceTest, LayoutTwoPassDrawLeavesTheCallersTargetsAsTheyWere)
{
    MakePrototype({}, 6);
    vexa::CShader* const pShader = Create<CLayoutShader>();
    ASSERT_NE(pShader, nullptr);
    CLayoutShader* const layout = static_cast<CLayoutShader*>(pShader);
    ASSERT_TRUE(SetLayoutMode(*layout, CLayoutShader::kModeCopyAndSwitch));
    ASSERT_TRUE(SetLayoutTextures(*layout, m_pDevice, m_pFirst, m_pSecond, 1));
    m_pSegments->EndFrame();
    ASSERT_TRUE(m_pDevice->RecordBeginFrame(0, 0, 1.0f, 0));
    ASSERT_TRUE(layout->Bind());
    ASSERT_EQ(layout->GetVariantCount(), 2u);
    vexa::RenderTargetSurface* const apDrawnInto[2] = {Surface(m_pSecond), m_pDevice->GetColourSurface()};
    for (std::int32_t v = 0; v < 2; ++v) {
        ASSERT_TRUE(layout->SelectVariant(v)) << v;
        EXPECT_EQ(m_pDevice->GetCurrentColorTarget(0), apDrawnInto[v]) << v;
        EXPECT_EQ(m_pDevice->GetCurrentColorTargetCount(), 1u) << v;
        layout->ResetVariant();
    }
    layout->EndVariants();
    layout->Unbind();
    EXPECT_EQ(m_pDevice->GetCurrentColorTarget(0), m_pDevice->GetColourSurface());
    EXPECT_TRUE(m_pDevice->RecordEndFrame(0)) << "only the frame's own set is left to pop";
    Take();
    m_pSegments->EndFrame();
    EXPECT_EQ(pShader->Release(), 0);
}

TEST_F(LayoutDeviceTest, LayoutSettersCountTexturesAndRefuseUnknownModes)
{
    SPlaced<CLayoutShader> layout;
    ASSERT_TRUE(layout->Initialize());
    ASSERT_TRUE(SetLayoutTextures(*layout, m_pDevice, m_pFirst, m_pSecond, 0));
    EXPECT_EQ(m_pFirst->GetRefCount(), 2);
    EXPECT_EQ(layout->m_anTargetSize[0], 128u) << "the first texture's width";
    EXPECT_EQ(layout->m_anTargetSize[1], 48u) << "the second texture's height";
    EXPECT_EQ(layout->m_bCopy, 0);
    // The same texture again keeps its one reference; a replaced one goes.
    ASSERT_TRUE(SetLayoutTextures(*layout, m_pDevice, m_pFirst, m_pSource, 1));
    EXPECT_EQ(m_pFirst->GetRefCount(), 2);
    EXPECT_EQ(m_pSecond->GetRefCount(), 1);
    EXPECT_EQ(m_pSource->GetRefCount(), 2);
    EXPECT_EQ(layout->m_anTargetSize[1], 180u);
    EXPECT_EQ(layout->m_bCopy, 1);
    ASSERT_TRUE(SetLayoutTextures(*layout, m_pDevice, nullptr, nullptr, 1));
    EXPECT_EQ(m_pFirst->GetRefCount(), 1);
    EXPECT_EQ(m_pSource->GetRefCount(), 1);
    EXPECT_EQ(layout->m_anTargetSize[0], 0u);

    SetLayoutScreenSize(*layout, {1920, 1080});
    EXPECT_EQ(layout->m_anScreenSize[0], 1920);
    EXPECT_EQ(layout->m_anScreenSize[1], 1080);

    struct Case { std::int32_t nMode; bool bTaken; };
    const Case cases[] = {{0, true}, {1, true}, {2, false}, {3, true}, {4, true}, {5, true}, {6, false}, {-1, false}};
    const std::int32_t anRect[4] = {1, 2, 3, 4};
    for (const Case& c : cases) {
        layout->m_nMode = 7;
        EXPECT_EQ(SetLayoutMode(*layout, c.nMode, anRect), c.bTaken) << c.nMode;
        EXPECT_EQ(layout->m_nMode, c.bTaken ? c.nMode : 7) << c.nMode;
    }
    EXPECT_EQ(std::memcmp(layout->m_anRect, anRect, sizeof(anRect)), 0);
    const std::int32_t anOther[4] = {5, 6, 7, 8};
    EXPECT_FALSE(SetLayoutMode(*layout, 2, anOther));
    EXPECT_EQ(std::memcmp(layout->m_anRect, anRect, sizeof(anRect)), 0) << "a refused mode keeps the rectangle";
}

// An archive whose one binding list names texture parameters at slots 128
// to 136, one at id 72 (the same table entry as slot 128) and a constant.
std::vector<std::uint8_t> PassBindingArchive()
{
    datawriters::CShaderArchiveWriter w;
    w.m_nEntriesPerCombination = 1;
    datawriters::ArchiveBindingBlock block;
    block.m_records = {{128, 0, 5, 0, "tLight"}, {131, 0, 7, 0, "tExtra2"}, {135, 0, 2, 0, "tExtra6"},
                       {136, 0, 9, 0, "tLast"},  {72, 0, 4, 0, "tOther"},   {3, 0, 6, 0, "cValue"}};
    w.m_blocks.push_back(block);
    w.m_entries = {{-1, -1, 0}};
    return w.Build();
}

template <class T> void ExpectPassSlotsEnumerated(vexa::ShaderArchive* pArchive, const char* what)
{
    SPlaced<T> pass;
    pArchive->AddRef();
    pass->m_pArchive = pArchive;
    pass->m_pBindingList = pArchive->Image() + pArchive->ReadEntry(0).m_nBindingBlock;
    for (std::uint32_t& n : pass->m_pass.m_anSlotValues) n = 99;
    vexa::InitBindingTables(&pass->m_bindingTables);
    pass->EnumerateParameters(&pass->m_bindingTables);
    const std::uint32_t want[9] = {5, 99, 99, 7, 99, 99, 99, 2, 99};
    for (std::uint32_t k = 0; k < 9; ++k) EXPECT_EQ(pass->m_pass.m_anSlotValues[k], want[k]) << what << " slot " << 128 + k;
    EXPECT_EQ(pass->m_bindingTables.m_aPrimary[vexa::BindingEntryIndex(131)].m_nFirst, 7) << what << ": the base ran";
}

TEST(LayoutAndPassShaders, PassEnumerationPutsTextureRegistersIntoSlotValues)
{
    const std::vector<std::uint8_t> bytes = PassBindingArchive();
    vexa::CMemoryInputStream stream;
    stream.Open(bytes.data(), 0, bytes.size());
    testsupport::CCountingAllocator archiveAllocator;
    vexa::ShaderArchive* const pArchive = vexa::ReadShaderArchive(&stream, &archiveAllocator);
    ASSERT_NE(pArchive, nullptr);
    ExpectPassSlotsEnumerated<CLightPassShader>(pArchive, "light");
    ExpectPassSlotsEnumerated<CReflectionPassShader>(pArchive, "reflection");
    EXPECT_EQ(pArchive->Release(), 0);
    EXPECT_EQ(archiveAllocator.GetLiveBlocks(), 0);

    SPlaced<CLightPassShader> unset;
    unset->m_pass.m_anSlotValues[0] = 3;
    unset->EnumerateParameters(&unset->m_bindingTables);
    EXPECT_EQ(unset->m_pass.m_anSlotValues[0], 3u) << "no archive: nothing enumerated";
}

template <class T> void ExpectMatricesOnlyInModeTwo(const char* what)
{
    SPlaced<T> pass;
    ASSERT_TRUE(pass->Initialize()) << what;
    vexa::SMatrix44 a = vexa::SMatrix44::Identity();
    a.At(3, 0) = 7.0f;
    pass->m_pass.m_matrixA = a;
    const std::uint64_t nMatrices = Bit(0) | Bit(1);

    pass.m_pOptionBlock->m_nDirtyMask = 0;
    pass->CommitParameters();
    EXPECT_EQ(pass.Dirty() & nMatrices, 0u) << what << ": mode 0 keeps the matrices";
    EXPECT_TRUE(IsZero(pass->m_pass.m_copyBlock0.m_afCopies[0], 64)) << what;

    pass->m_nMode = pelk::impl_vexa::kPassModeMatrices;
    pass->CommitParameters();
    EXPECT_EQ(pass.Dirty() & nMatrices, nMatrices) << what;
    EXPECT_EQ(std::memcmp(pass->m_pass.m_copyBlock0.m_afCopies[0], a.m_afElement, 64), 0) << what;
    EXPECT_EQ(pass->m_pass.m_copyBlock1.m_afCopies[0][5], 1.0f) << what << ": B, the identity";

    pass.m_pOptionBlock->m_nDirtyMask = 0;
    pass->CommitParameters();
    EXPECT_EQ(pass.Dirty() & nMatrices, 0u) << what << ": unchanged matrices are not uploaded again";
    pass->m_pass.m_matrixB.At(1, 2) = 0.5f;
    pass->CommitParameters();
    EXPECT_EQ(pass.Dirty() & nMatrices, Bit(1)) << what;
}

TEST(LayoutAndPassShaders, PassCommitUploadsTheKeptMatricesInModeTwoWhenTheyChange)
{
    ExpectMatricesOnlyInModeTwo<CLightPassShader>("light");
    ExpectMatricesOnlyInModeTwo<CReflectionPassShader>("reflection");
}

TEST_F(LayoutDeviceTest, PassCommitWritesTheViewAngleOfTheViewsCamera)
{
    testsupport::CCountingAllocator contextAllocator;
    vexa::ShaderSharedContext* const pContext = vexa::ShaderSharedContext::Acquire(m_pDevice, &contextAllocator);
    ASSERT_NE(pContext, nullptr);
    vexa::S_CAMERA camera{};
    camera.m_fFieldOfView = 1.0f;
    camera.m_fAspect = 2.0f;
    vexa::ViewParameterBlock view;
    view.m_pCamera = &camera;
    pContext->SetViewParameters(&view);
    const float fTan = std::tan(0.5f);
    {
        SPlaced<CLightPassShader> light;
        SPlaced<CReflectionPassShader> reflection;
        ASSERT_TRUE(light->Initialize());
        ASSERT_TRUE(reflection->Initialize());

        // No shared context: no camera, the constants wait.
        light->CommitParameters();
        EXPECT_EQ(light->m_bProjection, 1);
        EXPECT_EQ(light.RowFloat(5, 1), 0.0f);

        for (vexa::CShader* pShader : {static_cast<vexa::CShader*>(&*light), static_cast<vexa::CShader*>(&*reflection)}) {
            vexa::AddRefLocked(pContext);
            pShader->m_pSharedContext = pContext;
        }
        light->CommitParameters();
        EXPECT_EQ(light->m_bProjection, 0) << "written once";
        EXPECT_FLOAT_EQ(light.RowFloat(5, 0), fTan * 2.0f);
        EXPECT_FLOAT_EQ(light.RowFloat(5, 1), fTan);
        camera.m_fAspect = 1.0f;
        light->CommitParameters();
        EXPECT_FLOAT_EQ(light.RowFloat(5, 0), fTan * 2.0f) << "not again until the next reset";

        // The reflection pass writes it at every commit of mode 1 only.
        reflection->CommitParameters();
        EXPECT_EQ(reflection.RowFloat(5, 1), 0.0f) << "mode 0";
        reflection->m_nMode = pelk::impl_vexa::kPassModeViewAngle;
        reflection->CommitParameters();
        EXPECT_FLOAT_EQ(reflection.RowFloat(5, 0), fTan);
        camera.m_fAspect = 3.0f;
        reflection->CommitParameters();
        EXPECT_FLOAT_EQ(reflection.RowFloat(5, 0), fTan * 3.0f);
    }
    pContext->SetViewParameters(nullptr);
    vexa::ReleaseLocked(pContext);
    EXPECT_EQ(contextAllocator.GetLiveBlocks(), 0);
}

// ---- Creation through the decorator ---------------------------------------------------

// Registered feature nodes of the test's own, whose components log.
class CreationTest : public LayoutDeviceTest {
protected:
    void TearDown() override
    {
        for (auto& pNode : m_nodes) vexa::UnlinkMaterialFeatureNode(pNode.get());
        LayoutDeviceTest::TearDown();
    }
    // Registers a counting feature node under a name of this test's own.
    featuretest::CountingNode& AddFeature(const std::string& name, std::uint32_t nSize = 32)
    {
        m_nodes.push_back(std::make_unique<featuretest::CountingNode>(&m_log, name, nSize));
        vexa::RegisterMaterialFeatureNode(m_nodes.back().get(), m_nodes.back()->m_label.c_str());
        return *m_nodes.back();
    }
    bool Logged(const std::string& entry) const
    {
        return std::find(m_log.begin(), m_log.end(), entry) != m_log.end();
    }

    std::vector<std::string> m_log;
    std::vector<std::unique_ptr<featuretest::CountingNode>> m_nodes;
};

// Plain without material features, decorated with them: the class's own
// behaviour either way, the chain right behind the object, the prototype's
// reference given back and the one block returned by the last release.
template <class T> void ExpectPlainAndDecorated(CreationTest& test, vexa::CShader* pPlain, vexa::CShader* pDecorated,
                                                const char* what)
{
    (void)test;
    ASSERT_NE(pPlain, nullptr) << what;
    ASSERT_NE(pDecorated, nullptr) << what;
    EXPECT_NE(dynamic_cast<T*>(pPlain), nullptr) << what;
    EXPECT_EQ(dynamic_cast<vexa::CShaderDecorator<T>*>(pPlain), nullptr) << what << ": no chain, no decorator";
    auto* const pDecorator = dynamic_cast<vexa::CShaderDecorator<T>*>(pDecorated);
    ASSERT_NE(pDecorator, nullptr) << what;
    const std::size_t nObject = (sizeof(vexa::CShaderDecorator<T>) + 15) & ~std::size_t{15};
    EXPECT_EQ(reinterpret_cast<std::uint8_t*>(pDecorator->GetFeatureChain()),
              reinterpret_cast<std::uint8_t*>(pDecorated) + nObject) << what << ": the chain behind the object";
    for (vexa::CShader* pShader : {pPlain, pDecorated}) {
        EXPECT_EQ(pShader->GetRefCount(), 1) << what;
        EXPECT_EQ(pShader->m_nStateFlags & vexa::kShaderStateAsyncCommit, 0u) << what;
    }
}

TEST_F(CreationTest, EachClassIsMadePlainOrDecoratedByItsArchivesFeatures)
{
    featuretest::CountingNode& feature = AddFeature("PassfinFeature");
    const auto run = [&]<class T>(const char* what) {
        MakePrototype({});
        vexa::CShader* const pPlain = Create<T>();
        EXPECT_EQ(m_pPrototype->GetRefCount(), 1) << what << ": the prototype's reference went back";
        EXPECT_EQ(m_pPrototype->Release(), 0);
        EXPECT_EQ(m_pArchive->Release(), 1) << what << ": the plain shader holds the archive";
        m_pPrototype = nullptr;
        m_pArchive = nullptr;

        MakePrototype({{"PassfinFeature", 0}});
        m_log.clear();
        vexa::CShader* const pDecorated = Create<T>();
        EXPECT_EQ(m_pPrototype->GetRefCount(), 1) << what;
        ExpectPlainAndDecorated<T>(*this, pPlain, pDecorated, what);
        EXPECT_TRUE(Logged("PassfinFeature.initialize")) << what << ": the set-up initialised the chain";
        if constexpr (!std::is_same_v<T, CLayoutShader>) {
            for (vexa::CShader* pShader : {pPlain, pDecorated}) {
                if (!pShader || !pShader->m_pOptionBlock) {
                    ADD_FAILURE() << what << ": no option rows";
                    continue;
                }
                const std::uint32_t nRows = std::is_same_v<T, CLightPassShader> ? 9u : 12u;
                EXPECT_EQ(pShader->m_pOptionBlock->m_nEntryCount, nRows) << what;
                EXPECT_EQ(pShader->m_pOptionBlock->Entry(1).m_nDataKind, vexa::kParameterDataBlock)
                    << what << ": the initialisation bound the copy blocks";
            }
        }
        EXPECT_EQ(feature.m_pLastArchive, m_pArchive) << what;
        if (pPlain) pPlain->Release();
        m_log.clear();
        if (pDecorated) {
            EXPECT_EQ(pDecorated->Release(), 0);
        }
        EXPECT_TRUE(Logged("PassfinFeature.destroy1")) << what << ": the last release destroys the chain";
        EXPECT_EQ(m_shaderAllocator.GetLiveBlocks(), 0) << what;
        EXPECT_EQ(m_pPrototype->Release(), 0);
        EXPECT_EQ(m_pArchive->Release(), 0);
        m_pPrototype = nullptr;
        m_pArchive = nullptr;
    };
    run.operator()<CLayoutShader>("layout");
    run.operator()<CLightPassShader>("light pass");
    run.operator()<CReflectionPassShader>("reflection pass");
}

TEST_F(CreationTest, EveryFailureReleasesThePrototypeAndWhatWasBuilt)
{
    featuretest::CountingNode& first = AddFeature("PassfinFirst");
    featuretest::CountingNode& second = AddFeature("PassfinSecond");
    testsupport::CCountingAllocator blockAllocator;
    vexa::ShaderParameterBlock* const pShared = vexa::CreateShaderParameterBlock(&blockAllocator, &kPassTable, 0);
    ASSERT_NE(pShared, nullptr);
    vexa::ShaderParameterBlock* const apCallerBlocks[4] = {pShared, pShared, pShared, pShared};
    struct Case {
        const char* name;
        std::vector<std::pair<std::string, std::uint32_t>> features;
        std::function<void()> prepare;
        std::uint32_t nCallerBlocks;
        std::vector<std::string> log; // expected entries
        bool bAsks; // the allocator is asked for the block
        bool bBrokenProgram = false;
    };
    const std::vector<Case> cases = {
        {"a required feature without a node", {{"PassfinMissing", vexa::kFeatureDescriptorRequired}}, [] {}, 0, {},
         false},
        {"the block cannot be allocated", {}, [&] { m_shaderAllocator.FailAfter(0); }, 0, {}, true},
        {"a component cannot be built", {{"PassfinFirst", 0}, {"PassfinSecond", 0}},
         [&] { second.m_bFailConstruct = true; }, 0, {"PassfinFirst.destroy1"}, true},
        {"the components' blocks and the caller's come to five", {{"PassfinFirst", 0}},
         [&] { first.m_pSharedBlock = pShared; }, 4, {"PassfinFirst.block", "PassfinFirst.destroy1"}, true},
        {"the components' initialisation fails in the set-up", {{"PassfinFirst", 0}},
         [&] { first.m_bInitialize = false; }, 0, {"PassfinFirst.initialize", "PassfinFirst.destroy1"}, true},
        {"a program cannot be made", {{"PassfinFirst", 0}}, [] {}, 0, {"PassfinFirst.initialize", "PassfinFirst.destroy1"},
         true, true},
    };
    for (const Case& c : cases) {
        MakePrototype(c.features, 1, c.bBrokenProgram);
        first.m_bInitialize = true;
        first.m_pSharedBlock = nullptr;
        second.m_bFailConstruct = false;
        m_log.clear();
        m_shaderAllocator.FailAfter(-1);
        c.prepare();
        const std::int64_t nRequests = m_shaderAllocator.GetRequests();
        EXPECT_EQ(Create<CLightPassShader>(c.nCallerBlocks, apCallerBlocks), nullptr) << c.name;
        EXPECT_EQ(m_pPrototype->GetRefCount(), 1) << c.name << ": the prototype's reference went back";
        EXPECT_EQ(m_shaderAllocator.GetLiveBlocks(), 0) << c.name << ": the new shader was deleted";
        EXPECT_EQ(m_shaderAllocator.GetRequests() > nRequests, c.bAsks) << c.name;
        for (const std::string& entry : c.log) EXPECT_TRUE(Logged(entry)) << c.name << ": " << entry;
        EXPECT_EQ(pShared->m_nRefCount, 1u) << c.name << ": the blocks are their owners'";
        EXPECT_EQ(m_pPrototype->Release(), 0);
        EXPECT_EQ(m_pArchive->Release(), 0);
        m_pPrototype = nullptr;
        m_pArchive = nullptr;
    }
    m_shaderAllocator.FailAfter(-1);
    vexa::ReleaseShaderParameterBlock(pShared);
    EXPECT_EQ(blockAllocator.GetLiveBlocks(), 0);
}

TEST_F(CreationTest, ADecoratedPassShaderRunsItsOwnOperationsThenTheChains)
{
    AddFeature("PassfinFeature").m_bMatch = true;
    MakePrototype({{"PassfinFeature", 0}});
    vexa::CShader* const pShader = Create<CReflectionPassShader>();
    ASSERT_NE(pShader, nullptr);
    auto& reflection = *static_cast<CReflectionPassShader*>(pShader);
    CCountedObject owner;
    const vexa::STextureView view{1, 8};
    m_log.clear();
    pShader->SetSystemResource(24, &view, &owner);
    pShader->SetSystemResource(128, &view, &owner);
    EXPECT_EQ(vexa::GetBindingData(reflection.m_bindingTables, 24), &view) << "the class's own binding";
    EXPECT_EQ(reflection.m_pass.m_apTextureViews[0], &view);
    EXPECT_EQ(m_log, (std::vector<std::string>{"PassfinFeature.resource24", "PassfinFeature.resource128"}));
    m_log.clear();
    reflection.m_pass.m_anSlotValues[0] = 77;
    pShader->EnumerateParameters(&reflection.m_bindingTables);
    EXPECT_EQ(m_log, (std::vector<std::string>{"PassfinFeature.enumerate"}));
    EXPECT_EQ(reflection.m_pass.m_anSlotValues[0], 77u) << "the class's enumeration ran (no slot 128 parameter)";
    EXPECT_EQ(pShader->FindFeatureComponent("PassfinFeature"),
              static_cast<vexa::CShaderDecorator<CReflectionPassShader>*>(pShader)->GetFeatureChain());
    EXPECT_EQ(pShader->Release(), 0);
    EXPECT_EQ(owner.GetRefCount(), 1) << "the reset of the last release gave the texture back";
}

} // namespace
