// The force tree's diplomatic missions: the reserves a stock offer must
// leave, the captives of a prisoner return, the addressed force's commands,
// and the offer that makes an alliance acceptable.

#include "game/ai/nodes/force/DiplomacyCommandNodes.h"
#include "game/data/archive/WorldData.h"
#include "game/data/records/FootholdData.h"
#include "game/data/records/ItemData.h"
#include "game/data/world/ProposalTerms.h"
#include "game/rules/orders/CmdActionKinds.h"
#include "tests/game/ai/nodes/force/ForceCommandTest.h"

#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <vector>

namespace {

using vexa::kBehaviorTreeFailure;
using vexa::kBehaviorTreeSuccess;

// A reserve that is left off the blackboard.
constexpr int kAbsent = INT_MIN;

class DiplomacyNodeTest : public forcetest::CForceCommandTest {
protected:
    void SetUp() override
    {
        CForceCommandTest::SetUp();
        Rebuild();
    }

    // A fresh world with the two forces; the mission inputs on the board.
    void Rebuild()
    {
        m_world.ResetWorld();
        m_pForce = &m_world.Force(kOwnForce).Record();
        BuildTwoForces();
        SetPointer("Addressed", &Other());
        SetPointer("Envoy", &Officer());
        SetPointer("Own", m_pForce);
    }

    void SetOptionalInt(const char* pszName, int nValue)
    {
        Board().RemoveByName(pszName);
        if (nValue != kAbsent) SetInt(pszName, nValue);
    }

    CCityData& Seat() const { return *Root().GetCity(kOwnCity); }

    // The one diplomacy mission of the kind, or null.
    CCmdActionDiplomacy* Mission(int nKind) const
    {
        const std::vector<CCmdAction*> actions = Actions(nKind);
        return actions.size() == 1 ? dynamic_cast<CCmdActionDiplomacy*>(actions[0]) : nullptr;
    }

