// The troops nodes' runtime data: the exact saved form of every block, in
// both byte orders; ids turned back into records on load; and a Running plan
// carried through the troops instance's save and load.

#include "engine/platform/streams/MemoryStream.h"
#include "game/ai/BehaviorTreeInstance.h"
#include "game/ai/nodes/ParameterLeafNode.h"
#include "game/ai/nodes/troops/TroopsRuntimeData.h"
#include "game/data/records/MapData.h"
#include "game/data/world/GorvData.h"
#include "tests/support/AiNodeTestSupport.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

using vexa::CBehaviorTreeStream;
using vexa::S_BT_RUNTIME_DATA;

// One saved value: its width in bytes (1, 2 or 4) and its value.
struct SSaved {
    int m_nWidth;
    std::uint32_t m_nValue;
};

std::vector<std::uint8_t> Encode(const std::vector<SSaved>& values, bool bBigEndian)
{
    std::vector<std::uint8_t> bytes;
    for (const SSaved& saved : values)
        for (int i = 0; i < saved.m_nWidth; ++i) {
            const int nShift = 8 * (bBigEndian ? saved.m_nWidth - 1 - i : i);
            bytes.push_back(static_cast<std::uint8_t>(saved.m_nValue >> nShift));
        }
    return bytes;
}

SSaved Int(std::int32_t n)
{
    return {4, static_cast<std::uint32_t>(n)};
}
SSaved Half(std::uint16_t n)
{
    return {2, n};
}
SSaved Byte(std::uint8_t n)
{
    return {1, n};
}

struct SBlockDeleter {
    void operator()(S_BT_RUNTIME_DATA* p) const { delete p; }
};
using BlockRef = std::unique_ptr<S_BT_RUNTIME_DATA, SBlockDeleter>;

template <class T> BlockRef Made()
{
    BlockRef pBlock(CreateTroopsRuntimeData<T>(&vexa::GetBehaviorTreeAllocator().GetFixedAllocator()));
    if (pBlock) pBlock->OnCreate();
    return pBlock;
}

CAreaData* Area(int nId)
{
    return GetGorvData()->GetArea(nId);
}
CHexData* Hex(int nId)
{
    return GetGorvData()->GetHex(nId);
}

std::vector<std::uint8_t> Save(const S_BT_RUNTIME_DATA& block, bool bSwap, std::size_t nRoom, bool& bWhole)
{
    std::vector<std::uint8_t> buffer(nRoom);
    vexa::CMemoryOutputStream output;
    EXPECT_TRUE(output.Open(buffer.data(), 0, buffer.size()));
    CBehaviorTreeStream stream(&output, nullptr, bSwap);
    bWhole = block.Write(stream);
    buffer.resize(output.GetPosition());
    return buffer;
}

bool Load(S_BT_RUNTIME_DATA& block, const std::vector<std::uint8_t>& bytes, bool bSwap)
{
    vexa::CMemoryInputStream input;
    EXPECT_TRUE(input.Open(bytes.data(), 0, bytes.size()));
    CBehaviorTreeStream stream(nullptr, &input, bSwap);
    return block.Read(stream);
}

// A filled block of each kind and the values of its saved form.
struct SBlockCase {
    const char* m_pszName;
    std::function<BlockRef()> m_make;
    std::vector<SSaved> m_saved;
};

