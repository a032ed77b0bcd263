#include "game/rules/movement/ArmyMovement.h"

#include "game/data/records/ArmyUnitData.h"
#include "game/data/records/FootholdData.h"
#include "game/data/records/ForceData.h"
#include "game/data/records/MapData.h"
#include "game/data/records/PolicyData.h"
#include "game/data/world/GorvData.h"
#include "game/data/world/RuleHooks.h"
#include "game/rules/armies/ArmyEvaluation.h"
#include "game/rules/battle/ArmyUnitWorkLists.h"
#include "game/rules/forces/ForceRelations.h"
#include "game/rules/forces/ForceRules.h"
#include "game/rules/lists/RecordListSorts.h"
#include "game/rules/map/HexGrid.h"
#include "game/rules/movement/ArmyRouteOrders.h"
#include "game/rules/movement/MarchEnd.h"
#include "game/rules/movement/MarchLog.h"
#include "game/services/messages/MessageParams.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <string>

namespace {

using record_ids::kMaxHex;
using record_ids::kNoHex;

constexpr int kConditionHeldOut = 1;
constexpr int kTargetCity = 5;
constexpr int kTargetHex = 9;
constexpr int kMaxFireHours = 720;
constexpr int kEventEnteredFoothold = 32;
constexpr std::uint32_t kMessageAtBuildSite = 22976;

int ClampHex(int nHexId)
{
    return nHexId == kNoHex ? kNoHex : std::clamp(nHexId, 0, kMaxHex);
}

bool IsRouteEntry(const CArmyUnitData& unit)
{
    return unit.GetRouteHex(0) < kNoHex;
}

bool IsAnyRouteEntry(const CArmyUnitData& unit)
{
    for (int n = 0; n < CArmyUnitData::kRouteSlots; ++n) {
        if (unit.GetRouteHex(n) < kNoHex) return true;
    }
    return false;
}

// The hex lies within k rings of the centre: distance 1..k.
bool IsWithinRings(int nHexId, int nCentreHex, int nRings)
{
    if (nHexId > kMaxHex || nCentreHex > kMaxHex) return false;
    const int nDistance = HexDistance(nHexId, nCentreHex);
    return nDistance >= 1 && nDistance <= nRings;
}

bool IsRangedFormation(const CArmyUnitData& unit)
{
    const CFormationData* const pFormation = unit.GetFormation();
    return pFormation && pFormation->IsRanged();
}

// A ranged unit in reach keeps going while the target's object is worn down
// to 1 or less.
bool ObjectRule(const CGorvData& root, int nTargetHex)
{
    const CHexData* const pHex = root.GetHex(nTargetHex);
    const CObjectData* const pObject = pHex && pHex->GetObjectId() != 0 ? pHex->GetObject() : nullptr;
    return IsValidRecord(pObject) && pObject->GetBuildProgress() <= 1;
}

bool NeedsToMoveByOrder(const CGorvData& root, const CArmyUnitData& unit, int nTarget, bool bRanged)
{
    const int nHex = unit.GetHexId();
    switch (unit.GetOrderKind()) {
    case 1:
    case 15:
        return !(nTarget == nHex && !IsRouteEntry(unit));
    case 2:
    case 3:
        if (nTarget == nHex) return false;
        if (unit.GetTargetKind() != kTargetCity) return true;
        return !IsWithinRings(nHex, nTarget, 1);
    case 4:
    case 5:
    case 6:
    case 7: {
        if (IsRouteEntry(unit)) return true;
        const int nReach = unit.GetOrderKind() == 4 ? 2 : 1;
        if (bRanged) return IsWithinRings(nHex, nTarget, nReach + 1) ? ObjectRule(root, nTarget) : true;
        return !IsWithinRings(nHex, nTarget, nReach);
    }
    case 8:
    case 9:
    case 10:
    case 16:
        return !IsWithinRings(nHex, nTarget, 1) || IsAnyRouteEntry(unit);
    case 14:
        if (unit.GetTargetKind() != kTargetHex) return false;
        return nTarget != nHex || IsRouteEntry(unit);
    case 11:
    case 12:
        return true;
    default:
        return false;
    }
}

int TerrainCost(const CHexData* pHex)
{
    return pHex ? pHex->GetTerrainMoveCost() : 0;
}

bool IsWaterHex(const CHexData* pHex)
{
    const CTerrainData* const pTerrain = pHex ? pHex->GetTerrain() : nullptr;
    return pTerrain && pTerrain->IsWater();
}

// The smallest non-zero move cost of the 31 terrains.
int CheapestMoveCost(const CGorvData& root)
{
    int nCheapest = 0;
    for (int nTerrain = 0; nTerrain <= record_ids::kMaxTerrain; ++nTerrain) {
        const CTerrainData* const pTerrain = root.GetTerrain(nTerrain);
        const int nCost = pTerrain ? pTerrain->GetMoveCost() : 0;
        if (nCost != 0 && (nCheapest == 0 || nCost < nCheapest)) nCheapest = nCost;
    }
    return nCheapest;
}

CArmyUnitData* ValidUnitOn(const CHexData* pHex)
{
    CArmyUnitData* const pUnit = pHex ? GetArmyUnitOnHex(pHex) : nullptr;
    return IsValidRecord(pUnit) ? pUnit : nullptr;
}

bool IsCityObjectOn(const CHexData* pHex)
{
    const CObjectData* const pObject = pHex && pHex->GetObjectId() != 0 ? pHex->GetObject() : nullptr;
    return IsValidRecord(pObject) && pObject->IsCityObject();
}

// The side-step around a unit blocking N: the best hex next to both the
// unit's hex C and N, or none (48400). The best starts as C; see the
// comparison below.
int FindSideStepHex(const CArmyUnitData& unit, int nC, int nN, int nW, int nForce)
{
    std::array<int, 6> ring{};
    ring.fill(kNoHex);
    CollectRingHexIds(ring.data(), nC, 1);
    const CGorvData* const pRoot = GetGorvData();
    int nBest = nC;
    int nBestScore = HexDistance(nC, nW);
    int nWColumn = 0;
    int nWRow = 0;
    SplitHexId(nW, nWColumn, nWRow);
    for (const int nX : ring) {
        if (nX > kMaxHex || !IsAdjacentHex(nX, nN)) continue;
        if (!IsHexPassable(pRoot->GetHex(nX), true, nForce, false)) continue;
        const int nScore = HexDistance(nC, nX);
        if (nScore > nBestScore) continue;
        if (nScore < nBestScore) {
            nBest = nX;
            nBestScore = nScore;
            continue;
        }
        int nBestColumn = 0;
        int nBestRow = 0;
        int nXColumn = 0;
        int nXRow = 0;
        SplitHexId(nBest, nBestColumn, nBestRow);
        SplitHexId(nX, nXColumn, nXRow);
        const int nBestDc = std::abs(nBestColumn - nWColumn);
        const int nBestDr = std::abs(nBestRow - nWRow);
        const int nXDc = std::abs(nXColumn - nWColumn);
        const int nXDr = std::abs(nXRow - nWRow);
        if (nBestDc < nXDc && nBestDr < nXDr) continue;
        if (nBestDc == nXDc && nBestDr == nXDr) return kNoHex;
        nBest = nX;
        nBestScore = nScore;
    }
    (void)unit;
    return nBest;
}

enum class EGate { Enter, Stop };

// A unit of F passes the friendly gate O from C in one step: the exit on
// the gate's far side becomes its next hex (and may change the cost).
EGate PassGate(CArmyUnitData& unit, const CObjectData& gate, const CHexData* pN, int nForce, int& nCost)
{
    const CGorvData* const pRoot = GetGorvData();
    const int nC = unit.GetHexId();
    const int nG = gate.GetHexId();
    const int nDirection = GetNeighborDirection(nC, nG);
    const int nT = nDirection > 0 ? GetNeighborHexId(nG, nDirection) : kNoHex;
    const CHexData* const pT = nT <= kMaxHex ? pRoot->GetHex(nT) : nullptr;
    int nExit = kNoHex;
    if (pT && IsHexPassable(pT, true, nForce, false)) {
        nExit = nT;
    } else if (CArmyUnitData* const pOther = ValidUnitOn(pT);
               pT && pOther && pOther->GetForceId() == nForce && IsHexPassable(pT, false, nForce, false)) {
        const CHexData* const pOtherNext = pOther->GetNextHexRecord();
        const CObjectData* const pOtherGate =
            pOtherNext && pOtherNext->GetObjectId() != 0 ? pOtherNext->GetObject() : nullptr;
        const CHexData* const pC = pRoot->GetHex(nC);
        if (IsValidRecord(pOtherGate) && pOtherGate->IsGateObject() &&
            IsHexPassable(pC, false, pOther->GetForceId(), false) && unit.GetMovePoints() >= TerrainCost(pT) &&
            pOther->GetMovePoints() >= TerrainCost(pC)) {
            // The two pass each other through the gate.
            pOther->SetNextHex(ClampHex(nC));
            nExit = nT;
            nCost = TerrainCost(pT);
        }
    }
    if (nExit == kNoHex && pT) {
        std::array<int, 6> ring{};
        ring.fill(kNoHex);
        CollectOneRingHexIds(ring.data(), nT, 1);
        for (const int nX : ring) {
            if (nX > kMaxHex) continue;
            const CHexData* const pX = pRoot->GetHex(nX);
            if (!pX || pX->GetTerrainId() == movement::kNoGateExitTerrain || HexDistance(nX, nG) != 1) continue;
            if (IsHexPassable(pX, true, nForce, false)) nExit = nX;
            break;
        }
    }
    if ((nExit != kNoHex ? nExit : pN->GetId()) == nG) return EGate::Stop;
    if (nExit != kNoHex) {
        unit.SetNextHex(ClampHex(nExit));
        return EGate::Enter;
    }
    return IsHexPassable(pN, true, nForce, false) ? EGate::Enter : EGate::Stop;
}

// The foothold a unit under order 2/11 (a city) or 3/12 (a gate) merges
// into on arrival.
void MergeOnArrival(CArmyUnitData& unit, int nOrder, int nTargetIndex, int nTargetHex)
{
    const CGorvData* const pRoot = GetGorvData();
    const int nHex = unit.GetHexId();
    int nFoothold = -1;
    if ((nOrder == 2 || nOrder == 11) && nTargetHex <= kMaxHex && HexDistance(nHex, nTargetHex) <= 1) {
        nFoothold = nTargetIndex > record_ids::kMaxCity ? 0 : nTargetIndex;
    } else if ((nOrder == 3 || nOrder == 12) && nHex == nTargetHex) {
        nFoothold = nTargetIndex >= 1 && nTargetIndex <= record_ids::kMaxGate
                        ? nTargetIndex + record_ids::kGateFootholdIdOffset
                        : 0;
    }
    if (nFoothold < 0) return;
    MergeIntoFoothold(&unit, pRoot->FindFoothold(nFoothold));
    if (nOrder == 2 || nOrder == 3) {
        GetRulePresentation().QueueArmyUnitEventCommand(unit.GetId(), kEventEnteredFoothold, nTargetHex, nFoothold);
    }
}

void AnnounceAtBuildSite(CArmyUnitData& unit, int nOrder, int nW)
{
    const CGorvData* const pRoot = GetGorvData();
    if (nOrder != 9 || !march_log::IsPlayerRulerUnit(&unit) || nW > kMaxHex) return;
    if (HexDistance(unit.GetHexId(), nW) != 1 || IsAnyRouteEntry(unit)) return;
    if (unit.GetGauge(CArmyUnitData::kNoAttackGauge) != 0 || unit.GetGauge(CArmyUnitData::kLockedTargetGauge) != 0 ||
        unit.GetGauge(CArmyUnitData::kHoldPositionGauge) != 0 || (unit.GetConditionFlags() & kConditionHeldOut) != 0) {
        return;
    }
    const CHexData* const pW = pRoot->GetHex(nW);
    const CObjectData* const pObject = pW && pW->GetObjectId() != 0 ? pW->GetObject() : nullptr;
    if (!IsValidRecord(pObject)) return;
    ClearMessageParams();
    SetMessageParamArmyUnit(unit.GetId(), 0);
    const std::string name(pObject->GetFacilityName());
    SetMessageParamString(name.c_str(), 0);
    march_log::WriteLine(&unit, kMessageAtBuildSite, nW);
}

} // namespace