    // An item held by the person, with its grade and whether it may be given.
    CItemData& HeldItem(int nId, const CPersonData& holder, int nGrade, bool bGive)
    {
        CItemData& item = *Root().GetItem(nId);
        EXPECT_TRUE(CItemData::SetHolder(&item, holder.GetPersonId(), 0, CItemData::kHeldByPerson, false));
        item.SetGrade(nGrade);
        item.SetByteE(bGive ? CItemData::kGiveFlag : 0);
        return item;
    }
};

TEST_F(DiplomacyNodeTest, GoodwillLeavesMoreThanTheReserveOfTheStockItOffers)
{
    struct Case {
        const char* m_pszName;
        int m_nMode;
        int m_nAmount;
        int m_nGold;
        int m_nFood;
        int m_nStockReserve;
        int m_nSecondReserve;
        bool m_bIssued;
    };
    const Case cases[] = {
        {"1000 - 300 is not above 700", 0, 300, 1000, 0, 700, kAbsent, false},
        {"1000 - 300 is above 699", 0, 300, 1000, 0, 699, kAbsent, true},
        {"the second stock's reserve does not count", 0, 300, 1000, 0, 0, 5000, true},
        {"no reserve reads 0", 0, 999, 1000, 0, kAbsent, kAbsent, true},
        {"nothing left over", 0, 1000, 1000, 0, kAbsent, kAbsent, false},
        {"second stock below its reserve", 1, 300, 0, 1000, kAbsent, 700, false},
        {"second stock above its reserve", 1, 300, 0, 1000, 5000, 699, true},
        {"another mode offers the second stock", 7, 300, 5000, 1000, kAbsent, 699, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.m_pszName);
        Rebuild();
        Seat().SetGold(c.m_nGold);
        Seat().SetFood(c.m_nFood);
        SetInt("Mode", c.m_nMode);
        SetInt("Offer", c.m_nAmount);
        SetOptionalInt("StockReserve", c.m_nStockReserve);
        SetOptionalInt("SecondReserve", c.m_nSecondReserve);
        auto& node = MakeNode<CCommandExecutionGoodwillNode>(
            {KeyWord("Addressed"), KeyWord("Envoy"), KeyWord("Mode"), KeyWord("Offer"),
             KeyWord("StockReserve"), KeyWord("SecondReserve")});
        EXPECT_EQ(RunAsForce(node), c.m_bIssued ? kBehaviorTreeSuccess : kBehaviorTreeFailure);
        const CCmdActionDiplomacy* const pMission = Mission(4);
        ASSERT_EQ(pMission != nullptr, c.m_bIssued);
        if (!pMission) continue;
        EXPECT_EQ(pMission->GetTargetForceId(), kOtherForce);
        EXPECT_EQ(pMission->GetGiftGold(), c.m_nMode == 0 ? c.m_nAmount : 0);
        EXPECT_EQ(pMission->GetGiftFood(), c.m_nMode == 0 ? 0 : c.m_nAmount);
    }
}

TEST_F(DiplomacyNodeTest, GoodwillOffersAnItemAndFailsOnMissingOrInvalidInputs)
{
    const CItemData* pItem = Root().GetItem(7);
    auto& node = MakeNode<CCommandExecutionGoodwillNode>(
        {KeyWord("Addressed"), KeyWord("Envoy"), KeyWord("Mode"), KeyWord("Offer")});

    for (const char* pszKey : {"Addressed", "Envoy", "Mode", "Offer"}) {
        SCOPED_TRACE(pszKey);
        Rebuild();
        SetInt("Mode", 2);
        SetPointer("Offer", &HeldItem(7, Ruler(), 3, true));
        Board().RemoveByName(pszKey);
        EXPECT_EQ(RunAsForce(node), kBehaviorTreeFailure);
        EXPECT_TRUE(Actions(4).empty());
    }
    Rebuild();
    SetInt("Mode", 2);
    SetPointer("Offer", &HeldItem(7, Ruler(), 3, true));
    SetPointer("Envoy", Root().FindPerson(0));
    EXPECT_EQ(RunAsForce(node), kBehaviorTreeFailure) << "envoy not valid";

    // A record that is no item is no gift: the request is incomplete and
    // nothing leaves, yet the node has handed it over.
    SetPointer("Envoy", &Officer());
    SetPointer("Offer", &Other());
    EXPECT_EQ(RunAsForce(node), kBehaviorTreeSuccess);
    EXPECT_TRUE(Actions(4).empty());

    SetPointer("Offer", pItem);
    EXPECT_EQ(RunAsForce(node), kBehaviorTreeSuccess);
    ASSERT_NE(Mission(4), nullptr);
    EXPECT_EQ(Mission(4)->GetGiftItemId(), 7);
}

TEST_F(DiplomacyNodeTest, AllianceCarriesItsTermAndAnnulmentGoesToTheThirdWord)
{
    Seat().SetGold(2000);
    SetInt("Mode", 0);
    SetInt("Offer", 500);
    auto& alliance = MakeNode<CCommandExecutionAllianceNode>(
        {KeyWord("Addressed"), KeyWord("Envoy"), KeyWord("Mode"), KeyWord("Offer"), 12});
    Board().RemoveByName("Offer");
    EXPECT_EQ(RunAsForce(alliance), kBehaviorTreeFailure) << "the offer cannot be read";
    SetInt("Offer", 500);
    EXPECT_EQ(RunAsForce(alliance), kBehaviorTreeSuccess);
    ASSERT_NE(Mission(5), nullptr);
    EXPECT_EQ(Mission(5)->GetExtraByte(), 12);
    EXPECT_EQ(Mission(5)->GetGiftGold(), 500);

    Rebuild();
    auto& annul =
        MakeNode<CCommandExecutionAnnulNode>({KeyWord("Own"), KeyWord("Envoy"), KeyWord("Addressed")});
    SetPointer("Own", Root().GetForce(0));
    EXPECT_EQ(RunAsForce(annul), kBehaviorTreeFailure) << "own force not valid";
    Board().RemoveByName("Own");
    EXPECT_EQ(RunAsForce(annul), kBehaviorTreeFailure) << "own force missing";
    SetPointer("Own", m_pForce);
    EXPECT_EQ(RunAsForce(annul), kBehaviorTreeSuccess);
    ASSERT_NE(Mission(6), nullptr);
    EXPECT_EQ(Mission(6)->GetTargetForceId(), kOtherForce);
}

TEST_F(DiplomacyNodeTest, PrisonerReturnOffersTheCaptivesOfTheList)
{
    struct Case {
        const char* m_pszName;
        int m_nCaptives;
        int m_nOthers;
        int m_nAddressedCommands;
        vexa::BehaviorTreeStatus m_eStatus;
        int m_nOffered; // -1: no mission
    };
    const Case cases[] = {
        {"no captive in the list", 0, 2, 10, kBehaviorTreeFailure, -1},
        {"two captives and an officer", 2, 1, 10, kBehaviorTreeSuccess, 2},
        {"four captives: no order, yet Success", 4, 0, 10, kBehaviorTreeSuccess, -1},
        {"the addressed main district has no command", 1, 0, 0, kBehaviorTreeFailure, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.m_pszName);
        Rebuild();
        District(kOtherForce).SetPoints(c.m_nAddressedCommands);
        auto* const pList =
            static_cast<HeapPointerList*>(GetOrCreateHeapList(Key("Persons"), kHeapListPersons, m_pInstance));
        ASSERT_NE(pList, nullptr);
        pList->ClearSharedList();
        for (int n = 0; n < c.m_nOthers; ++n)
            pList->AppendToSharedList(&m_world.Officer(40 + n, 40 + n, kOwnForce, kOwnCity));
        for (int n = 0; n < c.m_nCaptives; ++n) {
            CPersonData& captive = m_world.Officer(30 + n, 30 + n, kOtherForce, kOwnCity);
            captive.SetStatus(person_status::kCaptive);
            pList->AppendToSharedList(&captive);
        }
        SetInt("Amount", 0);
        auto& node = MakeNode<CCommandExecutionPrisonerReturnNode>(
            {KeyWord("Addressed"), KeyWord("Envoy"), KeyWord("Amount"), KeyWord("Persons")});
        EXPECT_EQ(RunAsForce(node), c.m_eStatus);
        const CCmdActionDiplomacy* const pMission = Mission(8);
        ASSERT_EQ(pMission != nullptr, c.m_nOffered >= 0);
        if (!pMission) continue;
        qlib::ptr_list<CPersonData*> offered;
        EXPECT_EQ(pMission->GetPrisoners(offered), c.m_nOffered);
    }
    Rebuild();
    SetInt("Amount", 0);
    auto& node = MakeNode<CCommandExecutionPrisonerReturnNode>(
        {KeyWord("Addressed"), KeyWord("Envoy"), KeyWord("Amount"), KeyWord("Persons")});
    EXPECT_EQ(RunAsForce(node), kBehaviorTreeFailure) << "no list key";
    SetPointer("Persons", nullptr);
    EXPECT_EQ(RunAsForce(node), kBehaviorTreeFailure) << "a null list offers nobody";
}

TEST_F(DiplomacyNodeTest, AttackRequestNeedsACommandOfTheAddressedMainDistrictAndAValidTarget)
{
    Seat().SetGold(2000);
    SetInt("Mode", 0);
    SetInt("Offer", 300);
    SetPointer("Target", Root().GetCity(4)); // not in the world: not valid
    auto& node = MakeNode<CCommandExecutionAttackRequestNode>(
        {KeyWord("Addressed"), KeyWord("Envoy"), KeyWord("Mode"), KeyWord("Offer"), KeyWord("Target")});
    EXPECT_EQ(RunAsForce(node), kBehaviorTreeFailure) << "target not valid";
    CCityData& target = m_world.City(4, kOwnForce, worldbuild::HexIdAt(5, 5));
    SetPointer("Target", &target);
    District(kOtherForce).SetPoints(0);
    EXPECT_EQ(RunAsForce(node), kBehaviorTreeFailure) << "no command left";
    EXPECT_TRUE(Actions(9).empty());
    District(kOtherForce).SetPoints(1);
    EXPECT_EQ(RunAsForce(node), kBehaviorTreeSuccess);
    ASSERT_NE(Mission(9), nullptr);
    EXPECT_EQ(Mission(9)->GetGiftGold(), 300);
}

TEST_F(DiplomacyNodeTest, AllianceBetweenComputerForcesCostsAThousandOfTheStock)
{
    struct Case {
        int m_nGold;
        int m_nReserve;
        bool m_bOffered;
    };
    const Case cases[] = {{1000, kAbsent, false},
                          {1001, kAbsent, true},
                          {1500, 500, false},
                          {1501, 500, true},
                          {999, -5000, false}};
    auto& node = MakeNode<CAllianceSuccessConditionNode>({KeyWord("Addressed"), KeyWord("Envoy"),
                                                          KeyWord("Mode"), KeyWord("Out"), 5,
                                                          KeyWord("StockReserve"), KeyWord("SecondReserve")});
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.m_nGold << " reserve " << c.m_nReserve);
        Seat().SetGold(c.m_nGold);
        SetInt("Mode", 1); // the mode does not matter between computer forces
        SetOptionalInt("StockReserve", c.m_nReserve);
        Board().RemoveByName("Out");
        EXPECT_EQ(RunAsForce(node), c.m_bOffered ? kBehaviorTreeSuccess : kBehaviorTreeFailure);
        std::int32_t nOffer = 0;
        EXPECT_EQ(GetInt("Out", nOffer), c.m_bOffered);
        EXPECT_EQ(nOffer, c.m_bOffered ? 1000 : 0);
    }
}

