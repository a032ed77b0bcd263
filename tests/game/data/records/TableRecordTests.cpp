// The fixed tables (personalities, posts, ranks, doctrines, policies,
// effects, kingdoms, tactics, formations), the experience entries, and the
// item, gem, name-part, dictionary, hint and history records.

#include "game/data/records/ItemData.h"
#include "game/data/records/PersonalityData.h"
#include "game/data/records/PolicyData.h"
#include "tests/game/data/WorldTestSupport.h"
#include "tests/support/ByteBuilder.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

using testsupport::CByteBuilder;
using worldtest::Bytes;
using worldtest::Read;
using worldtest::Write;

class CTableRecordTest : public worldtest::CWorldTest {};

TEST_F(CTableRecordTest, StoredSizesPerArchiveKindAndVersion)
{
    struct Case {
        const char* name;
        std::int32_t nVersion;
        std::function<bool(ArchiveStream&)> serialize;
        std::size_t nBytes;
    };
    CGorvData& r = Root();
    const Case cases[] = {
        {"personality", 26, [&](ArchiveStream& s) { return r.GetPersonality(3)->SerializeFixed(s); }, 145},
        {"post", 26, [&](ArchiveStream& s) { return r.GetPost(3)->SerializeFixed(s); }, 44},
        {"rank", 26, [&](ArchiveStream& s) { return r.GetRank(3)->SerializeFixed(s); }, 127},
        {"doctrine", 26, [&](ArchiveStream& s) { return r.GetDoctrine(3)->SerializeFixed(s); }, 99},
        {"policy", 26, [&](ArchiveStream& s) { return r.GetPolicy(3)->SerializeFixed(s); }, 117},
        {"policy effect", 26, [&](ArchiveStream& s) { return r.GetPolicyEffect(3)->SerializeFixed(s); }, 102},
        {"kingdom", 26, [&](ArchiveStream& s) { return r.GetKingdom(3)->SerializeFixed(s); }, 82},
        {"tactics", 26, [&](ArchiveStream& s) { return r.GetTactics(3)->SerializeFixed(s); }, 86},
        {"formation", 26, [&](ArchiveStream& s) { return r.GetFormation(3)->SerializeFixed(s); }, 141},
        {"item fixed v14", 14, [&](ArchiveStream& s) { return r.GetItem(3)->SerializeFixed(s); }, 58},
        {"item fixed v13", 13, [&](ArchiveStream& s) { return r.GetItem(3)->SerializeFixed(s); }, 59},
        {"item state v14", 14, [&](ArchiveStream& s) { return r.GetItem(3)->SerializeState(s); }, 6},
        {"item state v13", 13, [&](ArchiveStream& s) { return r.GetItem(3)->SerializeState(s); }, 5},
        {"gem fixed", 26, [&](ArchiveStream& s) { return r.GetGem(3)->SerializeFixed(s); }, 51},
        {"gem state", 26, [&](ArchiveStream& s) { return r.GetGem(3)->SerializeState(s); }, 15},
        {"make-name", 26, [&](ArchiveStream& s) { return r.GetMakeName(3)->SerializeFixed(s); }, 11},
        {"dictionary v26", 26, [&](ArchiveStream& s) { return r.GetDictionary(3)->SerializeFixed(s); }, 26},
        {"dictionary v25", 25, [&](ArchiveStream& s) { return r.GetDictionary(3)->SerializeFixed(s); }, 24},
        {"hint", 26, [&](ArchiveStream& s) { return r.GetHint(3)->SerializeFixed(s); }, 11},
        {"history", 26, [&](ArchiveStream& s) { return r.GetHistory(3)->SerializeState(s); }, 111},
        {"history fixed", 26, [&](ArchiveStream& s) { return r.GetHistory(3)->SerializeFixed(s); }, 0},
        {"policy state", 26, [&](ArchiveStream& s) { return r.GetPolicy(3)->SerializeState(s); }, 0},
    };
    for (const Case& c : cases) {
        const Bytes bytes = Write(c.nVersion, false, [&](ArchiveStream& s) { EXPECT_TRUE(c.serialize(s)); });
        EXPECT_EQ(bytes.size(), c.nBytes) << c.name;
    }
}