std::vector<SBlockCase> BlockCases()
{
    std::vector<SSaved> relaySaved = {Int(1), Int(12), Int(13), Byte(2), Int(30001), Byte(3), Int(4321)};
    for (const int nId : {40, 41}) relaySaved.push_back(Int(nId));
    for (int i = 2; i < 10; ++i) relaySaved.push_back(Int(0));
    relaySaved.push_back(Byte(1));
    relaySaved.push_back(Byte(0x81));

    return {
        {"RelayAreaAttack",
         [] {
             BlockRef p = Made<SBTAttackFootholdRelayAreaAttack>();
             auto& b = static_cast<SBTAttackFootholdRelayAreaAttack&>(*p);
             b.m_nStarted = 1;
             b.m_pCurrentArea = Area(12);
             b.m_pNextArea = Area(13);
             b.m_nConstructionState = 2;
             b.m_nConstructionHex = 30001;
             b.m_nEngagementState = 3;
             b.m_nEngagedLeaderId = 4321;
             b.m_offRouteAreas.AppendToSharedList(Area(40));
             b.m_offRouteAreas.AppendToSharedList(Area(41));
             b.m_nConstructionFlag = 1;
             b.m_nEngagementFlag = 0x81;
             return p;
         },
         relaySaved},
        {"AreaAttack",
         [] {
             BlockRef p = Made<SBTExecuteAreaAttackNodeRuntimeData>();
             auto& b = static_cast<SBTExecuteAreaAttackNodeRuntimeData&>(*p);
             b.m_nStarted = -2;
             b.m_pCurrentArea = Area(500);
             return p;
         },
         {Int(-2), Int(500), Int(0)}},
        {"AreaOccupy",
         [] {
             BlockRef p = Made<SBTExecuteAreaOccupyRuntimeData>();
             auto& b = static_cast<SBTExecuteAreaOccupyRuntimeData&>(*p);
             b.m_nStarted = 1;
             b.m_pCurrentArea = Area(2);
             b.m_pNextArea = Area(3);
             b.m_nConstructionState = 4;
             b.m_nConstructionFlag = 1;
             b.m_nConstructionHex = 1234;
             return p;
         },
         {Int(1), Int(2), Int(3), Byte(4), Int(1234), Byte(1)}},
        {"AttackAreaBuilding",
         [] {
             BlockRef p = Made<SBTExecuteAttackAreaBuildingRuntimeData>();
             auto& b = static_cast<SBTExecuteAttackAreaBuildingRuntimeData&>(*p);
             b.m_nStarted = 1;
             b.m_pCurrentHex = Hex(48399);
             b.m_pNextHex = Hex(258);
             return p;
         },
         {Int(1), Int(48399), Int(258)}},
        {"Attract",
         [] {
             BlockRef p = Made<SBTExecuteAttractRuntimeData>();
             auto& b = static_cast<SBTExecuteAttractRuntimeData&>(*p);
             b.m_nStarted = 1;
             b.m_nLuredLeaderId = 0x01020304;
             b.m_nPhase = 2;
             return p;
         },
         {Int(1), Int(0x01020304), Byte(2)}},
        {"FacilityAttack",
         [] {
             BlockRef p = Made<SBTExecuteFacilityAttackRuntimeData>();
             auto& b = static_cast<SBTExecuteFacilityAttackRuntimeData&>(*p);
             b.m_nTargetTaken = 1;
             b.m_nTargetHex = 0x1234;
             return p;
         },
         {Byte(1), Half(0x1234)}},
        {"Intercept",
         [] {
             BlockRef p = Made<SBTExecuteInterceptRuntimeData>();
             auto& b = static_cast<SBTExecuteInterceptRuntimeData&>(*p);
             b.m_nStarted = 1;
             b.m_nTargetEntry = 17;
             b.m_nSelectedUnitId = 905;
             b.m_nState = 5;
             b.m_anValues = {10, -20, 30, -40, 50};
             b.m_nExtraValue = 0x7fffffff;
             b.m_nTicks = 6;
             b.m_nHomeDistance = 0x0102;
             b.m_nFootholdDistance = 0xfffe;
             return p;
         },
         {Int(1), Int(17), Int(905), Byte(5), Int(10), Int(-20), Int(30), Int(-40), Int(50), Int(0x7fffffff),
          Half(6), Half(0x0102), Half(0xfffe)}},
    };
}

class TroopsRuntimeDataTest : public testsupport::CAiNodeFixture {};

TEST_F(TroopsRuntimeDataTest, EveryBlockSavesItsFixedFormInEitherByteOrderAndLoadsItBack)
{
    const std::vector<std::pair<std::string, std::size_t>> sizes = {
        {"RelayAreaAttack", 64}, {"AreaAttack", 12},    {"AreaOccupy", 18}, {"AttackAreaBuilding", 12},
        {"Attract", 9},          {"FacilityAttack", 3}, {"Intercept", 43}};
    const std::vector<SBlockCase> cases = BlockCases();
    ASSERT_EQ(cases.size(), sizes.size());
    for (std::size_t i = 0; i < cases.size(); ++i) {
        const SBlockCase& c = cases[i];
        SCOPED_TRACE(c.m_pszName);
        ASSERT_EQ(sizes[i].first, c.m_pszName);
        for (const bool bSwap : {false, true}) {
            SCOPED_TRACE(bSwap ? "big-endian" : "little-endian");
            const BlockRef pBlock = c.m_make();
            ASSERT_NE(pBlock, nullptr);
            EXPECT_EQ(pBlock->GetSerializedSize(), sizes[i].second);
            EXPECT_GE(pBlock->GetSize(), pBlock->GetSerializedSize());
            bool bWhole = false;
            const std::vector<std::uint8_t> bytes = Save(*pBlock, bSwap, 128, bWhole);
            EXPECT_TRUE(bWhole);
            EXPECT_EQ(bytes, Encode(c.m_saved, bSwap));
            EXPECT_EQ(bytes.size(), sizes[i].second);

            // A fresh block loaded from the form saves the same form again.
            const BlockRef pLoaded = c.m_make();
            pLoaded->Reset();
            EXPECT_TRUE(Load(*pLoaded, bytes, bSwap));
            EXPECT_EQ(Save(*pLoaded, bSwap, 128, bWhole), bytes);

            // A stream a byte short answers false on either side.
            Save(*pBlock, bSwap, bytes.size() - 1, bWhole);
            EXPECT_FALSE(bWhole);
            const std::vector<std::uint8_t> shortBytes(bytes.begin(), bytes.end() - 1);
            EXPECT_FALSE(Load(*pLoaded, shortBytes, bSwap));
        }
    }
}