bool NeedsToMove(CArmyUnitData* pUnit)
{
    const CGorvData* const pRoot = GetGorvData();
    if (!pRoot || !IsValidRecord(pUnit) || pUnit->GetGauge(CArmyUnitData::kHoldPositionGauge) != 0) return false;
    if (pUnit->AdvanceRoute() == kNoHex) return false;
    if (IsArmyUnitGarrisoned(pUnit) || IsMarkedForAnnihilation(pUnit)) return false;
    const int nTarget = pUnit->GetTargetHexId();
    if (nTarget == kNoHex) return false;
    const bool bRanged = IsRangedFormation(*pUnit);
    if (pUnit->GetLockedTargetKind() == CArmyUnitData::kNoTargetKind) {
        return NeedsToMoveByOrder(*pRoot, *pUnit, nTarget, bRanged);
    }
    const int nLocked = pUnit->GetLockedTargetHexId();
    int nReach = 1;
    if (pUnit->GetLockedTargetKind() == kTargetCity) {
        nReach = bRanged ? 3 : 2;
    } else if (bRanged) {
        nReach = 2;
    }
    if (IsWithinRings(pUnit->GetHexId(), nLocked, nReach)) {
        return pUnit->GetOrderKind() == CArmyUnitData::kOrderReturnHomeCity ||
               pUnit->GetOrderKind() == CArmyUnitData::kOrderReturnHomeGate;
    }
    return true;
}

