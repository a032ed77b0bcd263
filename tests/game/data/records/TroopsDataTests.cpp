#include "engine/platform/streams/MemoryStream.h"
#include "game/ai/AiManager.h"
#include "game/ai/BehaviorTreeInstance.h"
#include "game/ai/bt/BehaviorTreeInstance.h"
#include "game/app/startup/AppHooks.h"
#include "game/data/records/TroopsData.h"
#include "game/data/world/GorvData.h"
#include "game/data/world/RelationIterators.h"
#include "tests/game/data/WorldTestSupport.h"
#include "tests/support/AiManagerTestSupport.h"
#include "tests/support/ByteBuilder.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace {

using testsupport::CByteBuilder;
using worldtest::Bytes;
using worldtest::Read;
using worldtest::Write;

constexpr std::int32_t kSaveVersion = 26;
constexpr std::uint32_t kStamp = testsupport::kTestTroopsTreeStamp;

// A world with persons who lead army units, and an AI with a small troops
// tree, reached through the application's hooks (installed before the
// world exists and removed after it is gone).
class CTroopsTest : public worldtest::CWorldTest {
protected:
    void SetUp() override
    {
        InstallAppHooks();
        CWorldTest::SetUp();
        m_pAi = std::make_unique<testsupport::CTestAiManager>();
    }

    void TearDown() override
    {
        CWorldTest::TearDown(); // the world's reset unregisters every troops
        EXPECT_EQ(Ai().GetTroopsCount(), 0u);
        m_pAi.reset();
        RemoveAppHooks();
    }

    CAIManager& Ai() { return m_pAi->Get(); }
    // The root's runtime data of a troops instance: the index of its child.
    static vexa::SBTCompositeNodeRuntimeData* RootData(const vexa::BehaviorTreeInstance* pInstance)
    {
        return static_cast<vexa::SBTCompositeNodeRuntimeData*>(pInstance->PeekRuntimeData(pInstance->GetRoot()));
    }

    testsupport::CBehaviorTreeSystemScope m_system;
    std::unique_ptr<testsupport::CTestAiManager> m_pAi;

    // Person record nPosition carries person id 2000 + nPosition, serves
    // (status 2) in the district; district nDistrict belongs to the force.
    void MakeLeader(int nPosition, int nDistrict, int nForce)
    {
        CPersonData* const pPerson = Root().GetPersonAt(nPosition);
        pPerson->SetPersonId(2000 + nPosition);
        pPerson->SetStatus(2);
        pPerson->SetDistrictId(nDistrict);
        Root().GetDistrict(nDistrict)->SetForceId(nForce);
        Root().BuildPersonIdTable();
    }

    // Army unit nUnit, led by the person of record nLeader, in the troops,
    // appended to the world's army-unit list.
    CArmyUnitData* MakeUnit(int nUnit, int nLeader, int nTroops)
    {
        CArmyUnitData* const pUnit = Root().GetArmyUnit(nUnit);
        pUnit->SetUnitKind(1);
        pUnit->SetLeader(2000 + nLeader);
        pUnit->SetTroopsId(nTroops);
        Root().GetArmyUnitList().AppendToSharedList(pUnit);
        return pUnit;
    }

    std::vector<CArmyUnitData*> UnitsOf(const CTroopsData& troops)
    {
        std::vector<CArmyUnitData*> units;
        CTroopsArmyUnitIterator it;
        troops.BeginArmyUnits(it);
        CTroopsArmyUnitIterator end;
        troops.EndArmyUnits(end);
        for (; it != end; ++it) units.push_back(*it);
        return units;
    }

    CTroopsData& Troops(int nId) { return *Root().GetTroops(nId); }
};

