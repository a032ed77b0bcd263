#include "game/ai/nodes/GameNodeClassTable.h"
#include "game/ai/nodes/district/DistrictLeafNode.h"
#include "game/data/records/FootholdData.h"
#include "game/data/records/DistrictData.h"
#include "game/data/records/ForceData.h"
#include "game/data/world/GorvData.h"
#include "tests/support/AiNodeTestSupport.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

namespace {

using vexa::kBehaviorTreeFailure;
using vexa::kBehaviorTreeSuccess;
using worldbuild::HexIdAt;

// A district leaf of three words (K foothold, K integer, K foothold list):
// appends the foothold to the list and writes the integer (preset 7) plus
// the agent's force id into the foothold's evaluation value.
class CFrameProbeNode final : public CDistrictLeafNode<3> {
public:
    const char* GetName() const override { return "CFrameProbeNode"; }
    vexa::BehaviorTreeStatus Execute(vexa::BehaviorTreeInstance* pInstance, void* pAgent) override
    {
        CFootholdData* const pFoothold = RequiredRecord<CFootholdData>(pInstance, 0);
        if (!pFoothold) return kBehaviorTreeFailure;
        HeapPointerList* const pList = DistrictList(pInstance, 2, kHeapListFootholds);
        if (!pList) return kBehaviorTreeFailure;
        if (!pList->AppendToSharedList(pFoothold)) return kBehaviorTreeFailure;
        pFoothold->SetEvalValue(IntOr(pInstance, 1, 7) + 100 * district_frame::ForceIdOf(pInstance, pAgent));
        return kBehaviorTreeSuccess;
    }
};

class DistrictLeafNodeTest : public testsupport::CAiNodeFixture {
protected:
    void SetUp() override
    {
        CAiNodeFixture::SetUp();
        m_world.Force(3);
        m_pCity = &m_world.City(1, 3, HexIdAt(30, 30));
        m_pDistrict = m_world.Root().GetDistrict(3);
    }
    CCityData* m_pCity = nullptr;
    CDistrictData* m_pDistrict = nullptr;
};

TEST_F(DistrictLeafNodeTest, ReadsItsWordsGetsOrCreatesItsListAndKnowsItsDistrictAndForce)
{
    auto& node = MakeNode<CFrameProbeNode>({KeyWord("F"), KeyWord("N"), KeyWord("L")});
    SetPointer("F", m_pCity);
    ASSERT_EQ(node.Execute(m_pInstance, m_pDistrict), kBehaviorTreeSuccess);
    // The list was made under its key and recorded with the instance.
    ASSERT_NE(FindHeapList(Key("L"), kHeapListFootholds, m_pInstance), nullptr);
    EXPECT_EQ(Elements("L"), std::vector<void*>{m_pCity});
    // No integer under "N": the preset value stands.
    EXPECT_EQ(m_pCity->GetEvalValue(), 7 + 300);
    EXPECT_EQ(district_frame::DistrictOf(m_pInstance, m_pDistrict), m_pDistrict);

    SetInt("N", -4);
    ASSERT_EQ(node.Execute(m_pInstance, m_pDistrict), kBehaviorTreeSuccess);
    EXPECT_EQ(Elements("L"), (std::vector<void*>{m_pCity, m_pCity}));
    EXPECT_EQ(m_pCity->GetEvalValue(), -4 + 300);
}

TEST_F(DistrictLeafNodeTest, AMissingOrInvalidFirstEntryOrAKeyThatHoldsNoListFails)
{
    auto& node = MakeNode<CFrameProbeNode>({KeyWord("F"), KeyWord("N"), KeyWord("L")});
    EXPECT_EQ(node.Execute(m_pInstance, m_pDistrict), kBehaviorTreeFailure);
    SetPointer("F", nullptr);
    EXPECT_EQ(node.Execute(m_pInstance, m_pDistrict), kBehaviorTreeFailure);
    // A record stored under the list key is not read as a list.
    SetPointer("F", m_pCity);
    SetPointer("L", m_pDistrict);
    EXPECT_EQ(node.Execute(m_pInstance, m_pDistrict), kBehaviorTreeFailure);
    EXPECT_EQ(node.Execute(nullptr, m_pDistrict), kBehaviorTreeFailure);
}

TEST_F(DistrictLeafNodeTest, AShortBlockReadsTheMissingWordsAsZeroKeys)
{
    auto& node = MakeNode<CFrameProbeNode>({KeyWord("F")});
    EXPECT_EQ(node.GetParam(1), 0);
    EXPECT_EQ(node.GetParam(2), 0);
    SetPointer("F", m_pCity);
    // Key 0 is an ordinary key: the list is made under it.
    ASSERT_EQ(node.Execute(m_pInstance, m_pDistrict), kBehaviorTreeSuccess);
    EXPECT_NE(FindHeapList(0, kHeapListFootholds, m_pInstance), nullptr);
}

TEST(DistrictNodeClasses, TheFactoryNamesEveryDistrictClassLetterForLetter)
{
    const struct {
        std::uint32_t nId;
        const char* pszName;
    } classes[] = {
        {0x317c7f54, "CCautionArmyAddUniqueNode"},
        {0x6241b9ff, "CCautionArmyRemoveNode"},
        {0x050fbf24, "CCautionFootholdAddUniqueNode"},
        {0x8611ac4f, "CCautionFootholdRemoveNode"},
        {0xc1407d68, "CCautionTroopsAddNode"},
        {0x9ffa7c94, "CCautionTroopsClearNode"},
        {0xb331a3e6, "CCautionTroopsListAddNode"},
        {0x9c94a216, "CCautionTroopsListAddUniqueNode"},
        {0x25f8e49e, "CCautionTroopsListDedupeNode"},
        {0x2130d8ab, "CCautionTroopsListRemoveNullUnit"},
        {0xdf1b4f83, "CCautionTroopsRemoveNode"},
        {0xa7e276a9, "CCautionTroopsSortNode"},
        {0x6bf6a84f, "CCautionTroopsUpdateStatusNode"},
        {0xd4b115ce, "CSetCautionTroopsEvaluationNode"},
        {0xb0085ea5, "CDefendFootholdAddUniqueNode"},
        {0x27cea01a, "CDefendFootholdRemoveNode"},
        {0x6a4f6b51, "CCommandExecutionEmployNode"},
        {0x2a432f0e, "CCommandExecutionGovernmentNode"},
        {0xd75d0097, "CCommandExecutionMerchantNode"},
        {0x01ae782e, "CCommandExecutionMoveNode"},
        {0xdc9908b1, "CCommandExecutionPrizeNode"},
        {0xa8131535, "CDomesticOfficerSetNode"},
        {0x36aad44f, "CDomesticOfficerRemoveNode"},
        {0x16bf303f, "CRecruitOfficerSetNode"},
        {0xd10625e5, "CRecruitOfficerRemoveNode"},
        {0x5733c979, "CTrainingOfficerSetNode"},
        {0xe5cb8893, "CTrainingOfficerRemoveNode"},
        {0xc48bfb68, "CCommandAreaTryGetDepartureNode"},
        {0x5de944ee, "CDepartureNode"},
        {0x6749dcb8, "CDepartureTransportNode"},
        {0xd6821309, "CDepartureTroopsCreateNode"},
        {0x412b972e, "CGetUnusedTroopsIndexNode"},
        {0xbdc29194, "CGetCandidateFacilityListNode"},
        {0xe90ef890, "CGetFacilityCandidateHexListNode"},
        {0xf523ad06, "CGetMyselfDistrictNode"},
        {0x7b9d3e14, "CGetMyselfDistrictInfoNode"},
        {0xa67458aa, "CSetDistrictEvaluationNode"},
        {0x9cf455ea, "CDistrictSetPurposeNode"},
        {0xbb9523fe, "CDistrictListAddTacticsNode"},
        {0xab40fc49, "CSetOrderListNode"},
        {0xb6ffa11b, "CCommandFootholdAttackDepatureNode"},
        {0xbf3a68e1, "CCommandFrontFootholdTransportDepatureNode"},
        {0x28f35a4a, "CCommandTransportDepatureNode"},
        {0x9c3384c2, "CCommandAreaOccupyDepatureNode"},
    };
    static_assert(std::size(classes) == 44);
    for (const auto& c : classes) {
        const SGameNodeClass* const pEntry = FindGameNodeClass(c.nId);
        ASSERT_NE(pEntry, nullptr) << c.pszName;
        EXPECT_EQ(std::string(pEntry->m_pszName), c.pszName);
    }
}

} // namespace
