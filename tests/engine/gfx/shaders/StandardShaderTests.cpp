// The standard shader's base operations: what a shader that overrides
// nothing answers, the name lists of archive records, the end of a one-
// variant binding and the return of the shader's memory.

#include "engine/gfx/shaders/StandardShader.h"
#include "tests/support/CountedResource.h"
#include "tests/support/CountingAllocator.h"

#include <gtest/gtest.h>

#include <cstring>
#include <new>
#include <string>
#include <vector>

namespace {

using namespace vexa;

TEST(StandardShader, TheBaseOperationsRefuseAndDrawNothing)
{
    CStandardShader shader;
    int target = 0;
    auto* const pTarget = reinterpret_cast<ShaderComputeTarget*>(&target);
    std::uint32_t x = 9, y = 9, z = 9;
    EXPECT_FALSE(shader.QueryResource(&target, 1));
    for (ShaderComputeTarget* p : {pTarget, static_cast<ShaderComputeTarget*>(nullptr)}) {
        EXPECT_FALSE(shader.PrepareCompute(p, 1, 2));
        EXPECT_FALSE(shader.BindCompute(p, 1, 2)) << "the base shader refuses compute binding";
    }
    EXPECT_FALSE(shader.GetDispatchSize(&x, &y, &z));
    EXPECT_FALSE(shader.QueryCapabilityA());
    EXPECT_FALSE(shader.QueryCapabilityB());
    EXPECT_FALSE(shader.QueryCapabilityC());
    EXPECT_EQ(shader.FindFeatureComponent("Feature"), nullptr);
    EXPECT_FALSE(shader.BeginPasses());
    EXPECT_FALSE(shader.BeginPass(0));
    EXPECT_FALSE(shader.BeginSubPass(0));
    EXPECT_TRUE(shader.Initialize());
    const std::uint8_t set[4] = {1, 2, 3, 4};
    const std::uint8_t working[4] = {5, 6, 7, 8};
    EXPECT_TRUE(shader.ParameterSetMatches(set, working)) << "any set matches";
    EXPECT_STREQ(shader.GetShaderName(), "") << "no archive";
    EXPECT_EQ(shader.GetComputeVariantCount(), 0u) << "no archive";

    std::uint32_t nPasses = 7, nSubPasses = 7;
    EXPECT_EQ(shader.GetPassCounts(nullptr, &nPasses, &nSubPasses), 0u);
    EXPECT_EQ(nPasses, 0u);
    EXPECT_EQ(nSubPasses, 0u);
}

TEST(StandardShader, StateFlagAndVariantResets)
{
    CStandardShader shader;
    EXPECT_EQ(shader.QueryStateFlag(), 0u);
    shader.m_nStateFlags |= kShaderStateReported;
    EXPECT_EQ(shader.QueryStateFlag(), 1u);
    shader.m_nSelectedVariant = 4;
    shader.ResetVariant();
    EXPECT_EQ(shader.m_nSelectedVariant, -1);
    shader.m_nSelectedVariant = 2;
    shader.ResetComputeVariant();
    EXPECT_EQ(shader.m_nSelectedVariant, -1);
}

// A name-list record: the word at byte 36 is the list's offset from the
// record (0: none), the list follows the record.
std::vector<std::uint8_t> NameListRecord(const char* pszList)
{
    std::vector<std::uint8_t> record(48, 0);
    if (!pszList) return record;
    const std::uint32_t nOffset = 48;
    std::memcpy(record.data() + 36, &nOffset, sizeof(nOffset));
    record.insert(record.end(), pszList, pszList + std::strlen(pszList) + 1);
    return record;
}

TEST(StandardShader, NameListsCountTheirItems)
{
    struct Case {
        const char* pszList; // null: offset 0
        std::uint32_t nCount;
    };
    const Case cases[] = {
        {"alpha;beta;gamma", 3}, {"ab;cd;", 2}, {"", 1}, {"one", 1}, {";", 1}, {nullptr, 0},
    };
    CStandardShader shader;
    for (const Case& c : cases) {
        const std::vector<std::uint8_t> record = NameListRecord(c.pszList);
        EXPECT_EQ(shader.CountNameListItems(record.data()), c.nCount) << (c.pszList ? c.pszList : "no list");
    }
}

TEST(StandardShader, NameListItemsAreCopiedOnlyWhenTheBufferHoldsThem)
{
    struct Case {
        const char* pszList;
        std::uint32_t nIndex;
        std::uint32_t nSize;
        std::uint32_t nLength;
        const char* pszCopied; // what the buffer holds afterwards
    };
    const Case cases[] = {
        {"abc;de;f", 1, 3, 2, "de"},
        {"abc;de;f", 1, 2, 2, ""}, // too small: cleared, not copied
        {"abc;de;f", 0, 16, 3, "abc"},
        {"abc;de;f", 2, 16, 1, "f"},
        {"abc;de;f", 3, 16, 0, ""}, // the list ends first
        {"ab;", 1, 16, 0, ""},      // the empty item after the last separator
        {nullptr, 0, 16, 0, ""},
    };
    CStandardShader shader;
    for (const Case& c : cases) {
        const std::vector<std::uint8_t> record = NameListRecord(c.pszList);
        char buffer[16];
        std::memset(buffer, 'z', sizeof(buffer));
        buffer[15] = '\0';
        EXPECT_EQ(shader.GetNameListItem(buffer, c.nSize, record.data(), c.nIndex), c.nLength)
            << (c.pszList ? c.pszList : "no list") << " #" << c.nIndex;
        if (c.nLength < c.nSize || c.nLength == 0)
            EXPECT_STREQ(buffer, c.pszCopied) << c.nIndex;
        else
            EXPECT_EQ(buffer[0], '\0') << "the first byte is cleared";
    }
    const std::vector<std::uint8_t> record = NameListRecord("abc;de");
    EXPECT_EQ(shader.GetNameListItem(nullptr, 0, record.data(), 1), 2u) << "the length without a buffer";
}

// Records the operations a binding end runs, and the system resources that
// reach the base.
class CRecordingShader final : public CStandardShader {
public:
    void ResetVariant() override
    {
        m_calls.push_back("ResetVariant");
        CStandardShader::ResetVariant();
    }
    void EndVariants() override { m_calls.push_back("EndVariants"); }
    void Unbind() override { m_calls.push_back("Unbind"); }
    void SetSystemResource(std::uint32_t nType, const STextureView* pView, CResource* pResource) override
    {
        m_calls.push_back("SetSystemResource " + std::to_string(nType));
        m_pView = pView;
        m_pResource = pResource;
    }
    std::vector<std::string> m_calls;
    const STextureView* m_pView = nullptr;
    CResource* m_pResource = nullptr;
};

TEST(StandardShader, EndBindingResetsOnlyTheFirstVariant)
{
    struct Case {
        std::int32_t nSelected;
        std::vector<std::string> calls;
    };
    const Case cases[] = {
        {0, {"ResetVariant", "EndVariants", "Unbind"}},
        {3, {"EndVariants", "Unbind"}},
        {-1, {"EndVariants", "Unbind"}},
    };
    for (const Case& c : cases) {
        CRecordingShader shader;
        shader.m_nSelectedVariant = c.nSelected;
        shader.EndBinding();
        EXPECT_EQ(shader.m_calls, c.calls) << c.nSelected;
    }
}

TEST(StandardShader, SystemResourcesPassThroughToSetSystemResource)
{
    CRecordingShader shader;
    const STextureView view{};
    testsupport::CCountedResource resource;
    shader.BindSystemResource(26, &view, &resource);
    EXPECT_EQ(shader.m_calls, std::vector<std::string>{"SetSystemResource 26"});
    EXPECT_EQ(shader.m_pView, &view);
    EXPECT_EQ(shader.m_pResource, &resource);
    EXPECT_EQ(resource.GetRefCount(), 1) << "the base keeps no reference";
}

TEST(StandardShader, TheLastReferenceReturnsTheMemoryToTheShadersAllocator)
{
    testsupport::CCountingAllocator allocator;
    void* const pMemory = allocator.Allocate(sizeof(CStandardShader), nullptr);
    CStandardShader* const pShader = new (pMemory) CStandardShader();
    pShader->m_pAllocator = &allocator;
    pShader->AddRef();
    EXPECT_EQ(pShader->Release(), 1);
    EXPECT_EQ(allocator.GetLiveBlocks(), 1);
    EXPECT_EQ(pShader->Release(), 0);
    EXPECT_EQ(allocator.GetLiveBlocks(), 0);
}

} // namespace