TEST_F(CTroopsTest, UnitsAreWalkedInListOrderWithoutUnitsMarkedForAnnihilation)
{
    MakeLeader(1, 4, 2);
    CArmyUnitData* const pNine = MakeUnit(9, 1, 5);
    MakeUnit(3, 1, 6);
    CArmyUnitData* const pSeven = MakeUnit(7, 1, 5);
    CArmyUnitData* const pTwo = MakeUnit(2, 1, 5);
    CArmyUnitData* const pEight = MakeUnit(8, 1, 5);
    Root().GetAnnihilatedArmyUnitList().AppendToSharedList(pTwo);
    SAnnihilate queued;
    queued.m_pUnit = pEight;
    Root().GetAnnihilationQueue().Append(queued);

    EXPECT_EQ(UnitsOf(Troops(5)), (std::vector<CArmyUnitData*>{pNine, pSeven}));
    EXPECT_EQ(CountTroopsArmyUnits(Troops(5)), 2);
    qlib::ptr_list<CArmyUnitData*> list;
    list.AppendToSharedList(pTwo);
    EXPECT_EQ(Troops(5).GetArmyUnits(list), 2);
    EXPECT_EQ(*list.begin(), pNine) << "the list is emptied first";

    // Troops 0 and troops without units walk nothing, though units carry 0.
    MakeUnit(11, 1, 0);
    EXPECT_TRUE(UnitsOf(Troops(0)).empty());
    EXPECT_TRUE(UnitsOf(Troops(40)).empty());
}

TEST_F(CTroopsTest, ValidityDistrictAndForceFollowTheFirstUnitsLeader)
{
    MakeLeader(1, 4, 2);
    MakeLeader(2, 6, 3);
    MakeUnit(9, 2, 5);
    MakeUnit(3, 1, 5);
    EXPECT_TRUE(Troops(5).IsValid());
    EXPECT_EQ(Troops(5).GetDistrictId(), 6) << "the first unit of the list leads";
    EXPECT_EQ(Troops(5).GetDistrict(), Root().GetDistrict(6));
    EXPECT_EQ(Troops(5).GetForce(), Root().GetForce(3));
    EXPECT_EQ(GetTroopsDistrictForce(Troops(5)), 3);

    // The leader leaves service: the troops has no district and is invalid.
    Root().GetPersonAt(2)->SetStatus(0);
    EXPECT_EQ(Troops(5).GetDistrictId(), 0);
    EXPECT_FALSE(Troops(5).IsValid());
    EXPECT_EQ(Troops(5).GetForce(), Root().GetForce(0));

    // Troops 0 is never valid, even with a unit of its own.
    MakeUnit(4, 1, 0);
    EXPECT_FALSE(Troops(0).IsValid());
}

TEST_F(CTroopsTest, TroopsWhoseOnlyUnitIsMarkedForAnnihilationIsNotValid)
{
    MakeLeader(1, 4, 2);
    CArmyUnitData* const pUnit = MakeUnit(9, 1, 5);
    ASSERT_TRUE(Troops(5).IsValid());
    Root().GetAnnihilatedArmyUnitList().AppendToSharedList(pUnit);
    EXPECT_FALSE(Troops(5).IsValid());
    EXPECT_EQ(CountTroopsArmyUnits(Troops(5)), 0);
}

// Every stored troops field with a value of its own, without a behaviour.
void FillTroops(CTroopsData& troops)
{
    troops.SetWordA(0x1122);
    troops.SetByteA(0x33);
    troops.SetWordB(0x4455);
    troops.SetWordC(0x6677);
    for (int n = 0; n < CTroopsData::kWaypointCount; ++n) troops.SetWaypoint(n, 100 + n);
    troops.SetWordD(0x0809);
    troops.SetParentTroops(7);
    troops.SetByteB(9);
}

CByteBuilder TroopsBytes()
{
    CByteBuilder bytes;
    bytes.U16(0x1122).U8(0x33).U16(0x4455).U16(0x6677);
    for (int n = 0; n < CTroopsData::kWaypointCount; ++n) bytes.U16(static_cast<std::uint16_t>(100 + n));
    bytes.U16(0x0809).U16(7);
    return bytes;
}