TEST_F(DiplomacyNodeTest, AllianceTowardsThePlayerOffersWhatReachesTheProposalsValue)
{
    m_world.SetPlayerForce(kOtherForce);
    // e: the city-ratio term with the tuning value 5 (one city each).
    const int nTerm = ProposalTermCityRatio(m_pForce, &Officer(), &Other(), 5);
    ASSERT_GE(nTerm, 4000);
    const int nSecondOffer = nTerm / 10 * 50;
    ASSERT_GE(Seat().GetFoodCap(), nSecondOffer + 5000);
    ASSERT_GE(Seat().GetGoldCap(), nTerm + 1000);

    struct Case {
        const char* m_pszName;
        int m_nMode;
        int m_nGold;
        int m_nFood;
        int m_nReserve;
        bool m_bOffered;
        int m_nOffer;
    };
    const Case cases[] = {
        {"stock: the whole stock score", 0, nTerm + 1000, 0, 999, true, nTerm + 1000},
        {"stock: the reserve is not left", 0, nTerm + 1000, 0, 1000, false, 0},
        // A negative reserve leaves only the score against e to refuse.
        {"stock: the score stays below e", 0, nTerm - 1, 0, -5, false, 0},
        {"second stock: (e / 10) x 50", 1, 0, nSecondOffer + 5000, 4999, true, nSecondOffer},
        {"second stock: the reserve is not left", 1, 0, nSecondOffer + 5000, 5000, false, 0},
        {"second stock: its score stays below e", 1, 0, nTerm * 5 - 1, -100000, false, 0},
        {"another mode", 3, nTerm + 1000, nSecondOffer + 5000, kAbsent, false, 0},
    };
    auto& node = MakeNode<CAllianceSuccessConditionNode>({KeyWord("Addressed"), KeyWord("Envoy"),
                                                          KeyWord("Mode"), KeyWord("Out"), 5,
                                                          KeyWord("StockReserve"), KeyWord("SecondReserve")});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.m_pszName);
        Seat().SetGold(c.m_nGold);
        Seat().SetFood(c.m_nFood);
        SetInt("Mode", c.m_nMode);
        SetOptionalInt(c.m_nMode == 0 ? "StockReserve" : "SecondReserve", c.m_nReserve);
        Board().RemoveByName("Out");
        EXPECT_EQ(RunAsForce(node), c.m_bOffered ? kBehaviorTreeSuccess : kBehaviorTreeFailure);
        std::int32_t nOffer = 0;
        EXPECT_EQ(GetInt("Out", nOffer), c.m_bOffered);
        EXPECT_EQ(nOffer, c.m_nOffer);
    }
}

