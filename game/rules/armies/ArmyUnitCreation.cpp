#include "game/rules/armies/ArmyUnitCreation.h"

#include "game/data/records/ArmyUnitData.h"
#include "game/data/records/DistrictData.h"
#include "game/data/records/FootholdData.h"
#include "game/data/records/ForceData.h"
#include "game/data/records/MapData.h"
#include "game/data/records/PersonData.h"
#include "game/data/records/PolicyData.h"
#include "game/data/records/TroopsData.h"
#include "game/data/world/GorvData.h"
#include "game/data/world/WorldHooks.h"
#include "game/rules/lists/RecordListSorts.h"
#include "game/rules/map/HexCapture.h"
#include "game/rules/map/HexGrid.h"
#include "game/rules/movement/Sortie.h"
#include "game/services/random/Random.h"

#include <algorithm>
#include <vector>

using namespace army_creation;

namespace {

constexpr int kOrderMove = 1;
constexpr int kOrderAttackCity = 4;
constexpr int kOrderAttackGate = 5;
constexpr int kOrderAttackObject = 6;
constexpr int kTargetCity = 5;
constexpr int kTargetGate = 6;
constexpr int kTargetHex = 9;
constexpr int kTargetObject = 11;
constexpr int kRandomLandFormations = 3;
constexpr int kSpecialEngageMode = 1;
constexpr int kSpecialOrderText = 2;
constexpr int kForce51TemplateA = 4031;
constexpr int kForce51TemplateB = 4032;
// Forces 46..50 each have five templates from 4002 + 6 x (force - 46).
constexpr int kFirstTemplate = 4002;
constexpr int kTemplateStride = 6;
constexpr int kTemplatesPerForce = 5;

// A route or work hex of a request: 48400 stays, anything else is kept on
// the map.
int RequestHex(std::int32_t nHex)
{
    return nHex == kNoHex ? kNoHex : std::clamp<int>(nHex, 0, record_ids::kMaxHex);
}

int SetFlag(int nFlags, int nValue, bool bOn)
{
    return bOn ? (nFlags | nValue) : (nFlags & ~nValue);
}

// The first record of the pool that is not the none record and not in use.
CArmyUnitData* TakeFreeArmyUnit(const CGorvData& root)
{
    for (int nId = 1; nId <= record_ids::kMaxArmyUnit; ++nId) {
        CArmyUnitData* const pUnit = root.GetArmyUnit(nId);
        if (pUnit && pUnit->GetId() != 0 && !pUnit->IsValid()) return pUnit;
    }
    return nullptr;
}

// One more than the highest number among the units in use whose leader's
// home is the foothold (only garrisoned ones with bGarrisonedOnly); 0 when
// there is none.
int NextSequenceNumber(const CGorvData& root, int nHomeFootholdId, bool bGarrisonedOnly)
{
    int nHighest = -1;
    for (int nId = 1; nId <= record_ids::kMaxArmyUnit; ++nId) {
        const CArmyUnitData* const pUnit = root.GetArmyUnit(nId);
        if (!IsValidRecord(pUnit) || pUnit->GetHomeFootholdId() != nHomeFootholdId) continue;
        if (bGarrisonedOnly && !IsArmyUnitGarrisoned(pUnit)) continue;
        nHighest = std::max(nHighest, pUnit->GetSequenceNumber());
    }
    return std::min(nHighest + 1, kMaxSequenceNumber);
}

// The leader may lead a new unit: valid, leading none and in no command
// action.
bool IsFreeLeader(const CPersonData* pLeader)
{
    if (!IsValidRecord(pLeader)) return false;
    if (IsValidRecord(pLeader->GetArmyUnit(true))) return false;
    return pLeader->GetCmdAction() == nullptr;
}

CPersonData* RequestLeader(const CGorvData& root, std::int32_t nLeaderId)
{
    return root.FindPerson(std::clamp<int>(nLeaderId, 0, record_ids::kMaxPersonId));
}

// The parts every new unit shares once its record is filled: it enters the
// world's list (refused: the record is reset and the creation fails), and
// only then do its leader and the AI learn of it.
bool EnterWorld(CGorvData& root, CArmyUnitData& unit, CPersonData& leader)
{
    if (!root.AddArmyUnit(&unit)) {
        unit.Reset();
        return false;
    }
    leader.SetLocation(static_cast<int>(ELocationType::ArmyUnit), unit.GetId());
    GetWorldAi().RegisterArmyUnit(unit.GetId());
    return true;
}

// The unit's own troops record; its leader leads it when his id allows.
void GiveOwnTroops(CArmyUnitData& unit, int nLeaderId)
{
    qlib::ptr_list<CArmyUnitData*> units;
    units.AppendToSharedList(&unit);
    CTroopsData* const pTroops = CreateTroopsForArmyUnits(units);
    units.ClearSharedList();
    if (pTroops && nLeaderId < record_ids::kMaxPersonId) pTroops->SetLeaderId(nLeaderId);
}

// A governor leaving his foothold with the unit hands it to another.
void ReplaceLeavingGovernor(CFootholdData* pHome, const CPersonData& leader)
{
    if (!IsValidRecord(pHome) || pHome->GetGovernorId() != leader.GetPersonId()) return;
    pHome->SetGovernor(pHome->ChooseGovernor());
}

int HomeHexOf(const CFootholdData* pHome)
{
    const int nHex = IsValidRecord(pHome) ? pHome->GetHexId() : kNoHex;
    return std::clamp(nHex, 0, record_ids::kMaxHex);
}

} // namespace

