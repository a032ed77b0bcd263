// Feature chains: components built in place from an archive's descriptors
// (skips, 16-byte steps, the first failed construction ends the build) and
// the drivers that walk the chain (stops at the first failure, blocks kept
// up to four, the name look-up's hash, destroy reading next first).

#include "engine/gfx/device/ShaderArchive.h"
#include "engine/gfx/device/ShaderParameterBlocks.h"
#include "engine/gfx/material/MaterialFeatures.h"
#include "engine/gfx/shaders/FeatureChain.h"
#include "engine/platform/streams/MemoryStream.h"
#include "tests/engine/gfx/material/FeatureTestSupport.h"
#include "tests/engine/gfx/shaders/ShaderTestSupport.h"
#include "tests/engine/gfx/shaders/SharedContextTestSupport.h"
#include "tests/support/CountingAllocator.h"
#include "tools/datawriters/ShaderArchiveWriter.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

using featuretest::CountingNode;
using featuretest::Descriptor;
using vexa::ShaderFeatureComponent;
using Log = std::vector<std::string>;

constexpr std::size_t kBufferSize = 512;

// A chain of components over in-memory descriptors, one node per label.
class FeatureChainTest : public ::testing::Test {
protected:
    // Registers a node "<label>" whose components take nSize bytes.
    CountingNode& AddNode(const std::string& label, std::uint32_t nSize = 32)
    {
        m_nodes.push_back(std::make_unique<CountingNode>(&m_log, label, nSize));
        m_names.push_back(std::make_unique<std::string>(label));
        vexa::RegisterMaterialFeatureNode(m_nodes.back().get(), m_names.back()->c_str());
        return *m_nodes.back();
    }
    // Builds a chain from in-memory descriptors of these names.
    bool Build(const std::vector<std::string>& names)
    {
        m_descriptors.clear();
        for (const std::string& name : names) m_descriptors.push_back(Descriptor(name));
        std::vector<const std::uint8_t*> pointers;
        for (const auto& d : m_descriptors) pointers.push_back(d.data());
        return vexa::BuildFeatureChain(m_buffer, vexa::FeatureDescriptorTable{}, nullptr,
                                       static_cast<std::uint32_t>(pointers.size()), pointers.data());
    }
    // A chain of n components "c0".."c<n-1>", all built.
    ShaderFeatureComponent* Chain(int n)
    {
        std::vector<std::string> names;
        for (int i = 0; i < n; ++i) names.push_back(AddNode("c" + std::to_string(i)).m_label);
        EXPECT_TRUE(Build(names));
        return Head();
    }
    ShaderFeatureComponent* Head() { return reinterpret_cast<ShaderFeatureComponent*>(m_buffer); }

    Log m_log;
    std::vector<std::unique_ptr<CountingNode>> m_nodes;
    std::vector<std::unique_ptr<std::string>> m_names;
    std::vector<std::vector<std::uint8_t>> m_descriptors;
    alignas(16) std::uint8_t m_buffer[kBufferSize] = {};
};

TEST_F(FeatureChainTest, ComponentsAreLaidOutAtSizesRoundedTo16AndLinkedInOrder)
{
    // Sizes 40 -> 48, 32 -> 32, 33 -> 48; "none" skips (size 0) and "gone"
    // is not registered.
    AddNode("a", 40);
    AddNode("b", 32);
    AddNode("none", 0);
    AddNode("c", 33);
    ASSERT_TRUE(Build({"a", "gone", "none", "b", "c"}));
    const std::size_t offsets[] = {0, 48, 80};
    const int descriptorOf[] = {0, 3, 4};
    ShaderFeatureComponent* p = Head();
    for (int i = 0; i < 3; ++i) {
        ASSERT_NE(p, nullptr);
        EXPECT_EQ(reinterpret_cast<std::uint8_t*>(p), m_buffer + offsets[i]);
        EXPECT_EQ(p->m_pDescriptor, m_descriptors[descriptorOf[i]].data());
        p = p->m_pNext;
    }
    EXPECT_EQ(p, nullptr);
    EXPECT_EQ(m_nodes[2]->m_nConstructed, 0) << "a size of 0 is not constructed";
    vexa::DestroyFeatureChain(Head());
}

