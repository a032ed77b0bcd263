// Attack pairing and target search of the daily battle step.

#include "game/rules/battle/AttackPairing.h"

#include "game/data/records/ArmyUnitData.h"
#include "game/data/records/DistrictData.h"
#include "game/data/records/FootholdData.h"
#include "game/data/records/LogData.h"
#include "game/data/records/MapData.h"
#include "game/data/records/PersonData.h"
#include "game/data/records/PolicyData.h"
#include "game/data/world/GorvData.h"
#include "game/data/world/RuleHooks.h"
#include "game/rules/forces/ForceRelations.h"
#include "game/rules/lists/RecordListSorts.h"
#include "game/rules/map/HexGrid.h"
#include "game/services/messages/MessageManager.h"
#include "game/services/messages/MessageParams.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <string>

namespace {

using namespace battle;

// Condition flags of an army unit.
constexpr int kInBattleBit = 0x01;
constexpr int kRetreatTauntBit = 0x08;
// An order that may break a facility of kind 3.
constexpr int kOrderAttackObject = 6;
constexpr int kMaxRange = 3;
constexpr int kMaxCandidates = 36;
// Lines of the person line queue.
constexpr int kLineBattleStart = 7;
constexpr int kLineRetreatTaunt = 8;
constexpr int kLineAttack = 24;
constexpr int kLineAttacked = 25;
constexpr int kMessageBattleStart = 24805;
constexpr int kLogKindBattle = 5;
constexpr int kRulerStatus = 1;
constexpr int kFirstSpecialForce = 46;
constexpr int kLastSpecialForce = 51;
constexpr int kEngageModeSpeaks = 2;

int ClampHex(int nHexId)
{
    return std::clamp(nHexId, 0, kNoHex);
}

std::uint8_t MoraleByte(int nMorale)
{
    return static_cast<std::uint8_t>(std::clamp(nMorale, 0, 255));
}

std::uint16_t SoldierWord(int nSoldiers)
{
    return static_cast<std::uint16_t>(std::clamp(nSoldiers, 0, 65535));
}

// The foothold record of a city (5) or gate (6) id; null for another kind.
CFootholdData* FootholdOf(const CGorvData& root, int nKind, int nId)
{
    if (nKind == kCity) return root.GetCity(nId);
    if (nKind == kGate) return root.GetGate(nId);
    return nullptr;
}

// Army unit over city over gate over map object.
int BestRank(int nKind)
{
    switch (nKind) {
    case kArmyUnit: return 0;
    case kCity: return 1;
    case kGate: return 2;
    default: return 3;
    }
}

// The order of target kinds in the pair order: map objects, gates,
// cities, army units.
int PairTargetRank(int nKind)
{
    switch (nKind) {
    case kMapObject: return 0;
    case kGate: return 1;
    case kCity: return 2;
    default: return 3;
    }
}

// The order of source kinds: gates, cities, army units.
int PairSourceRank(int nKind)
{
    switch (nKind) {
    case kGate: return 0;
    case kCity: return 1;
    default: return 2;
    }
}

// What a source may attack: its force and, with its locked-target gauge
// set, the one location it is bound to.
struct SSourceView {
    int m_nForceId = 0;
    bool m_bRestricted = false;
    int m_nLockedKind = kNone;
    int m_nLockedId = 0;
    const CArmyUnitData* m_pUnit = nullptr;
};

SSourceView ViewSource(const CGorvData& root, const SBattleAttackParam& source)
{
    SSourceView view;
    view.m_nForceId = source.forceId;
    if (source.kind == kArmyUnit) {
        const CArmyUnitData* const pUnit = root.GetArmyUnit(source.id);
        view.m_pUnit = pUnit;
        view.m_nForceId = pUnit->GetForceId();
        view.m_bRestricted = pUnit->GetGauge(kLockedTargetGauge) != 0;
        view.m_nLockedKind = pUnit->GetLockedTargetKind();
        view.m_nLockedId = pUnit->GetLockedTargetIndex();
    } else if (const CFootholdData* const pFoothold = FootholdOf(root, source.kind, source.id)) {
        view.m_nForceId = pFoothold->GetForceId();
        view.m_bRestricted = pFoothold->GetStatus(kLockedTargetGauge) != 0;
        view.m_nLockedKind = pFoothold->GetStatusTargetKind();
        view.m_nLockedId = pFoothold->GetStatusTargetIndex();
    }
    return view;
}

// Whether the source may attack a map object of facility kind 3: an army
// unit whose locked target names the object, or whose order breaks it.
bool IsOrderedAgainstObject(const SSourceView& view, int nObjectId)
{
    const CArmyUnitData* const pUnit = view.m_pUnit;
    if (!pUnit) return false;
    if (pUnit->GetLockedTargetKind() == kMapObject && pUnit->GetLockedTargetIndex() == nObjectId) return true;
    return pUnit->GetOrderKind() == kOrderAttackObject && pUnit->GetTargetKind() == kMapObject &&
           pUnit->GetTargetIndex() == nObjectId;
}

// The candidate of one ring place, or false when nothing there is a target.
bool ReadCandidate(const CGorvData& root, const SSourceView& view, const CHexData* pHex,
                   const SBattleLocation* pFound, int nFound, SBattleLocation& candidate)
{
    int nKind = kNone;
    int nId = 0;
    GetHexOccupant(pHex, nKind, nId);
    if (nKind == kNone) return false;
    if (view.m_bRestricted && (nKind != view.m_nLockedKind || nId != view.m_nLockedId)) return false;
    candidate = SBattleLocation{};
    candidate.id = static_cast<std::uint16_t>(nId);
    candidate.kind = nKind;
    switch (nKind) {
    case kCity:
    case kGate: {
        const CFootholdData* const pFoothold = FootholdOf(root, nKind, nId);
        if (!IsValidRecord(pFoothold)) return false;
        const int nHex = pFoothold->GetHexId();
        // A foothold covers several hexes and is taken once, where its
        // first hex was met.
        for (int i = 0; i < nFound; ++i) {
            if (pFound[i].hexId == nHex) return false;
        }
        if (!IsForceHostileTo(view.m_nForceId, pFoothold->GetForceId())) return false;
        candidate.morale = MoraleByte(pFoothold->GetMorale());
        candidate.soldiers = SoldierWord(pFoothold->GetSoldiers());
        candidate.hexId = ClampHex(nHex);
        candidate.forceId = pFoothold->GetForceId();
        return true;
    }
    case kMapObject: {
        const CObjectData* const pObject = root.GetObject(nId);
        if (!IsValidRecord(pObject)) return false;
        if (!IsForceHostileTo(view.m_nForceId, pObject->GetForceId())) return false;
        if (!view.m_bRestricted) {
            const CFacilityData* const pFacility = pObject->GetFacility();
            if (!IsValidRecord(pFacility)) return false;
            const int nFacilityKind = pFacility->GetKind();
            const bool bPasses = nFacilityKind == kFacilityAttackable ||
                                 (nFacilityKind == kFacilityOrderedOnly && IsOrderedAgainstObject(view, nId));
            if (!bPasses) return false;
        }
        candidate.hexId = ClampHex(pObject->GetHexId());
        candidate.forceId = pObject->GetForceId();
        return true;
    }
    case kArmyUnit: {
        const CArmyUnitData* const pUnit = root.GetArmyUnit(nId);
        if (!IsValidRecord(pUnit) || root.IsMarkedForAnnihilation(pUnit) || IsArmyUnitGarrisoned(pUnit)) {
            return false;
        }
        if (!IsForceHostileTo(view.m_nForceId, pUnit->GetForceId())) return false;
        candidate.morale = MoraleByte(pUnit->GetMorale());
        candidate.soldiers = SoldierWord(pUnit->GetSoldiers());
        candidate.hexId = ClampHex(pUnit->GetHexId());
        candidate.forceId = pUnit->GetForceId();
        return true;
    }
    default: return false;
    }
}

// The lines of an army unit source toward its best target.
void SpeakAttackLines(const CGorvData& root, const CArmyUnitData& source, const SBattleLocation& best)
{
    IRulePresentation& presentation = GetRulePresentation();
    const CArmyUnitData* const pTargetUnit = best.kind == kArmyUnit ? root.GetArmyUnit(best.id) : nullptr;
    const bool bTaunt = pTargetUnit && (source.GetConditionFlags() & kRetreatTauntBit) != 0 &&
                        (pTargetUnit->GetOrderKind() == CArmyUnitData::kOrderReturnHomeCity ||
                         pTargetUnit->GetOrderKind() == CArmyUnitData::kOrderReturnHomeGate);
    if (bTaunt) {
        presentation.QueueArmyUnitLine(source.GetId(), kLineRetreatTaunt, kNoHex, pTargetUnit->GetLeader(), kNone, 0);
    } else {
        presentation.QueueArmyUnitLine(source.GetId(), kLineAttack, kNoHex, 0, best.kind, best.id);
    }
    if (pTargetUnit && !source.BelongsToForce51()) {
        presentation.QueueArmyUnitLine(pTargetUnit->GetId(), kLineAttacked, kNoHex, source.GetLeader(), kNone, 0);
    }
}

// Makes a source entry for a location that can fight; releases it again
// when the location finds no target.
void AddSource(BattleWorkPools& pools, const SBattleLocation& location, int nRange)
{
    SBattleAttackParam* const pSource = pools.Sources().Acquire();
    if (!pSource) return;
    static_cast<SBattleLocation&>(*pSource) = location;
    pSource->targetCount = 0;
    pSource->tally = nullptr;
    const int nTargets = FindAttackTargets(pools, pSource, location.hexId, nRange);
    if (nTargets == 0) {
        pools.Sources().Release(pSource);
        return;
    }
    pSource->targetCount = static_cast<std::uint8_t>(nTargets & 0xFF);
    pSource->tally = pools.FindOrAcquireTally(location.kind, location.id);
}

void AddFootholdSource(BattleWorkPools& pools, const CGorvData& root, const CFootholdData* pFoothold, int nKind,
                       int nId)
{
    if (!IsValidRecord(pFoothold) || root.IsSecondRecordOfAnnihilation(pFoothold)) return;
    if (pFoothold->GetSoldiers() <= 0 || pFoothold->GetStatus(kNoAttackGauge) != 0) return;
    const int nHex = pFoothold->GetHexId();
    const int nRange = GetAttackRange(nHex, nKind, 0, 0);
    if (nRange == 0) return;
    SBattleLocation location;
    location.id = static_cast<std::uint16_t>(nId);
    location.kind = nKind;
    location.morale = MoraleByte(pFoothold->GetMorale());
    location.soldiers = SoldierWord(pFoothold->GetSoldiers());
    location.hexId = nHex;
    location.forceId = pFoothold->GetForceId();
    AddSource(pools, location, nRange);
}

} // namespace