int GetStepMovePoints(CArmyUnitData* pUnit)
{
    if (!IsValidRecord(pUnit) || pUnit->AdvanceRoute() >= kNoHex) return 0;
    const float fMobility = EvaluateArmyUnitMobility(pUnit, pUnit->GetFormation(), false);
    const float fEncirclement = static_cast<float>(pUnit->EvaluateEncirclement(nullptr));
    return static_cast<int>(movement::kStepScale * fMobility / (fEncirclement + 100.0f));
}

void GainMovePoints(CArmyUnitData* pUnit)
{
    if (!IsValidRecord(pUnit) || pUnit->PeekRouteHead() >= kNoHex) return;
    const int nPoints = std::max(pUnit->GetMovePoints() + GetStepMovePoints(pUnit), 0);
    pUnit->SetMovePoints(std::min(nPoints, movement::kMaxMovePoints));
}

void MoveArmyUnitsStep()
{
    CGorvData* const pRoot = GetGorvData();
    if (!pRoot) return;
    qlib::ptr_list<CArmyUnitData*> movers;
    for (CArmyUnitData* const pUnit : pRoot->GetArmyUnitList()) {
        if (!NeedsToMove(pUnit)) continue;
        GainMovePoints(pUnit);
        movers.AppendToSharedList(pUnit);
    }
    SortRecordList(movers, record_orders::MostMovePointsFirst);
    for (CArmyUnitData* const pUnit : movers) MoveStep(pUnit);
    movers.ClearSharedList();
}

