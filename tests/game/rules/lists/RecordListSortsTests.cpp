#include "game/rules/lists/RecordListSorts.h"

#include "game/data/archive/WorldData.h"
#include "game/data/records/ArmyUnitData.h"
#include "game/data/records/MapData.h"
#include "game/data/records/PersonData.h"
#include "tests/support/WorldBuilderTest.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace {

// Plain items rather than world records, so that equal keys and
// comparisons that are not strict orders can be set up directly.
struct SItem {
    int m_nKey = 0;
    int m_nTag = 0;
};

class RecordListSortsTest : public worldbuild::CWorldBuilderTest {
protected:
    void TearDown() override
    {
        ClearForcedRandomResults();
        CWorldBuilderTest::TearDown();
    }

    static void Fill(qlib::ptr_list<SItem*>& list, std::vector<SItem>& items)
    {
        for (SItem& item : items) list.AppendToSharedList(&item);
    }
    static std::vector<int> Tags(const qlib::ptr_list<SItem*>& list)
    {
        std::vector<int> tags;
        for (const SItem* const pItem : list) tags.push_back(pItem->m_nTag);
        return tags;
    }
};

bool KeyLess(const SItem* a, const SItem* b)
{
    return a->m_nKey < b->m_nKey;
}

TEST_F(RecordListSortsTest, SortIsStableAndLeavesShortListsAlone)
{
    struct Case {
        std::vector<int> keys;
        std::vector<int> expectedTags;
    };
    const Case cases[] = {
        {{}, {}},
        {{5}, {0}},
        {{3, 1, 2}, {1, 2, 0}},
        {{2, 1, 2, 1, 2}, {1, 3, 0, 2, 4}},
        {{1, 1, 1}, {0, 1, 2}},
    };
    for (const Case& c : cases) {
        std::vector<SItem> items;
        for (std::size_t i = 0; i < c.keys.size(); ++i) items.push_back({c.keys[i], static_cast<int>(i)});
        qlib::ptr_list<SItem*> list;
        Fill(list, items);
        SortRecordList(list, KeyLess);
        EXPECT_EQ(Tags(list), c.expectedTags);
    }
}

TEST_F(RecordListSortsTest, ASortedListCostsOneComparisonPerStep)
{
    std::vector<SItem> items;
    for (int i = 0; i < 20; ++i) items.push_back({i, i});
    qlib::ptr_list<SItem*> list;
    Fill(list, items);
    int nComparisons = 0;
    SortRecordList(list, [&nComparisons](const SItem* a, const SItem* b) {
        ++nComparisons;
        return KeyLess(a, b);
    });
    EXPECT_EQ(nComparisons, 19);
}

TEST_F(RecordListSortsTest, AComparisonThatIsNotAnOrderGivesTheInsertionResult)
{
    // "a before b when a's key is exactly one less" is not transitive. A
    // node moves back while it goes before the node ahead of it and stops
    // at the first it need not go before: [3, 2, 1] -> 2 passes 3 -> [2, 3,
    // 1]; 1 does not go before 3, so it stays.
    std::vector<SItem> items = {{3, 0}, {2, 1}, {1, 2}};
    qlib::ptr_list<SItem*> list;
    Fill(list, items);
    SortRecordList(list, [](const SItem* a, const SItem* b) { return a->m_nKey + 1 == b->m_nKey; });
    EXPECT_EQ(Tags(list), (std::vector<int>{1, 0, 2}));
}

TEST_F(RecordListSortsTest, ShuffleRepeatsForOneSeedAndLeavesOneElementAlone)
{
    m_world.World().SetSeedValue(77);
    std::vector<SItem> items;
    for (int i = 0; i < 9; ++i) items.push_back({i, i});
    qlib::ptr_list<SItem*> first;
    qlib::ptr_list<SItem*> second;
    Fill(first, items);
    Fill(second, items);
    ShuffleList(first, 1234);
    ShuffleList(second, 1234);
    EXPECT_EQ(Tags(first), Tags(second));
    std::vector<int> sorted = Tags(first);
    std::sort(sorted.begin(), sorted.end());
    EXPECT_EQ(sorted, (std::vector<int>{0, 1, 2, 3, 4, 5, 6, 7, 8})) << "a permutation";

    std::vector<SItem> one = {{4, 0}};
    qlib::ptr_list<SItem*> single;
    Fill(single, one);
    QueueForcedRandomResult(0);
    ShuffleList(single, 99);
    EXPECT_EQ(Tags(single), (std::vector<int>{0}));
    EXPECT_EQ(CountForcedRandomResults(), 1) << "one element draws nothing";
}

