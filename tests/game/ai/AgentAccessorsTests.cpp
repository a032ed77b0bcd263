#include "engine/platform/streams/MemoryStream.h"
#include "game/ai/AgentAccessors.h"
#include "game/ai/PointerTranslator.h"
#include "game/ai/lists/HeapList.h"
#include "game/data/records/ArmyUnitData.h"
#include "game/data/records/DistrictData.h"
#include "game/data/records/FootholdData.h"
#include "game/data/records/ForceData.h"
#include "game/data/records/MapData.h"
#include "game/data/records/PersonData.h"
#include "game/data/records/TroopsData.h"
#include "game/data/world/GorvData.h"
#include "tests/support/AiNodeTestSupport.h"
#include "tests/support/ByteBuilder.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace {

using testsupport::CByteBuilder;
using worldbuild::HexIdAt;
using Bytes = std::vector<std::uint8_t>;

// Force 3 with army unit 1 (troops 5) and city 1 in area 1; force 4 owning
// a hex and a map object.
class AgentAccessorsTest : public testsupport::CAiNodeFixture {
protected:
    void SetUp() override
    {
        CAiNodeFixture::SetUp();
        m_pUnit = &m_world.ForceArmyUnit(1, 3, HexIdAt(11, 10));
        m_pUnit->SetTroopsId(5);
        m_pCity = &m_world.City(1, 3, HexIdAt(30, 30));
        m_pArea = &m_world.Area(1, 1, HexIdAt(30, 31));
        m_world.Force(4);
        m_world.Hex(HexIdAt(30, 31)).SetForceId(4);
        m_pHex = &m_world.Hex(HexIdAt(40, 40));
        m_pHex->SetForceId(4);
        m_pObject = &m_world.MapObject(2, HexIdAt(50, 50), 3);
        m_pObject->SetForceId(4);
    }

    CGorvData& Root() const { return m_world.Root(); }
    // Runs the accessors with "AgentType" set to the type (-1: no key).
    void SetAgentType(int nType)
    {
        Board().RemoveByName("AgentType");
        if (nType >= 0) SetInt("AgentType", nType);
    }

    CArmyUnitData* m_pUnit = nullptr;
    CCityData* m_pCity = nullptr;
    CAreaData* m_pArea = nullptr;
    CHexData* m_pHex = nullptr;
    CObjectData* m_pObject = nullptr;
};

TEST_F(AgentAccessorsTest, AgentAccessorsFollowTheAgentByItsType)
{
    CTroopsData* const pTroops = Root().GetTroops(5);
    CDistrictData* const pDistrict = Root().GetDistrict(3);
    CForceData* const pForce = Root().GetForce(3);
    const struct {
        int nType;
        void* pAgent;
        int nAnswer;
        CArmyUnitData* pUnit;
        CTroopsData* pTroops;
        CDistrictData* pDistrict;
        CForceData* pForce;
    } cases[] = {
        {1, m_pUnit, 1, m_pUnit, pTroops, pDistrict, pForce},
        {2, pTroops, 2, nullptr, pTroops, pDistrict, pForce},
        {3, pDistrict, 3, nullptr, nullptr, pDistrict, pForce},
        {4, pForce, 4, nullptr, nullptr, nullptr, pForce},
        {9, pForce, 9, nullptr, nullptr, nullptr, nullptr},
        {-1, pForce, 0, nullptr, nullptr, nullptr, nullptr}, // no "AgentType"
    };
    for (const auto& c : cases) {
        SetAgentType(c.nType);
        EXPECT_EQ(GetAgentType(m_pInstance), c.nAnswer) << c.nType;
        EXPECT_EQ(GetAgentArmyUnit(m_pInstance, c.pAgent), c.pUnit) << c.nType;
        EXPECT_EQ(GetAgentTroops(m_pInstance, c.pAgent), c.pTroops) << c.nType;
        EXPECT_EQ(GetAgentDistrict(m_pInstance, c.pAgent), c.pDistrict) << c.nType;
        EXPECT_EQ(GetAgentForce(m_pInstance, c.pAgent), c.pForce) << c.nType;
    }
    // A district of no force names force record 0, not null.
    CDistrictData& stray = *Root().GetDistrict(20);
    stray.SetForceId(0);
    SetAgentType(3);
    EXPECT_EQ(GetAgentForce(m_pInstance, &stray), Root().GetForce(0));
}