TEST_F(CTableRecordTest, ExperienceEntriesStoreSixAndTwentyBytes)
{
    CDoctrineExpData level;
    level.Set(300, 12, 4);
    CGrowthExpData growth;
    for (int n = 0; n < 5; ++n) growth.SetValue(n, 1000u + static_cast<std::uint32_t>(n));
    EXPECT_EQ(Write(26, false, [&](ArchiveStream& s) { level.Serialize(s); }),
              CByteBuilder().U32(300).U8(12).U8(4).Take());
    EXPECT_EQ(Write(26, false, [&](ArchiveStream& s) { growth.Serialize(s); }).size(), 20u);
    EXPECT_EQ(growth.GetValue(4), 1004u);
    EXPECT_EQ(growth.GetValue(5), 0u);
    EXPECT_EQ(growth.GetValue(-1), 0u);
}

TEST_F(CTableRecordTest, PersonalityIsReadInItsStoredOrder)
{
    CByteBuilder b;
    b.Bytes(std::string_view("Brave")).Fill(0, 6).Fill(0, 31).Fill(0, 81);
    b.U16(0x1122).U8(9).U8(0x33).U16(0x4455);      // word A, kind, byte B, word B
    b.U8(5).I16(-7).U8(5).I16(12);                  // both effect pairs name kind 5
    b.U8(0x66).U8(0x77).U32(0x01020304).U32(0x0A0B0C0D);
    const Bytes image = b.Take();
    CPersonalityData& p = *Root().GetPersonality(4);
    const auto result = Read(image, 26, false, [&](ArchiveStream& s) { EXPECT_TRUE(p.SerializeFixed(s)); });
    EXPECT_EQ(result.m_nLeft, 0u);
    EXPECT_EQ(p.GetName(), "Brave");
    EXPECT_EQ(p.GetWordA(), 0x1122);
    EXPECT_EQ(p.GetKind(), 9);
    EXPECT_EQ(p.GetKindWeight(), CPersonalityData::kHeavyKindWeight);
    EXPECT_EQ(p.GetWordB(), 0x4455);
    EXPECT_EQ(p.GetValueA(), 0x01020304u);
    EXPECT_EQ(p.GetValueB(), 0x0A0B0C0Du);
    // The first pair answers, sign-extended; an absent kind gives the default.
    EXPECT_EQ(p.GetEffectValue(5, 99), -7);
    EXPECT_EQ(p.GetEffectValue(6, 99), 99);
    EXPECT_EQ(Write(26, false, [&](ArchiveStream& s) { p.SerializeFixed(s); }), image);
}

TEST_F(CTableRecordTest, PersonalityKindWeights)
{
    CPersonalityData& p = *Root().GetPersonality(4);
    const std::pair<int, int> cases[] = {{2, 1}, {3, 1}, {23, 1}, {24, 1}, {9, 3}, {10, 3}, {21, 3}, {22, 3},
                                         {31, 3}, {32, 3}, {39, 3}, {40, 3}, {0, 0}, {4, 0}, {41, 0}};
    for (const auto& [nKind, nWeight] : cases) {
        p.SetKind(nKind);
        EXPECT_EQ(p.GetKindWeight(), nWeight) << nKind;
    }
}

