#include "tests/support/WorldBuilder.h"

#include "engine/platform/memory/PtrList.h"
#include "engine/platform/memory/ValueList.h"
#include "game/data/archive/WorldData.h"
#include "game/data/records/ArmyUnitData.h"
#include "game/data/records/DistrictData.h"
#include "game/data/records/FootholdData.h"
#include "game/data/records/ForceData.h"
#include "game/data/records/MapData.h"
#include "game/data/records/PersonData.h"
#include "game/data/records/PersonalityData.h"
#include "game/data/records/PolicyData.h"
#include "game/data/world/GorvExpData.h"

#include <fstream>

namespace worldbuild {

namespace {

constexpr std::size_t kArenaBytes = std::size_t{256} << 20;
constexpr std::uint64_t kPtrListNodes = 1 << 16;
constexpr std::uint32_t kPtrListHandles = 16384;
constexpr std::uint64_t kIntListNodes = 4096;
constexpr int kRulerStatus = 1;
constexpr int kOfficerStatus = 4;
constexpr int kDistrictKindMain = 1;
constexpr int kUnitStateOnMap = 1;
constexpr int kCityFacility = 1;

template <class T> bool Holds(const qlib::ptr_list<T*>& list, const T* pRecord)
{
    for (const T* const pHeld : list) {
        if (pHeld == pRecord) return true;
    }
    return false;
}

} // namespace

int CForceBuilder::Id() const
{
    return m_force.GetId();
}

int CForceBuilder::RulerId() const
{
    return m_force.GetRulerWord();
}

CForceBuilder& CForceBuilder::Relation(int nOther, int nValue)
{
    m_force.SetRelation(nOther, nValue);
    return *this;
}

CForceBuilder& CForceBuilder::Alliance(int nOther, int nMonths)
{
    m_force.SetAlliance(nOther, nMonths);
    m_world.Root().GetForce(nOther)->SetAlliance(m_force.GetId(), nMonths);
    return *this;
}

CForceBuilder& CForceBuilder::Flags(int nFlags)
{
    m_force.SetFlags(nFlags);
    return *this;
}

CForceBuilder& CForceBuilder::Colour(int nIndex)
{
    m_force.SetColourIndex(nIndex);
    return *this;
}

CForceBuilder& CForceBuilder::Kingdom(int nKingdomId)
{
    m_force.SetKingdomId(nKingdomId);
    return *this;
}

CForceBuilder& CForceBuilder::Enmity(int nForceId, int nFootholdId, int nMonths, int nPoints)
{
    m_force.SetHostilityTarget(nForceId, nFootholdId);
    m_force.SetEnmityMonths(nMonths);
    m_force.SetHostilityValue(nPoints);
    return *this;
}

CWorldBuilder::~CWorldBuilder()
{
    Stop();
}

bool CWorldBuilder::Start()
{
    Stop();
    if (!m_allocator.IsAttached() && !m_allocator.Init(kArenaBytes, 4)) return false;
    if (!qlib::InitializeSharedListPool(&m_allocator, kPtrListNodes, kPtrListHandles)) return false;
    if (!qlib::list<int>::GetPool().Initialize(kIntListNodes, 256, &m_allocator, true)) {
        qlib::TerminateSharedListPool();
        return false;
    }
    if (!InitializeDataListPools(&m_allocator) || !CreateWorldData()) {
        TerminateDataListPools();
        qlib::list<int>::GetPool().Terminate();
        qlib::TerminateSharedListPool();
        return false;
    }
    m_pRoot = GetGorvData();
    m_bStarted = true;
    PaintDefaultMap();
    return true;
}

void CWorldBuilder::PaintDefaultMap()
{
    Terrain(kDefaultTerrain, kDefaultMoveCost);
    for (int nHex = 0; nHex < kHexCount; ++nHex) {
        CHexData& hex = Hex(nHex);
        hex.SetTerrainId(kDefaultTerrain);
        hex.SetForceId(0);
    }
}

void CWorldBuilder::ResetWorld()
{
    Root().ResetWorld();
    PaintDefaultMap();
}

void CWorldBuilder::Stop()
{
    if (!m_bStarted) return;
    DestroyExpData();
    DestroyWorldData();
    TerminateDataListPools();
    qlib::list<int>::GetPool().Terminate();
    qlib::TerminateSharedListPool();
    m_allocator.Detach();
    m_pRoot = nullptr;
    m_bStarted = false;
}

CWorldData& CWorldBuilder::World() const
{
    return *m_pRoot->GetWorldState();
}

CForceBuilder CWorldBuilder::Force(int nForceId)
{
    CForceData& force = *Root().GetForce(nForceId);
    if (force.GetRulerWord() == 0 && nForceId > 0 && nForceId <= record_ids::kMaxForce) {
        const int nRuler = kRulerIdBase + nForceId;
        force.SetRuler(nRuler);
        CDistrictData& district = *Root().GetDistrict(nForceId);
        district.SetForceId(nForceId);
        district.SetKind(kDistrictKindMain);
        district.SetHead(nRuler);
        Person(nRuler, nRuler, kRulerStatus, nForceId);
        if (!Holds(Root().GetForceList(), &force)) Root().AddForce(&force);
        if (!Holds(Root().GetDistrictList(), &district)) Root().AddDistrict(&district);
    }
    return CForceBuilder(*this, force);
}

void CWorldBuilder::OccupyDistrictRecords(int nLastId)
{
    for (int nId = 1; nId <= nLastId && nId <= record_ids::kMaxDistrict; ++nId) {
        CDistrictData& district = *Root().GetDistrict(nId);
        if (IsValidRecord(&district)) continue;
        district.SetForceId(9);
        district.SetKind(2);
        district.SetHead(1);
    }
}

void CWorldBuilder::SetPlayerForce(int nForceId)
{
    World().SetPlayerForceId(nForceId);
}

void CWorldBuilder::Coalition(int nTarget, int nLeader, int nMonths, std::initializer_list<int> members)
{
    World().SetCoalitionTargetForceId(nTarget);
    World().SetCoalitionLeaderForceId(nLeader);
    World().SetCoalitionMonths(nMonths);
    for (const int nMember : members) {
        CForceData& force = *Root().GetForce(nMember);
        force.SetFlags(force.GetFlags() | CForceData::kFlagCoalitionMember);
    }
}

CPersonData& CWorldBuilder::Person(int nRecord, int nPersonId, int nStatus, int nDistrict)
{
    CPersonData& person = *Root().GetPersonAt(nRecord);
    person.SetPersonId(nPersonId);
    person.SetStatus(nStatus);
    person.SetDistrictId(nDistrict);
    if (!Holds(Root().GetPersonList(), &person)) Root().AddToPersonList(&person);
    Root().BuildPersonIdTable();
    return person;
}

CPersonData& CWorldBuilder::Officer(int nRecord, int nPersonId, int nDistrict, int nHomeCity)
{
    CPersonData& person = Person(nRecord, nPersonId, kOfficerStatus, nDistrict);
    person.SetHomeFoothold(kHomeCity, nHomeCity);
    person.SetLocation(kHomeCity, nHomeCity);
    return person;
}

CCityData& CWorldBuilder::City(int nCity, int nDistrict, int nHexId)
{
    CObjectData& object = *Root().GetObject(nCity);
    object.SetHexId(nHexId);
    object.SetFacilityId(kCityFacility);
    Hex(nHexId).SetObjectId(nCity, false);
    CCityData& city = *Root().GetCity(nCity);
    city.SetFootholdId(nCity);
    city.SetCitySize(1);
    city.SetDistrictId(nDistrict);
    // The object carries its city's owner.
    object.SetForceId(city.GetForceId());
    if (!Holds(Root().GetCityList(), &city)) Root().AddCity(&city);
    Root().BuildFootholdList();
    return city;
}

CGateData& CWorldBuilder::Gate(int nGate, int nHexId)
{
    const int nObject = record_ids::kMaxCity + nGate;
    MapObject(nObject, nHexId, kCityFacility);
    CGateData& gate = *Root().GetGate(nGate);
    gate.SetFootholdId(nObject);
    if (!Holds(Root().GetGateList(), &gate)) Root().AddGate(&gate);
    Root().BuildFootholdList();
    return gate;
}

CAreaData& CWorldBuilder::Area(int nArea, int nCity, int nCentreHexId)
{
    CAreaData& area = *Root().GetArea(nArea);
    area.SetHomeCity(nCity);
    area.SetCityId(nCity);
    area.SetCentreHex(nCentreHexId);
    Hex(nCentreHexId).SetAreaId(nArea);
    if (!Holds(Root().GetAreaList(), &area)) Root().AddArea(&area);
    return area;
}

CObjectData& CWorldBuilder::MapObject(int nObject, int nHexId, int nFacility)
{
    CObjectData& object = *Root().GetObject(nObject);
    object.SetHexId(nHexId);
    object.SetFacilityId(nFacility);
    Hex(nHexId).SetObjectId(nObject, false);
    if (!Holds(Root().GetMapObjectList(), &object)) Root().AddMapObject(&object);
    return object;
}

CObjectData& CWorldBuilder::MapObject(int nObject, std::initializer_list<int> hexIds, int nFacility)
{
    CObjectData& object = MapObject(nObject, *hexIds.begin(), nFacility);
    for (const int nHexId : hexIds) Hex(nHexId).SetObjectId(nObject, false);
    return object;
}

CFacilityData& CWorldBuilder::Facility(int nFacility, int nKind)
{
    CFacilityData& facility = *Root().GetFacility(nFacility);
    facility.SetKind(nKind);
    return facility;
}

CArmyUnitData& CWorldBuilder::ForceArmyUnit(int nUnit, int nForce, int nHexId, int nHomeCity)
{
    Force(nForce);
    CPersonData& leader = Person(nUnit, kLeaderIdBase + nUnit, kRulerStatus, nForce);
    if (nHomeCity != 0) leader.SetHomeFoothold(kHomeCity, nHomeCity);
    return ArmyUnit(nUnit, kLeaderIdBase + nUnit, nHexId);
}

CPersonData& CWorldBuilder::LeaderOf(int nUnit) const
{
    return *Root().GetPersonAt(nUnit);
}

CArmyUnitData& CWorldBuilder::ArmyUnit(int nUnit, int nLeaderPersonId, int nHexId, int nSoldiers)
{
    CArmyUnitData& unit = *Root().GetArmyUnit(nUnit);
    unit.SetLeader(nLeaderPersonId);
    unit.SetUnitKind(kUnitStateOnMap);
    unit.SetHexId(nHexId);
    unit.SetSoldiers(nSoldiers);
    Hex(nHexId).SetArmyUnitIndex(nUnit);
    if (!Holds(Root().GetArmyUnitList(), &unit)) Root().AddArmyUnit(&unit);
    return unit;
}

CPersonalityData& CWorldBuilder::Personality(int nId, int nKind1, int nValue1, int nKind2, int nValue2)
{
    CPersonalityData& personality = *Root().GetPersonality(nId);
    personality.SetEffect(0, nKind1, nValue1);
    personality.SetEffect(1, nKind2, nValue2);
    return personality;
}

CPolicyData& CWorldBuilder::Policy(int nId, std::initializer_list<int> rows)
{
    CPolicyData& policy = *Root().GetPolicy(nId);
    int nSlot = 0;
    for (const int nRow : rows) policy.SetEffect(nSlot++, nRow);
    return policy;
}

CPolicyEffectData& CWorldBuilder::PolicyEffect(int nRow, std::initializer_list<int> levelValues)
{
    CPolicyEffectData& effect = *Root().GetPolicyEffect(nRow);
    int n = 0;
    for (const int nValue : levelValues) effect.SetValueByCount(n++, nValue);
    return effect;
}

void CWorldBuilder::GrowthTable(const std::function<std::uint32_t(int nValue)>& threshold)
{
    if (!GetExpData() && !CreateExpData()) return;
    CGorvExpData& table = *GetExpData();
    for (int nValue = 1; nValue < CGorvExpData::kGrowthCount; ++nValue) {
        for (int nAbility = 0; nAbility < kAbilityCount; ++nAbility)
            table.GetGrowth(nValue)->SetValue(nAbility, threshold(nValue));
    }
}

void CWorldBuilder::DateHour(int nYear, int nMonth, int nDay, int nHour)
{
    GameDate date{};
    MakeGameDate(date, nYear, nMonth, nDay, nHour);
    World().SetCurrentDate(date);
}

void CWorldBuilder::Date(int nYear, int nMonth, int nDay)
{
    GameDate date;
    date.m_nYear = static_cast<std::int16_t>(nYear);
    date.m_nMonth = static_cast<std::int8_t>(nMonth);
    date.m_nDay = static_cast<std::int8_t>(nDay);
    World().SetCurrentDate(date);
}

void CWorldBuilder::DateAfterTurns(int nYear, int nMonth, int nTurns)
{
    // Day numbers count 360 a year and 30 a month from year 0.
    const int nTarget = nYear * 360 + (nMonth - 1) * 30;
    const int nStart = nTarget - 10 * nTurns;
    Date(nStart / 360, nStart % 360 / 30 + 1, nStart % 30 + 1);
    GameDate target{};
    MakeGameDate(target, nYear, nMonth, 1, 0);
    World().SetDateCountingElapsed(target);
}

CTerrainData& CWorldBuilder::Terrain(int nTerrain, int nMoveCost, int nFlags)
{
    CTerrainData& terrain = *Root().GetTerrain(nTerrain);
    terrain.SetMoveCost(nMoveCost);
    terrain.SetFlags(nFlags);
    return terrain;
}

CFormationData& CWorldBuilder::Formation(int nFormation, bool bRanged, bool bWater)
{
    CFormationData& formation = *Root().GetFormation(nFormation);
    formation.SetByteF(bRanged ? 1 : 0);
    formation.SetKind(bWater ? CFormationData::kWaterKind : 1);
    return formation;
}

CHexData& CWorldBuilder::Hex(int nHexId) const
{
    return *Root().GetHex(nHexId);
}

void CWorldBuilder::Paint(int nColumn, int nRow, std::initializer_list<std::string_view> rows,
                          const std::map<char, SHexPaint>& legend)
{
    int nY = nRow;
    for (const std::string_view row : rows) {
        int nX = nColumn;
        for (const char c : row) {
            const auto found = legend.find(c);
            if (found != legend.end() && nX < kMapColumns && nY < kMapRows) {
                CHexData& hex = Hex(HexIdAt(nX, nY));
                hex.SetTerrainId(found->second.m_nTerrain);
                hex.SetForceId(found->second.m_nOwner);
                hex.SetAreaId(found->second.m_nArea);
            }
            ++nX;
        }
        ++nY;
    }
}

std::vector<std::string> CWorldBuilder::OwnerPicture(int nColumn, int nRow, int nWidth, int nHeight) const
{
    std::vector<std::string> rows;
    for (int y = nRow; y < nRow + nHeight; ++y) {
        std::string line;
        for (int x = nColumn; x < nColumn + nWidth; ++x) {
            const int nOwner = Hex(HexIdAt(x, y)).GetForceId();
            line += nOwner < 10 ? static_cast<char>('0' + nOwner)
                                : nOwner < 36 ? static_cast<char>('a' + nOwner - 10) : '?';
        }
        rows.push_back(line);
    }
    return rows;
}

std::vector<std::uint8_t> CWorldBuilder::MapDataBytesOfWorld() const
{
    return MapDataBytes([this](int nHex) { return Hex(nHex).GetTerrainId(); },
                        [this](int nHex) { return Hex(nHex).GetAreaId(); });
}

bool CWorldBuilder::WriteFile(const std::filesystem::path& path, const std::vector<std::uint8_t>& bytes)
{
    std::filesystem::create_directories(path.parent_path());
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    if (!out) return false;
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    return static_cast<bool>(out);
}

} // namespace worldbuild