int GetFormationDepartureCost(const CFormationData* pFormation)
{
    return IsValidRecord(pFormation) ? pFormation->GetStockCost() : 0;
}

CArmyUnitData* CreateArmyUnitFromRequest(const ArmyUnitRequest& request)
{
    CGorvData* const pRoot = GetGorvData();
    if (!pRoot) return nullptr;
    CPersonData* const pLeader = RequestLeader(*pRoot, request.m_nLeaderId);
    if (!IsFreeLeader(pLeader)) return nullptr;
    CArmyUnitData* const pUnit = TakeFreeArmyUnit(*pRoot);
    if (!pUnit) return nullptr;

    const int nSequence = NextSequenceNumber(*pRoot, pLeader->GetHomeFootholdId(), true);
    CFootholdData* const pHome = pRoot->FindFoothold(pLeader->GetHomeFootholdId());
    CArmyUnitData& unit = *pUnit;
    unit.SetSequenceNumber(nSequence);
    unit.SetUnitKind(CArmyUnitData::kFightingUnit);
    unit.SetLeader(pLeader->GetPersonId());
    if (IsValidRecord(pHome)) unit.SetLimitedValue(pHome->GetMorale());
    const int nSoldiers = std::max<int>(request.m_nSoldiers, 0);
    unit.SetWordA(std::max<int>(request.m_nMovePoints, 0));
    unit.SetSoldiers(nSoldiers);
    unit.SetLandFormation(request.m_nLandFormation);
    unit.SetWaterFormation(request.m_nWaterFormation);
    for (int n = 0; n < kTacticsSlots; ++n) {
        unit.SetTacticsId(n, std::clamp<int>(request.m_tactics[static_cast<std::size_t>(n)], 0, record_ids::kMaxTactics));
        unit.SetTacticsWait(n, kStartTacticsWait[static_cast<std::size_t>(n)]);
    }
    for (int n = 0; n < kRouteSlots; ++n) unit.SetRouteHex(n, RequestHex(request.m_route[static_cast<std::size_t>(n)]));
    unit.SetOrderKind(std::clamp<int>(request.m_nOrderKind, 0, kMaxOrderKind));
    unit.SetTarget(request.m_nTargetKind & 0xFF, request.m_nTargetIndex & 0xFFFF);
    unit.SetSortieCountdown(request.m_nSortieCountdown);
    unit.SetByteD(std::clamp<int>(request.m_nEngageMode, 0, kMaxEngageMode));
    int nFlags = SetFlag(unit.GetConditionFlags(), kFlagHold, request.m_nHoldFlag == 1);
    nFlags = SetFlag(nFlags, kFlagLine, request.m_nLineFlag == 1);
    unit.SetConditionFlags(nFlags);
    unit.SetByteE(std::clamp<int>(request.m_nOrderTextIndex, 0, kMaxOrderTextIndex));
    unit.SetHexWordG(RequestHex(request.m_nWorkHexId));
    unit.SetHexWordF(RequestHex(request.m_nBuildGoalHexId));
    unit.SetByteH(std::clamp<int>(request.m_nBuildFacilityId, 0, record_ids::kMaxFacility));
    unit.SetNextHex(RequestHex(request.m_nNextHexId));
    const int nHomeHex = HomeHexOf(pHome);
    unit.SetHexId(nHomeHex);
    unit.SetSnapshotHexId(nHomeHex);

    if (!EnterWorld(*pRoot, unit, *pLeader)) return nullptr;
    // The foothold pays only once the unit stands in the world.
    if (IsValidRecord(pHome)) pHome->SetSoldiers(pHome->GetSoldiers() - nSoldiers);
    ReplaceLeavingGovernor(pHome, *pLeader);
    GiveOwnTroops(unit, pLeader->GetPersonId());
    return pUnit;
}