TEST_F(CTableRecordTest, ValidityOfTheNoneRecordsAndUnnamedDoctrines)
{
    CGorvData& r = Root();
    EXPECT_FALSE(r.GetPolicy(0)->IsValid());
    EXPECT_FALSE(r.GetPolicyEffect(0)->IsValid());
    EXPECT_FALSE(r.GetKingdom(0)->IsValid());
    EXPECT_FALSE(r.GetTactics(0)->IsValid());
    EXPECT_FALSE(r.GetFormation(0)->IsValid());
    EXPECT_FALSE(r.GetPersonality(0)->IsValid());
    EXPECT_TRUE(r.GetPolicy(1)->IsValid());
    EXPECT_TRUE(r.GetHistory(0)->IsValid());
    EXPECT_TRUE(r.GetMakeName(0)->IsValid());

    CDoctrineData& doctrine = *r.GetDoctrine(3);
    doctrine.SetPosition(5);
    EXPECT_FALSE(doctrine.IsValid());
    doctrine.SetName("Way");
    EXPECT_TRUE(doctrine.IsValid());
    doctrine.Reset();
    EXPECT_FALSE(doctrine.IsValid());
    EXPECT_EQ(doctrine.GetPosition(), 0);
}

TEST_F(CTableRecordTest, PolicyCountsEffectsUpToTheFirstOutOfRangeSlot)
{
    CPolicyData& policy = *Root().GetPolicy(2);
    const int slots[] = {4, 7, 0, 9};
    for (int n = 0; n < 4; ++n) policy.SetEffect(n, slots[n]);
    EXPECT_EQ(policy.CountEffects(), 2);
    for (int n = 0; n < 8; ++n) policy.SetEffect(n, 100);
    EXPECT_EQ(policy.CountEffects(), 8);
    policy.SetEffect(3, 101);
    EXPECT_EQ(policy.CountEffects(), 3);
    policy.SetFlags(0xFE);
    EXPECT_FALSE(policy.HasFlag());
    policy.SetFlags(1);
    EXPECT_TRUE(policy.HasFlag());
}

TEST_F(CTableRecordTest, TacticsCutinCategories)
{
    CTacticsData& tactics = *Root().GetTactics(40);
    const std::pair<int, int> cases[] = {{0, 0},  {1, 0},  {2, 3},  {4, 3},  {5, 2},  {9, 2},  {10, 3},
                                         {14, 3}, {15, 4}, {16, 3}, {17, 1}, {18, 0}, {19, 4}, {20, 4},
                                         {21, 2}, {22, 3}, {23, 3}, {24, 0}, {255, 0}};
    for (const auto& [nKind, nCategory] : cases) {
        tactics.SetKind(nKind);
        EXPECT_EQ(tactics.GetCutinCategory(), nCategory) << nKind;
    }
    EXPECT_TRUE(Root().GetTactics(31)->IsInIdRange31To130());
    EXPECT_TRUE(Root().GetTactics(130)->IsInIdRange31To130());
    EXPECT_FALSE(Root().GetTactics(30)->IsInIdRange31To130());
}

TEST_F(CTableRecordTest, ItemByteDMovesFromTheFixedPartToTheStateInVersion14)
{
    CItemData& item = *Root().GetItem(5);
    CByteBuilder fixed;
    fixed.Bytes(std::string_view("Sword")).Fill(0, 8).Fill(0, 37);
    fixed.U8(1).U8(2).U8(3).U8(4).U8(5).U8(6).U8(7); // byte A .. byte C
    fixed.U8(8);                                     // byte D, fixed up to version 13
    fixed.U8(9);                                     // byte E
    const Bytes v13 = fixed.Take();
    auto result = Read(v13, 13, false, [&](ArchiveStream& s) { EXPECT_TRUE(item.SerializeFixed(s)); });
    EXPECT_EQ(result.m_nLeft, 0u);
    EXPECT_EQ(item.GetByteD(), 8);
    EXPECT_EQ(item.GetByteE(), 9);
    EXPECT_EQ(item.GetGrade(), 6);

    const Bytes state = CByteBuilder().U16(2001).U16(0).U8(1).U8(42).Take();
    result = Read(state, 14, false, [&](ArchiveStream& s) { EXPECT_TRUE(item.SerializeState(s)); });
    EXPECT_EQ(result.m_nLeft, 0u);
    EXPECT_EQ(item.GetByteD(), 42);
    EXPECT_EQ(item.GetHolderPerson(), 2001);
    // A version-13 state has no byte D.
    result = Read(state, 13, false, [&](ArchiveStream& s) { item.SerializeState(s); });
    EXPECT_EQ(result.m_nLeft, 1u);
    EXPECT_EQ(item.GetByteD(), 42);

    // Holder kind 2 is not valid; reset keeps byte E.
    item.SetHolderFields(2001, CItemData::kHeldByArmyUnit);
    EXPECT_FALSE(item.IsValid());
    item.SetHolderFields(2001, CItemData::kHeldByPerson);
    EXPECT_TRUE(item.IsValid());
    item.Reset();
    EXPECT_EQ(item.GetByteE(), 9);
    EXPECT_EQ(item.GetHolderKind(), 0);
}