TEST_F(TroopsRuntimeDataTest, CreationAndResetGiveTheResetValues)
{
    const BlockRef pRelay = Made<SBTAttackFootholdRelayAreaAttack>();
    auto& relay = static_cast<SBTAttackFootholdRelayAreaAttack&>(*pRelay);
    EXPECT_EQ(relay.m_nConstructionHex, 48400);
    relay.m_pCurrentArea = Area(5);
    relay.m_nConstructionHex = 7;
    relay.m_offRouteAreas.AppendToSharedList(Area(6));
    relay.OnRelease();
    EXPECT_EQ(relay.m_pCurrentArea, nullptr);
    EXPECT_EQ(relay.m_nConstructionHex, 48400);
    EXPECT_TRUE(relay.m_offRouteAreas.IsEmpty());

    const BlockRef pFacility = Made<SBTExecuteFacilityAttackRuntimeData>();
    EXPECT_EQ(static_cast<SBTExecuteFacilityAttackRuntimeData&>(*pFacility).m_nTargetHex, 48400);
    const BlockRef pOccupy = Made<SBTExecuteAreaOccupyRuntimeData>();
    EXPECT_EQ(static_cast<SBTExecuteAreaOccupyRuntimeData&>(*pOccupy).m_nConstructionHex, 48400);

    EXPECT_EQ(CreateTroopsRuntimeData<SBTExecuteAttractRuntimeData>(nullptr), nullptr);
}

TEST_F(TroopsRuntimeDataTest, SavedIdsTurnBackIntoRecordsEachReferenceOnItsOwn)
{
    struct SCase {
        std::int32_t m_nCurrent;
        std::int32_t m_nNext;
        int m_nCurrentRecord; // -1: none
        int m_nNextRecord;
    };
    const SCase areaCases[] = {
        {0, 9, -1, 9},      // 0 is no area
        {9, 0, 9, -1},      // a next area of none keeps the current one
        {501, 500, 0, 500}, // above 500: area record 0
        {-3, 70000, 0, 0},
    };
    for (const SCase& c : areaCases) {
        SCOPED_TRACE(testing::Message() << c.m_nCurrent << "," << c.m_nNext);
        const BlockRef pBlock = Made<SBTExecuteAreaAttackNodeRuntimeData>();
        ASSERT_TRUE(Load(*pBlock, Encode({Int(1), Int(c.m_nCurrent), Int(c.m_nNext)}, false), false));
        const auto& b = static_cast<SBTExecuteAreaAttackNodeRuntimeData&>(*pBlock);
        EXPECT_EQ(b.m_pCurrentArea, c.m_nCurrentRecord < 0 ? nullptr : Area(c.m_nCurrentRecord));
        EXPECT_EQ(b.m_pNextArea, c.m_nNextRecord < 0 ? nullptr : Area(c.m_nNextRecord));
    }

    const SCase hexCases[] = {{0, 48399, -1, 48399}, {48400, 0, 0, -1}, {100, 99999, 100, 0}};
    for (const SCase& c : hexCases) {
        SCOPED_TRACE(testing::Message() << c.m_nCurrent << "," << c.m_nNext);
        const BlockRef pBlock = Made<SBTExecuteAttackAreaBuildingRuntimeData>();
        ASSERT_TRUE(Load(*pBlock, Encode({Int(1), Int(c.m_nCurrent), Int(c.m_nNext)}, false), false));
        const auto& b = static_cast<SBTExecuteAttackAreaBuildingRuntimeData&>(*pBlock);
        EXPECT_EQ(b.m_pCurrentHex, c.m_nCurrentRecord < 0 ? nullptr : Hex(c.m_nCurrentRecord));
        EXPECT_EQ(b.m_pNextHex, c.m_nNextRecord < 0 ? nullptr : Hex(c.m_nNextRecord));
    }
}