CArmyUnitData* CreateTransportUnitFromRequest(const TransportRequest& request)
{
    CGorvData* const pRoot = GetGorvData();
    if (!pRoot) return nullptr;
    CPersonData* const pLeader = RequestLeader(*pRoot, request.m_nLeaderId);
    if (!IsFreeLeader(pLeader)) return nullptr;
    if (request.m_nOrderKind < 1 || request.m_nOrderKind > 3) return nullptr;
    CArmyUnitData* const pUnit = TakeFreeArmyUnit(*pRoot);
    if (!pUnit) return nullptr;

    const int nSequence = NextSequenceNumber(*pRoot, pLeader->GetHomeFootholdId(), false);
    CFootholdData* const pHome = pRoot->FindFoothold(pLeader->GetHomeFootholdId());
    CArmyUnitData& unit = *pUnit;
    unit.SetSequenceNumber(nSequence);
    unit.SetUnitKind(CArmyUnitData::kTransportUnit);
    unit.SetLeader(pLeader->GetPersonId());
    unit.SetLimitedValue(kTransportMorale);
    unit.SetWordA(0);
    // A negative amount asks for nothing: the foothold never gains by it.
    const int nSoldiers = std::max<int>(request.m_nSoldiers, 0);
    const int nStock = std::max<int>(request.m_nStock, 0);
    const int nSecondStock = std::max<int>(request.m_nSecondStock, 0);
    unit.SetSoldiers(nSoldiers);
    unit.SetGold(static_cast<std::uint32_t>(std::min(nStock, kMaxFirstStockCargo)));
    unit.SetFood(static_cast<std::uint32_t>(std::min(nSecondStock, kMaxSecondStockCargo)));
    unit.SetLandFormation(kTransportLandFormation);
    unit.SetWaterFormation(kTransportWaterFormation);
    for (int n = 0; n < kRouteSlots; ++n) unit.SetRouteHex(n, RequestHex(request.m_route[static_cast<std::size_t>(n)]));
    unit.SetOrderKind(std::clamp<int>(request.m_nOrderKind, 0, kMaxOrderKind));
    unit.SetTarget(request.m_nTargetKind & 0xFF, request.m_nTargetIndex & 0xFFFF);
    unit.SetSortieCountdown(0);
    unit.SetNextHex(kNoHex);
    unit.SetByteD(0);
    int nFlags = unit.GetConditionFlags() & ~(kFlagHold | kFlagLine);
    nFlags = SetFlag(nFlags, kFlagTransport, request.m_nTransportFlag == 1);
    unit.SetConditionFlags(nFlags);
    unit.SetByteE(std::clamp<int>(request.m_nOrderTextIndex, 0, kMaxOrderTextIndex));
    const int nHomeHex = HomeHexOf(pHome);
    unit.SetHexId(nHomeHex);
    unit.SetSnapshotHexId(nHomeHex);

    if (!EnterWorld(*pRoot, unit, *pLeader)) return nullptr;
    if (IsValidRecord(pHome)) {
        // The foothold loses what was asked, even beyond the unit's cargo
        // limits.
        pHome->SetSoldiers(pHome->GetSoldiers() - nSoldiers);
        pHome->SetGold(std::clamp(pHome->GetGold() - nStock, 0, std::max(pHome->GetGoldCap(), 0)));
        pHome->SetFood(std::clamp(pHome->GetFood() - nSecondStock, 0, std::max(pHome->GetFoodCap(), 0)));
    }
    ReplaceLeavingGovernor(pHome, *pLeader);
    GiveOwnTroops(unit, pLeader->GetPersonId());
    return pUnit;
}