void GetHexOccupant(const CHexData* pHex, int& nKind, int& nId)
{
    nKind = kNone;
    nId = 0;
    const CGorvData* const pRoot = GetGorvData();
    if (!pRoot || !IsValidRecord(pHex)) return;
    const CObjectData* const pObject = pHex->GetObject();
    const bool bObject = IsValidRecord(pObject);
    if (bObject && pObject->IsCityObject() && IsValidRecord(pRoot->GetCity(pObject->GetId()))) {
        nKind = kCity;
        nId = pObject->GetId();
        return;
    }
    if (bObject && pObject->IsGateObject()) {
        const int nGate = pObject->GetId() - record_ids::kMaxCity;
        if (IsValidRecord(pRoot->GetGate(nGate))) {
            nKind = kGate;
            nId = nGate;
            return;
        }
    }
    const int nUnit = pHex->GetArmyUnitIndex();
    if (nUnit != 0) {
        const CArmyUnitData* const pUnit = GetArmyUnitOnHex(pHex);
        if (nUnit >= 1 && nUnit <= record_ids::kMaxArmyUnit && IsValidRecord(pUnit)) {
            // A unit marked for annihilation hides the object below it.
            if (!pRoot->IsMarkedForAnnihilation(pUnit)) {
                nKind = kArmyUnit;
                nId = nUnit;
            }
            return;
        }
    }
    if (bObject) {
        nKind = kMapObject;
        nId = pObject->GetId();
    }
}