TEST_F(RecordListSortsTest, ShuffleExchangesTheDrawnPositions)
{
    // For n = 3 there are 3 x 1 = 3 exchanges, each of i = draw and
    // j = 2 - draw; forced draws pin them.
    std::vector<SItem> items = {{0, 0}, {0, 1}, {0, 2}};
    qlib::ptr_list<SItem*> list;
    Fill(list, items);
    // (0, 2): [2 1 0]; (1, 1): the same node; (2, 1): [2 0 1].
    for (const int nDraw : {0, 0, 1, 1, 2, 1}) QueueForcedRandomResult(nDraw);
    ShuffleList(list, 5);
    EXPECT_EQ(Tags(list), (std::vector<int>{2, 0, 1}));
    EXPECT_EQ(CountForcedRandomResults(), 0);
}

TEST_F(RecordListSortsTest, FindMaxTakesTheFirstOfEqualLargest)
{
    std::vector<SItem> items = {{3, 0}, {7, 1}, {7, 2}, {1, 3}};
    qlib::ptr_list<SItem*> list;
    Fill(list, items);
    const auto Key = [](const SItem* p) { return p->m_nKey; };
    const SItem* const pBest = FindMaxByValue(list.begin(), list.end(), Key);
    ASSERT_NE(pBest, nullptr);
    EXPECT_EQ(pBest->m_nTag, 1);
    qlib::ptr_list<SItem*> empty;
    EXPECT_EQ(FindMaxByValue(empty.begin(), empty.end(), Key), nullptr);
}

TEST_F(RecordListSortsTest, AppendUniqueLeavesAListThatHoldsTheRecord)
{
    std::vector<SItem> items = {{1, 0}, {2, 1}};
    qlib::ptr_list<SItem*> list;
    EXPECT_TRUE(AppendUniqueRecord(&items[0], list));
    EXPECT_TRUE(AppendUniqueRecord(&items[1], list));
    EXPECT_FALSE(AppendUniqueRecord(&items[0], list));
    EXPECT_EQ(Tags(list), (std::vector<int>{0, 1}));
}

TEST_F(RecordListSortsTest, PersonOrdersPutRulersLastAndTheOldestFirst)
{
    CPersonData& ruler = m_world.Person(1, 10, 1, 0);
    CPersonData& officer = m_world.Person(2, 30, 4, 0);
    CPersonData& free = m_world.Person(3, 20, 5, 0);
    ruler.SetBirthYear(150);
    officer.SetBirthYear(170);
    free.SetBirthYear(150);
    qlib::ptr_list<CPersonData*> persons;
    for (CPersonData* const p : {&ruler, &officer, &free}) persons.AppendToSharedList(p);
    const auto Ids = [&persons] {
        std::vector<int> ids;
        for (const CPersonData* const p : persons) ids.push_back(p->GetPersonId());
        return ids;
    };
    SortRecordList(persons, record_orders::NonRulersFirst);
    EXPECT_EQ(Ids(), (std::vector<int>{20, 30, 10})) << "the ruler last although his id is the smallest";
    SortRecordList(persons, record_orders::ByStatus);
    EXPECT_EQ(Ids(), (std::vector<int>{10, 30, 20}));
    SortRecordList(persons, record_orders::OldestFirst);
    EXPECT_EQ(Ids(), (std::vector<int>{10, 20, 30}));
}

TEST_F(RecordListSortsTest, HexOrdersAroundAReferenceHex)
{
    using worldbuild::HexIdAt;
    const int nReference = HexIdAt(50, 50);
    // Hex ids chosen so that id order, distance order and the first key
    // all disagree.
    const int nFar = HexIdAt(40, 50);     // distance 100
    const int nNear = HexIdAt(51, 51);    // distance 2
    const int nTie = HexIdAt(49, 49);     // distance 2, smaller id than nNear
    const int nBurning = HexIdAt(50, 51); // distance 1
    m_world.Hex(nBurning).SetWordA(720);
    m_world.Hex(nNear).SetArmyUnitIndex(3);
    qlib::ptr_list<CHexData*> hexes;
    const auto Ids = [&hexes] {
        std::vector<int> ids;
        for (const CHexData* const p : hexes) ids.push_back(p->GetId());
        return ids;
    };
    for (const int nHex : {nFar, nNear, nBurning, nTie}) hexes.AppendToSharedList(m_world.Root().GetHex(nHex));
    SortRecordList(hexes, record_orders::SHexesAroundHex{nReference});
    EXPECT_EQ(Ids(), (std::vector<int>{nTie, nNear, nFar, nBurning})) << "a burning hex goes last however near";
    SortRecordList(hexes, record_orders::SFreeHexesAroundHex{nReference});
    EXPECT_EQ(Ids(), (std::vector<int>{nBurning, nTie, nFar, nNear})) << "a hex with a unit goes last";
}

