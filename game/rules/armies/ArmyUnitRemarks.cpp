// The remarks of army unit leaders by the hour.

#include "game/rules/armies/ArmyUnitRemarks.h"

#include "game/data/archive/WorldData.h"
#include "game/data/records/ArmyUnitData.h"
#include "game/data/records/DistrictData.h"
#include "game/data/records/MapData.h"
#include "game/data/world/GorvData.h"
#include "game/data/world/RuleHooks.h"
#include "game/rules/map/HexGrid.h"

namespace {

using namespace army_remark;

constexpr int kConditionFlagValue2 = 2;
constexpr int kFewSoldiersBelow = 1000;
constexpr int kLowMoraleBelow = 40;
constexpr int kGateTargetKind = 6;
constexpr int kLastGate = 10;
constexpr int kExtraFlagAway = 8;
constexpr int kPassableFacilityKind = 4;
constexpr int kLastMapObject = 3000;
constexpr int kComradeRange = 3;

// The order target as a foothold id: a gate's foothold id (0 for a gate
// index outside 1..10), any other target's index as it stands.
int TargetAsFoothold(const CArmyUnitData& unit)
{
    const int nIndex = unit.GetTargetIndex();
    if (unit.GetTargetKind() != kGateTargetKind) return nIndex;
    return nIndex >= 1 && nIndex <= kLastGate ? nIndex + record_ids::kGateFootholdIdOffset : 0;
}

bool IsPassableFacility(const CFacilityData* pFacility)
{
    return pFacility && pFacility->GetKind() == kPassableFacilityKind;
}

// The facility of the map object the unit's order targets (object 0 for
// an index above the map objects).
const CFacilityData* TargetObjectFacility(const CGorvData& root, const CArmyUnitData& unit)
{
    const int nIndex = unit.GetTargetIndex();
    const CObjectData* const pObject = root.GetObject(nIndex > kLastMapObject ? 0 : nIndex);
    return pObject ? pObject->GetFacility() : nullptr;
}

// The nearest unit of the same force within three hexes (ties: the lower
// leader id); null when there is none.
const CArmyUnitData* NearestComrade(const CArmyUnitData& unit)
{
    qlib::ptr_list<CArmyUnitData*> near;
    unit.CollectArmyUnitsInRange(kComradeRange, near);
    const CArmyUnitData* pBest = nullptr;
    int nBestDistance = 0;
    for (const CArmyUnitData* const pOther : near) {
        if (!pOther || pOther == &unit || pOther->GetForceId() != unit.GetForceId()) continue;
        const int nDistance = HexDistance(unit.GetHexId(), pOther->GetHexId());
        if (!pBest || nDistance < nBestDistance ||
            (nDistance == nBestDistance && pOther->GetLeader() < pBest->GetLeader())) {
            pBest = pOther;
            nBestDistance = nDistance;
        }
    }
    near.ClearSharedList();
    return pBest;
}

class CRemarks {
public:
    CRemarks(const CArmyUnitData& unit, int nSlot) : m_unit(unit), m_nSlot(nSlot) {}

    // A remark whose condition holds marks the unit as having spoken,
    // whatever the slot; it is queued only in its own slot.
    void Say(bool bCondition, int nSlot, int nRemark, int nValueA = 0, int nValueB = 0)
    {
        if (!bCondition) return;
        m_bSpoken = true;
        Queue(nSlot, nRemark, nValueA, nValueB);
    }
    void Queue(int nSlot, int nRemark, int nValueA = 0, int nValueB = 0) const
    {
        if (nSlot == m_nSlot)
            GetRulePresentation().QueueArmyUnitRemark(m_unit.GetId(), nRemark, nValueA, nValueB);
    }
    bool HasSpoken() const { return m_bSpoken; }

private:
    const CArmyUnitData& m_unit;
    const int m_nSlot;
    bool m_bSpoken = false;
};

void RemarkOnUnit(const CGorvData& root, const CWorldData& world, const CArmyUnitData& unit, int nSlot)
{
    CRemarks remarks(unit, nSlot);
    const bool bSpecialFormation = unit.IsFormation19Or20();
    remarks.Say((unit.GetConditionFlags() & kConditionFlagValue2) == 0, 1, kNotInBattle);
    remarks.Say(unit.GetSoldiers() < kFewSoldiersBelow && !bSpecialFormation, 2, kFewSoldiers);
    remarks.Say(unit.GetMorale() < kLowMoraleBelow && !bSpecialFormation, 2, kLowMorale);

    const int nOrder = unit.GetOrderKind();
    if (unit.HasStateFlag(0)) {
        const int nTarget = TargetAsFoothold(unit);
        const int nNotGate = unit.GetTargetKind() != kGateTargetKind ? 1 : 0;
        remarks.Say(bSpecialFormation, 3, kFormationTarget, nTarget);
        remarks.Say(nOrder == 2 || nOrder == 3, 5, kMarching, nNotGate, nTarget);
        remarks.Say(nOrder == 11 || nOrder == 12, 7, kOrder11Or12, nNotGate, nTarget);
        remarks.Say(nOrder == 4 || nOrder == 5, 9, kOrder4Or5, nNotGate, nTarget);
        remarks.Say(nOrder == 7, 11, kOrder7, nTarget, unit.GetTargetKind());
        remarks.Say(nOrder == 14, 11, kOrder14);
        const CDistrictData* const pMain = world.GetPlayerMainDistrict();
        remarks.Say(unit.GetLeaderDistrict() != pMain && (unit.GetExtraFlags() & kExtraFlagAway) != 0, 1,
                    kAwayFromMain);
        remarks.Say(nOrder == 8 && !IsPassableFacility(unit.GetFacility()), 3, kBuilding);
        remarks.Say(nOrder == 10 && !IsPassableFacility(TargetObjectFacility(root, unit)), 5,
                    kWorkingOnObject);
        // A unit on its way to disappear says so without counting as having
        // spoken, and never remarks on its comrades.
        if (nOrder == 16) remarks.Queue(1, kDisappearing);
    }
    if (nOrder == 16 || remarks.HasSpoken()) return;
    const CArmyUnitData* const pComrade = NearestComrade(unit);
    if (pComrade) {
        remarks.Queue(nSlot, kComradeNear, pComrade->GetLeader());
    } else {
        remarks.Queue(nSlot, kAlone);
    }
}

} // namespace

void RunArmyUnitRemarkStep(int nSlot)
{
    CGorvData* const pRoot = GetGorvData();
    const CWorldData* const pWorld = pRoot ? pRoot->GetWorldState() : nullptr;
    if (!pWorld) return;
    for (const CArmyUnitData* const pUnit : pRoot->GetArmyUnitList()) {
        if (pUnit) RemarkOnUnit(*pRoot, *pWorld, *pUnit, nSlot);
    }
}
