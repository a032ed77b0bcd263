#include "game/ai/BehaviorTreeInstance.h"
#include "game/ai/bt/BehaviorTreeInstance.h"
#include "game/app/startup/AppHooks.h"
#include "game/data/archive/FieldSerializers.h"
#include "game/data/world/GorvData.h"
#include "tests/game/data/WorldTestSupport.h"
#include "tests/support/AiManagerTestSupport.h"
#include "tests/support/ByteBuilder.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <vector>

namespace {

using testsupport::CByteBuilder;
using worldtest::Bytes;
using worldtest::CWorldTest;
using worldtest::Read;
using worldtest::Write;

constexpr std::int32_t kVersion = 26;

std::vector<int> Values(const qlib::list<int>& list)
{
    return {list.begin(), list.end()};
}

TEST_F(CWorldTest, IntListIsItsCountThenItsValues)
{
    qlib::list<int> list;
    for (int nValue : {5, 7, 9}) list.Append(nValue);
    const Bytes image = Write(kVersion, false, [&](ArchiveStream& s) { SerializeIntList(list, s); });
    EXPECT_EQ(image, CByteBuilder().I32(3).I32(5).I32(7).I32(9).Take());

    qlib::list<int> target;
    for (int nValue : {1, 2, 3, 4}) target.Append(nValue);
    const auto result = Read(image, kVersion, false, [&](ArchiveStream& s) { SerializeIntList(target, s); });
    EXPECT_EQ(result.m_nErrors, 0);
    EXPECT_EQ(Values(target), (std::vector<int>{5, 7, 9})) << "reading replaces the old content";

    const Bytes empty = CByteBuilder().I32(0).Take();
    Read(empty, kVersion, false, [&](ArchiveStream& s) { SerializeIntList(target, s); });
    EXPECT_TRUE(target.IsEmpty());
}

// A damaged count would loop over zero reads and drain the node pools.
TEST_F(CWorldTest, ListCountsThatCannotBeThereAreRefused)
{
    struct SCase {
        std::int32_t nCount;
        std::size_t nValues;
    };
    const SCase cases[] = {{-1, 4}, {0x7FFFFFFF, 4}, {5, 4}};
    for (const SCase& c : cases) {
        CByteBuilder builder;
        builder.I32(c.nCount);
        for (std::size_t i = 0; i < c.nValues; ++i) builder.I32(static_cast<std::int32_t>(i));
        qlib::list<int> list;
        list.Append(42);
        const auto result =
            Read(builder.Take(), kVersion, false, [&](ArchiveStream& s) { SerializeIntList(list, s); });
        EXPECT_EQ(result.m_nErrors, 1) << c.nCount;
        EXPECT_TRUE(list.IsEmpty()) << c.nCount;

        qlib::list<CUnionData> references;
        const Bytes unionImage = CByteBuilder().I32(c.nCount).I32(0).U16(0).Take();
        const auto unionResult =
            Read(unionImage, kVersion, false, [&](ArchiveStream& s) { SerializeUnionList(references, s); });
        EXPECT_EQ(unionResult.m_nErrors, 1) << c.nCount;
        EXPECT_TRUE(references.IsEmpty());
    }
}

class CSmallIntPoolTest : public CWorldTest {
protected:
    void SetUp() override
    {
        m_nIntListNodes = 3;
        CWorldTest::SetUp();
    }
};

TEST_F(CSmallIntPoolTest, ValuesBeyondThePoolAreDropped)
{
    qlib::list<int> list;
    const Bytes image = CByteBuilder().I32(5).I32(1).I32(2).I32(3).I32(4).I32(5).Take();
    const auto result = Read(image, kVersion, false, [&](ArchiveStream& s) { SerializeIntList(list, s); });
    EXPECT_EQ(result.m_nErrors, 0);
    EXPECT_EQ(result.m_nLeft, 0u) << "every stored value is consumed";
    EXPECT_EQ(Values(list), (std::vector<int>{1, 2, 3}));
}

TEST_F(CWorldTest, ReferencesStoreTheirKindAndId)
{
    CGorvData& root = Root();
    CPersonData* const pPerson = root.GetPersonAt(37);
    pPerson->SetPersonId(2345);
    struct SCase {
        CUnionData reference;
        Bytes stored;
    };
    std::vector<SCase> cases(8);
    cases[0].stored = CByteBuilder().I32(0).U16(0).Take(); // empty: 6 bytes
    MakeUnionData(cases[1].reference, pPerson);            // the pool position, not the person id
    cases[1].stored = CByteBuilder().I32(1).I32(37).Take();
    MakeUnionData(cases[2].reference, root.GetArmyUnit(500));
    cases[2].stored = CByteBuilder().I32(2).I32(500).Take();
    MakeUnionData(cases[3].reference, root.GetCity(51));
    cases[3].stored = CByteBuilder().I32(3).I32(51).Take();
    MakeUnionData(cases[4].reference, root.GetGate(10));
    cases[4].stored = CByteBuilder().I32(4).I32(10).Take();
    MakeUnionData(cases[5].reference, root.GetHex(48399));
    cases[5].stored = CByteBuilder().I32(5).I32(48399).Take();
    MakeUnionData(cases[6].reference, root.GetForce(7));
    cases[6].stored = CByteBuilder().I32(6).I32(7).Take();
    MakeUnionData(cases[7].reference, root.GetArea(500));
    cases[7].stored = CByteBuilder().I32(7).I32(500).Take();

    for (std::size_t i = 0; i < cases.size(); ++i) {
        SCOPED_TRACE(i);
        SCase& c = cases[i];
        EXPECT_EQ(Write(kVersion, false, [&](ArchiveStream& s) { SerializeUnionData(c.reference, s); }),
                  c.stored);
        CUnionData read;
        MakeUnionData(read, root.GetCity(4)); // overwritten by the read
        const auto result = Read(c.stored, kVersion, false,
                                 [&](ArchiveStream& s) { EXPECT_TRUE(SerializeUnionData(read, s)); });
        EXPECT_EQ(result.m_nLeft, 0u);
        EXPECT_TRUE(read.Equals(c.reference));
        EXPECT_EQ(read.GetKind(), c.reference.GetKind());
    }
    EXPECT_EQ(cases[1].reference.GetId(), 2345) << "a person reference answers the person id";
}

TEST_F(CWorldTest, StoredIdsOutsideAPoolReadAsItsNoneRecord)
{
    CGorvData& root = Root();
    struct SCase {
        std::int32_t nKind;
        std::int32_t nId;
        const IGameData* pExpected;
    };
    const SCase cases[] = {
        {1, 1451, root.GetPersonAt(0)}, {1, -1, root.GetPersonAt(0)}, {2, 501, root.GetArmyUnit(0)},
        {3, 52, root.GetCity(0)},       {4, 11, root.GetGate(0)},     {5, 48400, root.GetHex(0)},
        {6, 52, root.GetForce(0)},      {7, 501, root.GetArea(0)},
    };
    for (const SCase& c : cases) {
        CUnionData reference;
        Read(CByteBuilder().I32(c.nKind).I32(c.nId).Take(), kVersion, false,
             [&](ArchiveStream& s) { EXPECT_TRUE(SerializeUnionData(reference, s)); });
        EXPECT_EQ(reference.GetRecord(), c.pExpected) << c.nKind << ", " << c.nId;
        EXPECT_EQ(reference.GetKind(), c.nKind);
    }
}

// A kind without a payload routine would leave the stream out of step.
TEST_F(CWorldTest, AnUnknownReferenceKindIsAnErrorAndClearsTheReference)
{
    for (const std::int32_t nKind : {8, 255, -1}) {
        CUnionData reference;
        MakeUnionData(reference, Root().GetCity(3));
        const auto result = Read(CByteBuilder().I32(nKind).I32(3).Take(), kVersion, false,
                                 [&](ArchiveStream& s) { EXPECT_FALSE(SerializeUnionData(reference, s)); });
        EXPECT_EQ(result.m_nErrors, 1) << nKind;
        EXPECT_TRUE(reference.IsEmpty());
        EXPECT_EQ(reference.GetKind(), 0);
    }
}

TEST_F(CWorldTest, ReferenceListsRoundTrip)
{
    qlib::list<CUnionData> list;
    CUnionData reference;
    MakeUnionData(reference, Root().GetCity(9));
    list.Append(reference);
    list.Append(CUnionData{});
    MakeUnionData(reference, Root().GetForce(3));
    list.Append(reference);
    const Bytes image = Write(kVersion, false, [&](ArchiveStream& s) { SerializeUnionList(list, s); });
    EXPECT_EQ(image, CByteBuilder().I32(3).I32(3).I32(9).I32(0).U16(0).I32(6).I32(3).Take());

    qlib::list<CUnionData> read;
    read.Append(reference);
    Read(image, kVersion, false, [&](ArchiveStream& s) { SerializeUnionList(read, s); });
    std::vector<const IGameData*> records;
    for (const CUnionData& element : read) records.push_back(element.GetRecord());
    EXPECT_EQ(records, (std::vector<const IGameData*>{Root().GetCity(9), nullptr, Root().GetForce(3)}));
}

// The AI's instances read and write their state through the application's
// hooks while a test of them runs.
class CInstalledAppHooks {
public:
    CInstalledAppHooks() { InstallAppHooks(); }
    ~CInstalledAppHooks() { RemoveAppHooks(); }
    CInstalledAppHooks(const CInstalledAppHooks&) = delete;
    CInstalledAppHooks& operator=(const CInstalledAppHooks&) = delete;
};

TEST_F(CWorldTest, TroopsWithoutATreeStoreAZeroSize)
{
    const CInstalledAppHooks hooks;
    EXPECT_EQ(
        Write(kVersion, false, [](ArchiveStream& s) { EXPECT_TRUE(SerializeEmbeddedObject(nullptr, s)); }),
        CByteBuilder().I32(0).Take());
}

// A troops instance of the AI's troops tree, with its root running its
// child, and a second one to read into.
class CTroopsStateTest : public CWorldTest {
protected:
    static vexa::SBTCompositeNodeRuntimeData* RootData(const vexa::BehaviorTreeInstance* pInstance)
    {
        return static_cast<vexa::SBTCompositeNodeRuntimeData*>(pInstance->PeekRuntimeData(pInstance->GetRoot()));
    }

