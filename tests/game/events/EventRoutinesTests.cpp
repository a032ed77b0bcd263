#include "game/data/world/GorvData.h"
#include "game/events/EventRoutines.h"
#include "game/services/messages/MessageManager.h"
#include "tests/support/EventScriptWriter.h"
#include "tests/support/EventTextRecorder.h"
#include "tests/support/WorldBuilderTest.h"

#include <gtest/gtest.h>

#include <set>

using namespace GRVEvent;
using worldbuild::HexIdAt;
using worldbuild::kRulerIdBase;

namespace {

class EventRoutineTest : public worldbuild::CWorldBuilderTest {
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(CWorldBuilderTest::SetUp());
        for (const int nForce : {3, 4, 5}) m_world.Force(nForce);
        m_world.SetPlayerForce(3);
        m_work.Init();
        m_desc.work = &m_work;
    }

    CForceData* Force(int n) const { return Root().GetForce(n); }
    CForceData* Target(int n) const
    {
        return m_work.GetSlot<CForceData>(CEventWorkState::TargetForceSlot(n));
    }
    // Points the descriptor at one instruction with these arguments.
    void Instruction(std::initializer_list<std::int32_t> args)
    {
        m_bytes = eventwrite::InstructionBytes({eventwrite::Op(200, args)});
        m_desc.instruction = m_bytes.data();
    }

    CEventWorkState m_work;
    CEventFuncDesc m_desc;
    std::vector<std::uint8_t> m_bytes;
};

TEST_F(EventRoutineTest, TargetForceSelection)
{
    const auto IdIs = [](int nId) { return [nId](const CForceData& f) { return f.GetId() == nId; }; };
    const auto IdAbove = [](int nId) { return [nId](const CForceData& f) { return f.GetId() > nId; }; };

    // None gathered: 0 and the slot stays.
    EXPECT_EQ(SelectTargetForceByPredicate(m_desc, 1, IdIs(9)), 0);
    EXPECT_EQ(Target(1), nullptr);
    // One gathered: that force.
    EXPECT_EQ(SelectTargetForceByPredicate(m_desc, 1, IdIs(4)), 1);
    EXPECT_EQ(Target(1), Force(4));
    // Several: the first of the world's listed forces that was gathered.
    m_world.World().SetListedForces(std::vector<CForceData*>{Force(3), Force(5), Force(4)});
    EXPECT_EQ(SelectTargetForceByPredicate(m_desc, 2, IdAbove(3)), 1);
    EXPECT_EQ(Target(2), Force(5));
    // Several, none of them listed: 0, nothing stored.
    m_world.World().SetListedForces(std::vector<CForceData*>{Force(3)});
    EXPECT_EQ(SelectTargetForceByPredicate(m_desc, 3, IdAbove(3)), 0);
    EXPECT_EQ(Target(3), nullptr);
    // A target number outside 1..4 stores nothing and still answers 1.
    EXPECT_EQ(SelectTargetForceByPredicate(m_desc, 5, IdIs(5)), 1);
    EXPECT_EQ(Target(1), Force(4));
    EXPECT_EQ(Target(4), nullptr);
}

TEST_F(EventRoutineTest, TheSpeakerChoiceDependsOnTheDateAndHourOnly)
{
    for (int n = 0; n < 6; ++n) m_world.Person(200 + n, 200 + n, 4, 3);
    m_world.World().SetCurrentDate({190, 3, 12, 8});
    const auto Choose = [this]() {
        CEventWorkState work;
        work.Init();
        CEventFuncDesc desc;
        desc.work = &work;
        EXPECT_EQ(SelectSpeakerByPredicate(desc, [](const CPersonData& p) { return p.GetStatus() == 4; }), 1);
        return work.GetSlot<CPersonData>(CEventWorkState::SpeakerSlot(1))->GetPersonId();
    };
    const int nFirst = Choose();
    EXPECT_GE(nFirst, 200);
    EXPECT_EQ(Choose(), nFirst) << "the same date and hour pick the same person";
    std::set<int> chosen;
    for (int nHour = 0; nHour < 24; ++nHour) {
        m_world.World().SetCurrentDate({190, 3, 12, static_cast<std::int8_t>(nHour)});
        chosen.insert(Choose());
    }
    EXPECT_GT(chosen.size(), 1u) << "other hours pick others";

    // One candidate is taken directly; none leaves the slot alone.
    EXPECT_EQ(SelectSpeakerByPredicate(m_desc, [](const CPersonData& p) { return p.GetPersonId() == 203; }),
              1);
    EXPECT_EQ(m_work.GetSlot<CPersonData>(CEventWorkState::SpeakerSlot(1))->GetPersonId(), 203);
    EXPECT_EQ(SelectSpeakerByPredicate(m_desc, [](const CPersonData&) { return false; }), 0);
    EXPECT_EQ(m_work.GetSlot<CPersonData>(CEventWorkState::SpeakerSlot(1))->GetPersonId(), 203);
}