void MoveStep(CArmyUnitData* pUnit)
{
    const CGorvData* const pRoot = GetGorvData();
    if (!pRoot || !IsValidRecord(pUnit)) return;
    CArmyUnitData& unit = *pUnit;
    const int nForce = unit.GetForceId();
    const int nW = unit.AdvanceRoute();
    if (nW == kNoHex) return;
    if (unit.GetNextHex() == kNoHex) {
        UpdateNextRouteHex(pUnit, route_orders::kStateThreadSlot, false);
        if (unit.GetNextHex() == kNoHex) return;
    }
    const int nC = unit.GetHexId();
    CHexData* const pC = pRoot->GetHex(nC);
    const CHexData* pN = pRoot->GetHex(unit.GetNextHex());
    int nCost = TerrainCost(pN);
    if (unit.GetMovePoints() >= CheapestMoveCost(*pRoot)) {
        // Re-plan on the spot.
        if (unit.GetNextHex() == nC) {
            unit.SetNextHex(kNoHex);
            UpdateNextRouteHex(pUnit, route_orders::kStateThreadSlot, true);
            if (unit.GetNextHex() == kNoHex) return;
            pN = pRoot->GetHex(unit.GetNextHex());
        }
        // Side-step around a unit on the next hex.
        if (unit.GetNextHex() != nC && ValidUnitOn(pN)) {
            const int nReach = IsCityObjectOn(pRoot->GetHex(nW)) ? 2 : 1;
            int nBest = kNoHex;
            if (nW > kMaxHex || HexDistance(nW, unit.GetNextHex()) != nReach) {
                nBest = FindSideStepHex(unit, nC, unit.GetNextHex(), nW, nForce);
            }
            if (nBest != kNoHex) {
                unit.SetNextHex(ClampHex(nBest));
            } else {
                UpdateNextRouteHex(pUnit, route_orders::kStateThreadSlot, true);
            }
            if (unit.GetNextHex() == kNoHex) return;
            if (unit.GetNextHex() == nC) {
                // No hex beats its own: the unit waits as a blocked unit.
                if (unit.GetMovePoints() >= nCost) {
                    unit.SetMovePoints(std::max(unit.GetMovePoints() - GetStepMovePoints(pUnit), 0));
                }
                DevastateArea(pUnit);
                return;
            }
            pN = pRoot->GetHex(unit.GetNextHex());
        }
    }
    if (pN->GetObjectId() != 0) {
        const CObjectData* const pObject = pN->GetObject();
        if (!IsValidRecord(pObject)) return;
        const int nOrder = unit.GetOrderKind();
        bool bEnter = false;
        bool bDecided = false;
        if ((nOrder == 2 || nOrder == 11) && pObject->IsCityObject()) {
            const int nCity = pObject->GetId() > record_ids::kMaxCity ? 0 : pObject->GetId();
            const CForceData* const pOwner = pRoot->GetForce(pObject->GetForceId());
            if (unit.GetTargetIndex() == nCity && pOwner == unit.GetForce()) bEnter = bDecided = true;
        }
        if (!bDecided && (nOrder == 3 || nOrder == 12) && pObject->IsGateObject()) {
            const int nGate = pObject->GetId() - record_ids::kGateFootholdIdOffset;
            if (unit.GetTargetIndex() == nGate) bEnter = bDecided = true;
        }
        if (!bDecided) {
            if (!pObject->IsGateObject() || IsForceHostileTo(nForce, pObject->GetForceId())) {
                bEnter = IsHexPassable(pN, true, nForce, false);
            } else {
                bEnter = PassGate(unit, *pObject, pN, nForce, nCost) == EGate::Enter;
            }
        }
        if (!bEnter) {
            DevastateArea(pUnit);
            return;
        }
    }
    // Enter.
    pN = pRoot->GetHex(unit.GetNextHex());
    if (CArmyUnitData* const pOther = ValidUnitOn(pN)) {
        const int nOtherCost = TerrainCost(pOther->GetNextHexRecord());
        if (pOther != pUnit && pOther->GetForceId() == nForce && pOther->GetNextHex() == nC &&
            unit.GetMovePoints() >= nCost && pOther->GetMovePoints() >= nOtherCost) {
            SwapArmyUnits(pUnit, pOther);
        } else if (unit.GetMovePoints() >= nCost) {
            unit.SetMovePoints(std::max(unit.GetMovePoints() - GetStepMovePoints(pUnit), 0));
        }
        DevastateArea(pUnit);
        return;
    }
    if (unit.GetMovePoints() < nCost) return;
    const int nOrder = unit.GetOrderKind();
    const int nTargetIndex = unit.GetTargetIndex();
    const int nTargetHex = unit.GetTargetHexId();
    const bool bWaterBefore = IsWaterHex(pC);
    pC->ClearArmyUnitIndex();
    EnterNextHex(pUnit, nCost);
    MergeOnArrival(unit, nOrder, nTargetIndex, nTargetHex);
    if (unit.GetVisual() && bWaterBefore != IsWaterHex(pN)) {
        GetRulePresentation().SwitchArmyUnitWaterForm(unit.GetId(), IsWaterHex(pN));
    }
    DevastateArea(pUnit);
    AnnounceAtBuildSite(unit, nOrder, nW);
}

