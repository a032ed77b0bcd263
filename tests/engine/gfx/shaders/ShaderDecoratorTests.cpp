// The measure of what an archive's material features add to a shader built
// in one block: component bytes rounded up to 16 and rows, optional
// features without a node skipped, a required one refused.

#include "engine/gfx/device/ShaderArchive.h"
#include "engine/gfx/shaders/ShaderDecorator.h"
#include "tests/engine/gfx/material/FeatureTestSupport.h"
#include "tests/engine/gfx/shaders/ShaderTestSupport.h"
#include "tests/support/CountingAllocator.h"
#include "tools/datawriters/ShaderArchiveWriter.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace {

using Features = std::vector<std::pair<std::string, std::uint32_t>>;

class MeasureFeaturesTest : public ::testing::Test {
protected:
    void TearDown() override
    {
        for (auto& pNode : m_nodes) vexa::UnlinkMaterialFeatureNode(pNode.get());
    }
    featuretest::CountingNode& AddNode(const std::string& name, std::uint32_t nSize, std::uint32_t nRows)
    {
        m_nodes.push_back(std::make_unique<featuretest::CountingNode>(&m_log, name, nSize));
        m_nodes.back()->m_nRows = nRows;
        vexa::RegisterMaterialFeatureNode(m_nodes.back().get(), m_nodes.back()->m_label.c_str());
        return *m_nodes.back();
    }
    // Measures an archive naming these features ({name, flags}).
    bool Measure(const Features& features, std::uint32_t* pBytes, std::uint32_t* pRows)
    {
        datawriters::CShaderArchiveWriter w;
        w.m_blocks.push_back({0, {}});
        w.m_entries = {{-1, -1, 0}};
        for (const auto& [name, flags] : features) w.m_features.push_back({name, flags, {}});
        testsupport::CCountingAllocator allocator;
        vexa::ShaderArchive* const pArchive = gfxtest::LoadFixtureArchive(w.Build(), &allocator);
        EXPECT_NE(pArchive, nullptr);
        const bool bMeasured = vexa::MeasureFeatureParameterSizes(pArchive, pBytes, pRows);
        if (pArchive) pArchive->Release();
        return bMeasured;
    }

    std::vector<std::string> m_log;
    std::vector<std::unique_ptr<featuretest::CountingNode>> m_nodes;
};

TEST_F(MeasureFeaturesTest, ComponentBytesRoundUpAndRequiredFeaturesMustBeRegistered)
{
    AddNode("MeasureA", 40, 2);
    AddNode("MeasureB", 16, 1);
    AddNode("MeasureEmpty", 0, 3);
    const std::uint32_t kRequired = vexa::kFeatureDescriptorRequired;
    struct Case {
        const char* name;
        Features features;
        bool bMeasured;
        std::uint32_t nBytes, nRows;
    };
    const Case cases[] = {
        {"no features", {}, true, 0, 0},
        {"40 bytes take 48", {{"MeasureA", 0}}, true, 48, 2},
        {"sizes and rows add up", {{"MeasureA", 0}, {"MeasureB", kRequired}}, true, 64, 3},
        {"a feature without a component still adds rows", {{"MeasureEmpty", 0}}, true, 0, 3},
        {"an optional feature without a node is skipped", {{"MeasureGone", 0}, {"MeasureB", 0}}, true, 16, 1},
        {"a required feature without a node fails", {{"MeasureB", 0}, {"MeasureGone", kRequired}}, false, 0, 0},
    };
    for (const Case& c : cases) {
        std::uint32_t nBytes = 99, nRows = 99;
        EXPECT_EQ(Measure(c.features, &nBytes, &nRows), c.bMeasured) << c.name;
        EXPECT_EQ(nBytes, c.nBytes) << c.name;
        EXPECT_EQ(nRows, c.nRows) << c.name;
    }
    std::uint32_t nBytes = 99, nRows = 99;
    EXPECT_FALSE(vexa::MeasureFeatureParameterSizes(nullptr, &nBytes, &nRows)) << "no archive";
    EXPECT_EQ(nBytes + nRows, 0u);
}

} // namespace