TEST_F(FeatureChainTest, NothingToBuildIsAFailedBuild)
{
    AddNode("none", 0);
    EXPECT_FALSE(Build({}));
    EXPECT_FALSE(Build({"gone", "none"}));
    // A count of extras without the array, and null entries, add nothing.
    const std::uint8_t* const apNone[] = {nullptr, nullptr};
    EXPECT_FALSE(vexa::BuildFeatureChain(m_buffer, vexa::FeatureDescriptorTable{}, nullptr, 3, nullptr));
    EXPECT_FALSE(vexa::BuildFeatureChain(m_buffer, vexa::FeatureDescriptorTable{}, nullptr, 2, apNone));
}

TEST_F(FeatureChainTest, TheFirstFailedConstructionEndsTheBuild)
{
    CountingNode& a = AddNode("a");
    CountingNode& b = AddNode("b");
    CountingNode& c = AddNode("c");
    b.m_bFailConstruct = true;
    EXPECT_FALSE(Build({"a", "b", "c"}));
    EXPECT_EQ(a.m_nConstructed, 1);
    EXPECT_EQ(b.m_nConstructed, 1);
    EXPECT_EQ(c.m_nConstructed, 0);
    EXPECT_EQ(Head()->m_pNext, nullptr) << "the built component stays, unlinked from the failed one";
    Head()->Destroy(1);
}

// The caller that must destroy what a failed build left learns the head:
// the first component built, or none.
TEST_F(FeatureChainTest, AFailedBuildReportsTheComponentsItLeft)
{
    datawriters::CShaderArchiveWriter w;
    w.m_entries.push_back({-1, -1, 0});
    w.m_blocks.push_back({0, {}});
    w.m_features.push_back({"HeadA", 0, {}});
    w.m_features.push_back({"HeadB", 0, {}});
    testsupport::CCountingAllocator allocator;
    vexa::ShaderArchive* const pArchive = gfxtest::LoadFixtureArchive(w.Build(), &allocator);
    ASSERT_NE(pArchive, nullptr);
    CountingNode& a = AddNode("HeadA");
    CountingNode& b = AddNode("HeadB");
    struct Case { const char* name; bool bFailA, bFailB, bBuilt; bool bHead; };
    const Case cases[] = {
        {"both built", false, false, true, true},
        {"the second fails: the first is left", false, true, false, true},
        {"the first fails: nothing is left", true, false, false, false},
    };
    for (const Case& c : cases) {
        a.m_bFailConstruct = c.bFailA;
        b.m_bFailConstruct = c.bFailB;
        ShaderFeatureComponent* pHead = reinterpret_cast<ShaderFeatureComponent*>(1);
        EXPECT_EQ(vexa::BuildFeatureChain(m_buffer, pArchive, 0, nullptr, &pHead), c.bBuilt) << c.name;
        EXPECT_EQ(pHead, c.bHead ? Head() : nullptr) << c.name;
        m_log.clear();
        vexa::DestroyFeatureChain(pHead);
        EXPECT_EQ(m_log.size(), std::size_t{c.bBuilt ? 2u : c.bHead ? 1u : 0u}) << c.name;
    }
    pArchive->Release();
    EXPECT_EQ(allocator.GetLiveBlocks(), 0);
}

TEST_F(FeatureChainTest, StoppingDriversStopAtTheFirstComponentThatFails)
{
    struct Case {
        const char* driver;
        bool (*run)(ShaderFeatureComponent*);
        bool CountingNode::*answer;
        const char* op;
    };
    const Case cases[] = {
        {"Bind", [](ShaderFeatureComponent* h) { return vexa::BindFeatureChain(h, nullptr); },
         &CountingNode::m_bBind, "bind"},
        {"Initialize", [](ShaderFeatureComponent* h) { return vexa::InitializeFeatureChain(h, nullptr); },
         &CountingNode::m_bInitialize, "initialize"},
        {"BindCompute",
         [](ShaderFeatureComponent* h) { return vexa::BindFeatureChainCompute(h, nullptr, nullptr); },
         &CountingNode::m_bBindCompute, "bindcompute"},
    };
    ShaderFeatureComponent* const pHead = Chain(3);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.driver);
        m_log.clear();
        EXPECT_TRUE(c.run(pHead));
        const std::string op = c.op;
        EXPECT_EQ(m_log, (Log{"c0." + op, "c1." + op, "c2." + op}));

        m_log.clear();
        (*m_nodes[1]).*c.answer = false;
        EXPECT_FALSE(c.run(pHead));
        EXPECT_EQ(m_log, (Log{"c0." + op, "c1." + op})) << "the third is not called";
        (*m_nodes[1]).*c.answer = true;
    }
    vexa::DestroyFeatureChain(pHead);
}