void EnterNextHex(CArmyUnitData* pUnit, int nCost)
{
    const CGorvData* const pRoot = GetGorvData();
    if (!pRoot || !pUnit) return;
    CHexData* const pC = pRoot->GetHex(pUnit->GetHexId());
    CHexData* const pN = pRoot->GetHex(pUnit->GetNextHex());
    if (pC && pN && pC != pN && pC->GetConditionTime() != 0 && IsWaterHex(pC) && pN->GetTerrain()) {
        // A fire on water travels with the unit standing in it and goes out
        // when the unit leaves the water.
        if (IsWaterHex(pN)) pN->SetFireDuration(std::clamp(pC->GetConditionTime(), 0, kMaxFireHours));
        pC->SetFireDuration(0);
    }
    pUnit->SetMovePoints(std::max(pUnit->GetMovePoints() - nCost, 0));
    pUnit->SetByteB(std::max(GetNeighborDirection(pUnit->GetHexId(), pUnit->GetNextHex()), 0));
    if (pN) pN->SetArmyUnitIndex(pUnit->GetId());
    pUnit->SetHexId(std::min(pUnit->GetNextHex(), kMaxHex));
    pUnit->SetStateFlag(0, true);
    GetArmyUnitWorkLists().AddPendingUnit(pUnit);
}

int DevastateArea(CArmyUnitData* pUnit)
{
    const CGorvData* const pRoot = GetGorvData();
    if (!pRoot || !IsValidRecord(pUnit)) return 0;
    const CForceData* const pForce = pUnit->GetForce();
    if (!IsValidRecord(pForce)) return 0;
    const int nPolicy = GetPolicyValueByCount(pForce, movement::kDevastationPolicyRow);
    if (nPolicy <= 0) return 1;
    const CHexData* const pHex = pRoot->GetHex(pUnit->GetHexId());
    CAreaData* const pArea = pHex ? pHex->GetArea() : nullptr;
    if (!pHex || !IsValidRecord(pArea)) return 0;
    const CForceData* const pAreaForce = pArea->GetForce();
    if (!IsValidRecord(pAreaForce)) return 0;
    if (pForce->IsFriendlyTo(*pAreaForce)) return 1;
    const auto Lower = [nPolicy](int nValue) {
        return std::max(nValue - movement::kDevastationFactor * nValue * nPolicy / 100, 0);
    };
    pArea->SetValue1(Lower(pArea->GetValue1()));
    pArea->SetValue2(Lower(pArea->GetValue2()));
    pArea->SetValue3(Lower(pArea->GetValue3()));
    return 1;
}