TEST_F(DiplomacyNodeTest, AllianceTowardsThePlayerOffersAnItemWorthTheProposal)
{
    m_world.SetPlayerForce(kOtherForce);
    const int nTerm = ProposalTermCityRatio(m_pForce, &Officer(), &Other(), 5);
    const int nGrade = nTerm / 400 + 1; // an item of this grade reaches e
    SetInt("Mode", 2);
    auto& node = MakeNode<CAllianceSuccessConditionNode>(
        {KeyWord("Addressed"), KeyWord("Envoy"), KeyWord("Mode"), KeyWord("Out"), 5});
    EXPECT_EQ(RunAsForce(node), kBehaviorTreeFailure) << "no item to offer";

    CItemData& own = HeldItem(7, Ruler(), nGrade, true);
    EXPECT_EQ(RunAsForce(node), kBehaviorTreeSuccess);
    EXPECT_EQ(GetPointer("Out"), &own);

    // Among the addressed ruler's items the last giftable one worth e wins.
    CPersonData& player = *Other().GetRuler();
    CItemData& worth = HeldItem(8, player, nGrade, true);
    HeldItem(9, player, 1, true);            // worth less than e
    HeldItem(10, player, nGrade + 5, false); // not to be given
    EXPECT_EQ(RunAsForce(node), kBehaviorTreeSuccess);
    EXPECT_EQ(GetPointer("Out"), &worth);
}

} // namespace