TEST_F(AgentAccessorsTest, BlackboardConversionsByListCode)
{
    CDistrictData* const pDistrict = Root().GetDistrict(3);
    CForceData* const pForce = Root().GetForce(3);
    CForceData* const pOwner = Root().GetForce(4);
    CPersonData* const pPerson = &m_world.LeaderOf(1);
    const int nPersonHex = pPerson->GetHex() ? pPerson->GetHex()->GetId() : 48400;
    CCautionTroopsData* const pEntry = Root().GetCautionTroops(2);
    pEntry->SetTroopsId(1);
    pEntry->GetArmyUnits().AppendToSharedList(m_pUnit);
    CCautionTroopsData* const pEmptyEntry = Root().GetCautionTroops(3);
    pEmptyEntry->SetTroopsId(1);
    const struct {
        const char* pszWhat;
        int nCode;
        void* pRecord;
        CDistrictData* pDistrict;
        CForceData* pForce;
        int nHex;
    } cases[] = {
        {"force", 0, pForce, nullptr, pForce, 48400},
        {"force 0 untested", 0, Root().GetForce(0), nullptr, Root().GetForce(0), 48400},
        {"district", 1, pDistrict, pDistrict, pForce, 48400},
        {"district untested", 1, Root().GetDistrict(45), Root().GetDistrict(45), nullptr, 48400},
        {"troops", 2, Root().GetTroops(5), pDistrict, pForce, 48400},
        {"invalid troops", 2, Root().GetTroops(40), nullptr, nullptr, 48400},
        {"army unit", 3, m_pUnit, pDistrict, pForce, HexIdAt(11, 10)},
        {"invalid army unit", 3, Root().GetArmyUnit(0), nullptr, nullptr, 48400},
        {"person", 4, pPerson, pDistrict, pForce, nPersonHex},
        {"foothold", 5, m_pCity, pDistrict, pForce, HexIdAt(30, 30)},
        {"area", 6, m_pArea, nullptr, pOwner, HexIdAt(30, 31)},
        {"hex", 7, m_pHex, nullptr, pOwner, HexIdAt(40, 40)},
        {"city", 8, m_pCity, pDistrict, pForce, HexIdAt(30, 30)},
        {"map object", 10, m_pObject, nullptr, pOwner, HexIdAt(50, 50)},
        {"caution entry", 11, pEntry, pDistrict, pForce, 48400},
        {"empty caution entry", 11, pEmptyEntry, nullptr, nullptr, 48400},
        {"code above 11", 12, pForce, nullptr, nullptr, 48400},
        {"negative code", -1, pForce, nullptr, nullptr, 48400},
    };
    for (const auto& c : cases) {
        SetPointer("R", c.pRecord);
        EXPECT_EQ(GetBlackboardDistrict(c.nCode, Key("R"), m_pInstance), c.pDistrict) << c.pszWhat;
        EXPECT_EQ(GetBlackboardForce(c.nCode, Key("R"), m_pInstance), c.pForce) << c.pszWhat;
        EXPECT_EQ(GetBlackboardHexId(c.nCode, Key("R"), m_pInstance), c.nHex) << c.pszWhat;
    }
    EXPECT_EQ(GetBlackboardForce(0, Key("Missing"), m_pInstance), nullptr);
    EXPECT_EQ(GetBlackboardHexId(7, Key("Missing"), m_pInstance), 48400);
    EXPECT_EQ(GetBlackboardDistrict(1, Key("R"), nullptr), nullptr);
}

TEST_F(AgentAccessorsTest, FacilitiesByBuildingKindSkipFacilityThirteen)
{
    for (int nKind = -1; nKind <= 12; ++nKind) {
        const int nExpected = nKind >= 0 && nKind <= 9 ? 3 + nKind : nKind == 10 ? 14 : 0;
        EXPECT_EQ(FacilityIdOfKind(nKind), nExpected) << nKind;
        EXPECT_EQ(GetFacilityByKind(nKind), nExpected ? Root().GetFacility(nExpected) : nullptr) << nKind;
    }
}