int GetAttackRange(int nHexId, int nKind, int nLandFormation, int nWaterFormation)
{
    const CGorvData* const pRoot = GetGorvData();
    if (!pRoot || nHexId < 0 || nHexId >= kNoHex) return 0;
    switch (nKind) {
    case kCity: return 3;
    case kGate: return 2;
    case kArmyUnit: {
        const CTerrainData* const pTerrain = pRoot->GetHex(nHexId)->GetTerrain();
        const bool bWater = IsValidRecord(pTerrain) && pTerrain->IsWater();
        const CFormationData* const pFormation = pRoot->GetFormation(bWater ? nWaterFormation : nLandFormation);
        if (!IsValidRecord(pFormation)) return 0;
        return pFormation->IsRanged() ? 2 : 1;
    }
    default: return 0;
    }
}

bool CollectBattleAttacks(BattleWorkPools& pools)
{
    ClearAttackArrows(pools);
    pools.Sources().Clear();
    pools.Pairs().Clear();
    pools.Tallies().Clear();
    CGorvData* const pRoot = GetGorvData();
    if (!pRoot) return false;

    for (CArmyUnitData* const pUnit : pRoot->GetArmyUnitList()) {
        if (!IsValidRecord(pUnit) || IsArmyUnitGarrisoned(pUnit) || pRoot->IsMarkedForAnnihilation(pUnit)) continue;
        if (pUnit->GetSoldiers() == 0 || pUnit->GetGauge(kNoAttackGauge) != 0 || pUnit->IsClosingOnTarget()) continue;
        const int nRange =
            GetAttackRange(pUnit->GetHexId(), kArmyUnit, pUnit->GetLandFormation(), pUnit->GetWaterFormation());
        if (nRange == 0) continue;
        SBattleLocation location;
        location.id = static_cast<std::uint16_t>(pUnit->GetId());
        location.kind = kArmyUnit;
        location.morale = MoraleByte(pUnit->GetMorale());
        location.soldiers = SoldierWord(pUnit->GetSoldiers());
        location.hexId = pUnit->GetHexId();
        location.forceId = pUnit->GetForceId();
        AddSource(pools, location, nRange);
    }
    for (CCityData* const pCity : pRoot->GetCityList()) {
        if (pCity) AddFootholdSource(pools, *pRoot, pCity, kCity, pCity->GetId());
    }
    for (CGateData* const pGate : pRoot->GetGateList()) {
        if (pGate) AddFootholdSource(pools, *pRoot, pGate, kGate, pGate->GetId());
    }
    if (!pools.Pairs().IsEmpty()) SortAttackPairs(pools);
    MarkUnitsEnteringBattle(pools);
    return !pools.Pairs().IsEmpty();
}

