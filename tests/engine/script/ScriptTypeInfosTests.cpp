#include "engine/framework/FrameworkContext.h"
#include "engine/framework/NameHash.h"
#include "engine/framework/TypeRegistry.h"
#include "engine/platform/streams/MemoryStream.h"
#include "engine/script/GraphFileTypeInfos.h"
#include "engine/script/ScriptTypeInfos.h"
#include "host/ByteOrder.h"
#include "tests/support/CountingAllocator.h"
#include "tests/support/TaskGraphFileWriter.h"
#include "tests/support/TypeRegistryContext.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace pelk {
namespace {

constexpr std::uint32_t kResourceSystemHash = 0x6961f4a5u;

class ScriptTypesTest : public ::testing::Test, protected testsupport::CTypeRegistryContext {
protected:
    ~ScriptTypesTest() override { RemoveScriptTypeRegistrars(); }
};

std::string NameOf(ITypeInfo* pInfo)
{
    std::string name;
    return pInfo->GetTypeName(name);
}

TEST_F(ScriptTypesTest, NamedTypesAndGraphFilesRegisterAtTheirPlaces)
{
    ASSERT_TRUE(InstallScriptTypeRegistrars());
    ASSERT_TRUE(BeginTypeRegistration(&m_context, 2048));
    ASSERT_TRUE(RegisterAllTypeInfos(&m_context, nullptr));
    ASSERT_TRUE(EndTypeRegistration(&m_context));

    const auto named = GetScriptNamedTypes();
    ASSERT_EQ(named.size(), 34u);
    for (const ScriptNamedType& type : named) {
        ITypeInfo* pInfo = FindTypeInfoByHash(&m_context, type.m_nHash);
        ASSERT_NE(pInfo, nullptr) << type.m_pszName;
        EXPECT_EQ(NameOf(pInfo), type.m_pszName);
        EXPECT_TRUE(pInfo->IsNullType());
        EXPECT_EQ(pInfo->GetBaseTypeCount(), 1u);
        EXPECT_EQ(pInfo->GetBaseTypeHash(0), type.m_nBase);
        EXPECT_EQ(pInfo->GetBaseTypeHash(1), 0u);
        std::string description = "x";
        EXPECT_EQ(pInfo->GetTypeDescription(description), "");
        PropertyDescriptor descriptor;
        EXPECT_FALSE(pInfo->FindProperty(0, descriptor));
    }

    struct Case {
        std::uint32_t hash;
        const char* name;
        std::uint32_t base;
    };
    const Case cases[] = {
        {0x103608f0u, "zud::debug::assert", 0xfe2742edu},
        {0xfd0a0ce6u, "pelk::math::enum::RoundTypeId", 0x4be86013u},
        {0x4d942c8cu, "pelk::math::composition::FCurveStandard", 0xc4e04527u},
        {0x7a7c734cu, "zud::from_pelkhost::Render2DScript", 0xfe2742edu},
        {kTaskGraphFileTypeHash, "TaskGraphFile", kResourceSystemHash},
        {kRenderGraphFileTypeHash, "RenderGraphFile", kResourceSystemHash},
    };
    for (const Case& c : cases) {
        ITypeInfo* pInfo = FindTypeInfoByHash(&m_context, c.hash);
        ASSERT_NE(pInfo, nullptr) << c.name;
        EXPECT_EQ(NameOf(pInfo), c.name);
        EXPECT_EQ(pInfo->GetBaseTypeHash(0), c.base);
        EXPECT_TRUE(InheritsFromTypeHash(pInfo, &m_context, kRootTypeHash)) << c.name;
    }
    ITypeInfo* pGraph = FindTypeInfoByHash(&m_context, kTaskGraphFileTypeHash);
    EXPECT_FALSE(pGraph->IsNullType());
    EXPECT_EQ(pGraph->GetBaseTypeCount(), 1u);
    EXPECT_EQ(pGraph->GetBaseTypeHash(1), 0u);
    EXPECT_EQ(ComputeTypePathHash(pGraph, &m_context), kTaskGraphFileTypeHash);
    EXPECT_EQ(ComputeTypePathHash(FindTypeInfoByHash(&m_context, kRenderGraphFileTypeHash), &m_context),
              kRenderGraphFileTypeHash);
}

// Graph files ---------------------------------------------------------------

std::vector<datawriters::STaskGraphNodeSpec> ThreeNodes()
{
    datawriters::STaskGraphNodeSpec a{1, 0x10, 0, {1}, {}};
    datawriters::STaskGraphNodeSpec b{2, 0x20, 0, {}, {{5, 1, 0x99, {1, 2, 3, 4}}}};
    datawriters::STaskGraphNodeSpec c{3, 0x30, 0, {0, 1}, {{1, 3, 0x98, {7, 8, 9}}}}; // 3 bytes: padded
    return {a, b, c};
}

class GraphFileTest : public ScriptTypesTest {
protected:
    LoadedGraphFile* Load(IResourceTypeInfo* pType, const std::vector<std::uint8_t>& file)
    {
        vexa::CMemoryInputStream stream;
        stream.Open(file.data(), 0, file.size());
        CFrameworkContext* holder[1] = {&m_context};
        return static_cast<LoadedGraphFile*>(pType->CreateInstance(holder, &stream, nullptr));
    }
    void Unload(IResourceTypeInfo* pType, LoadedGraphFile* pFile)
    {
        CFrameworkContext* holder[1] = {&m_context};
        pType->DestroyInstance(holder, pFile);
    }
};

TEST_F(GraphFileTest, LoadsTheRecordsIntoOneBlockWithTheirTable)
{
    for (const std::uint32_t nHeaderBytes : {32u, 48u}) {
        const auto file =
            datawriters::WriteGraphFile(kTaskGraphFileMagic, ThreeNodes(), 0xabcdu, 2, nHeaderBytes);
        LoadedGraphFile* pFile = Load(GetTaskGraphFileTypeInfo(), file);
        ASSERT_NE(pFile, nullptr) << nHeaderBytes;
        EXPECT_EQ(GetGraphFileRecordCount(*pFile), 3u);
        EXPECT_EQ(GetGraphFileHeaderWord(*pFile, 20), 0xabcdu);
        EXPECT_EQ(GetGraphFileHeaderWord(*pFile, 24), 2u);
        EXPECT_EQ(GetGraphFileHeaderWord(*pFile, 8), nHeaderBytes);
        const auto items = testsupport::IndexTaskGraphFile(
            datawriters::WriteGraphFile(kTaskGraphFileMagic, ThreeNodes(), 0, 0));
        ASSERT_EQ(items.size(), 3u);
        for (std::uint32_t i = 0; i < 3; ++i) {
            EXPECT_EQ(pFile->m_pItems[i].m_nNumber, i);
            const std::size_t nOffset = static_cast<std::size_t>(items[i].m_pRecord - items[0].m_pRecord);
            // The record bytes are the file's, at the same distance apart.
            EXPECT_EQ(pFile->m_pItems[i].m_pRecord - pFile->m_pItems[0].m_pRecord,
                      static_cast<std::ptrdiff_t>(nOffset));
            EXPECT_EQ(std::memcmp(pFile->m_pItems[i].m_pRecord, file.data() + nHeaderBytes + nOffset, 12), 0);
        }
        // Header and table pointer, the table, then the data.
        const auto* pBlock = reinterpret_cast<const std::uint8_t*>(pFile);
        EXPECT_EQ(reinterpret_cast<const std::uint8_t*>(pFile->m_pItems), pBlock + 40);
        EXPECT_EQ(pFile->m_pItems[0].m_pRecord, pBlock + 40 + 16 * 3);
        EXPECT_EQ(
            std::memcmp(pFile->m_pItems[0].m_pRecord, file.data() + nHeaderBytes, file.size() - nHeaderBytes),
            0);
        Unload(GetTaskGraphFileTypeInfo(), pFile);
        EXPECT_EQ(m_allocatorA.GetUsedBlockCount(), 0);
    }

    // No records: the header and an empty table.
    LoadedGraphFile* pEmpty =
        Load(GetRenderGraphFileTypeInfo(), datawriters::WriteGraphFile(kRenderGraphFileMagic, {}, 0, 0));
    ASSERT_NE(pEmpty, nullptr);
    EXPECT_EQ(reinterpret_cast<const std::uint8_t*>(pEmpty->m_pItems),
              reinterpret_cast<const std::uint8_t*>(pEmpty) + 40);
    EXPECT_EQ(GetGraphFileRecordCount(*pEmpty), 0u);
    Unload(GetRenderGraphFileTypeInfo(), pEmpty);
    Unload(GetRenderGraphFileTypeInfo(), nullptr); // nothing to give back

    // No memory for the block: null.
    testsupport::CCountingAllocator refusing;
    refusing.FailAfter(0);
    m_context.SetAllocators(&refusing, &m_allocatorB, nullptr, nullptr);
    EXPECT_EQ(Load(GetTaskGraphFileTypeInfo(),
                   datawriters::WriteGraphFile(kTaskGraphFileMagic, ThreeNodes(), 0, 0)),
              nullptr);
    EXPECT_EQ(refusing.GetLiveBlocks(), 0);
    m_context.SetAllocators(&m_allocatorA, &m_allocatorB, nullptr, nullptr);
}

TEST_F(GraphFileTest, RefusesBadHeadersUnlessBypassedAndAlwaysRefusesBrokenSizes)
{
    const auto good = datawriters::WriteGraphFile(kTaskGraphFileMagic, ThreeNodes(), 0, 0);
    struct Case {
        const char* what;
        std::size_t offset;
        std::uint32_t value;
        bool loadsWhenBypassed;
    };
    const Case cases[] = {
        {"the render graph's magic", 0, kRenderGraphFileMagic, true},
        {"version 0001", 4, 0x31303030u, true},
        {"9 at offset 12", 12, 9, true},
        {"header size below 32", 8, 28, false},
        {"total below the header size", 28, 16, false},
        {"more records than the data can hold", 16, 40, false},
        {"a record count past the records", 16, 4, false},
        {"total past the file's end", 28, static_cast<std::uint32_t>(good.size() + 4), false},
    };
    for (const bool bBypass : {false, true}) {
        if (bBypass) m_context.ModeWord().fetch_or(kContextModeSkipDatabaseHeaderCheck);
        for (const Case& c : cases) {
            auto file = good;
            host::StoreU32Le(file.data() + c.offset, c.value);
            LoadedGraphFile* pFile = Load(GetTaskGraphFileTypeInfo(), file);
            EXPECT_EQ(pFile != nullptr, bBypass && c.loadsWhenBypassed)
                << c.what << (bBypass ? " (bypassed)" : "");
            Unload(GetTaskGraphFileTypeInfo(), pFile);
        }
    }
    m_context.ModeWord().fetch_and(~kContextModeSkipDatabaseHeaderCheck);

    // Truncated anywhere: refused, nothing kept.
    for (std::size_t n = 0; n < good.size(); n += 7) {
        const std::vector<std::uint8_t> cut(good.begin(), good.begin() + static_cast<std::ptrdiff_t>(n));
        EXPECT_EQ(Load(GetTaskGraphFileTypeInfo(), cut), nullptr) << n;
    }
    // A record whose size word runs past the data.
    auto broken = good;
    host::StoreU32Le(broken.data() + 32 + 8, 0x1000);
    EXPECT_EQ(Load(GetTaskGraphFileTypeInfo(), broken), nullptr);
    host::StoreU32Le(broken.data() + 32 + 8, 4);
    EXPECT_EQ(Load(GetTaskGraphFileTypeInfo(), broken), nullptr);
    EXPECT_EQ(m_allocatorA.GetUsedBlockCount(), 0);
}

} // namespace
} // namespace pelk
