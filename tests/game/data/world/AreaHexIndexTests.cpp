#include "game/data/world/AreaHexIndex.h"
#include "game/data/world/GorvData.h"
#include "game/data/world/RelationIterators.h"
#include "tests/game/data/WorldTestSupport.h"
#include "tests/support/AreaHexCompare.h"
#include "tests/support/ByteBuilder.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

namespace {

using worldtest::Read;

class CAreaHexIndexTest : public worldtest::CWorldTest {
protected:
    void SetUp() override
    {
        CWorldTest::SetUp();
        if (HasFatalFailure()) return;
        Root().ResetWorld();
    }
    void TearDown() override
    {
        CAreaHexIterator::SetPoolWalkForReference(false);
        CWorldTest::TearDown();
    }

    // A hex's fixed data as a data file stores it: terrain 1, then the raw
    // area word, which no clamp has touched.
    void ReadFixedArea(int nHex, int nArea)
    {
        const worldtest::Bytes image =
            testsupport::CByteBuilder().U8(1).U16(static_cast<std::uint16_t>(nArea)).Take();
        Read(image, kArchiveVersionCurrent, false,
             [&](ArchiveStream& s) { EXPECT_TRUE(Root().GetHex(nHex)->SerializeFixed(s)); });
    }

    std::vector<CHexData*> Hexes(std::initializer_list<int> ids)
    {
        std::vector<CHexData*> hexes;
        for (const int nId : ids) hexes.push_back(Root().GetHex(nId));
        return hexes;
    }
};

// Each step changes hexes' areas by one of the writers; after each, every
// area's walk must be the pool's.
TEST_F(CAreaHexIndexTest, WalksFollowEveryWriterOfAHexsArea)
{
    struct SStep {
        const char* pszName;
        std::function<void(CGorvData&)> apply;
    };
    const SStep steps[] = {
        {"areas set from the last hex down",
         [](CGorvData& root) {
             for (int nHex = record_ids::kMaxHex; nHex >= 0; nHex -= 97)
                 root.GetHex(nHex)->SetAreaId(nHex % 500 + 1);
         }},
        {"a run of hexes into area 7",
         [](CGorvData& root) {
             for (int nHex = 1000; nHex < 1040; ++nHex) root.GetHex(nHex)->SetAreaId(7);
         }},
        {"hexes moved between areas, out of id order",
         [](CGorvData& root) {
             for (const int nHex : {1039, 1000, 1020, 5}) root.GetHex(nHex)->SetAreaId(8);
             root.GetHex(1020)->SetAreaId(7);
         }},
        {"the same area set again", [](CGorvData& root) { root.GetHex(1001)->SetAreaId(7); }},
        {"no area", [](CGorvData& root) { root.GetHex(1002)->SetAreaId(0); }},
        {"an area below the range clamps to none", [](CGorvData& root) { root.GetHex(1003)->SetAreaId(-3); }},
        {"an area above the range clamps to 500",
         [](CGorvData& root) { root.GetHex(1004)->SetAreaId(9999); }},
        {"a hex's own reset", [](CGorvData& root) { root.GetHex(1005)->Reset(); }},
        {"the whole-world walk over the records' Clear",
         [](CGorvData& root) { root.ForEachRecord([](IGameData& record) { record.Clear(); }); }},
        {"the world reset", [](CGorvData& root) { root.ResetWorld(); }},
        {"areas set again after the reset",
         [](CGorvData& root) {
             for (int nHex = 0; nHex <= record_ids::kMaxHex; nHex += 3)
                 root.GetHex(nHex)->SetAreaId(nHex % 7 + 1);
         }},
    };
    for (const SStep& step : steps) {
        step.apply(Root());
        EXPECT_EQ(testsupport::DescribeAreaHexWalkDifferences(Root()), "") << step.pszName;
    }
}

TEST_F(CAreaHexIndexTest, FixedDataReadsMoveHexesInAndOutOfTheIndex)
{
    struct SCase {
        int nHex;
        int nRawArea;
        int nStored; // the area the hex then reads
    };
    const SCase cases[] = {
        {40, 12, 12},
        {41, 12, 12},
        {40, 700, 700}, // beyond the areas: in no list, yielded by no walk
        {41, 0, 0},
        {40, 12, 12}, // back from beyond the range
        {7, 500, 500},
        {7, 501, 501},
    };
    for (const SCase& c : cases) {
        ReadFixedArea(c.nHex, c.nRawArea);
        EXPECT_EQ(Root().GetHex(c.nHex)->GetAreaId(), c.nStored) << c.nHex << " <- " << c.nRawArea;
        EXPECT_EQ(testsupport::DescribeAreaHexWalkDifferences(Root()), "") << c.nHex << " <- " << c.nRawArea;
    }
    EXPECT_EQ(testsupport::WalkHexesOfArea(12), Hexes({40}));
}

// Hex 0 is the position a record outside the pool reads as its id; such a
// record's area is its own business.
TEST_F(CAreaHexIndexTest, ARecordOutsideThePoolLeavesTheIndexAlone)
{
    Root().GetHex(0)->SetAreaId(3);
    CHexData loose;
    loose.SetAreaId(3);
    loose.SetAreaId(4);
    loose.Reset();
    EXPECT_EQ(testsupport::WalkHexesOfArea(3), Hexes({0}));
    EXPECT_EQ(testsupport::DescribeAreaHexWalkDifferences(Root()), "");
}

// A change made while a walk is under way counts as in the walk of the
// pool: the walk goes on from its hex to the next higher hex that is of the
// area then. Area 7 starts with hexes 10, 20, 30 and 40; each case changes
// areas while the walk stands on one of them.
TEST_F(CAreaHexIndexTest, AWalkSeesTheChangesMadeUnderIt)
{
    struct SCase {
        const char* pszName;
        int nOnHex;
        std::function<void(CGorvData&)> change;
        std::vector<int> yielded;
    };
    const auto setArea = [](std::initializer_list<int> hexes, int nArea) {
        return [hexes = std::vector<int>(hexes), nArea](CGorvData& root) {
            for (const int nHex : hexes) root.GetHex(nHex)->SetAreaId(nArea);
        };
    };
    const SCase cases[] = {
        {"the current hex leaves", 20, setArea({20}, 8), {10, 20, 30, 40}},
        {"a later hex leaves", 20, setArea({30}, 8), {10, 20, 40}},
        {"a later hex joins", 20, setArea({25}, 7), {10, 20, 25, 30, 40}},
        {"an earlier hex joins", 20, setArea({15}, 7), {10, 20, 30, 40}},
        {"the hex one above joins", 20, setArea({21}, 7), {10, 20, 21, 30, 40}},
        {"every later hex leaves", 10, setArea({20, 30, 40}, 0), {10}},
        {"the last hex leaves while the walk is on it", 40, setArea({40}, 0), {10, 20, 30, 40}},
        {"a hex joins past the last", 40, setArea({48399}, 7), {10, 20, 30, 40, 48399}},
        {"the world reset", 20, [](CGorvData& root) { root.ResetWorld(); }, {10, 20}},
    };
    for (const bool bPoolWalk : {false, true}) {
        for (const SCase& c : cases) {
            Root().ResetWorld();
            for (const int nHex : {10, 20, 30, 40}) Root().GetHex(nHex)->SetAreaId(7);
            CAreaHexIterator::SetPoolWalkForReference(bPoolWalk);
            std::vector<int> yielded;
            for (const CHexData* const pHex : CAreaHexIterator::RangeOfKey(7)) {
                yielded.push_back(pHex->GetId());
                if (pHex->GetId() == c.nOnHex) c.change(Root());
            }
            CAreaHexIterator::SetPoolWalkForReference(false);
            EXPECT_EQ(yielded, c.yielded) << c.pszName << (bPoolWalk ? " (pool walk)" : " (index)");
        }
    }
}

// The area records' counts read the index for areas 1..500; area record 0
// (and any record outside the pool, whose id reads 0) counts the hexes of
// no area, as the walk of the pool always did.
TEST_F(CAreaHexIndexTest, AreaCountsReadTheHexesOfTheirId)
{
    CGorvData& root = Root();
    root.GetTerrain(0)->SetMoveCost(2);
    root.GetTerrain(3)->SetMoveCost(0);
    root.GetHex(900)->SetAreaId(5);
    root.GetHex(901)->SetAreaId(5);
    root.GetHex(902)->SetAreaId(5);
    root.GetHex(902)->SetTerrainId(3);
    root.GetHex(901)->SetForceId(9);
    root.GetHex(17)->SetForceId(9);
    root.GetHex(17)->SetTerrainId(3);
    struct SCase {
        const CAreaData* pArea;
        int nPassable;
        int nOwn; // hexes of the centre hex's force: 0, none set, for both areas
    };
    const CAreaData loose;
    const SCase cases[] = {
        {root.GetArea(5), 2, 2},
        {root.GetArea(0), record_ids::kMaxHex + 1 - 3 - 1, record_ids::kMaxHex + 1 - 3 - 1},
        {&loose, record_ids::kMaxHex + 1 - 3 - 1, record_ids::kMaxHex + 1 - 3 - 1},
        {root.GetArea(6), 0, 0},
    };
    for (const bool bPoolWalk : {false, true}) {
        CAreaHexIterator::SetPoolWalkForReference(bPoolWalk);
        for (const SCase& c : cases) {
            EXPECT_EQ(c.pArea->CountPassableHexes(), c.nPassable) << c.pArea->GetId() << " " << bPoolWalk;
            EXPECT_EQ(c.pArea->CountOwnHexes(), c.nOwn) << c.pArea->GetId() << " " << bPoolWalk;
        }
    }
}

} // namespace