CTroopsData* FindFreeTroopsRecord()
{
    const CGorvData* const pRoot = GetGorvData();
    if (!pRoot) return nullptr;
    for (int nId = 1; nId <= record_ids::kMaxTroops; ++nId) {
        CTroopsData* const pCandidate = pRoot->GetTroops(nId);
        if (pCandidate && pCandidate->GetId() != 0 && !pCandidate->IsValid()) return pCandidate;
    }
    return nullptr;
}

CTroopsData* CreateTroopsForArmyUnits(const qlib::ptr_list<CArmyUnitData*>& units)
{
    CTroopsData* const pTroops = FindFreeTroopsRecord();
    if (!pTroops) return nullptr;
    for (CArmyUnitData* const pUnit : units) {
        if (IsValidRecord(pUnit)) pUnit->SetTroopsId(pTroops->GetId());
    }
    GetWorldAi().RegisterTroops(pTroops);
    return pTroops;
}

// --- Special forces ---

void DropGeneratedPerson(CPersonData* pPerson)
{
    CGorvData* const pRoot = GetGorvData();
    if (!pRoot || !pPerson) return;
    // The reset clears the person id too; a generated slot keeps its id, or
    // it could never be taken again.
    const int nPersonId = pPerson->GetPersonId();
    pPerson->Reset();
    pPerson->SetPersonId(nPersonId);
    pRoot->RemoveFromPersonList(pPerson);
}

CPersonData* CreateSpecialForcePerson(int nDistrictId)
{
    CGorvData* const pRoot = GetGorvData();
    if (!pRoot) return nullptr;
    const int nDistrict = nDistrictId > record_ids::kMaxDistrict || nDistrictId < 0 ? 0 : nDistrictId;
    const CDistrictData* const pDistrict = pRoot->GetDistrict(nDistrict);
    const int nForce = pDistrict ? pDistrict->GetForceId() : 0;
    int nTemplate = 0;
    if (nForce == record_ids::kForce51) {
        nTemplate = RandomBelow(2) == 0 ? kForce51TemplateA : kForce51TemplateB;
    } else if (nForce >= record_ids::kFirstSpecialForce && nForce <= record_ids::kLastSpecialForce) {
        nTemplate = kFirstTemplate + kTemplateStride * (nForce - record_ids::kFirstSpecialForce) +
                    RandomBelow(kTemplatesPerForce);
    }
    CPersonData* const pPerson = pRoot->FindFreeGeneratedPerson();
    if (!pPerson) return pRoot->GetPersonAt(0);
    const CPersonData* pTemplate = pRoot->FindPerson(nTemplate);
    if (!pTemplate) pTemplate = pRoot->GetPersonAt(0);

    pPerson->SetShortNameA(pTemplate->GetFamilyName());
    pPerson->SetShortNameB(pTemplate->GetGivenName());
    pPerson->SetLongNameA(pTemplate->GetFamilyNameReading());
    pPerson->SetLongNameB(pTemplate->GetGivenNameReading());
    pPerson->SetFaceNumber(pTemplate->GetFaceNumber());
    pPerson->SetProfileByteA(pTemplate->GetProfileByteA());
    pPerson->SetGender(std::min(pTemplate->GetGender(), 1));
    pPerson->SetAppearanceYear(std::min(pTemplate->GetAppearanceYear(), kMaxTemplateYear));
    pPerson->SetBirthYear(std::min(pTemplate->GetBirthYear(), kMaxTemplateYear));
    pPerson->SetLifespanYear(std::min(pTemplate->GetLifespanYear(), kMaxTemplateYear));
    pPerson->SetFamilyId(pTemplate->GetFamilyId());
    pPerson->SetStatus(kGeneratedStatus);
    pPerson->SetDistrictId(nDistrict);
    for (int n = 0; n < 5; ++n)
        pPerson->SetAbility(n, std::clamp(pTemplate->GetEffectiveAbility(n) + RandomBelow(kAbilityRoll), 0, 100));
    pRoot->AddToPersonList(pPerson);
    return pPerson;
}