int FindAttackTargets(BattleWorkPools& pools, SBattleAttackParam* pSource, int nHexId, int nRange)
{
    const CGorvData* const pRoot = GetGorvData();
    if (!pRoot || !pSource || nRange < 1) return 0;
    nRange = std::min(nRange, kMaxRange);
    std::array<int, kMaxCandidates> ring{};
    const int nPlaces = CollectRingHexIds(ring.data(), nHexId, nRange);

    const SSourceView view = ViewSource(*pRoot, *pSource);
    std::array<SBattleLocation, kMaxCandidates> candidates{};
    int nFound = 0;
    for (int i = 0; i < nPlaces && nFound < kMaxCandidates; ++i) {
        if (ring[i] < 0 || ring[i] >= kNoHex) continue;
        if (ReadCandidate(*pRoot, view, pRoot->GetHex(ring[i]), candidates.data(), nFound, candidates[nFound])) {
            ++nFound;
        }
    }

    if (view.m_pUnit && nFound > 0) {
        std::array<std::int32_t, kMaxCandidates> hexes{};
        for (int i = 0; i < nFound; ++i) hexes[i] = candidates[i].hexId;
        GetRulePresentation().SetArmyUnitAttackHexes(pSource->id, hexes.data(), nFound);
    }

    // One pair per candidate; a full pool ends this source's search.
    int nMade = 0;
    for (; nMade < nFound; ++nMade) {
        SBattleLocation& candidate = candidates[nMade];
        BattleDamageTally* const pTally = pools.FindOrAcquireTally(candidate.kind, candidate.id);
        if (!pTally) break;
        BattleAttackPair* const pPair = pools.Pairs().Acquire();
        if (!pPair) break;
        pPair->source = pSource;
        pPair->target = candidate;
        pPair->target.targetCount = 0;
        pPair->targetTally = pTally;
        pPair->arrowEffect = 0;
        pPair->arrowEffectId = 0;
    }

    if (view.m_pUnit && nMade > 0) {
        // The best target: the first found, replaced only by a later one of
        // a better kind (army unit, city, gate, map object).
        int nBest = 0;
        for (int i = 1; i < nMade; ++i) {
            if (BestRank(candidates[i].kind) < BestRank(candidates[nBest].kind)) nBest = i;
        }
        SpeakAttackLines(*pRoot, *view.m_pUnit, candidates[nBest]);
    }
    return nMade;
}

