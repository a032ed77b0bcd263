// The archive's feature descriptor table: read back as written in every
// header form (the table offset moves with the body), and refused when the
// table or a descriptor runs past the body.

#include "engine/gfx/device/ShaderArchive.h"
#include "engine/gfx/device/ShaderOptions.h"
#include "engine/platform/streams/MemoryStream.h"
#include "tests/support/CountingAllocator.h"
#include "tools/datawriters/ShaderArchiveWriter.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

using namespace datawriters;
using vexa::FeatureDescriptorTable;
using vexa::ShaderArchive;

ShaderArchive* Read(const std::vector<std::uint8_t>& bytes, vexa::IMemoryAllocator* pAllocator)
{
    vexa::CMemoryInputStream stream;
    stream.Open(bytes.data(), 0, bytes.size());
    return vexa::ReadShaderArchive(&stream, pAllocator);
}

// An archive read from bytes, and its descriptor table as read.
struct LoadedTable {
    ShaderArchive* m_pArchive = nullptr; // released by the test
    FeatureDescriptorTable m_table;
    bool m_bRead = false;
};

LoadedTable LoadTable(const std::vector<std::uint8_t>& bytes, vexa::IMemoryAllocator* pAllocator)
{
    LoadedTable loaded;
    loaded.m_table.m_nCount = 9; // overwritten in every case
    loaded.m_pArchive = Read(bytes, pAllocator);
    if (loaded.m_pArchive)
        loaded.m_bRead = vexa::GetFeatureDescriptorTable(loaded.m_pArchive, &loaded.m_table);
    return loaded;
}

CShaderArchiveWriter TwoFeatures(EShaderArchiveForm form)
{
    CShaderArchiveWriter w;
    w.m_form = form;
    w.m_entries.push_back({-1, -1, 0});
    w.m_blocks.push_back({0, {{1, 0, 2, 0, "cDiff"}}});
    w.m_features.push_back({"EnvMap", 2, {{"Transform", 1}, {"Scaler", 7}}});
    w.m_features.push_back({"AmbientOcc", 0, {}});
    return w;
}

TEST(FeatureDescriptorTable, DescriptorsReadBackInEveryHeaderForm)
{
    const EShaderArchiveForm forms[] = {EShaderArchiveForm::kS2V1000, EShaderArchiveForm::kS2V2000,
                                        EShaderArchiveForm::kS2V3000, EShaderArchiveForm::kLHSP7110};
    for (const EShaderArchiveForm form : forms) {
        SCOPED_TRACE(static_cast<int>(form));
        CShaderArchiveWriter w = TwoFeatures(form);
        testsupport::CCountingAllocator allocator;
        const auto [pArchive, table, bRead] = LoadTable(w.Build(), &allocator);
        ASSERT_NE(pArchive, nullptr);
        ASSERT_TRUE(bRead);
        ASSERT_EQ(table.m_nCount, 2u);
        EXPECT_EQ(table.Descriptor(2), nullptr);

        const std::uint8_t* const pEnv = table.Descriptor(0);
        EXPECT_STREQ(vexa::FeatureDescriptorName(pEnv), "EnvMap");
        EXPECT_EQ(vexa::FeatureDescriptorNameHash(pEnv), vexa::ShaderOptionHash("EnvMap"));
        EXPECT_EQ(vexa::FeatureDescriptorFlags(pEnv) & vexa::kFeatureDescriptorRequired, 2u);
        EXPECT_EQ(vexa::FeatureDescriptorOptionCount(pEnv), 2u);
        const std::uint8_t* const pScaler =
            vexa::FindShaderOption(pEnv, vexa::FeatureDescriptorOptionBytes(pEnv), "Scaler");
        ASSERT_NE(pScaler, nullptr);
        std::uint32_t nValue = 0;
        std::memcpy(&nValue, pScaler + 4, 4);
        EXPECT_EQ(nValue, 7u);

        const std::uint8_t* const pOcc = table.Descriptor(1);
        EXPECT_STREQ(vexa::FeatureDescriptorName(pOcc), "AmbientOcc");
        EXPECT_EQ(vexa::FeatureDescriptorOptionCount(pOcc), 0u);
        pArchive->Release();
    }
}

TEST(FeatureDescriptorTable, AnArchiveWithoutFeaturesHasAnEmptyTable)
{
    CShaderArchiveWriter w = TwoFeatures(EShaderArchiveForm::kS2V3000);
    w.m_features.clear();
    w.m_anSpareOffsets[0] = 0xFFFFFFF0u; // no count: the offset is never read
    testsupport::CCountingAllocator allocator;
    const auto [pArchive, table, bRead] = LoadTable(w.Build(), &allocator);
    ASSERT_NE(pArchive, nullptr);
    EXPECT_TRUE(bRead);
    EXPECT_EQ(table.m_nCount, 0u);
    EXPECT_EQ(table.Descriptor(0), nullptr);
    pArchive->Release();
}

TEST(FeatureDescriptorTable, ATableOrDescriptorPastTheBodyIsRefused)
{
    // Each case corrupts one field of a good "3000" archive (file offsets).
    struct Case {
        const char* what;
        void (*corrupt)(std::vector<std::uint8_t>*, const CShaderArchiveWriter&);
    };
    const Case cases[] = {
        {"count beyond the table's room",
         [](std::vector<std::uint8_t>* b, const CShaderArchiveWriter&) {
             PatchArchiveWord(b, 112, 0x40000000u);
         }},
        {"table offset inside the header",
         [](std::vector<std::uint8_t>* b, const CShaderArchiveWriter&) { PatchArchiveWord(b, 116, 100); }},
        {"table offset past the body",
         [](std::vector<std::uint8_t>* b, const CShaderArchiveWriter& w) {
             PatchArchiveWord(b, 116, w.m_nBodyEnd);
         }},
        {"descriptor offset past the body",
         [](std::vector<std::uint8_t>* b, const CShaderArchiveWriter& w) {
             PatchArchiveWord(b, w.m_nFeatureTable + 4, 0xFFFFFF00u);
         }},
        {"option count whose pairs run past the body",
         [](std::vector<std::uint8_t>* b, const CShaderArchiveWriter& w) {
             PatchArchiveWord(b, w.m_featureOffsets[1] + 8, 0x20000000u);
         }},
        {"last name without its NUL",
         [](std::vector<std::uint8_t>* b, const CShaderArchiveWriter& w) {
             // "AmbientOcc" ends the body: fill its NUL and padding.
             for (std::uint32_t at = w.m_featureOffsets[1] + 12 + 10; at < w.m_nBodyEnd; ++at) (*b)[at] = 'x';
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CShaderArchiveWriter w = TwoFeatures(EShaderArchiveForm::kS2V3000);
        std::vector<std::uint8_t> bytes = w.Build();
        c.corrupt(&bytes, w);
        testsupport::CCountingAllocator allocator;
        const auto [pArchive, table, bRead] = LoadTable(bytes, &allocator);
        ASSERT_NE(pArchive, nullptr) << "the loader does not read the feature table";
        EXPECT_FALSE(bRead);
        EXPECT_EQ(table.m_nCount, 0u);
        EXPECT_EQ(table.m_pTable, nullptr);
        pArchive->Release();
    }
}

} // namespace