TEST_F(CTroopsTest, StoredLayoutAndItsVersions)
{
    FillTroops(Troops(5));
    const Bytes image =
        Write(kSaveVersion, false, [&](ArchiveStream& s) { EXPECT_TRUE(Troops(5).SerializeState(s)); });
    EXPECT_EQ(image, TroopsBytes().U8(0).U32(kStamp).I32(2).Take()) << "36 bytes and the marker";

    const auto result =
        Read(image, kSaveVersion, false, [&](ArchiveStream& s) { Troops(6).SerializeState(s); });
    EXPECT_EQ(result.m_nErrors, 0);
    EXPECT_EQ(result.m_nLeft, 0u);
    EXPECT_EQ(Troops(6).GetWordA(), 0x1122);
    EXPECT_EQ(Troops(6).GetByteA(), 0x33);
    EXPECT_EQ(Troops(6).GetWordC(), 0x6677);
    EXPECT_EQ(Troops(6).GetWaypoint(9), 109);
    EXPECT_EQ(Troops(6).GetWordD(), 0x0809);
    EXPECT_EQ(Troops(6).GetParentTroops(), 7);
    EXPECT_EQ(Troops(6).GetByteB(), 0) << "byte B is not stored";
    EXPECT_EQ(Troops(6).GetBehavior(), nullptr);

    struct Case {
        std::int32_t nVersion;
        bool bScenario;
        std::size_t nBytes;
    };
    const Case cases[] = {
        {kSaveVersion, true, 0}, {20, false, 40}, {19, false, 36}, {12, false, 36}, {11, false, 7}};
    for (const Case& c : cases) {
        const Bytes written =
            Write(c.nVersion, c.bScenario, [&](ArchiveStream& s) { Troops(5).SerializeState(s); });
        EXPECT_EQ(written.size(), c.nBytes) << c.nVersion;
    }
}

TEST_F(CTroopsTest, ReadingVersion11RestoresOnlyTheFirstFourFields)
{
    const Bytes stored = CByteBuilder().U16(0x1122).U8(0x33).U16(0x4455).U16(0x6677).U16(0xEEEE).Take();
    const auto result =
        Read(stored, 11, false, [&](ArchiveStream& s) { EXPECT_TRUE(Troops(6).SerializeState(s)); });
    EXPECT_EQ(result.m_nLeft, 2u);
    EXPECT_EQ(Troops(6).GetWordB(), 0x4455);
    EXPECT_EQ(Troops(6).GetWordC(), 0x6677);
    EXPECT_EQ(Troops(6).GetWaypoint(0), 48400) << "the rest keeps the reset values";
    EXPECT_EQ(Troops(6).GetParentTroops(), 0);
}

TEST_F(CTroopsTest, BehaviourStateRoundTripsAndRegistersTheTroops)
{
    CAIManager& ai = Ai();
    ASSERT_EQ(ai.RegisterTroops(&Troops(5)), 1);
    EXPECT_EQ(ai.RegisterTroops(&Troops(5)), 0) << "registered once";
    vexa::BehaviorTreeInstance* const pInstance = Troops(5).GetBehavior();
    ASSERT_NE(pInstance, nullptr);
    RootData(pInstance)->m_nCurrent = 0; // the root is running its child
    FillTroops(Troops(5));

    const Bytes image =
        Write(kSaveVersion, false, [&](ArchiveStream& s) { EXPECT_TRUE(Troops(5).SerializeState(s)); });
    // The state is what the instance writes of itself, after its size.
    const std::uint32_t nStateSize = GetTroopsStateSize(*pInstance);
    ASSERT_GT(nStateSize, 0u);
    Bytes state(nStateSize, 0);
    vexa::CMemoryOutputStream output;
    output.Open(state.data(), 0, state.size());
    ASSERT_TRUE(SaveTroopsState(*pInstance, output));
    EXPECT_EQ(image, TroopsBytes().U8(1).U32(kStamp).I32(2).I32(static_cast<std::int32_t>(nStateSize)).Bytes(state).Take());

    const auto result =
        Read(image, kSaveVersion, false, [&](ArchiveStream& s) { EXPECT_TRUE(Troops(6).SerializeState(s)); });
    EXPECT_EQ(result.m_nLeft, 0u);
    ASSERT_NE(Troops(6).GetBehavior(), nullptr);
    EXPECT_NE(Troops(6).GetBehavior(), pInstance) << "an instance of its own";
    EXPECT_EQ(RootData(Troops(6).GetBehavior())->m_nCurrent, 0);
    EXPECT_EQ(ai.FindTroopsEntry(&Troops(6)), Troops(6).GetBehavior());

    // A reset hands the instance back to the AI, which releases it.
    Troops(6).Reset();
    EXPECT_EQ(Troops(6).GetBehavior(), nullptr);
    EXPECT_EQ(ai.FindTroopsEntry(&Troops(6)), nullptr);
    EXPECT_EQ(ai.GetTroopsCount(), 1u);
}