TEST_F(RecordListSortsTest, AdviserOrderTriesAbilitiesThenEntryYearThenId)
{
    struct Row {
        int nPersonId, nAbility2, nAbility3, nEntryYear;
    };
    // Listed in the order expected, each separated from the next by one key.
    const Row rows[] = {
        {50, 90, 10, 200}, // highest ability 2
        {40, 80, 70, 200}, // ability 3 decides
        {30, 80, 60, 190}, // earlier entry year
        {35, 80, 60, 200},
        {36, 80, 60, 200}, // the id decides
    };
    qlib::ptr_list<CPersonData*> persons;
    int nRecord = 10;
    for (auto it = std::rbegin(rows); it != std::rend(rows); ++it) {
        CPersonData& person = m_world.Person(nRecord++, it->nPersonId, 4, 0);
        person.SetAbility(2, it->nAbility2);
        person.SetAbility(3, it->nAbility3);
        person.SetEntryYear(it->nEntryYear);
        persons.AppendToSharedList(&person);
    }
    ASSERT_EQ(m_world.Root().FindPerson(36)->GetEffectiveAbility(2), 80) << "no bonus changes the stored ability";
    SortRecordList(persons, record_orders::AdviserOrder);
    std::vector<int> ids;
    for (const CPersonData* const p : persons) ids.push_back(p->GetPersonId());
    EXPECT_EQ(ids, (std::vector<int>{50, 40, 30, 35, 36}));
}

TEST_F(RecordListSortsTest, ByValueDescendingThenId)
{
    std::vector<SItem> items = {{5, 3}, {9, 2}, {5, 1}, {1, 0}};
    struct SKeyed {
        const SItem* m_pItem;
        int GetId() const { return m_pItem->m_nTag; }
    };
    std::vector<SKeyed> keyed;
    for (const SItem& item : items) keyed.push_back({&item});
    qlib::ptr_list<SKeyed*> list;
    for (SKeyed& k : keyed) list.AppendToSharedList(&k);
    SortRecordList(list, record_orders::SByValueDescThenId{[](const SKeyed* p) { return p->m_pItem->m_nKey; }});
    std::vector<int> tags;
    for (const SKeyed* const p : list) tags.push_back(p->GetId());
    EXPECT_EQ(tags, (std::vector<int>{2, 1, 3, 0}));
}

TEST_F(RecordListSortsTest, ArmyUnitOrdersByMovePointsAndSortieCountdown)
{
    struct Row {
        int nUnit, nMovePoints, nCountdown;
    };
    const Row rows[] = {{4, 300, 2}, {2, 500, 0}, {7, 300, 0}, {5, 100, 2}};
    qlib::ptr_list<CArmyUnitData*> units;
    for (const Row& row : rows) {
        CArmyUnitData& unit = m_world.ArmyUnit(row.nUnit, 0, row.nUnit * 10);
        unit.SetWordA(row.nMovePoints);
        unit.SetByteJ(row.nCountdown);
        units.AppendToSharedList(&unit);
    }
    const auto Ids = [&units] {
        std::vector<int> ids;
        for (const CArmyUnitData* const p : units) ids.push_back(p->GetId());
        return ids;
    };
    SortRecordList(units, record_orders::MostMovePointsFirst);
    EXPECT_EQ(Ids(), (std::vector<int>{2, 4, 7, 5})) << "4 and 7 tie and keep their order";
    SortRecordList(units, record_orders::FewestMovePointsFirst);
    EXPECT_EQ(Ids(), (std::vector<int>{5, 4, 7, 2}));
    SortRecordList(units, record_orders::SortieCountdownThenId);
    EXPECT_EQ(Ids(), (std::vector<int>{2, 7, 4, 5}));
}

} // namespace