TEST_F(FeatureChainTest, VisitingDriversReachEveryComponentInOrder)
{
    struct Case {
        const char* op;
        void (*run)(ShaderFeatureComponent*);
    };
    const Case cases[] = {
        {"unbind", [](ShaderFeatureComponent* h) { vexa::UnbindFeatureChain(h, nullptr); }},
        {"unbindcompute",
         [](ShaderFeatureComponent* h) { vexa::UnbindFeatureChainCompute(h, nullptr, nullptr); }},
        {"update", [](ShaderFeatureComponent* h) { vexa::UpdateFeatureChainParameters(h, nullptr); }},
        {"updatecompute",
         [](ShaderFeatureComponent* h) { vexa::UpdateFeatureChainParametersCompute(h, nullptr, nullptr); }},
        {"enumerate", [](ShaderFeatureComponent* h) { vexa::EnumerateFeatureChainParameters(h, nullptr); }},
        {"resource27",
         [](ShaderFeatureComponent* h) {
             vexa::SetFeatureChainSystemResource(h, 27, nullptr, nullptr, nullptr);
         }},
    };
    ShaderFeatureComponent* const pHead = Chain(3);
    for (const Case& c : cases) {
        m_log.clear();
        c.run(pHead);
        const std::string op = c.op;
        EXPECT_EQ(m_log, (Log{"c0." + op, "c1." + op, "c2." + op}));
    }
    vexa::DestroyFeatureChain(pHead);
}

TEST_F(FeatureChainTest, DestroyPassesFlag1AndReadsNextBeforeEachDestroy)
{
    // Each destroyed component scribbles over its memory: a driver that read
    // the next pointer afterwards would jump into the scribble.
    ShaderFeatureComponent* const pHead = Chain(3);
    m_log.clear();
    vexa::DestroyFeatureChain(pHead);
    EXPECT_EQ(m_log, (Log{"c0.destroy1", "c1.destroy1", "c2.destroy1"}));
}

TEST_F(FeatureChainTest, ResourcesKeepFourBlocksButCountThemAll)
{
    alignas(16) vexa::ShaderParameterBlock blocks[6] = {};
    struct Case {
        std::vector<int> blockOf; // per component: index into blocks, -1 none
        std::uint32_t count;
        std::vector<int> stored;
    };
    const Case cases[] = {
        {{0, 1, 2, 3, 4}, 5, {0, 1, 2, 3}},
        {{-1, 0, -1, 1}, 2, {0, 1}},
        {{-1, -1}, 0, {}},
        {{5, -1, 4, 3, 2, 1}, 5, {5, 4, 3, 2}},
    };
    for (const Case& c : cases) {
        m_nodes.clear();
        m_names.clear();
        ShaderFeatureComponent* const pHead = Chain(static_cast<int>(c.blockOf.size()));
        for (std::size_t i = 0; i < c.blockOf.size(); ++i)
            m_nodes[i]->m_pSharedBlock = c.blockOf[i] < 0 ? nullptr : &blocks[c.blockOf[i]];
        vexa::ShaderParameterBlock* apOut[vexa::kMaxFeatureChainBlocks] = {};
        testsupport::CCountingAllocator allocator;
        EXPECT_EQ(vexa::CollectFeatureChainResources(pHead, apOut, &allocator), c.count);
        for (std::size_t i = 0; i < vexa::kMaxFeatureChainBlocks; ++i)
            EXPECT_EQ(apOut[i], i < c.stored.size() ? &blocks[c.stored[i]] : nullptr) << i;
        vexa::DestroyFeatureChain(pHead);
    }
}

TEST_F(FeatureChainTest, FindHashesTheNameOnceAndAnswersTheFirstMatch)
{
    ShaderFeatureComponent* const pHead = Chain(3);
    EXPECT_EQ(vexa::FindFeatureComponent(pHead, ""), nullptr);
    EXPECT_EQ(m_nodes[2]->m_nLastHash, 0u) << "the empty name passes hash 0";
    EXPECT_EQ(vexa::FindFeatureComponent(pHead, nullptr), nullptr);
    EXPECT_EQ(m_nodes[0]->m_nLastHash, 0u);

    m_nodes[1]->m_bMatch = true;
    m_nodes[2]->m_bMatch = true;
    m_log.clear();
    EXPECT_EQ(vexa::FindFeatureComponent(pHead, "ab"), pHead->m_pNext);
    EXPECT_EQ(m_log, (Log{"c0.match:ab", "c1.match:ab"}));
    EXPECT_EQ(m_nodes[0]->m_nLastHash, 97u * 27 + 98);
    vexa::DestroyFeatureChain(pHead);
}