bool CompareAttackPairs(const BattleAttackPair& x, const BattleAttackPair& y)
{
    const SBattleLocation& a = x.target;
    const SBattleLocation& b = y.target;
    if (a.kind != kMapObject && b.kind != kMapObject) {
        if (a.morale != b.morale) return a.morale < b.morale;
        if (a.soldiers != b.soldiers) return a.soldiers < b.soldiers;
    }
    if (a.kind != b.kind) return PairTargetRank(a.kind) < PairTargetRank(b.kind);
    if (a.kind == kMapObject) {
        const CGorvData* const pRoot = GetGorvData();
        const CFacilityData* const pA = pRoot ? pRoot->GetObject(a.id)->GetFacility() : nullptr;
        const CFacilityData* const pB = pRoot ? pRoot->GetObject(b.id)->GetFacility() : nullptr;
        if (IsValidRecord(pA) && IsValidRecord(pB) && pA->GetKind() != pB->GetKind()) {
            return pA->GetKind() < pB->GetKind();
        }
    }
    if (a.id != b.id) return a.id < b.id;
    if (!x.source || !y.source) return false;
    const SBattleAttackParam& s = *x.source;
    const SBattleAttackParam& t = *y.source;
    if (s.morale != t.morale) return s.morale > t.morale;
    if (s.soldiers != t.soldiers) return s.soldiers > t.soldiers;
    if (s.kind != t.kind) return PairSourceRank(s.kind) < PairSourceRank(t.kind);
    return s.id < t.id;
}

void SortAttackPairs(BattleWorkPools& pools)
{
    FixedPoolList<BattleAttackPair>& pairs = pools.Pairs();
    const CGorvData* const pRoot = GetGorvData();
    bool bStrictWeakOrder = pRoot != nullptr;
    for (const BattleAttackPair& pair : pairs) {
        if (!bStrictWeakOrder) break;
        if (!pair.source) bStrictWeakOrder = false;
        if (pair.target.kind == kMapObject && !IsValidRecord(pRoot->GetObject(pair.target.id)->GetFacility())) {
            bStrictWeakOrder = false;
        }
    }
    if (bStrictWeakOrder &&
        pairs.MergeSort(CompareAttackPairs, pools.GetSortEntries(), pools.GetSortScratch(), kPairCapacity)) {
        return;
    }
    pairs.Sort(CompareAttackPairs);
}

void MarkUnitsEnteringBattle(BattleWorkPools& pools)
{
    CGorvData* const pRoot = GetGorvData();
    if (!pRoot) return;
    // Per unit id: whether it attacks, and its first attacker.
    std::array<bool, record_ids::kMaxArmyUnit + 1> attacking{};
    std::array<const SBattleAttackParam*, record_ids::kMaxArmyUnit + 1> firstAttacker{};
    for (const BattleAttackPair& pair : pools.Pairs()) {
        if (pair.source && pair.source->kind == kArmyUnit && pair.source->id <= record_ids::kMaxArmyUnit) {
            attacking[pair.source->id] = true;
        }
        if (pair.target.kind == kArmyUnit && pair.target.id <= record_ids::kMaxArmyUnit &&
            !firstAttacker[pair.target.id]) {
            firstAttacker[pair.target.id] = pair.source;
        }
    }
    for (CArmyUnitData* const pUnit : pRoot->GetArmyUnitList()) {
        if (!pUnit) continue;
        const int nId = pUnit->GetId();
        if (nId < 0 || nId > record_ids::kMaxArmyUnit) continue;
        if (!attacking[nId] && !firstAttacker[nId]) {
            pUnit->SetConditionFlags(pUnit->GetConditionFlags() & ~kInBattleBit);
            continue;
        }
        if ((pUnit->GetConditionFlags() & kInBattleBit) != 0) continue;
        qlib::ptr_list<SBattleLocation*> targets;
        for (BattleAttackPair& pair : pools.Pairs()) {
            if (pair.source && pair.source->kind == kArmyUnit && pair.source->id == nId) {
                targets.AppendToSharedList(&pair.target);
            }
        }
        SpeakBattleStartLines(pools, pUnit, targets);
        AnnounceBattleStart(pools, pUnit, targets, firstAttacker[nId]);
        pUnit->SetConditionFlags(pUnit->GetConditionFlags() | kInBattleBit);
    }
}