    const CInstalledAppHooks m_hooks;
    testsupport::CBehaviorTreeSystemScope m_system;
    testsupport::CTestAiManager m_ai;
};

TEST_F(CTroopsStateTest, BehaviourTreeStateRoundTrips)
{
    vexa::BehaviorTreeInstance* const pTree = CreateTroopsInstance(m_ai.TroopsTree());
    vexa::BehaviorTreeInstance* const pLoaded = CreateTroopsInstance(m_ai.TroopsTree());
    ASSERT_NE(pTree, nullptr);
    ASSERT_NE(pLoaded, nullptr);
    RootData(pTree)->m_nCurrent = 0;
    const Bytes image =
        Write(kVersion, false, [&](ArchiveStream& s) { EXPECT_TRUE(SerializeEmbeddedObject(pTree, s)); });
    // The size, then the state of that size.
    const std::uint32_t nSize = GetTroopsStateSize(*pTree);
    ASSERT_EQ(image.size(), 4 + nSize);
    EXPECT_EQ(Bytes(image.begin(), image.begin() + 4), CByteBuilder().I32(static_cast<std::int32_t>(nSize)).Take());

    const auto result = Read(image, kVersion, false,
                             [&](ArchiveStream& s) { EXPECT_TRUE(SerializeEmbeddedObject(pLoaded, s)); });
    EXPECT_EQ(result.m_nLeft, 0u);
    EXPECT_EQ(RootData(pLoaded)->m_nCurrent, 0);
    DestroyTroopsInstance(pTree);
    DestroyTroopsInstance(pLoaded);
}

// A state size read from an archive is bounded by the bytes left; state
// bytes that no tree can take are passed over and counted.
TEST_F(CTroopsStateTest, BehaviourTreeStateThatCannotBeTakenIsSkippedAndCounted)
{
    const Bytes stored = CByteBuilder().I32(9).U32(0).U32(1).U8(7).Take();
    const auto noTree = Read(stored, kVersion, false,
                             [](ArchiveStream& s) { EXPECT_FALSE(SerializeEmbeddedObject(nullptr, s)); });
    EXPECT_EQ(noTree.m_nErrors, 1);
    EXPECT_EQ(noTree.m_nLeft, 0u) << "the state bytes are consumed";

    vexa::BehaviorTreeInstance* const pTree = CreateTroopsInstance(m_ai.TroopsTree());
    ASSERT_NE(pTree, nullptr);
    for (const std::int32_t nSize : {10, -4, 0x7FFFFFFF}) {
        const Bytes bad = CByteBuilder().I32(nSize).U32(0).U32(1).U8(7).Take();
        const auto result = Read(bad, kVersion, false,
                                 [&](ArchiveStream& s) { EXPECT_FALSE(SerializeEmbeddedObject(pTree, s)); });
        EXPECT_EQ(result.m_nErrors, 1) << nSize;
        EXPECT_EQ(result.m_nLeft, 9u) << nSize;
    }
    DestroyTroopsInstance(pTree);
}

TEST_F(CWorldTest, ForceGroupsOccupy145Bytes)
{
    std::array<SForceGroup, kForceGroupCount> groups{};
    for (int g = 0; g < kForceGroupCount; ++g) {
        for (int i = 0; i < 7; ++i) {
            groups[static_cast<std::size_t>(g)].m_members[static_cast<std::size_t>(i)] =
                static_cast<std::uint16_t>(g * 100 + i);
            groups[static_cast<std::size_t>(g)].m_values[static_cast<std::size_t>(i)] =
                static_cast<std::uint16_t>(g * 1000 + i);
        }
        groups[static_cast<std::size_t>(g)].m_nPoints = static_cast<std::uint8_t>(g + 1);
    }
    const Bytes image = Write(kVersion, false, [&](ArchiveStream& s) { SerializeForceGroups(groups, s); });
    ASSERT_EQ(image.size(), 145u);
    CByteBuilder expected;
    for (int g = 0; g < kForceGroupCount; ++g) {
        for (int i = 0; i < 7; ++i) expected.U16(static_cast<std::uint16_t>(g * 100 + i));
        for (int i = 0; i < 7; ++i) expected.U16(static_cast<std::uint16_t>(g * 1000 + i));
        expected.U8(static_cast<std::uint8_t>(g + 1));
    }
    EXPECT_EQ(image, expected.Take());

    std::array<SBytePairEntry, 2> pairs{{{1, {2, 3}}, {4, {5, 6}}}};
    EXPECT_EQ(Write(kVersion, false, [&](ArchiveStream& s) { SerializeBytePairEntries(pairs, s); }),
              (Bytes{1, 2, 3, 4, 5, 6}));
}

TEST_F(CWorldTest, IndexedTableReadsTheEntriesItsIndexesName)
{
    SIndexedTable52 table;
    ConstructIndexedTable52(table);
    // Indexes beyond the stored count or the table, and negative ones, are
    // passed over without reading an entry.
    CByteBuilder builder;
    builder.I32(60);
    builder.I32(3).I32(30).I32(31).I32(32).I32(33);
    builder.I32(55); // beyond the table: no entry read
    builder.I32(-1);
    builder.I32(51).I32(1).I32(2).I32(3).I32(4);
    for (int i = 4; i < 60; ++i) builder.I32(52);
    const Bytes image = builder.Take();
    const auto result = Read(image, kVersion, false,
                             [&](ArchiveStream& s) { SerializeIndexedTable(std::span(table.m_entries), s); });
    EXPECT_EQ(result.m_nErrors, 0);
    EXPECT_EQ(table.m_entries[3].m_values, (std::array<std::int32_t, 4>{30, 31, 32, 33}));
    EXPECT_EQ(table.m_entries[51].m_values, (std::array<std::int32_t, 4>{1, 2, 3, 4}));
    EXPECT_EQ(table.m_entries[0].m_values, (std::array<std::int32_t, 4>{}));

    // An index within the table but not below the stored count is skipped.
    SIndexedTable52 small;
    const Bytes few = CByteBuilder().I32(2).I32(5).I32(1).I32(9).I32(9).I32(9).I32(9).Take();
    Read(few, kVersion, false,
         [&](ArchiveStream& s) { SerializeIndexedTable(std::span(small.m_entries), s); });
    EXPECT_EQ(small.m_entries[5].m_values, (std::array<std::int32_t, 4>{}));
    EXPECT_EQ(small.m_entries[1].m_values, (std::array<std::int32_t, 4>{9, 9, 9, 9}));

    const auto huge = Read(CByteBuilder().I32(0x40000000).I32(0).Take(), kVersion, false,
                           [&](ArchiveStream& s) { SerializeIndexedTable(std::span(small.m_entries), s); });
    EXPECT_EQ(huge.m_nErrors, 1);
}

} // namespace