TEST_F(AgentAccessorsTest, RouteAreaHexesAreTheMainHexesOfTheAreasCrossedOnceEach)
{
    m_world.Area(2, 1, HexIdAt(60, 60));
    m_world.Hex(HexIdAt(30, 32)).SetAreaId(1);
    m_world.Hex(HexIdAt(60, 61)).SetAreaId(2);
    const std::int32_t route[] = {HexIdAt(30, 32), HexIdAt(30, 31), HexIdAt(60, 61), HexIdAt(30, 32)};
    qlib::ptr_list<CHexData*> list;
    list.AppendToSharedList(m_pHex);
    EXPECT_EQ(CollectRouteAreaHexes(route, 4, list), 2);
    EXPECT_EQ(std::vector<CHexData*>(list.begin(), list.end()),
              (std::vector<CHexData*>{&m_world.Hex(HexIdAt(30, 31)), &m_world.Hex(HexIdAt(60, 60))}));
    EXPECT_EQ(CollectRouteAreaHexes(route, 0, list), 0) << "the list is emptied first";
    list.ClearSharedList();
}

// --- The pointer translator ---

// The caution troops list of the fixture's district blackboard, with two
// entries of the world: units 1 and 2 with every value set, and unit 3.
class PointerTranslatorTest : public AgentAccessorsTest {
protected:
    void SetUp() override
    {
        AgentAccessorsTest::SetUp();
        m_pSecondUnit = &m_world.ForceArmyUnit(2, 3, HexIdAt(12, 10));
        m_pThirdUnit = &m_world.ForceArmyUnit(3, 4, HexIdAt(13, 10));
        m_pFirst = Root().GetCautionTroops(4);
        m_pFirst->SetTroopsId(1);
        m_pFirst->GetArmyUnits().AppendToSharedList(m_pUnit);
        m_pFirst->GetArmyUnits().AppendToSharedList(m_pSecondUnit);
        m_pFirst->SetByte(0xFD); // -3 as a signed byte
        m_pFirst->SetWordA(7);
        m_pFirst->SetValueB(100);
        m_pFirst->SetValueC(1);
        m_pFirst->SetValueD(-5);
        m_pFirst->SetValueE(6);
        m_pSecond = Root().GetCautionTroops(5);
        m_pSecond->SetTroopsId(2);
        m_pSecond->GetArmyUnits().AppendToSharedList(m_pThirdUnit);
        ASSERT_TRUE(Root().AddCautionTroops(m_pFirst));
        ASSERT_TRUE(Root().AddCautionTroops(m_pSecond));
        List().AppendToSharedList(m_pFirst);
        List().AppendToSharedList(m_pSecond);
    }

    HeapPointerList& List() const
    {
        return *static_cast<HeapPointerList*>(GetPointer("CAUTION_TROOPS_LIST"));
    }
    static std::uint32_t ListKey() { return Key("CAUTION_TROOPS_LIST"); }

    Bytes WriteList(bool bSwap, std::uint32_t nKey = ListKey())
    {
        Bytes bytes(1024, 0);
        vexa::CMemoryOutputStream output;
        output.Open(bytes.data(), 0, bytes.size());
        vexa::CBehaviorTreeStream stream(&output, nullptr, bSwap);
        EXPECT_EQ(m_translator.WriteValue(nKey, Board(), stream), 0);
        bytes.resize(static_cast<std::size_t>(output.GetPosition()));
        return bytes;
    }
    std::uint64_t ReadList(const Bytes& bytes, bool bSwap, std::uint32_t nKey = ListKey())
    {
        vexa::CMemoryInputStream input;
        input.Open(bytes.data(), 0, bytes.size());
        vexa::CBehaviorTreeStream stream(nullptr, &input, bSwap);
        EXPECT_EQ(m_translator.ReadValue(nKey, Board(), stream), 0);
        return input.GetPosition();
    }
    std::vector<void*> Listed() const { return Elements("CAUTION_TROOPS_LIST"); }

    CPointerTranslator m_translator;
    CArmyUnitData* m_pSecondUnit = nullptr;
    CArmyUnitData* m_pThirdUnit = nullptr;
    CCautionTroopsData* m_pFirst = nullptr;
    CCautionTroopsData* m_pSecond = nullptr;
};

// The stored form, written here word by word in either byte order.
Bytes StoredForm(const std::vector<std::int32_t>& words, bool bSwap)
{
    Bytes bytes;
    for (const std::int32_t nWord : words) {
        const auto n = static_cast<std::uint32_t>(nWord);
        for (int i = 0; i < 4; ++i)
            bytes.push_back(static_cast<std::uint8_t>(n >> (bSwap ? 24 - 8 * i : 8 * i)));
    }
    return bytes;
}

