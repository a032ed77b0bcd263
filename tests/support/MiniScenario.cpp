#include "tests/support/MiniScenario.h"

#include "game/data/archive/WorldData.h"
#include "game/data/records/ArmyUnitData.h"
#include "game/data/records/DistrictData.h"
#include "game/data/records/FootholdData.h"
#include "game/data/records/ForceData.h"
#include "game/data/records/MapData.h"
#include "game/data/records/PersonData.h"
#include "game/data/records/PolicyData.h"
#include "game/data/world/GorvData.h"
#include "game/services/random/Random.h"

#include <map>
#include <sstream>

namespace worldbuild {

namespace {

using S = SMiniScenario;

constexpr int kOrderMoveToHex = 1;
constexpr int kHexTarget = 9;
constexpr int kDistrictKindOrdinary = 2;
constexpr int kFormation = 1;

void OwnHex(CWorldBuilder& world, int nHexId, int nForce)
{
    world.Hex(nHexId).SetForceId(nForce);
}

CPersonData& Serving(CWorldBuilder& world, int nId, int nStatus, int nDistrict, int nHomeCity)
{
    CPersonData& person = world.Person(nId, nId, nStatus, nDistrict);
    person.SetHomeFoothold(kHomeCity, nHomeCity);
    person.SetLocation(kHomeCity, nHomeCity);
    for (int n = 0; n < 5; ++n) person.SetAbility(n, 40 + (nId * 7 + n * 13) % 50);
    person.SetBirthYear(150 + nId % 40);
    person.SetEntryYear(190);
    person.SetAttachment(70);
    return person;
}

CArmyUnitData& Marcher(CWorldBuilder& world, int nUnit, int nForce, int nHex, int nGoal, int nHomeCity)
{
    CArmyUnitData& unit = world.ForceArmyUnit(nUnit, nForce, nHex, nHomeCity);
    CPersonData& leader = world.LeaderOf(nUnit);
    leader.SetStatus(person_status::kOfficer);
    leader.SetLocation(static_cast<int>(ELocationType::ArmyUnit), nUnit);
    for (int n = 0; n < 5; ++n) leader.SetAbility(n, 60);
    unit.SetOrderKind(kOrderMoveToHex);
    unit.SetTarget(kHexTarget, nGoal);
    unit.SetLockedTarget(CArmyUnitData::kNoTargetKind, 0);
    for (int n = 0; n < CArmyUnitData::kRouteSlots; ++n) unit.SetRouteHex(n, n == 0 ? nGoal : kNoHex);
    unit.SetNextHex(kNoHex);
    unit.SetLandFormation(kFormation);
    unit.SetLimitedValue(80);
    return unit;
}

} // namespace

void BuildMiniScenario(CWorldBuilder& world)
{
    CGorvData& root = world.Root();
    world.Date(S::kYear, 12, 21);
    world.World().SetSeedValue(S::kSeedValue);

    // Forces: A and B at war, C apart and friendly with both.
    world.Force(S::kForceA).Relation(S::kForceB, 0).Relation(S::kForceC, 100);
    world.Force(S::kForceB).Relation(S::kForceA, 0).Relation(S::kForceC, 100);
    world.Force(S::kForceC).Relation(S::kForceA, 100).Relation(S::kForceB, 100);
    CDistrictData& second = *root.GetDistrict(S::kSecondDistrict);
    second.SetForceId(S::kForceA);
    second.SetKind(kDistrictKindOrdinary);
    second.SetHead(S::kDistrictHeadId);
    root.AddDistrict(&second);

    // Cities with their areas: A holds 1 (main) and 2 (second district),
    // B holds 3 and 4, C holds 5; gate 1 stands in city 2's area.
    struct SCity {
        int m_nCity, m_nDistrict, m_nForce, m_nHex;
        std::initializer_list<int> m_areas;
    };
    const SCity cities[] = {
        {1, S::kForceA, S::kForceA, HexIdAt(20, 20), {1, 2}},
        {2, S::kSecondDistrict, S::kForceA, HexIdAt(26, 20), {3}},
        {3, S::kForceB, S::kForceB, HexIdAt(44, 20), {4, 5}},
        {4, S::kForceB, S::kForceB, HexIdAt(50, 20), {6}},
        {5, S::kForceC, S::kForceC, HexIdAt(32, 40), {7}},
    };
    for (const SCity& c : cities) {
        CCityData& city = world.City(c.m_nCity, c.m_nDistrict, c.m_nHex);
        city.SetCitySize(2);
        city.SetSoldiers(500);
        OwnHex(world, c.m_nHex, c.m_nForce);
        int nOffset = 2;
        for (const int nArea : c.m_areas) {
            const int nCentre = c.m_nHex + nOffset * kMapColumns;
            CAreaData& area = world.Area(nArea, c.m_nCity, nCentre);
            area.SetByteA(80 + nArea);
            area.SetValue1(300 + 50 * nArea);
            area.SetValue2(250);
            area.SetValue3(650);
            OwnHex(world, nCentre, c.m_nForce);
            nOffset += 2;
        }
    }
    const int nGateHex = HexIdAt(30, 20);
    world.Gate(1, nGateHex);
    world.Hex(nGateHex).SetAreaId(3);
    OwnHex(world, nGateHex, S::kForceA);

    // Rulers stand in their first city.
    const int firstCity[][2] = {{S::kForceA, 1}, {S::kForceB, 3}, {S::kForceC, 5}};
    for (const auto& entry : firstCity) {
        CPersonData& ruler = *root.FindPerson(kRulerIdBase + entry[0]);
        ruler.SetHomeFoothold(kHomeCity, entry[1]);
        ruler.SetLocation(kHomeCity, entry[1]);
        for (int n = 0; n < 5; ++n) ruler.SetAbility(n, 70);
        ruler.SetBirthYear(160);
    }

    // Persons of every status.
    Serving(world, S::kDistrictHeadId, person_status::kDistrictHead, S::kSecondDistrict, 2);
    Serving(world, S::kGovernorId, person_status::kGovernor, S::kForceA, 1);
    root.GetCity(1)->SetGovernorId(S::kGovernorId);
    Serving(world, S::kOfficerId, person_status::kOfficer, S::kForceA, 1);
    Serving(world, 204, person_status::kOfficer, S::kForceB, 3);
    Serving(world, 205, person_status::kOfficer, S::kForceB, 4);
    CPersonData& free = world.Person(S::kFreeId, S::kFreeId, person_status::kUnaffiliated, 0);
    free.SetLocation(static_cast<int>(ELocationType::Area), 4);
    CPersonData& captive = world.Person(S::kCaptiveId, S::kCaptiveId, person_status::kCaptive, 0);
    captive.SetHomeFoothold(kHomeCity, 3);
    captive.SetLocation(kHomeCity, 3);
    captive.SetCapturedFromForceId(S::kForceA);
    CPersonData& later = *root.GetPersonAt(S::kNotAppearedId);
    later.SetPersonId(S::kNotAppearedId);
    later.SetStatus(person_status::kNotAppeared);
    CPersonData& hidden = world.Person(S::kUndiscoveredId, S::kUndiscoveredId, person_status::kAppearedWithoutForce, 0);
    hidden.SetLocation(static_cast<int>(ELocationType::Area), 2);
    root.BuildPersonIdTable();

    // Two hostile units marching on each other between the fronts.
    CFormationData& formation = *root.GetFormation(kFormation);
    formation.SetKind(1);
    formation.SetParam(CFormationData::kParamMobility, 60);
    formation.SetParam(CFormationData::kParamAttackOnUnits, 50);
    formation.SetParam(CFormationData::kParamAttackOnFootholds, 30);
    formation.SetParam(CFormationData::kParamSiege, 30);
    formation.SetParam(CFormationData::kParamDefence, 40);
    Marcher(world, S::kUnitA, S::kForceA, HexIdAt(28, 21), HexIdAt(42, 21), 2);
    Marcher(world, S::kUnitB, S::kForceB, HexIdAt(42, 23), HexIdAt(28, 23), 3);
}

std::vector<std::string> SnapshotWorldState(CGorvData& root)
{
    std::vector<std::string> lines;
    const CWorldData& world = *root.GetWorldState();
    const GameDate& date = world.GetCurrentDate();
    std::ostringstream head;
    head << "date " << date.m_nYear << '/' << int{date.m_nMonth} << '/' << int{date.m_nDay} << ' '
         << int{date.m_nHour} << " days " << world.GetElapsedDays() << " turns " << world.GetElapsedTenDayPeriods()
         << " seed " << GetRandomSeed();
    lines.push_back(head.str());
    for (const CPersonData* const pPerson : root.GetPersonList()) {
        std::ostringstream line;
        line << "person " << pPerson->GetPersonId() << " status " << pPerson->GetStatus() << " district "
             << pPerson->GetDistrictId() << " at " << pPerson->GetLocationCode() << " home "
             << pPerson->GetHomeFootholdId() << " loyalty " << pPerson->GetAttachment() << " wound "
             << pPerson->GetWoundState();
        lines.push_back(line.str());
    }
    for (const CArmyUnitData* const pUnit : root.GetArmyUnitList()) {
        std::ostringstream line;
        line << "unit " << pUnit->GetId() << " hex " << pUnit->GetHexId() << " soldiers " << pUnit->GetSoldiers()
             << " morale " << pUnit->GetMorale() << " order " << pUnit->GetOrderKind() << ' '
             << pUnit->GetTargetKind() << ':' << pUnit->GetTargetIndex() << " next " << pUnit->GetNextHex();
        lines.push_back(line.str());
    }
    for (const CCityData* const pCity : root.GetCityList()) {
        std::ostringstream line;
        line << "city " << pCity->GetId() << " scale " << pCity->GetCitySize() << " district "
             << pCity->GetDistrictId() << " soldiers " << pCity->GetSoldiers() << " governor "
             << pCity->GetGovernorId();
        lines.push_back(line.str());
    }
    std::map<int, int> owners;
    for (int nHex = 0; nHex < kHexCount; ++nHex) ++owners[root.GetHex(nHex)->GetForceId()];
    for (const auto& [nForce, nCount] : owners) lines.push_back("hexes of " + std::to_string(nForce) + ": " +
                                                                std::to_string(nCount));
    return lines;
}

} // namespace worldbuild