// A state written for another tree, or without the marker that vouches for
// it, is passed over by its size; the troops keeps no state from it.
TEST_F(CTroopsTest, BehaviourStateOfAnotherDefinitionIsSkipped)
{
    struct Case {
        const char* pszWhy;
        std::int32_t nVersion;
        std::uint32_t nStamp;
        std::int32_t nMarker; // -1: none stored
    };
    const Case cases[] = {
        {"other stamp", kSaveVersion, kStamp + 1, 2},
        {"other marker", kSaveVersion, kStamp, 3},
        {"no marker before version 20", 19, kStamp, -1},
    };
    for (const Case& c : cases) {
        CByteBuilder stored = TroopsBytes().U8(1).U32(c.nStamp);
        if (c.nMarker >= 0) stored.I32(c.nMarker);
        const Bytes bytes = stored.I32(5).Fill(0xAB, 5).U16(0xBEEF).Take();
        std::uint16_t nAfter = 0;
        const auto result = Read(bytes, c.nVersion, false, [&](ArchiveStream& s) {
            EXPECT_TRUE(Troops(6).SerializeState(s));
            s.Serialize(nAfter);
        });
        EXPECT_EQ(result.m_nErrors, 0) << c.pszWhy;
        EXPECT_EQ(nAfter, 0xBEEF) << c.pszWhy << ": the next record reads in step";
        EXPECT_EQ(Troops(6).GetBehavior(), nullptr) << c.pszWhy;
        EXPECT_EQ(Ai().GetTroopsCount(), 0u) << c.pszWhy;
    }
}

TEST_F(CTroopsTest, SkippedStateSizeIsBoundedByTheBytesLeft)
{
    for (const std::int32_t nSize : {6, -1, 0x7FFFFFFF}) {
        const Bytes bytes = TroopsBytes().U8(1).U32(kStamp + 1).I32(2).I32(nSize).Fill(0, 5).Take();
        const auto result = Read(bytes, kSaveVersion, false,
                                 [&](ArchiveStream& s) { EXPECT_FALSE(Troops(6).SerializeState(s)); });
        EXPECT_EQ(result.m_nErrors, 1) << nSize;
        EXPECT_EQ(result.m_nLeft, 5u) << nSize << ": nothing read past the size";
    }
}

TEST_F(CTroopsTest, WithoutATreeTheStoredStateIsPassedOver)
{
    Ai().SetAgentTrees({}); // the stamp is then 0
    const Bytes bytes = TroopsBytes().U8(1).U32(0).I32(2).I32(3).Fill(7, 3).Take();
    const auto result =
        Read(bytes, kSaveVersion, false, [&](ArchiveStream& s) { EXPECT_TRUE(Troops(6).SerializeState(s)); });
    EXPECT_EQ(result.m_nLeft, 0u);
    EXPECT_EQ(Troops(6).GetBehavior(), nullptr);
}

TEST_F(CTroopsTest, AnInstanceTheRecordHoldsIsReleasedEvenWhenNotRegistered)
{
    vexa::BehaviorTreeInstance* const pOwn = CreateTroopsInstance(m_pAi->TroopsTree());
    ASSERT_NE(pOwn, nullptr);
    Troops(8).SetBehavior(pOwn);
    Troops(8).Reset(); // ASan reports the instance if it is not destroyed
    EXPECT_EQ(Troops(8).GetBehavior(), nullptr);
}

// Caution troops.