int CountOccupantsAround(const CHexData* pHex, int nRings)
{
    qlib::ptr_list<CHexData*> hexes;
    CollectHexesInRange(pHex, nRings, hexes);
    std::vector<int> counted;
    int nCount = 0;
    for (const CHexData* const pNear : hexes) {
        if (!pNear) continue;
        const int nObject = pNear->GetObjectId();
        const int nUnit = IsHexOccupiedByArmyUnit(pNear) ? 1 : 0;
        if (nObject == 0 || nObject > record_ids::kMaxObject) {
            nCount += nUnit;
            continue;
        }
        if (std::find(counted.begin(), counted.end(), nObject) != counted.end()) continue;
        counted.push_back(nObject);
        nCount += 1 + nUnit;
    }
    hexes.ClearSharedList();
    return nCount;
}

namespace {

// The object is held by a force: a city's or gate's owner, else the
// object's own force when that names a valid force.
bool IsHeldObject(const CGorvData& root, const CObjectData& object)
{
    if (object.IsCityObject()) {
        const CCityData* const pCity = root.GetCity(object.GetId());
        return pCity && pCity->GetForceId() != 0;
    }
    if (object.IsGateObject()) {
        const CGateData* const pGate = root.GetGate(object.GetId() - record_ids::kGateFootholdIdOffset);
        return pGate && pGate->GetForceId() != 0;
    }
    const int nForce = object.GetForceId();
    return nForce <= record_ids::kMaxForce && IsValidRecord(root.GetForce(nForce));
}

} // namespace

CHexData* FindNearestHeldTargetHex(const CHexData* pHex)
{
    CGorvData* const pRoot = GetGorvData();
    if (!pRoot || !pHex) return nullptr;
    const int nFrom = pHex->GetId();
    const int nArea = pHex->GetAreaId();
    CHexData* pBest = nullptr;
    int nBestDistance = 0;
    const auto Consider = [&](CHexData* pCandidate) {
        if (!pCandidate) return;
        const int nDistance = HexDistance(nFrom, pCandidate->GetId());
        if (!pBest || nDistance < nBestDistance) {
            pBest = pCandidate;
            nBestDistance = nDistance;
        }
    };
    for (const CObjectData* const pObject : pRoot->GetMapObjectList()) {
        if (!pObject || !IsHeldObject(*pRoot, *pObject) || pObject->GetHexId() > record_ids::kMaxHex) continue;
        CHexData* const pObjectHex = pRoot->GetHex(pObject->GetHexId());
        if (pObjectHex->GetAreaId() == nArea) Consider(pObjectHex);
    }
    for (const CAreaData* const pArea : pRoot->GetAreaList()) {
        if (!pArea || !IsValidRecord(pArea->GetForce()) || pArea->GetCentreHexId() > record_ids::kMaxHex) continue;
        Consider(pRoot->GetHex(pArea->GetCentreHexId()));
    }
    return pBest;
}

namespace {

// The spawn hex: the candidates of the area, shuffled, then ordered by the
// occupants within one ring, within two rings and the shuffled position.
CHexData* ChooseSpawnHex(const CAreaData& area, const qlib::ptr_list<CHexData*>& candidates)
{
    qlib::ptr_list<CHexData*> inArea;
    for (CHexData* const pHex : candidates) {
        if (pHex && pHex->GetAreaId() == area.GetId()) inArea.AppendToSharedList(pHex);
    }
    if (inArea.IsEmpty()) return nullptr;
    ShuffleList(inArea, 0);
    struct SKeys {
        int m_nFirst = 0;
        int m_nSecond = 0;
        int m_nPosition = 0;
    };
    std::vector<std::pair<CHexData*, SKeys>> keyed;
    int nPosition = 0;
    for (CHexData* const pHex : inArea)
        keyed.push_back({pHex, {CountOccupantsAround(pHex, 1), CountOccupantsAround(pHex, 2), nPosition++}});
    inArea.ClearSharedList();
    const auto Before = [](const SKeys& a, const SKeys& b) {
        if (a.m_nFirst != b.m_nFirst) return a.m_nFirst < b.m_nFirst;
        if (a.m_nSecond != b.m_nSecond) return a.m_nSecond < b.m_nSecond;
        return a.m_nPosition < b.m_nPosition;
    };
    // The keys are a strict order (the position is unique): the first
    // after sorting is the smallest.
    const auto best = std::min_element(keyed.begin(), keyed.end(),
                                       [&Before](const auto& a, const auto& b) { return Before(a.second, b.second); });
    return best->first;
}

// The order against what stands on the target hex.
void GiveSpecialOrder(CArmyUnitData& unit, const CHexData& target)
{
    const CObjectData* const pObject = target.GetObject();
    if (!IsValidRecord(pObject)) {
        unit.SetOrderKind(kOrderMove);
        unit.SetTarget(kTargetHex, target.GetId());
        return;
    }
    const int nObject = pObject->GetId();
    if (pObject->IsCityObject()) {
        unit.SetOrderKind(kOrderAttackCity);
        unit.SetTarget(kTargetCity, nObject > record_ids::kMaxCity ? 0 : nObject);
    } else if (pObject->IsGateObject()) {
        unit.SetOrderKind(kOrderAttackGate);
        const int nGate = nObject - record_ids::kGateFootholdIdOffset;
        unit.SetTarget(kTargetGate, nGate >= 1 && nGate <= record_ids::kMaxGate ? nGate : 0);
    } else {
        unit.SetOrderKind(kOrderAttackObject);
        unit.SetTarget(kTargetObject, nObject);
    }
}

int FirstWaterFormation(const CGorvData& root)
{
    for (int nId = 0; nId <= record_ids::kMaxFormation; ++nId) {
        const CFormationData* const pFormation = root.GetFormation(nId);
        if (pFormation && pFormation->GetKind() == CFormationData::kWaterKind) return nId;
    }
    return 0;
}

} // namespace