TEST_F(EventRoutineTest, CitiesSortBySoldiersThenLowerId)
{
    qlib::ptr_list<CCityData*> cities;
    const std::pair<int, int> soldiers[] = {{9, 100}, {2, 100}, {5, 300}, {7, 0}};
    for (const auto& [nCity, nSoldiers] : soldiers) {
        CCityData& city = m_world.City(nCity, 3, HexIdAt(nCity, 5));
        city.SetSoldiers(nSoldiers);
        cities.AppendToSharedList(&city);
    }
    SortCityListBySoldiers(cities);
    std::vector<int> order;
    for (CCityData* const pCity : cities) order.push_back(pCity->GetId());
    EXPECT_EQ(order, (std::vector<int>{5, 2, 9, 7}));
}

TEST_F(EventRoutineTest, PersonsSortByAbilityOrLoyalty)
{
    qlib::ptr_list<CPersonData*> persons;
    for (int n = 0; n < 3; ++n) {
        CPersonData& person = m_world.Person(200 + n, 200 + n, 4, 3);
        person.SetAbility(2, 30 + 20 * n);
        person.SetAttachment(90 - 20 * n);
        persons.AppendToSharedList(&person);
    }
    const auto Order = [&persons]() {
        std::vector<int> ids;
        for (CPersonData* const p : persons) ids.push_back(p->GetPersonId());
        return ids;
    };
    SortPersonListByParam(persons, 3);
    EXPECT_EQ(Order(), (std::vector<int>{202, 201, 200}));
    SortPersonListByParam(persons, 6);
    EXPECT_EQ(Order(), (std::vector<int>{200, 201, 202}));
    SortPersonListByParam(persons, 7);
    EXPECT_EQ(Order(), (std::vector<int>{200, 201, 202})) << "another key keeps the order";
}

TEST_F(EventRoutineTest, NarrowKeepsTheMatchingElementsInOrder)
{
    m_work.m_forces.AppendToSharedList(Force(5));
    m_work.m_forces.AppendToSharedList(Force(3));
    m_work.m_forces.AppendToSharedList(Force(4));
    NarrowForceList(m_work.m_forces, [](const CForceData& f) { return f.GetId() != 3; });
    std::vector<int> ids;
    for (CForceData* const p : m_work.m_forces) ids.push_back(p->GetId());
    EXPECT_EQ(ids, (std::vector<int>{5, 4}));
    NarrowForceList(m_work.m_forces, [](const CForceData&) { return false; });
    EXPECT_TRUE(m_work.m_forces.IsEmpty());
}

TEST_F(EventRoutineTest, KinTest)
{
    CPersonData& a = m_world.Person(200, 200, 4, 3);
    CPersonData& b = m_world.Person(201, 201, 4, 3);
    a.SetFamilyId(1);
    b.SetFamilyId(2);
    EXPECT_FALSE(IsKinOf(a, b));
    struct Case {
        const char* m_pszWhat;
        void (*m_set)(CPersonData& a, CPersonData& b);
    };
    const Case cases[] = {
        {"one blood line", [](CPersonData& x, CPersonData& y) { y.SetFamilyId(x.GetFamilyId()); }},
        {"b is a's partner", [](CPersonData& x, CPersonData& y) { x.SetPartner(y.GetPersonId()); }},
        {"one kin group",
         [](CPersonData& x, CPersonData& y) {
             x.SetKinGroup(50);
             y.SetKinGroup(50);
         }},
        {"b is a's first linked person",
         [](CPersonData& x, CPersonData& y) { x.SetLinkedPersons(y.GetPersonId(), 0); }},
        {"b is a's second linked person",
         [](CPersonData& x, CPersonData& y) { x.SetLinkedPersons(0, y.GetPersonId()); }},
    };
    for (const Case& c : cases) {
        c.m_set(a, b);
        EXPECT_TRUE(IsKinOf(a, b)) << c.m_pszWhat;
        a.SetPartner(0);
        a.SetKinGroup(0);
        b.SetKinGroup(0);
        a.SetLinkedPersons(0, 0);
        b.SetFamilyId(2);
    }
    // Kin group 0 is none.
    EXPECT_FALSE(IsKinOf(a, b));
}