TEST_F(TroopsRuntimeDataTest, OffRouteAreasKeepTheFirstTenAndRefillFromTheSavedIdsInRange)
{
    const BlockRef pBlock = Made<SBTAttackFootholdRelayAreaAttack>();
    auto& b = static_cast<SBTAttackFootholdRelayAreaAttack&>(*pBlock);
    // A null entry is saved as 0 and takes its place among the ten.
    for (int nId = 101; nId <= 112; ++nId) {
        b.m_offRouteAreas.AppendToSharedList(Area(nId));
        if (nId == 102) b.m_offRouteAreas.AppendToSharedList(nullptr);
    }
    bool bWhole = false;
    const std::vector<std::uint8_t> bytes = Save(b, false, 128, bWhole);
    ASSERT_TRUE(bWhole);
    ASSERT_EQ(bytes.size(), 64u);
    std::vector<std::uint8_t> tenIds(bytes.begin() + 22, bytes.begin() + 62);
    std::vector<SSaved> expected;
    for (const int nId : {101, 102, 0, 103, 104, 105, 106, 107, 108, 109}) expected.push_back(Int(nId));
    EXPECT_EQ(tenIds, Encode(expected, false));

    // Loading empties the list first and skips 0 and ids outside 1..500.
    std::vector<SSaved> saved = {Int(0), Int(0), Int(0), Byte(0), Int(48400), Byte(0), Int(0)};
    for (const int nId : {7, 0, 501, 8, -1, 500, 0, 0, 0, 9}) saved.push_back(Int(nId));
    saved.push_back(Byte(0));
    saved.push_back(Byte(0));
    ASSERT_TRUE(Load(b, Encode(saved, false), false));
    const std::vector<CAreaData*> areas(b.m_offRouteAreas.begin(), b.m_offRouteAreas.end());
    EXPECT_EQ(areas, (std::vector<CAreaData*>{Area(7), Area(8), Area(500), Area(9)}));
}

// A leaf that plans over two runs: the first takes its block, fills it and
// answers Running; the next finds the plan started and answers Success.
class CTwoTurnPlanLeaf final : public CParameterLeafNode<1> {
public:
    vexa::BehaviorTreeRuntimeDataCreator GetRuntimeDataCreator() const override
    {
        return &CreateTroopsRuntimeData<SBTExecuteInterceptRuntimeData>;
    }
    const char* GetName() const override { return "CTwoTurnPlanLeaf"; }
    vexa::BehaviorTreeStatus Execute(vexa::BehaviorTreeInstance* pInstance, void*) override
    {
        auto* const pData = static_cast<SBTExecuteInterceptRuntimeData*>(pInstance->TakeRuntimeData(this));
        if (!pData) return vexa::kBehaviorTreeFailure;
        if (pData->m_nStarted != 0) {
            m_nResumedTicks = pData->m_nTicks;
            return vexa::kBehaviorTreeSuccess;
        }
        pData->m_nStarted = 1;
        pData->m_nSelectedUnitId = 77;
        pData->m_nTicks = 3;
        return vexa::kBehaviorTreeRunning;
    }

    int m_nResumedTicks = -1;
};

TEST_F(TroopsRuntimeDataTest, ARunningPlanSurvivesTheTroopsInstanceSaveAndLoad)
{
    testsupport::CTestTree tree;
    auto* const pLeaf = tree.Add(tree.Root(), new CTwoTurnPlanLeaf);
    tree.Finish();
    ASSERT_TRUE(tree.Root()->GetBlackboardTemplate().Initialize(vexa::BlackboardSettings{}));

    vexa::BehaviorTreeInstance* const pSaved = CreateTroopsInstance(tree.Root());
    ASSERT_NE(pSaved, nullptr);
    EXPECT_EQ(tree.Root()->Execute(pSaved, nullptr), vexa::kBehaviorTreeRunning);
    std::vector<std::uint8_t> buffer(GetTroopsStateSize(*pSaved));
    vexa::CMemoryOutputStream output;
    ASSERT_TRUE(output.Open(buffer.data(), 0, buffer.size()));
    ASSERT_TRUE(SaveTroopsState(*pSaved, output));
    DestroyTroopsInstance(pSaved);

    vexa::BehaviorTreeInstance* const pLoaded = CreateTroopsInstance(tree.Root());
    ASSERT_NE(pLoaded, nullptr);
    vexa::CMemoryInputStream input;
    ASSERT_TRUE(input.Open(buffer.data(), 0, buffer.size()));
    ASSERT_TRUE(LoadTroopsState(*pLoaded, input));
    const auto* const pData = static_cast<SBTExecuteInterceptRuntimeData*>(pLoaded->TakeRuntimeData(pLeaf));
    ASSERT_NE(pData, nullptr);
    EXPECT_EQ(pData->m_nSelectedUnitId, 77);
    EXPECT_EQ(tree.Root()->Execute(pLoaded, nullptr), vexa::kBehaviorTreeSuccess);
    EXPECT_EQ(pLeaf->m_nResumedTicks, 3);
    DestroyTroopsInstance(pLoaded);
}

} // namespace