void SpeakBattleStartLines(BattleWorkPools& pools, CArmyUnitData* pUnit, qlib::ptr_list<SBattleLocation*>& targets)
{
    (void)pools;
    const CGorvData* const pRoot = GetGorvData();
    if (!pRoot || !IsValidRecord(pUnit) || (pUnit->GetConditionFlags() & kInBattleBit) != 0) return;
    if (pUnit->GetByteD() != kEngageModeSpeaks) return; // byte D: the engage mode
    for (const SBattleLocation* const pTarget : targets) {
        if (!pTarget || pTarget->kind != kArmyUnit) continue;
        if (pTarget->forceId >= kFirstSpecialForce && pTarget->forceId <= kLastSpecialForce) continue;
        if (pUnit->GetTargetKind() == kArmyUnit && pUnit->GetTargetIndex() == pTarget->id) continue;
        GetRulePresentation().QueueArmyUnitLine(pUnit->GetId(), kLineBattleStart, kNoHex,
                                                pRoot->GetArmyUnit(pTarget->id)->GetLeader(), kNone, 0);
    }
}

namespace {
// The name of a location for the battle start message.
std::string LocationName(const CGorvData& root, const SBattleLocation& location)
{
    switch (location.kind) {
    case kCity: return std::string(root.GetCity(location.id)->GetName());
    case kGate: return std::string(root.GetGate(location.id)->GetName());
    case kArmyUnit: return root.GetArmyUnit(location.id)->GetName();
    case kMapObject: return std::string(root.GetObject(location.id)->GetFacilityName());
    default: return {};
    }
}
} // namespace

void AnnounceBattleStart(BattleWorkPools& pools, CArmyUnitData* pUnit, qlib::ptr_list<SBattleLocation*>& targets,
                         const SBattleAttackParam* pFirstAttacker)
{
    (void)pools;
    const CGorvData* const pRoot = GetGorvData();
    if (!pRoot || !IsValidRecord(pUnit) || (pUnit->GetConditionFlags() & kInBattleBit) != 0) return;
    const CDistrictData* const pDistrict = pUnit->GetLeaderDistrict();
    if (!IsValidRecord(pDistrict) || !pDistrict->IsPlayerRulerDistrict()) return;
    ClearMessageParams();
    SetMessageParamArmyUnit(pUnit->GetId(), 0);
    const SBattleLocation* pNamed = pFirstAttacker;
    if (!targets.IsEmpty()) {
        SortTargetsForLog(targets);
        pNamed = *targets.begin();
    }
    if (!pNamed) return;
    const std::string name = LocationName(*pRoot, *pNamed);
    SetMessageParamString(name.c_str(), 0);
    char text[1024] = {};
    const char* const pszFormatted = FormatGameMessage(kMessageBattleStart);
    std::snprintf(text, sizeof text, "%s", pszFormatted ? pszFormatted : "");
    const CWorldData* const pWorld = pRoot->GetWorldState();
    AddGameLogRecord(kLogKindBattle, pUnit->GetLeaderDistrictId(), pUnit->GetHexId(), false,
                     pWorld ? pWorld->GetElapsedDays() : 0, text, "", pUnit->GetLeader(), false, true, false);
}

bool CompareLogTargets(const SBattleLocation* x, const SBattleLocation* y)
{
    const auto IsFoothold = [](const SBattleLocation* p) { return p->kind == kCity || p->kind == kGate; };
    if (IsFoothold(x)) return true;
    if (IsFoothold(y)) return false;
    const bool bUnitX = x->kind == kArmyUnit;
    const bool bUnitY = y->kind == kArmyUnit;
    if (bUnitX != bUnitY) return bUnitX;
    if (!bUnitX || x->kind != y->kind) return x->id < y->id;
    const CGorvData* const pRoot = GetGorvData();
    if (!pRoot) return x->id < y->id;
    const CArmyUnitData* const pX = pRoot->GetArmyUnit(x->id);
    const CArmyUnitData* const pY = pRoot->GetArmyUnit(y->id);
    const bool bRulerX = pX->GetLeaderPerson() && pX->GetLeaderPerson()->GetStatus() == kRulerStatus;
    const bool bRulerY = pY->GetLeaderPerson() && pY->GetLeaderPerson()->GetStatus() == kRulerStatus;
    if (bRulerX != bRulerY) return bRulerX;
    const int nAbilityX = pX->GetLeaderEffectiveAbility(0);
    const int nAbilityY = pY->GetLeaderEffectiveAbility(0);
    if (nAbilityX != nAbilityY) return nAbilityX > nAbilityY;
    if (x->soldiers != y->soldiers) return x->soldiers > y->soldiers;
    return x->id < y->id;
}

void SortTargetsForLog(qlib::ptr_list<SBattleLocation*>& targets)
{
    SortRecordList(targets, CompareLogTargets);
}