TEST_F(EventRoutineTest, MessagePersonsAndSpeakerSearchReadTheArguments)
{
    CPersonData& officer = m_world.Person(200, 200, 4, 3);
    officer.SetAbility(0, 80);
    CPersonData& other = m_world.Person(201, 201, 4, 3);
    other.SetAbility(0, 60);
    Instruction({kRulerIdBase + 3, 201, -4, 999, 0, 0, 0, 1});
    ClearMessageParams();
    const std::int32_t indices[5] = {1, 2, 8, 3, 0};
    SetMessagePersonsFromArgs(m_desc, indices);
    const CMessageParams& params = GetMessageManager().GetParams();
    EXPECT_EQ(params.GetValue(EParamKind::Person, 0), 201);
    EXPECT_EQ(params.GetValue(EParamKind::Person, 1), kRulerIdBase + 3);
    EXPECT_EQ(params.GetValue(EParamKind::Person, 2), 0) << "index 8 leaves the parameter";
    EXPECT_EQ(params.GetValue(EParamKind::Person, 3), 0) << "person 999 is not valid";

    // A1 names a person of force 3 (A0 is its ruler's id).
    EXPECT_EQ(FindSpeakerInForce(m_desc, nullptr), &other);
    // With 201 excluded the next listed person counts: A2, the player's
    // ruler (code -4), who is of force 3.
    EXPECT_EQ(FindSpeakerInForce(m_desc, &other), Root().FindPerson(kRulerIdBase + 3));
    Instruction({kRulerIdBase + 3, 0, 0, 0, 0, 0, 0, 1});
    EXPECT_EQ(FindSpeakerInForce(m_desc, nullptr), &officer) << "the highest ability 0, rulers left out";
    EXPECT_EQ(FindSpeakerInForce(m_desc, &officer), &other);
    Instruction({120, 0, 0, 0, 0, 0, 0, 1});
    EXPECT_EQ(FindSpeakerInForce(m_desc, nullptr), nullptr) << "A0 names no force";
}

TEST_F(EventRoutineTest, PersonNamesStandInForTheRulersOfEmptyTargetForces)
{
    worldbuild::CRecordingEventTexts texts;
    CPersonData& officer = m_world.Person(200, 200, 4, 3);
    officer.SetShortNameA("Cao");
    officer.SetShortNameB("Ren");
    m_work.SetSlot(CEventWorkState::TargetForceSlot(2), Force(4));
    // A0 a person, A1 the ruler of target force 1 (empty), A2 that of
    // target force 2 (force 4), A3 nobody; position 9 is no argument.
    Instruction({200, -8, -7, 999});
    std::vector<std::string> names;
    EXPECT_EQ(CollectPersonNamesFromArgs(names, m_desc, {0, 1, 2, 3, 9}), 3);
    EXPECT_EQ(names[0], officer.GetFullName());
    EXPECT_EQ(names[1], "<D1583>");
    EXPECT_EQ(names[2], Root().GetForce(4)->GetRuler()->GetFullName());
    m_work.SetSlot(CEventWorkState::TargetForceSlot(2), nullptr);
    EXPECT_EQ(CollectPersonNamesFromArgs(names, m_desc, {2}), 1);
    EXPECT_EQ(names[0], "<D1584>");
}

TEST_F(EventRoutineTest, MoveToCityTakesAListedCityOrTheStrongest)
{
    m_world.City(4, 3, HexIdAt(4, 4)).SetSoldiers(500);
    m_world.City(6, 3, HexIdAt(6, 6)).SetSoldiers(500);
    m_world.City(8, 4, HexIdAt(8, 8)).SetSoldiers(900);
    Instruction({kRulerIdBase + 3, 8, 6});
    EXPECT_EQ(FindMoveToCity(m_desc, nullptr), Root().GetCity(6)) << "city 8 is not of force 3";
    EXPECT_EQ(FindMoveToCity(m_desc, Root().GetCity(6)), Root().GetCity(4));
    Instruction({kRulerIdBase + 3});
    EXPECT_EQ(FindMoveToCity(m_desc, nullptr), Root().GetCity(4)) << "equal soldiers: the lower id";
    EXPECT_EQ(FindMoveToCity(m_desc, Root().GetCity(4)), Root().GetCity(6));
}

} // namespace