TEST_F(CTroopsTest, CautionTroopsStoredLayout)
{
    CCautionTroopsData& entry = *Root().GetCautionTroops(3);
    entry.SetValueA(-5);
    entry.SetValueB(6);
    entry.SetTroopsId(12);
    entry.GetArmyUnits().AppendToSharedList(Root().GetArmyUnit(9));
    entry.GetArmyUnits().AppendToSharedList(Root().GetArmyUnit(4));
    entry.SetByte(0x77);
    entry.SetWordA(0x1234);
    entry.SetValueC(-7);
    entry.SetValueD(8);
    entry.SetWordB(0x5678);
    entry.SetValueE(99);
    const Bytes image =
        Write(kSaveVersion, false, [&](ArchiveStream& s) { EXPECT_TRUE(entry.SerializeState(s)); });
    const Bytes expected = CByteBuilder()
                               .I32(-5)
                               .I32(6)
                               .U16(12)
                               .I32(2)
                               .I32(9)
                               .I32(4)
                               .U8(0x77)
                               .U16(0x1234)
                               .I32(-7)
                               .I32(8)
                               .U16(0x5678)
                               .Take();
    EXPECT_EQ(image, expected) << "27 + 4 x 2 bytes";

    CCautionTroopsData& loaded = *Root().GetCautionTroops(4);
    loaded.GetArmyUnits().AppendToSharedList(Root().GetArmyUnit(1));
    Read(image, kSaveVersion, false, [&](ArchiveStream& s) { EXPECT_TRUE(loaded.SerializeState(s)); });
    std::vector<CArmyUnitData*> units(loaded.GetArmyUnits().begin(), loaded.GetArmyUnits().end());
    EXPECT_EQ(units, (std::vector<CArmyUnitData*>{Root().GetArmyUnit(9), Root().GetArmyUnit(4)}));
    EXPECT_EQ(loaded.GetValueC(), -7);
    EXPECT_EQ(loaded.GetWordB(), 0x5678);
    EXPECT_EQ(loaded.GetValueE(), 0) << "value E is not stored";
    EXPECT_TRUE(Write(kSaveVersion, true, [&](ArchiveStream& s) { entry.SerializeState(s); }).empty());

    // An id beyond the pool names unit 0.
    const Bytes far = CByteBuilder().I32(0).I32(0).U16(1).I32(1).I32(9999).Fill(0, 13).Take();
    Read(far, kSaveVersion, false, [&](ArchiveStream& s) { EXPECT_TRUE(loaded.SerializeState(s)); });
    ASSERT_EQ(loaded.GetArmyUnits().Size(), 1u);
    EXPECT_EQ(*loaded.GetArmyUnits().begin(), Root().GetArmyUnit(0));
}

// Every listed unit takes a node of the pool all pointer lists share; a
// damaged count must not drain it.
TEST_F(CTroopsTest, CautionTroopsUnitCountIsBoundedByTheBytesLeftAndBy500)
{
    struct Case {
        std::int32_t nCount;
        std::size_t nIdBytes;
        bool bAccepted;
    };
    const Case cases[] = {{500, 2000, true}, {501, 2004, false}, {10, 8, false}, {-1, 8, false}};
    for (const Case& c : cases) {
        CCautionTroopsData& entry = *Root().GetCautionTroops(5);
        entry.Reset();
        const std::uint64_t nNodesBefore = qlib::GetSharedListPool().GetNodesInUse();
        const Bytes bytes =
            CByteBuilder().I32(1).I32(2).U16(3).I32(c.nCount).Fill(1, c.nIdBytes).Fill(0, 13).Take();
        const auto result =
            Read(bytes, kSaveVersion, false, [&](ArchiveStream& s) { entry.SerializeState(s); });
        EXPECT_EQ(result.m_nErrors == 0, c.bAccepted) << c.nCount;
        EXPECT_EQ(entry.GetArmyUnits().Size(), c.bAccepted ? static_cast<std::uint64_t>(c.nCount) : 0u)
            << c.nCount;
        if (!c.bAccepted) {
            EXPECT_EQ(qlib::GetSharedListPool().GetNodesInUse(), nNodesBefore) << c.nCount;
        }
    }
    Root().GetCautionTroops(5)->Reset();
}

