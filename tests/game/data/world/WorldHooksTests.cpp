#include "game/data/records/LogData.h"
#include "game/data/world/WorldHooks.h"
#include "game/data/world/WorldMaintenance.h"
#include "game/data/world/WorldQueries.h"
#include "tests/game/data/world/QueryWorldTest.h"

#include <gtest/gtest.h>

#include <array>
#include <vector>

namespace {

// A presentation that keeps a short area table and records what reaches it.
class CScriptedPresentation final : public IWorldPresentation {
public:
    std::span<std::uint16_t> GetAreaHoldingTable() override { return m_table; }
    bool ShowLogEntry(const CLogData& entry) override
    {
        m_shown.push_back(entry.GetId());
        return true;
    }
    bool IsEventScriptRunning() const override { return m_bScriptRunning; }
    bool IsArmyUnitGarrisoned(const CArmyUnitData*) const override { return true; }

    // Ids 0..3 only: a table shorter than the area pool.
    std::array<std::uint16_t, 4> m_table{};
    std::vector<int> m_shown;
    bool m_bScriptRunning = false;
};

class CWorldHooksTest : public worldtest::CQueryWorldTest {
protected:
    void TearDown() override
    {
        SetWorldPresentation(nullptr);
        CQueryWorldTest::TearDown();
    }

    // Area nId holding its centre hex for force 7.
    void MakeHeldArea(int nId, int nHex)
    {
        CAreaData& area = *Root().GetArea(nId);
        area.SetHomeCity(1);
        area.SetCentreHex(nHex);
        Root().GetHex(nHex)->SetAreaId(nId);
        Root().GetHex(nHex)->SetForceId(7);
    }

    // Army unit 3, led by person 401: a valid unit.
    CArmyUnitData& MakeUnit()
    {
        MakePerson(40, 401, person_status::kLastServing, 4);
        CArmyUnitData& unit = *Root().GetArmyUnit(3);
        unit.SetUnitKind(1);
        unit.SetLeader(401);
        return unit;
    }

    static CLogData* AddLog(std::string_view title)
    {
        return AddGameLogRecord(1, 3, 100, false, 10, title, "body", 5, false, false, false);
    }
};

// Nothing installed: the world's own work is done and every upper answer is
// the least one.
TEST_F(CWorldHooksTest, WithNothingInstalledTheWorldDoesItsOwnPartOnly)
{
    EXPECT_EQ(GetWorldPresentation().GetTextureIdOfKind(9), 9);
    EXPECT_EQ(GetWorldPresentation().PlayPersonVoice(10, 5, 0), 0);
    EXPECT_TRUE(GetWorldPresentation().GetAreaHoldingTable().empty());
    EXPECT_EQ(GetWorldAi().GetBehaviorDefinitionStamp(), 0u);
    EXPECT_EQ(GetWorldAi().CreateTroopsBehavior(), nullptr);
    EXPECT_EQ(GetWorldAi().GetItemHolderPerson(*Root().GetItem(1)), nullptr);

    MakeHeldArea(2, 700);
    EXPECT_EQ(RefreshAreaHoldings(), 1);
    EXPECT_EQ(Root().GetArea(2)->GetWordB(), 1) << "the area's own count is kept without a summary";

    // The entry is written, but with no main game state the caller gets none.
    EXPECT_EQ(AddLog("title"), nullptr);
    EXPECT_EQ(Root().GetLog(1)->GetTitle(), "title");

    EXPECT_EQ(GetArmyUnitMarkerKind(&MakeUnit()), kMarkerKindNoStatus) << "no data lists: no garrison";
}

TEST_F(CWorldHooksTest, AnInstalledPresentationGetsTheWorldsCallsWithinItsBounds)
{
    CScriptedPresentation presentation;
    ASSERT_EQ(SetWorldPresentation(&presentation), nullptr);
    MakeHeldArea(2, 700);
    MakeHeldArea(5, 705); // beyond the table's end: counted, not stored
    presentation.m_table[3] = 77;

    EXPECT_EQ(RefreshAreaHoldings(), 1);
    EXPECT_EQ(presentation.m_table[2], 1);
    EXPECT_EQ(presentation.m_table[3], 77) << "area 3 is not valid and keeps its entry";
    EXPECT_EQ(Root().GetArea(5)->GetWordB(), 1);

    CLogData* const pEntry = AddLog("shown");
    ASSERT_NE(pEntry, nullptr);
    EXPECT_EQ(presentation.m_shown, std::vector<int>{pEntry->GetId()});
    presentation.m_bScriptRunning = true;
    EXPECT_EQ(AddLog("held"), nullptr) << "no log while an event script runs";
    EXPECT_EQ(presentation.m_shown.size(), 1u);

    EXPECT_EQ(GetArmyUnitMarkerKind(&MakeUnit()), kMarkerKindDefault) << "garrisoned, not the player's";

    EXPECT_EQ(SetWorldPresentation(nullptr), &presentation);
    EXPECT_TRUE(GetWorldPresentation().GetAreaHoldingTable().empty());
}

} // namespace