const std::vector<std::int32_t> kStoredWords = {2, 2, 1, 2, -3, 7, 100, 1, -5, 6, 1, 3, 0, 0, 0, 0, 0, 0};

TEST_F(PointerTranslatorTest, ValueSizeCountsEachEntryAndItsUnits)
{
    EXPECT_EQ(m_translator.GetValueSize(ListKey(), Board()), 4u + (4 + 8 + 24) + (4 + 4 + 24));
    List().ClearSharedList();
    EXPECT_EQ(m_translator.GetValueSize(ListKey(), Board()), 4u) << "an empty list";
    List().AppendToSharedList(m_pFirst);
    EXPECT_EQ(m_translator.GetValueSize(ListKey(), Board()), 40u) << "one entry of two units";
    EXPECT_EQ(m_translator.GetValueSize(Key("AREA_OF_INFLUENCE"), Board()), 0u)
        << "other keys have no stored form";
    HeapPointerList* const pList = &List();
    Board().RemoveByName("CAUTION_TROOPS_LIST");
    EXPECT_EQ(m_translator.GetValueSize(ListKey(), Board()), 0u) << "no entry";
    SetPointer("CAUTION_TROOPS_LIST", pList); // for TearDown's release
}

TEST_F(PointerTranslatorTest, StoredFormInBothByteOrdersReadsBackIntoTheWorldsEntries)
{
    for (const bool bSwap : {false, true}) {
        const Bytes bytes = WriteList(bSwap);
        EXPECT_EQ(bytes, StoredForm(kStoredWords, bSwap)) << bSwap;
        EXPECT_EQ(bytes.size(), m_translator.GetValueSize(ListKey(), Board()));
        List().ClearSharedList();
        m_pFirst->SetValueB(0);
        EXPECT_EQ(ReadList(bytes, bSwap), bytes.size());
        EXPECT_EQ(Listed(), (std::vector<void*>{m_pFirst, m_pSecond})) << bSwap;
        EXPECT_EQ(m_pFirst->GetValueB(), 100) << "the stored values are given back";
    }

    // An entry the world no longer lists is made again from a free record.
    ASSERT_TRUE(Root().RemoveCautionTroops(m_pSecond));
    const Bytes bytes = StoredForm(kStoredWords, false);
    ReadList(bytes, false);
    ASSERT_EQ(Listed().size(), 2u);
    auto* const pMade = static_cast<CCautionTroopsData*>(Listed()[1]);
    EXPECT_NE(pMade, m_pFirst);
    EXPECT_TRUE(pMade->IsValid());
    EXPECT_EQ(std::vector<CArmyUnitData*>(pMade->GetArmyUnits().begin(), pMade->GetArmyUnits().end()),
              (std::vector<CArmyUnitData*>{m_pThirdUnit}));
    EXPECT_EQ(Root().GetCautionTroopsList().Size(), 2u) << "listed by the world again";
}

TEST_F(PointerTranslatorTest, OtherKeysAreNotTransferred)
{
    EXPECT_TRUE(WriteList(false, Key("AREA_OF_INFLUENCE")).empty());
    EXPECT_EQ(ReadList(StoredForm(kStoredWords, false), false, Key("AREA_OF_INFLUENCE")), 0u);
    EXPECT_EQ(Listed().size(), 2u);
}

// Counts beyond what the pools hold, and a form cut short, leave the list
// empty instead of reading on.
TEST_F(PointerTranslatorTest, BadStoredFormsLeaveTheListEmpty)
{
    std::vector<std::int32_t> tooManyUnits = {1, 501};
    Bytes cut = StoredForm(kStoredWords, false);
    cut.pop_back();
    const struct {
        const char* pszWhat;
        Bytes bytes;
    } cases[] = {
        {"501 entries", StoredForm({501}, false)},
        {"negative count", StoredForm({-1}, false)},
        {"501 units", StoredForm(tooManyUnits, false)},
        {"a short read", cut},
        {"nothing at all", Bytes{}},
    };
    for (const auto& c : cases) {
        List().ClearSharedList();
        List().AppendToSharedList(m_pFirst);
        ReadList(c.bytes, false);
        EXPECT_TRUE(Listed().empty()) << c.pszWhat;
    }
}

} // namespace
