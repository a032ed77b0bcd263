#include "game/rules/movement/Sortie.h"

#include "game/data/records/ArmyUnitData.h"
#include "game/data/records/FootholdData.h"
#include "game/data/records/MapData.h"
#include "game/data/world/GorvData.h"
#include "game/rules/lists/RecordListSorts.h"
#include "game/rules/map/HexCapture.h"
#include "game/rules/map/HexGrid.h"
#include "game/rules/persons/PersonExperience.h"

#include <algorithm>
#include <vector>

namespace {

using record_ids::kMaxHex;
using record_ids::kNoHex;

constexpr int kOrderFireAttack = 16;
// Set when a unit leaves: a route home is known, and the unit has left.
constexpr int kConditionHomeRoute = 2;
constexpr int kConditionLeft = 64;

} // namespace

int CollectGarrisonedArmyUnits(qlib::ptr_list<CArmyUnitData*>& list)
{
    list.ClearSharedList();
    CGorvData* const pRoot = GetGorvData();
    if (!pRoot) return 0;
    int nCount = 0;
    for (CArmyUnitData* const pUnit : pRoot->GetArmyUnitList()) {
        if (!IsValidRecord(pUnit) || !IsArmyUnitGarrisoned(pUnit)) continue;
        list.AppendToSharedList(pUnit);
        ++nCount;
    }
    return nCount;
}

int SortieGarrisonedUnitsStep()
{
    qlib::ptr_list<CArmyUnitData*> units;
    if (CollectGarrisonedArmyUnits(units) == 0) return 0;
    SortRecordList(units, record_orders::SortieCountdownThenId);
    int nResult = 0;
    for (CArmyUnitData* const pUnit : units) {
        if (IsValidRecord(pUnit)) nResult = CountDownAndRelocate(pUnit);
    }
    units.ClearSharedList();
    return nResult;
}

int FindSortieHex(CArmyUnitData* pUnit)
{
    const CGorvData* const pRoot = GetGorvData();
    if (!pRoot || !IsValidRecord(pUnit)) return kNoHex;
    const CFootholdData* const pHome = pUnit->FindHomeFoothold();
    if (!pHome) return kNoHex;
    qlib::ptr_list<CHexData*> exits;
    if (pHome->GetSurroundingHexes(exits) == 0) {
        exits.ClearSharedList();
        return kNoHex;
    }
    // The keys are taken before the sort: the sort holds the list lock.
    int nReference = (*exits.begin())->GetId();
    for (const CHexData* const pExit : exits) {
        if (pExit->GetId() == pUnit->GetNextHex()) nReference = pExit->GetId();
    }
    int nReferenceColumn = 0;
    int nReferenceRow = 0;
    SplitHexId(nReference, nReferenceColumn, nReferenceRow);
    struct SKey {
        const CHexData* m_pHex;
        bool m_bBurning;
        int m_nOffset;
    };
    std::vector<SKey> keys;
    for (const CHexData* const pExit : exits) {
        int nColumn = 0;
        int nRow = 0;
        SplitHexId(pExit->GetId(), nColumn, nRow);
        const int nOffset = (nRow - nReferenceRow) * (nRow - nReferenceRow) +
                            (nColumn - nReferenceColumn) * (nColumn - nReferenceColumn);
        keys.push_back({pExit, pExit->GetConditionTime() != 0, nOffset});
    }
    const auto KeyOf = [&keys](const CHexData* p) -> const SKey& {
        for (const SKey& key : keys) {
            if (key.m_pHex == p) return key;
        }
        return keys.front();
    };
    SortRecordList(exits, [&KeyOf](const CHexData* pA, const CHexData* pB) {
        const SKey& a = KeyOf(pA);
        const SKey& b = KeyOf(pB);
        if (a.m_bBurning != b.m_bBurning) return !a.m_bBurning;
        if (a.m_nOffset != b.m_nOffset) return a.m_nOffset < b.m_nOffset;
        return pA->GetId() < pB->GetId();
    });
    const int nTarget = pUnit->GetOrderKind() == kOrderFireAttack ? pUnit->GetTargetHexId() : kNoHex;
    int nFound = kNoHex;
    for (const CHexData* const pExit : exits) {
        const CTerrainData* const pTerrain = pExit->GetTerrain();
        if (!pTerrain || pTerrain->GetMoveCost() == 0) continue;
        const int nUnit = pExit->GetArmyUnitIndex();
        if (nUnit >= 1 && nUnit <= record_ids::kMaxArmyUnit) continue;
        if (pExit->GetObjectId() != 0 && IsValidRecord(pExit->GetObject())) continue;
        if (pExit->GetId() == nTarget) continue;
        nFound = pExit->GetId();
        break;
    }
    exits.ClearSharedList();
    return nFound;
}

int CountDownAndRelocate(CArmyUnitData* pUnit)
{
    CGorvData* const pRoot = GetGorvData();
    if (!pRoot || !IsValidRecord(pUnit)) return 0;
    const int nCountdown = std::max(pUnit->GetSortieCountdown() - 1, 0);
    pUnit->SetSortieCountdown(nCountdown);
    if (nCountdown != 0) return 0;
    const int nForce = pUnit->GetForceId();
    const bool bSpecial = record_ids::IsSpecialForceId(nForce);
    int nHex = kNoHex;
    if (!bSpecial) {
        nHex = FindSortieHex(pUnit);
        if (nHex >= kNoHex) return 0;
        pUnit->SetHexId(nHex);
    }
    pUnit->SetNextHex(kNoHex);
    // The map visual and info layout are the presentation's: created by the
    // unit itself when the map is up.
    if (!IsArmyUnitGarrisoned(pUnit)) pUnit->CreateVisual();
    if (!bSpecial) {
        const int nGain = ChangeFootholdOwnerWithEffect(pRoot->GetHex(nHex), nForce, 0, true, true);
        GainCharmExperience(pUnit->GetLeaderPerson(), nGain);
    }
    pUnit->SetConditionFlags(pUnit->GetConditionFlags() | kConditionHomeRoute | kConditionLeft);
    if (bSpecial) return 1;
    if (CHexData* const pHex = pRoot->GetHex(nHex)) pHex->SetArmyUnitIndex(pUnit->GetId());
    return 1;
}