TEST_F(CTableRecordTest, GemAddLevelClampsToTheSlotCap)
{
    CGemData& gem = *Root().GetGem(3);
    gem.SetSlot(1, 77, 4, 5);
    gem.SetSlot(2, 77, 1, 9);
    EXPECT_FALSE(gem.AddLevel(78, 1));
    EXPECT_EQ(gem.GetLevel(1), 4);
    EXPECT_TRUE(gem.AddLevel(77, 3));
    EXPECT_EQ(gem.GetLevel(1), 5);
    EXPECT_EQ(gem.GetLevel(2), 1); // only the first slot naming the area
    EXPECT_TRUE(gem.AddLevel(77, -9));
    EXPECT_EQ(gem.GetLevel(1), 0);
}

TEST_F(CTableRecordTest, DictionaryFromVersion25LeavesWordDUnchanged)
{
    CDictionaryData& entry = *Root().GetDictionary(4);
    entry.SetWordD(555);
    CByteBuilder b;
    b.U8(2).U8(3).U32(10).U32(11).U32(12).U32(13).U16(20).U16(21).U16(22);
    const Bytes v25 = b.Take();
    auto result = Read(v25, 25, false, [&](ArchiveStream& s) { EXPECT_TRUE(entry.SerializeFixed(s)); });
    EXPECT_EQ(result.m_nLeft, 0u);
    EXPECT_EQ(entry.GetWordD(), 555);
    EXPECT_EQ(entry.GetValueB(2), 13u);
    EXPECT_EQ(entry.GetWordC(2), 22);
    EXPECT_TRUE(entry.IsListed());
    Bytes v26 = v25;
    v26.push_back(0x34);
    v26.push_back(0x12);
    result = Read(v26, 26, false, [&](ArchiveStream& s) { EXPECT_TRUE(entry.SerializeFixed(s)); });
    EXPECT_EQ(entry.GetWordD(), 0x1234);
}

TEST_F(CTableRecordTest, HistoryTableIsStoredFirstRowFirst)
{
    CHistoryData& history = *Root().GetHistory(0);
    history.SetByteA(1);
    history.SetValueA(2);
    history.SetValueB(3);
    history.SetTableC(0, 50, 7);
    history.SetTableC(1, 0, 8);
    history.SetTableC(2, 0, 9); // outside the table: ignored
    const Bytes expected = CByteBuilder().U8(1).U32(2).U32(3).Fill(0, 50).U8(7).U8(8).Fill(0, 50).Take();
    EXPECT_EQ(Write(26, true, [&](ArchiveStream& s) { EXPECT_TRUE(history.SerializeState(s)); }), expected);
}

TEST_F(CTableRecordTest, FormationThresholdsAreHundredsOfSoldiers)
{
    CFormationData& formation = *Root().GetFormation(2);
    formation.SetThreshold(0, 12);
    formation.SetKind(CFormationData::kWaterKind);
    EXPECT_EQ(formation.GetSoldierThreshold(0), 1200);
    EXPECT_EQ(formation.GetSoldierThreshold(2), 0);
    EXPECT_TRUE(formation.IsWaterFormation());
}

} // namespace
