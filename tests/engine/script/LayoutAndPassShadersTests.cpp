#include "engine/script/LayoutAndPassShaders.h"

#include "engine/gfx/device/ShaderParameterBlocks.h"
#include "engine/gfx/shaders/ShaderSharedContext.h"

#include "tests/support/CountedResource.h"
#include "tests/support/CountingAllocator.h"

#include <gtest/gtest.h>

#include <cstring>
#include <new>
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

TEST(LayoutAndPassShaders, LayoutShaderInitialisationKeepsTargetAndScreenSize)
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
    CCountedObject first, second;
    first.AddRef();
    second.AddRef();
    layout->m_pFirstTexture = &first;
    layout->m_pSecondTexture = &second;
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
    EXPECT_EQ(first.GetRefCount(), 1) << "the held texture reference is given back";
    EXPECT_EQ(second.GetRefCount(), 1);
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

TEST(LayoutAndPassShaders, LastReleaseGivesTexturesAndTheBlockBack)
{
    testsupport::CCountingAllocator allocator;
    CCountedObject first, second, passOwner, reflectionOwner;
    for (CCountedObject* p : {&first, &second, &passOwner, &reflectionOwner})
        p->AddRef();

    CLayoutShader* pLayout = MakeInAllocator<CLayoutShader>(allocator);
    pLayout->m_pFirstTexture = &first;
    pLayout->m_pSecondTexture = &second;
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
    for (CCountedObject* p : {&first, &second, &passOwner, &reflectionOwner})
        EXPECT_EQ(p->GetRefCount(), 1);
}

TEST(LayoutAndPassShaders, LayoutBindNeedsTheTexturesOfItsMode)
{
    CCountedObject texture;
    const int source = 0;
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
        layout->m_pFirstTexture = c.bFirst ? &texture : nullptr;
        layout->m_pSecondTexture = c.bSecond ? &texture : nullptr;
        layout->m_pSourceTexture = c.bSource ? &source : nullptr;
        EXPECT_FALSE(layout->Bind()) << c.name << ": no program entry without an archive";
        EXPECT_EQ(pContext->GetCurrentShader() == &*layout, c.bBinds) << c.name;
        pContext->SetCurrentShader(nullptr);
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

} // namespace