CArmyUnitData* CreateSpecialForceArmyUnit(CAreaData* pArea, int nSizeFactor, qlib::ptr_list<CHexData*>& candidates,
                                          int nDistrictId)
{
    CGorvData* const pRoot = GetGorvData();
    if (!pRoot || !pArea) return nullptr;
    CPersonData* const pLeader = CreateSpecialForcePerson(nDistrictId);
    if (!IsValidRecord(pLeader)) return nullptr;
    CHexData* const pSpawn = ChooseSpawnHex(*pArea, candidates);
    CHexData* const pTarget = pSpawn ? FindNearestHeldTargetHex(pSpawn) : nullptr;
    CArmyUnitData* const pUnit = pTarget ? TakeFreeArmyUnit(*pRoot) : nullptr;
    if (!pUnit) {
        DropGeneratedPerson(pLeader);
        return nullptr;
    }
    const int nSteps = std::clamp(RandomBelow(nSizeFactor + 10) + 2, kMinSpecialSteps, kMaxSpecialSteps);
    CArmyUnitData& unit = *pUnit;
    unit.SetUnitKind(CArmyUnitData::kFightingUnit);
    unit.SetLeader(pLeader->GetPersonId());
    unit.SetLimitedValue(kSpecialMorale);
    unit.SetSequenceNumber(0);
    unit.SetWordA(0);
    unit.SetSoldiers(kSpecialSoldierStep * nSteps);
    unit.SetLandFormation(1 + RandomBelow(kRandomLandFormations));
    unit.SetWaterFormation(FirstWaterFormation(*pRoot));
    GiveSpecialOrder(unit, *pTarget);
    unit.SetByteD(kSpecialEngageMode);
    unit.SetByteE(kSpecialOrderText);
    unit.SetConditionFlags(unit.GetConditionFlags() & ~(kFlagHold | kFlagLine));
    unit.SetHexId(std::clamp(pSpawn->GetId(), 0, record_ids::kMaxHex));
    for (int n = 0; n < kRouteSlots; ++n) unit.SetRouteHex(n, kNoHex);

    if (!EnterWorld(*pRoot, unit, *pLeader)) {
        DropGeneratedPerson(pLeader);
        return nullptr;
    }
    if (CountDownAndRelocate(pUnit) == 0) {
        GetWorldAi().UnregisterArmyUnit(unit.GetId());
        unit.Reset();
        pRoot->RemoveArmyUnit(pUnit);
        DropGeneratedPerson(pLeader);
        return nullptr;
    }
    ChangeFootholdOwnerWithEffect(pSpawn, unit.GetForceId(), 0, true, true);
    pSpawn->SetArmyUnitIndex(unit.GetId());
    candidates.Remove(pSpawn);
    GiveOwnTroops(unit, pLeader->GetPersonId());
    return pUnit;
}
