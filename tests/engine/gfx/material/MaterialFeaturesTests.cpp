// Material feature registry and component base: the registry's hash order
// with equal hashes side by side, look-ups that stop at the first larger
// hash, re-registration without a loop, the once-only registrar under
// threads, and the base component's answers.

#include "engine/gfx/device/ShaderArchive.h"
#include "engine/gfx/material/MaterialFeatures.h"
#include "tests/engine/gfx/material/FeatureTestSupport.h"

#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

namespace {

using featuretest::CountingNode;
using featuretest::Descriptor;
using vexa::MaterialFeatureNode;

// The registered names in registry order.
std::vector<std::string> RegistryNames()
{
    std::vector<std::string> names;
    for (const MaterialFeatureNode* p = vexa::FirstMaterialFeatureNode(); p; p = p->m_pNext)
        names.push_back(p->m_pszName);
    return names;
}

class MaterialFeatureRegistry : public ::testing::Test {
protected:
    void TearDown() override { EXPECT_TRUE(RegistryNames().empty()) << "every node leaves the registry"; }
    std::vector<std::string> m_log;
};

TEST_F(MaterialFeatureRegistry, NamesHashAsTheArchiveDoes)
{
    struct Case {
        const char* name;
        std::uint32_t hash;
    };
    const Case cases[] = {
        {"", 0},
        {"a", 97},
        {"ab", 97 * 27 + 98},
        {"\xE9", 0xFFFFFFFFu - 22}, // a byte of 0x80 or above adds a negative number
    };
    for (const Case& c : cases) {
        CountingNode node(&m_log, "n", 32);
        vexa::RegisterMaterialFeatureNode(&node, c.name);
        EXPECT_EQ(node.m_nNameHash, c.hash) << c.name;
    }
}

TEST_F(MaterialFeatureRegistry, NodesStaySortedByHashWithTheLatestNamesakeFirst)
{
    // "ab" and "bG" hash alike (2717); "\xE9" is the largest, "" the smallest.
    CountingNode big(&m_log, "big", 32), ab(&m_log, "ab", 32), bg(&m_log, "bG", 32),
        empty(&m_log, "empty", 32), a(&m_log, "a", 32);
    vexa::RegisterMaterialFeatureNode(&big, "\xE9");
    vexa::RegisterMaterialFeatureNode(&ab, "ab");
    vexa::RegisterMaterialFeatureNode(&a, "a");
    vexa::RegisterMaterialFeatureNode(&bg, "bG");
    vexa::RegisterMaterialFeatureNode(&empty, "");
    EXPECT_EQ(RegistryNames(), (std::vector<std::string>{"", "a", "bG", "ab", "\xE9"}));

    // Each descriptor finds the node with its exact name past a namesake.
    EXPECT_EQ(vexa::FindMaterialFeatureNode(Descriptor("ab").data()), &ab);
    EXPECT_EQ(vexa::FindMaterialFeatureNode(Descriptor("bG").data()), &bg);
    EXPECT_EQ(vexa::FindMaterialFeatureNode(Descriptor("").data()), &empty);
    EXPECT_EQ(vexa::FindMaterialFeatureNode(Descriptor("\xE9").data()), &big);

    vexa::UnlinkMaterialFeatureNode(&bg);
    EXPECT_EQ(RegistryNames(), (std::vector<std::string>{"", "a", "ab", "\xE9"}));
    vexa::UnlinkMaterialFeatureNode(&bg); // not registered: nothing happens
    EXPECT_EQ(RegistryNames().size(), 4u);
}

TEST_F(MaterialFeatureRegistry, LookUpsThatFindNothing)
{
    CountingNode ab(&m_log, "ab", 32), c(&m_log, "c", 32);
    vexa::RegisterMaterialFeatureNode(&ab, "ab");
    vexa::RegisterMaterialFeatureNode(&c, "c");
    // Below every hash; equal hash but another name; a hash between two nodes;
    // above every hash; a stored hash that is not the name's.
    std::vector<std::uint8_t> wrongHash = Descriptor("ab");
    wrongHash[0] ^= 1;
    const std::vector<std::vector<std::uint8_t>> misses = {Descriptor(""), Descriptor("bG"), Descriptor("d"),
                                                           Descriptor("zz"), wrongHash};
    for (const auto& descriptor : misses)
        EXPECT_EQ(vexa::FindMaterialFeatureNode(descriptor.data()), nullptr);
    EXPECT_EQ(vexa::FindMaterialFeatureNode(Descriptor("c").data()), &c);
}

TEST_F(MaterialFeatureRegistry, RegisteringANodeAgainMovesItInsteadOfLinkingItTwice)
{
    CountingNode a(&m_log, "a", 32), b(&m_log, "b", 32);
    vexa::RegisterMaterialFeatureNode(&a, "a");
    vexa::RegisterMaterialFeatureNode(&b, "b");
    vexa::RegisterMaterialFeatureNode(&a, "a");
    EXPECT_EQ(RegistryNames(), (std::vector<std::string>{"a", "b"}));
    vexa::RegisterMaterialFeatureNode(&a, "z"); // renamed: moves behind "b"
    EXPECT_EQ(RegistryNames(), (std::vector<std::string>{"b", "z"}));
}

TEST_F(MaterialFeatureRegistry, DestroyUnlinksAndFreesOnlyWhenAsked)
{
    CountingNode kept(&m_log, "kept", 32);
    vexa::RegisterMaterialFeatureNode(&kept, "kept");
    kept.Destroy(0);
    EXPECT_TRUE(RegistryNames().empty());

    auto* const pHeap = new CountingNode(&m_log, "heap", 32);
    vexa::RegisterMaterialFeatureNode(pHeap, "heap");
    pHeap->Destroy(1); // the sanitizer build reports a leak when this does not free
    EXPECT_TRUE(RegistryNames().empty());
}

TEST_F(MaterialFeatureRegistry, NodeOperationsForwardAndDefault)
{
    CountingNode node(&m_log, "n", 48);
    const std::vector<std::uint8_t> descriptor = Descriptor("n");
    alignas(16) std::uint8_t memory[48];
    const auto* const pArchive = reinterpret_cast<const vexa::ShaderArchive*>(&node); // only passed along
    vexa::ShaderFeatureComponent* const p = node.CreateComponent(memory, descriptor.data(), pArchive);
    EXPECT_EQ(static_cast<void*>(p), static_cast<void*>(memory));
    EXPECT_EQ(node.m_pLastDescriptor, descriptor.data());
    EXPECT_EQ(node.m_pLastArchive, pArchive);
    p->Destroy(1);

    struct RowlessNode final : MaterialFeatureNode {
        std::uint32_t GetComponentSize(const std::uint8_t*) const override { return 0; }
        vexa::ShaderFeatureComponent* ConstructComponent(void*, const std::uint8_t*,
                                                         const vexa::ShaderArchive*) override
        {
            return nullptr;
        }
    } rowless;
    EXPECT_EQ(rowless.GetParameterCount(descriptor.data()), 0u);
}

struct OnceNode final : MaterialFeatureNode {
    OnceNode() { ++s_nConstructed; }
    std::uint32_t GetComponentSize(const std::uint8_t*) const override { return 32; }
    vexa::ShaderFeatureComponent* ConstructComponent(void* p, const std::uint8_t*,
                                                     const vexa::ShaderArchive*) override
    {
        return vexa::ConstructShaderFeatureComponentBase(p);
    }
    static inline std::atomic<int> s_nConstructed{0};
};

TEST_F(MaterialFeatureRegistry, TheRegistrarRegistersItsNodeOnceAcrossThreads)
{
    std::vector<std::thread> threads;
    std::vector<OnceNode*> results(8, nullptr);
    for (std::size_t i = 0; i < results.size(); ++i)
        threads.emplace_back(
            [&results, i] { results[i] = vexa::RegisterMaterialFeatureOnce<OnceNode>("Once"); });
    for (std::thread& t : threads) t.join();
    for (OnceNode* p : results) EXPECT_EQ(p, results[0]);
    EXPECT_EQ(OnceNode::s_nConstructed.load(), 1);
    EXPECT_EQ(RegistryNames(), (std::vector<std::string>{"Once"}));
    EXPECT_EQ(vexa::RegisterMaterialFeatureOnce<OnceNode>("Once"), results[0]);
    EXPECT_EQ(RegistryNames().size(), 1u);
    vexa::UnlinkMaterialFeatureNode(results[0]); // the static itself leaves at exit
}

TEST(ShaderFeatureComponentBase, BaseOperationsAnswerAsAComponentWithoutWork)
{
    alignas(16) std::uint8_t memory[32];
    std::memset(memory, 0xAB, sizeof memory);
    vexa::ShaderFeatureComponent* const p = vexa::ConstructShaderFeatureComponentBase(memory);
    EXPECT_EQ(p->m_pNext, nullptr);
    EXPECT_EQ(p->m_pDescriptor, nullptr);
    const auto* const pNode = reinterpret_cast<const vexa::ShaderParameterNameTable*>(memory + 8);
    EXPECT_EQ(p->LinkParameterNodes(pNode), pNode);
    EXPECT_EQ(p->LinkParameterNodes(nullptr), nullptr);
    EXPECT_EQ(p->CreateSharedParameterBlock(nullptr), nullptr);
    EXPECT_TRUE(p->Initialize(nullptr));
    EXPECT_TRUE(p->Bind(nullptr));
    EXPECT_TRUE(p->BindCompute(nullptr, nullptr));
    EXPECT_FALSE(p->MatchName("", 0)) << "no descriptor, no match";

    // The base match: stored hash first, then the name.
    const std::vector<std::uint8_t> descriptor = Descriptor("EnvMap", 0, {{"Transform", 1}});
    p->m_pDescriptor = descriptor.data();
    const std::uint32_t nHash = featuretest::NameHash("EnvMap");
    EXPECT_TRUE(p->MatchName("EnvMap", nHash));
    EXPECT_FALSE(p->MatchName("EnvMap", nHash + 1));
    EXPECT_FALSE(p->MatchName("EnvMaq", nHash)) << "equal hash, other name";
    EXPECT_FALSE(p->MatchName("EnvMa", nHash));
    p->Destroy(1);
}

} // namespace
