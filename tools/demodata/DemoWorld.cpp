#include "tools/demodata/DemoWorld.h"

#include "game/data/records/ArmyUnitData.h"
#include "game/data/records/PersonData.h"
#include "game/data/records/TroopsData.h"
#include "game/data/world/GorvData.h"

#include <algorithm>
#include <cstdlib>
#include <string>

namespace demodata {

namespace {

constexpr int kInnerSize = kMapColumns - 2 * kSeaBorder;

// Where block i of n blocks over the inner map begins (columns or rows).
constexpr int BlockStart(int nBlock, int nBlocks)
{
    return kSeaBorder + kInnerSize * nBlock / nBlocks;
}

// Block column and row of area 1..30.
int AreaColumn(int nAreaId)
{
    return (nAreaId - 1) % kAreaColumns;
}

int AreaRow(int nAreaId)
{
    return (nAreaId - 1) / kAreaColumns;
}

int AreaAt(int nColumn, int nRow)
{
    return nColumn < 0 || nColumn >= kAreaColumns || nRow < 0 || nRow >= kAreaRows
               ? 0
               : 1 + nRow * kAreaColumns + nColumn;
}

bool IsGateArea(int nAreaId)
{
    return std::find(kGateAreas.begin(), kGateAreas.end(), nAreaId) != kGateAreas.end();
}

// A stable value 0..99 of a hex, for painting the map.
int HexNoise(int nColumn, int nRow)
{
    const std::uint32_t nHash =
        static_cast<std::uint32_t>(nColumn) * 73856093u ^ static_cast<std::uint32_t>(nRow) * 19349663u;
    return static_cast<int>((nHash ^ (nHash >> 13)) % 100u);
}

int ForceOfCity(int nCityId)
{
    return kDistrictForces[static_cast<std::size_t>(kCityDistricts[static_cast<std::size_t>(nCityId - 1)] -
                                                    1)];
}

// The first district of a force is its main district.
int MainDistrictOfForce(int nForceId)
{
    for (int d = 1; d <= kDistrictCount; ++d)
        if (kDistrictForces[static_cast<std::size_t>(d - 1)] == nForceId) return d;
    return 0;
}

// The lowest city of a district.
int FirstCityOfDistrict(int nDistrictId)
{
    for (int c = 1; c <= kCityCount; ++c)
        if (kCityDistricts[static_cast<std::size_t>(c - 1)] == nDistrictId) return c;
    return 0;
}

// A value nLow..nHigh that varies with a and b and stays put from run to run.
int Spread(int a, int b, int nLow, int nHigh)
{
    return nLow + (a * 37 + b * 53 + a * b * 7) % (nHigh - nLow + 1);
}

std::string Numbered(const char* pszPrefix, int n)
{
    return std::string(pszPrefix) + std::to_string(n);
}

void BuildTables(CGorvData& root)
{
    struct STerrain {
        int m_nId;
        const char* m_pszName;
        const char* m_pszReading;
        int m_nMoveCost;
        int m_nFlags;
    };
    const STerrain terrains[] = {
        {terrain::kPlain, "plain", "plain", 1, CTerrainData::kFlagPlaceable},
        {terrain::kWood, "wood", "wood", 2, CTerrainData::kFlagPlaceable},
        {terrain::kHill, "hill", "hill", 3, 0},
        {terrain::kMountain, "mount", "mountain", 0, 0},
        {terrain::kSea, "sea", "sea", 0, CTerrainData::kFlagWater},
        {terrain::kPass, "pass", "pass", 2, 0},
    };
    for (const STerrain& t : terrains) {
        CTerrainData* const pTerrain = root.GetTerrain(t.m_nId);
        pTerrain->SetName(t.m_pszName);
        pTerrain->SetMoveCost(t.m_nMoveCost);
        pTerrain->SetFlags(t.m_nFlags);
    }
    root.GetFacility(kCastleFacility)->SetName("castle");
    root.GetFacility(kGateFacility)->SetName("gate");

    for (int r = 1; r <= kRegionCount; ++r) {
        root.GetRegion(r)->SetName(Numbered("reg", r));
        root.GetRegion(r)->SetReading(Numbered("region ", r));
    }
    for (int s = 1; s <= kStateCount; ++s) {
        CStateData* const pState = root.GetState(s);
        pState->SetName(Numbered("state", s));
        pState->SetReading(Numbered("state ", s));
        pState->SetRegionId(kStateRegions[static_cast<std::size_t>(s - 1)]);
    }
    for (int k = 1; k <= kKingdomCount; ++k) root.GetKingdom(k)->SetName(Numbered("K", k));
    for (int r = 1; r <= kRankCount; ++r) {
        CRankData* const pRank = root.GetRank(r);
        pRank->SetName(Numbered("rank ", r));
        pRank->SetCommandLimit(10 + 5 * r);
        for (int n = 0; n < kAbilityCount; ++n) pRank->SetAbilityBonus(n, r);
    }
    for (int p = 1; p <= kPostCount; ++p) {
        CPostData* const pPost = root.GetPost(p);
        pPost->SetName(Numbered("post ", p));
        pPost->SetCommandLimit(5 + p);
        pPost->SetAbilityBonus((p - 1) % kAbilityCount, 3);
    }
    for (int d = 1; d <= kDoctrineCount; ++d) {
        CDoctrineData* const pDoctrine = root.GetDoctrine(d);
        pDoctrine->SetName(Numbered("doct ", d));
        pDoctrine->SetPosition(d);
    }
    for (int p = 1; p <= kPolicyCount; ++p) {
        CPolicyData* const pPolicy = root.GetPolicy(p);
        pPolicy->SetName(Numbered("policy ", p));
        pPolicy->SetDescription(Numbered("policy description ", p));
        pPolicy->SetValue(10 * p);
    }
    for (int p = 1; p <= kPersonalityCount; ++p) {
        CPersonalityData* const pPersonality = root.GetPersonality(p);
        pPersonality->SetName(Numbered("trait ", p));
        pPersonality->SetKind(p);
    }
}

void BuildMap(CGorvData& root)
{
    for (int nRow = 0; nRow < kMapRows; ++nRow) {
        for (int nColumn = 0; nColumn < kMapColumns; ++nColumn) {
            const int nHexId = HexAt(nColumn, nRow);
            CHexData* const pHex = root.GetHex(nHexId);
            const int nAreaId = AreaOfHex(nHexId);
            pHex->SetAreaId(nAreaId);
            if (nAreaId == 0) {
                pHex->SetTerrainId(terrain::kSea);
                continue;
            }
            const int nCentre = AreaCentreHex(nAreaId);
            const int nDx = std::abs(nColumn - nCentre % kMapColumns);
            const int nDy = std::abs(nRow - nCentre / kMapColumns);
            int nTerrain = terrain::kPlain;
            if (IsGateArea(nAreaId) && nDx <= 1 && nDy <= 1) {
                nTerrain = terrain::kPass;
            } else if (nDx > 2 || nDy > 2) {
                const int nNoise = HexNoise(nColumn, nRow);
                nTerrain = nNoise < 60   ? terrain::kPlain
                           : nNoise < 80 ? terrain::kWood
                           : nNoise < 92 ? terrain::kHill
                                         : terrain::kMountain;
            }
            pHex->SetTerrainId(nTerrain);
            pHex->SetForceId(ForceOfCity(HomeCityOfArea(nAreaId)));
        }
    }

    for (int a = 1; a <= kAreaCount; ++a) {
        CAreaData* const pArea = root.GetArea(a);
        pArea->SetName(Numbered("area", a));
        pArea->SetReading(Numbered("area ", a));
        pArea->SetHomeCity(HomeCityOfArea(a));
        pArea->SetCityId(HomeCityOfArea(a));
        pArea->SetCentreHex(AreaCentreHex(a));
        pArea->SetValue1(100 + 20 * a);
        pArea->SetValue2(300 - 5 * a);
        pArea->SetValue3(50 + 10 * (a % 7));
        // Neighbours up, right, down and left, each connected both ways.
        const int nColumn = AreaColumn(a);
        const int nRow = AreaRow(a);
        const int neighbours[] = {AreaAt(nColumn, nRow - 1), AreaAt(nColumn + 1, nRow),
                                  AreaAt(nColumn, nRow + 1), AreaAt(nColumn - 1, nRow)};
        int nMask = 0;
        int nSlot = 0;
        for (const int nNeighbour : neighbours) {
            if (nNeighbour == 0) continue;
            pArea->SetNeighbour(nSlot, nNeighbour);
            nMask |= 1 << nSlot;
            ++nSlot;
        }
        pArea->SetNeighbourMask(nMask);
    }
}

void PlaceObject(CGorvData& root, int nObjectId, int nAreaId, int nFacility, int nDurability)
{
    CObjectData* const pObject = root.GetObject(nObjectId);
    const int nHexId = AreaCentreHex(nAreaId);
    pObject->SetHexId(nHexId);
    pObject->SetFacilityId(nFacility);
    pObject->SetDurability(nDurability);
    root.GetHex(nHexId)->SetObjectId(nObjectId, true);
}

// Foothold links: city-city roads and the cities on either side of each gate.
struct SLink {
    int m_nA;
    int m_nB;
};
constexpr SLink kFootholdLinks[] = {
    {1, 3},  {1, 4},  {3, 4},  {2, 5},  {6, 7},  {7, 8},  {5, 8},  {1, 52},
    {52, 2}, {4, 52}, {52, 5}, {4, 53}, {53, 7}, {3, 54}, {54, 6},
};

void LinkFootholds(CGorvData& root)
{
    const auto foothold = [&root](int nId) -> CFootholdData* {
        return nId <= record_ids::kMaxCity ? static_cast<CFootholdData*>(root.GetCity(nId))
                                           : root.GetGate(nId - record_ids::kGateFootholdIdOffset);
    };
    const auto addNeighbour = [](CFootholdData* pFoothold, int nOther) {
        for (int nSlot = 0; nSlot < CFootholdData::kNeighbourCount; ++nSlot) {
            if (pFoothold->GetNeighbour(nSlot) != 0) continue;
            pFoothold->SetNeighbour(nSlot, nOther);
            return;
        }
    };
    for (const SLink& link : kFootholdLinks) {
        addNeighbour(foothold(link.m_nA), link.m_nB);
        addNeighbour(foothold(link.m_nB), link.m_nA);
    }
}

void BuildFootholds(CGorvData& root)
{
    for (int c = 1; c <= kCityCount; ++c) {
        const int nAreaId = kCityAreas[static_cast<std::size_t>(c - 1)];
        PlaceObject(root, c, nAreaId, kCastleFacility, 1500 + 1000 * (c % 3));
        CCityData* const pCity = root.GetCity(c);
        pCity->SetFootholdNumber(c);
        pCity->SetFootholdId(c);
        pCity->SetName(Numbered("city", c));
        pCity->SetReading(Numbered("city ", c));
        pCity->SetStateId(kCityStates[static_cast<std::size_t>(c - 1)]);
        pCity->SetCitySize(1 + c % 3);
        pCity->SetExchangeRate(CCityData::kResetExchangeRate);
        pCity->SetTacticsId(1);
    }
    for (int g = 1; g <= kGateCount; ++g) {
        const int nFootholdId = g + record_ids::kGateFootholdIdOffset;
        PlaceObject(root, nFootholdId, kGateAreas[static_cast<std::size_t>(g - 1)], kGateFacility, 4000);
        CGateData* const pGate = root.GetGate(g);
        pGate->SetFootholdNumber(g);
        pGate->SetFootholdId(nFootholdId);
        pGate->SetName(Numbered("gate", g));
        pGate->SetReading(Numbered("gate ", g));
        pGate->SetMaxDurability(6000);
    }
    LinkFootholds(root);
}

void BuildForces(CGorvData& root)
{
    for (int d = 1; d <= kDistrictCount; ++d) {
        const int nForceId = kDistrictForces[static_cast<std::size_t>(d - 1)];
        CDistrictData* const pDistrict = root.GetDistrict(d);
        pDistrict->SetForceId(nForceId);
        pDistrict->SetKind(MainDistrictOfForce(nForceId) == d ? 1 : 2);
        pDistrict->SetHead(GovernorOfCity(FirstCityOfDistrict(d)));
        pDistrict->SetPoints(50);
    }
    for (int c = 1; c <= kCityCount; ++c)
        root.GetCity(c)->SetDistrictId(kCityDistricts[static_cast<std::size_t>(c - 1)]);
    for (int f = 1; f <= kForceCount; ++f) {
        CForceData* const pForce = root.GetForce(f);
        pForce->SetRuler(RulerOfForce(f));
        pForce->SetStrategist(RulerOfForce(f) + 1);
        pForce->SetRankId(f);
        pForce->SetKingdomId(f);
        pForce->SetColourIndex(f);
        for (int nOther = 1; nOther <= kForceCount; ++nOther)
            if (nOther != f) pForce->SetRelation(nOther, 50 + 10 * ((f + nOther) % 3));
        // The ruler's city's officers make up the first officer group.
        const int nFirst = RulerOfForce(f);
        for (int nSlot = 0; nSlot < kPersonsPerCity - 1; ++nSlot)
            pForce->SetGroupPerson(0, nSlot, nFirst + 1 + nSlot);
    }
}

void SetNames(CPersonData& person, int nPersonId)
{
    person.SetShortNameA(Numbered("F", nPersonId));
    person.SetShortNameB(Numbered("G", nPersonId));
    person.SetLongNameA(Numbered("family ", nPersonId));
    person.SetLongNameB(Numbered("given ", nPersonId));
}

void SetCharacter(CPersonData& person, int nPersonId)
{
    person.SetFaceNumber(nPersonId);
    person.SetGender(nPersonId % 5 == 0 ? 1 : 0);
    person.SetBirthYear(kStartYear - Spread(nPersonId, 1, 18, 55));
    for (int n = 0; n < kAbilityCount; ++n) person.SetAbility(n, Spread(nPersonId, n + 1, 30, 95));
    person.SetPersonality(0, 1 + nPersonId % kPersonalityCount);
    if (nPersonId % 3 != 0) person.SetPersonality(1, 1 + (nPersonId * 5 + 3) % kPersonalityCount);
    person.SetCompatibility((nPersonId * 23) % 150);
    person.SetDoctrineId(1 + nPersonId % kDoctrineCount);
    person.SetPolicyId(1 + nPersonId % kPolicyCount);
}

// A person of a city's seven: the first governs, the others serve with a
// post each; the last two of every city are partners.
void BuildCityPerson(CGorvData& root, int nPersonId)
{
    CPersonData& person = *root.GetPersonAt(nPersonId);
    const int nCity = CityOfPerson(nPersonId);
    const int nFirst = GovernorOfCity(nCity);
    const int nIndex = nPersonId - nFirst;
    const int nForceId = ForceOfCity(nCity);
    const bool bRuler = RulerOfForce(nForceId) == nPersonId;

    person.SetPersonId(nPersonId);
    SetNames(person, nPersonId);
    SetCharacter(person, nPersonId);
    person.SetStatus(bRuler ? person_status::kRuler : person_status::kRuler + 1);
    person.SetDistrictId(kCityDistricts[static_cast<std::size_t>(nCity - 1)]);
    person.SetHomeFoothold(static_cast<int>(ELocationType::City), nCity);
    person.SetLocation(static_cast<int>(ELocationType::City), nCity);
    person.SetPostId(bRuler ? 0 : 1 + nIndex % kPostCount);
    person.SetAttachment(bRuler ? 100 : 60 + nIndex * 5);
    person.SetEntryYear(kStartYear - nIndex);
    // Liked: the next of the city; disliked: the governor of the next
    // city when he serves another force.
    person.SetLikedPerson(0, nFirst + (nIndex + 1) % kPersonsPerCity);
    const int nNextCity = nCity % kCityCount + 1;
    if (ForceOfCity(nNextCity) != nForceId) person.SetDislikedPerson(0, GovernorOfCity(nNextCity));
    if (nIndex >= kPersonsPerCity - 2)
        person.SetPartner(nIndex == kPersonsPerCity - 1 ? nPersonId - 1 : nPersonId + 1);
    if (nIndex <= 2) person.SetKinGroup(nFirst);
}

// The four persons outside every force.
void BuildFreePersons(CGorvData& root)
{
    struct SFree {
        int m_nPersonId;
        int m_nStatus;
        int m_nCity; // home foothold and, unless not yet appeared, location
    };
    const SFree persons[] = {
        {57, person_status::kUnaffiliated, 2},
        {58, person_status::kUnaffiliated, 7},
        {59, person_status::kCaptive, 4},
        {60, person_status::kNotAppeared, 5},
    };
    for (const SFree& free : persons) {
        CPersonData& person = *root.GetPersonAt(free.m_nPersonId);
        person.SetPersonId(free.m_nPersonId);
        SetNames(person, free.m_nPersonId);
        SetCharacter(person, free.m_nPersonId);
        person.SetStatus(free.m_nStatus);
        person.SetHomeFoothold(static_cast<int>(ELocationType::City), free.m_nCity);
        if (free.m_nStatus != person_status::kNotAppeared)
            person.SetLocation(static_cast<int>(ELocationType::City), free.m_nCity);
    }
}

void BuildPersons(CGorvData& root)
{
    for (int nPersonId = 1; nPersonId <= kCityCount * kPersonsPerCity; ++nPersonId)
        BuildCityPerson(root, nPersonId);
    BuildFreePersons(root);
    for (int c = 1; c <= kCityCount; ++c) root.GetCity(c)->SetGovernorId(GovernorOfCity(c));
}

void BuildItems(CGorvData& root)
{
    for (int i = 1; i <= kItemCount; ++i) {
        CItemData* const pItem = root.GetItem(i);
        pItem->SetName(Numbered("item ", i));
        pItem->SetAbility(1 + (i - 1) % kAbilityCount, 5);
        pItem->SetGrade(i);
        if (i <= kHeldItemCount) {
            // Held by the governors of the first cities.
            pItem->SetHolderFields(GovernorOfCity(i), CItemData::kHeldByPerson);
        } else {
            pItem->SetHolderFields(0, CItemData::kHeldByNobody);
        }
    }
}

// Stocks need the footholds' force (for the morale limit) and their caps.
void FillStocks(CGorvData& root)
{
    for (int c = 1; c <= kCityCount; ++c) {
        CCityData* const pCity = root.GetCity(c);
        pCity->SetGold(2000 + 500 * c);
        pCity->SetFood(4000 + 300 * c);
        pCity->SetSoldiers(3000 + 250 * c);
        pCity->SetLimitedValue(80);
    }
    for (int g = 1; g <= kGateCount; ++g) {
        CGateData* const pGate = root.GetGate(g);
        pGate->SetSoldiers(1500);
        pGate->SetLimitedValue(70);
    }
}

} // namespace

int AreaOfHex(int nHexId)
{
    if (nHexId < 0 || nHexId >= kMapColumns * kMapRows) return 0;
    const int nColumn = nHexId % kMapColumns;
    const int nRow = nHexId / kMapColumns;
    if (nColumn < kSeaBorder || nColumn >= kMapColumns - kSeaBorder || nRow < kSeaBorder ||
        nRow >= kMapRows - kSeaBorder)
        return 0;
    int nBlockColumn = 0;
    while (nBlockColumn + 1 < kAreaColumns && nColumn >= BlockStart(nBlockColumn + 1, kAreaColumns))
        ++nBlockColumn;
    int nBlockRow = 0;
    while (nBlockRow + 1 < kAreaRows && nRow >= BlockStart(nBlockRow + 1, kAreaRows)) ++nBlockRow;
    return AreaAt(nBlockColumn, nBlockRow);
}

int AreaCentreHex(int nAreaId)
{
    if (nAreaId < 1 || nAreaId > kAreaCount) return record_ids::kNoHex;
    const int nColumn = AreaColumn(nAreaId);
    const int nRow = AreaRow(nAreaId);
    const int nX = (BlockStart(nColumn, kAreaColumns) + BlockStart(nColumn + 1, kAreaColumns)) / 2;
    const int nY = (BlockStart(nRow, kAreaRows) + BlockStart(nRow + 1, kAreaRows)) / 2;
    return HexAt(nX, nY);
}

int HomeCityOfArea(int nAreaId)
{
    if (nAreaId < 1 || nAreaId > kAreaCount) return 0;
    int nBest = 0;
    int nBestDistance = 0;
    for (int c = 1; c <= kCityCount; ++c) {
        const int nCityArea = kCityAreas[static_cast<std::size_t>(c - 1)];
        const int nDistance = std::abs(AreaColumn(nCityArea) - AreaColumn(nAreaId)) +
                              std::abs(AreaRow(nCityArea) - AreaRow(nAreaId));
        if (nBest == 0 || nDistance < nBestDistance) {
            nBest = c;
            nBestDistance = nDistance;
        }
    }
    return nBest;
}

int RulerOfForce(int nForceId)
{
    return nForceId >= 1 && nForceId <= kForceCount
               ? GovernorOfCity(FirstCityOfDistrict(MainDistrictOfForce(nForceId)))
               : 0;
}

int CityOfPerson(int nPersonId)
{
    return nPersonId >= 1 && nPersonId <= kCityCount * kPersonsPerCity ? (nPersonId - 1) / kPersonsPerCity + 1
                                                                       : 0;
}

bool BuildDemoWorld(CGorvData& root)
{
    // The root builds its world state and all its pools together, or none.
    CWorldData* const pWorld = root.GetWorldState();
    if (!pWorld || !root.GetHex(0)) return false;
    root.ResetWorld();
    BuildTables(root);
    BuildMap(root);
    BuildFootholds(root);
    BuildForces(root);
    BuildPersons(root);
    BuildItems(root);
    FillStocks(root);

    GameDate start;
    MakeGameDate(start, kStartYear, 1, 1, 0);
    pWorld->SetStartDate(start);
    pWorld->SetCurrentDate(start);

    root.RebuildWorld(true);
    return true;
}

bool AddDemoArmyUnits(CGorvData& root)
{
    if (!root.GetWorldState() || !root.GetArmyUnit(1) || !root.GetTroops(kDemoTroopsId)) return false;
    std::array<int, kCityCount + 1> unitsInCity{};
    for (const SDemoArmyUnit& demo : kDemoArmyUnits) {
        CArmyUnitData& unit = *root.GetArmyUnit(demo.m_nUnitId);
        const int nIndex = unitsInCity[static_cast<std::size_t>(demo.m_nCity)]++;
        // The ring around an area's centre is plain, so the units stand on
        // open ground beside their city's castle: east of it, then west.
        const int nCentre = AreaCentreHex(kCityAreas[static_cast<std::size_t>(demo.m_nCity - 1)]);
        const int nHex = nIndex == 0 ? nCentre + 1 : nCentre - 1;
        unit.Reset();
        unit.SetUnitKind(1);
        unit.SetLeader(demo.m_nLeader);
        unit.SetSoldiers(demo.m_nSoldiers);
        unit.SetLimitedValue(60);
        unit.SetHexId(nHex);
        unit.SetGold(static_cast<std::uint32_t>(100 * demo.m_nUnitId));
        unit.SetFood(static_cast<std::uint32_t>(300 * demo.m_nUnitId));
        unit.SetTroopsId(demo.m_nTroopsId);
        root.GetPersonAt(demo.m_nLeader)->SetLocation(static_cast<int>(ELocationType::ArmyUnit), demo.m_nUnitId);
    }
    CTroopsData& troops = *root.GetTroops(kDemoTroopsId);
    troops.SetWaypoint(0, AreaCentreHex(kCityAreas[0]));
    troops.SetWordA(1);
    root.RebuildWorld(false);
    return true;
}

} // namespace demodata