TEST_F(FeatureChainTest, LinkingAppendsEachComponentsNodeToTheChain)
{
    const vexa::ShaderParameterNameTable classNode{}, nodeA{}, nodeC{};
    ShaderFeatureComponent* const pHead = Chain(3);
    m_nodes[0]->m_pOwnNode = &nodeA;
    m_nodes[2]->m_pOwnNode = &nodeC; // c1 has no rows: passes its argument on
    EXPECT_EQ(vexa::LinkFeatureChainNodes(pHead, &classNode), &nodeC);
    EXPECT_EQ(m_nodes[0]->m_pLinkedAfter, &classNode);
    EXPECT_EQ(m_nodes[1]->m_pLinkedAfter, &nodeA);
    EXPECT_EQ(m_nodes[2]->m_pLinkedAfter, &nodeA);
    vexa::DestroyFeatureChain(pHead);
}

// The chain over a stored archive: the archive's descriptors in table
// order, then the creator's extra ones, the archive handed to each node.
TEST_F(FeatureChainTest, AChainOverAnArchiveFollowsItsDescriptorTable)
{
    using namespace datawriters;
    CShaderArchiveWriter w;
    w.m_form = EShaderArchiveForm::kS2V1000; // the table offset moves on loading
    w.m_entries.push_back({-1, -1, 0});
    w.m_blocks.push_back({0, {{1, 0, 2, 0, "cDiff"}}});
    w.m_features.push_back({"EnvMap", 0, {{"Transform", 1}}});
    w.m_features.push_back({"Unknown", 2, {}});
    w.m_features.push_back({"AmbientOcc", 0, {{"Scaler", 1}}});
    const std::vector<std::uint8_t> bytes = w.Build();
    testsupport::CCountingAllocator allocator;
    vexa::ShaderArchive* const pArchive = gfxtest::LoadFixtureArchive(bytes, &allocator);
    ASSERT_NE(pArchive, nullptr);

    CountingNode& env = AddNode("EnvMap", 40);
    CountingNode& occ = AddNode("AmbientOcc", 32);
    CountingNode& extra = AddNode("Extra", 16);
    const std::vector<std::uint8_t> extraDescriptor = Descriptor("Extra");
    const std::uint8_t* const apExtra[] = {extraDescriptor.data()};
    ASSERT_TRUE(vexa::BuildFeatureChain(m_buffer, pArchive, 1, apExtra));

    vexa::FeatureDescriptorTable table;
    ASSERT_TRUE(vexa::GetFeatureDescriptorTable(pArchive, &table));
    EXPECT_EQ(env.m_pLastDescriptor, table.Descriptor(0));
    EXPECT_EQ(occ.m_pLastDescriptor, table.Descriptor(2));
    EXPECT_EQ(extra.m_pLastDescriptor, extraDescriptor.data());
    EXPECT_EQ(env.m_pLastArchive, pArchive);
    EXPECT_EQ(extra.m_pLastArchive, pArchive);

    ShaderFeatureComponent* const pHead = Head();
    EXPECT_EQ(reinterpret_cast<std::uint8_t*>(pHead->m_pNext), m_buffer + 48);
    EXPECT_EQ(reinterpret_cast<std::uint8_t*>(pHead->m_pNext->m_pNext), m_buffer + 80);
    // The base match of a real component reads the descriptor's name.
    EXPECT_TRUE(pHead->ShaderFeatureComponent::MatchName("EnvMap", featuretest::NameHash("EnvMap")));
    EXPECT_TRUE(
        pHead->m_pNext->ShaderFeatureComponent::MatchName("AmbientOcc", featuretest::NameHash("AmbientOcc")));
    vexa::DestroyFeatureChain(pHead);

    // A table that runs past the body builds nothing.
    std::vector<std::uint8_t> broken = bytes;
    datawriters::PatchArchiveWord(&broken, 112, 1000);
    vexa::CMemoryInputStream brokenStream;
    brokenStream.Open(broken.data(), 0, broken.size());
    vexa::ShaderArchive* const pBroken = vexa::ReadShaderArchive(&brokenStream, &allocator);
    ASSERT_NE(pBroken, nullptr);
    env.m_nConstructed = 0;
    EXPECT_FALSE(vexa::BuildFeatureChain(m_buffer, pBroken, 1, apExtra));
    EXPECT_EQ(env.m_nConstructed, 0);
    EXPECT_EQ(extra.m_nConstructed, 1) << "only by the good build";
    pBroken->Release();
    pArchive->Release();
}

} // namespace