TEST_F(CTroopsTest, CautionTroopsValidityResetAndDistrict)
{
    MakeLeader(1, 4, 2);
    CCautionTroopsData& entry = *Root().GetCautionTroops(3);
    EXPECT_FALSE(entry.IsValid()) << "troops id 0: not in use";
    entry.SetTroopsId(8);
    EXPECT_TRUE(entry.IsValid());
    Root().GetCautionTroops(0)->SetTroopsId(8);
    EXPECT_FALSE(Root().GetCautionTroops(0)->IsValid());

    EXPECT_EQ(entry.GetDistrictId(), 0) << "no units";
    entry.GetArmyUnits().AppendToSharedList(MakeUnit(9, 1, 0));
    EXPECT_EQ(entry.GetDistrictId(), 4);
    EXPECT_EQ(entry.GetForceId(), 2);
    EXPECT_EQ(entry.GetForce(), Root().GetForce(2));

    entry.SetValueD(5);
    entry.SetByte(3);
    entry.Reset();
    EXPECT_FALSE(entry.IsValid());
    EXPECT_EQ(entry.GetValueD(), 0);
    EXPECT_EQ(entry.GetByte(), 0);
    EXPECT_TRUE(entry.GetArmyUnits().IsEmpty());
}

// Caution army units and campaigns.

TEST_F(CTroopsTest, CautionArmyUnitValidity)
{
    struct Case {
        int nEntry, nUnit, nFoothold;
        bool bValid;
    };
    const Case cases[] = {{1, 1, 1, true},  {1, 500, 61, true}, {1, 0, 5, false}, {1, 501, 5, false},
                          {1, 5, 0, false}, {1, 5, 62, false},  {0, 5, 5, false}};
    for (const Case& c : cases) {
        CCautionArmyUnitData& entry = *Root().GetCautionArmyUnit(c.nEntry);
        entry.SetArmyUnitId(c.nUnit);
        entry.SetFootholdId(c.nFoothold);
        EXPECT_EQ(entry.IsValid(), c.bValid) << c.nEntry << " " << c.nUnit << " " << c.nFoothold;
    }
    CCautionArmyUnitData& entry = *Root().GetCautionArmyUnit(1000);
    entry.SetArmyUnitId(0x0102);
    entry.SetFootholdId(0x0304);
    const Bytes image =
        Write(kSaveVersion, false, [&](ArchiveStream& s) { EXPECT_TRUE(entry.SerializeState(s)); });
    EXPECT_EQ(image, CByteBuilder().U16(0x0102).U16(0x0304).Take());
    entry.Reset();
    EXPECT_EQ(entry.GetArmyUnitId(), 0);
    EXPECT_EQ(entry.GetFootholdId(), 0);
    Read(image, kSaveVersion, false, [&](ArchiveStream& s) { EXPECT_TRUE(entry.SerializeState(s)); });
    EXPECT_EQ(entry.GetFootholdId(), 0x0304);
    entry.Clear();
    EXPECT_EQ(entry.GetFootholdId(), 0x0304) << "the record's slot Clear keeps a loaded entry";
    EXPECT_TRUE(Write(kSaveVersion, true, [&](ArchiveStream& s) { entry.SerializeState(s); }).empty());
}

TEST_F(CTroopsTest, CampaignDefaultsResetAndLayout)
{
    CCampaignData& campaign = *Root().GetCampaign(7);
    EXPECT_EQ(campaign.GetByteB(), 1);
    EXPECT_TRUE(campaign.IsValid());
    EXPECT_FALSE(Root().GetCampaign(0)->IsValid());

    const Bytes stored = CByteBuilder().U8(1).U16(0x0203).U8(4).U8(5).U8(6).Take();
    const auto result =
        Read(stored, kSaveVersion, false, [&](ArchiveStream& s) { EXPECT_TRUE(campaign.SerializeState(s)); });
    EXPECT_EQ(result.m_nLeft, 0u);
    EXPECT_EQ(campaign.GetWord(), 0x0203);
    EXPECT_EQ(campaign.GetByteD(), 6);
    EXPECT_EQ(Write(kSaveVersion, false, [&](ArchiveStream& s) { campaign.SerializeState(s); }), stored);

    campaign.Reset();
    EXPECT_EQ(Write(kSaveVersion, false, [&](ArchiveStream& s) { campaign.SerializeState(s); }),
              CByteBuilder().U8(0).U16(0).U8(1).U8(0).U8(0).Take());
    EXPECT_TRUE(Write(kSaveVersion, true, [&](ArchiveStream& s) { campaign.SerializeState(s); }).empty());
}

} // namespace
