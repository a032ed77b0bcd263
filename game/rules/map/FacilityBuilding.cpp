#include "game/rules/map/FacilityBuilding.h"

#include "game/data/records/ArmyUnitData.h"
#include "game/data/records/ForceData.h"
#include "game/data/records/MapData.h"
#include "game/data/records/PersonData.h"
#include "game/data/records/PolicyData.h"
#include "game/data/world/GorvData.h"
#include "game/data/world/RelationIterators.h"
#include "game/rules/armies/ArmyEvaluation.h"
#include "game/rules/forces/ForceRelations.h"
#include "game/rules/forces/ForceRules.h"
#include "game/rules/map/HexGrid.h"
#include "game/rules/persons/PersonRelations.h"

#include <cmath>

using namespace facility_building;

namespace {

// The valid map object standing on the hex, or null.
const CObjectData* ValidObjectOn(const CHexData* pHex)
{
    const CObjectData* const pObject = pHex ? pHex->GetObject() : nullptr;
    return IsValidRecord(pObject) ? pObject : nullptr;
}

// The valid facility of a valid object on the hex, or null.
const CFacilityData* ValidFacilityOn(const CHexData* pHex)
{
    const CObjectData* const pObject = ValidObjectOn(pHex);
    const CFacilityData* const pFacility = pObject ? pObject->GetFacility() : nullptr;
    return IsValidRecord(pFacility) ? pFacility : nullptr;
}

bool TerrainFits(const CHexData& hex, const CFacilityData& facility)
{
    const int nTerrain = hex.GetTerrainId();
    return nTerrain <= kMaxTerrain && (facility.GetTerrainMask() >> nTerrain & 1u) != 0;
}

bool MayActAgainst(int nForce, int nOther)
{
    return IsForceHostileTo(nForce, nOther);
}

} // namespace

int CHexData::CollectBuildableFacilities(qlib::ptr_list<CFacilityData*>& list) const
{
    list.ClearSharedList();
    const CGorvData* const pRoot = GetGorvData();
    if (!pRoot || !IsValidRecord(this)) return 0;
    int nCount = 0;
    for (int nId = 0; nId <= record_ids::kMaxFacility; ++nId) {
        CFacilityData* const pFacility = pRoot->GetFacility(nId);
        if (!IsValidRecord(pFacility) || !TerrainFits(*this, *pFacility)) continue;
        if (list.AppendToSharedList(pFacility)) ++nCount;
    }
    return nCount;
}

bool CAreaData::IsFacilitySlotsFull() const
{
    if (!IsValidRecord(this)) return false;
    int nTaken = 0;
    for (const CHexData* const pHex : CAreaHexIterator::RangeOf(*this)) {
        const CFacilityData* const pFacility = ValidFacilityOn(pHex);
        if (pFacility && pFacility->GetKind() >= kSlotKindFirst && pFacility->GetKind() <= kSlotKindLast) ++nTaken;
    }
    return nTaken >= GetFacilitySlots();
}

bool CheckFacilitySpacing(const CHexData* pHex, bool bNewIsKind2)
{
    if (!pHex) return true;
    qlib::ptr_list<CHexData*> ring;
    bool bFree = true;
    for (int nRing = 1; nRing <= kSpacingRings && bFree; ++nRing) {
        CollectHexRing(pHex->GetId(), nRing, ring);
        for (const CHexData* const pNear : ring) {
            const CFacilityData* const pFacility = ValidFacilityOn(pNear);
            if (!pFacility) continue;
            const int nKind = pFacility->GetKind();
            // The existing facility's spacing counts, measured as the ring
            // its object was met on.
            if (nKind != kChainKind && nKind != kPassableKind && (bNewIsKind2 || nKind != kSlotKindFirst) &&
                pFacility->GetSpacing() >= nRing) {
                bFree = false;
                break;
            }
        }
    }
    ring.ClearSharedList();
    return bFree;
}

bool MeetsFacilityRequirements(const CPersonData* pPerson, const CFacilityData* pFacility)
{
    const CGorvData* const pRoot = GetGorvData();
    if (!pRoot || !IsValidRecord(pPerson) || !pFacility) return false;
    const CForceData* const pForce = pPerson->GetForce();
    if (!IsValidRecord(pForce)) return false;
    const int nEffectId = pFacility->GetRequiredPolicyEffectId();
    const CPolicyEffectData* const pEffect = pRoot->GetPolicyEffect(nEffectId > record_ids::kMaxPolicy ? 0 : nEffectId);
    if (IsValidRecord(pEffect) && pForce->GetPolicyEffectValue(pEffect->GetId()) < pFacility->GetRequiredPolicyLevel())
        return false;
    const int nKind = pFacility->GetRequiredPersonalityKind();
    return nKind == 0 || HasPersonalityEffectKind(pPerson, nKind);
}

bool CForceData::CanBuildFacilityAt(const CHexData* pHex, const CFacilityData* pFacility) const
{
    if (!IsValidRecord(this) || !IsValidRecord(pHex) || !IsValidRecord(pFacility)) return false;
    if (!TerrainFits(*pHex, *pFacility) || ValidObjectOn(pHex)) return false;
    if (pHex->GetForceId() != GetId() && !MayActAgainst(GetId(), pHex->GetForceId())) return false;
    const CAreaData* const pArea = pHex->GetArea();
    if (pArea && pArea->IsFacilitySlotsFull()) return false;
    if (pFacility->GetKind() == kPassableKind && IsValidRecord(pArea) && pArea->GetForce() != this) return false;
    return CheckFacilitySpacing(pHex, pFacility->GetKind() == kSlotKindFirst);
}

bool CanPersonListBuildFacility(const qlib::ptr_list<CPersonData*>& persons, const CHexData* pHex,
                                const CFacilityData* pFacility)
{
    if (persons.IsEmpty() || !IsValidRecord(pHex) || !IsValidRecord(pFacility)) return false;
    if (!TerrainFits(*pHex, *pFacility)) return false;
    const CPersonData* const pFirst = *persons.begin();
    const CForceData* const pForce = pFirst ? pFirst->GetForce() : nullptr;
    if (!pForce || !pForce->CanBuildFacilityAt(pHex, pFacility)) return false;
    bool bMeets = false;
    for (const CPersonData* const pPerson : persons) {
        if (MeetsFacilityRequirements(pPerson, pFacility)) {
            bMeets = true;
            break;
        }
    }
    if (!bMeets) return false;
    const int nKind = pFacility->GetRequiredPersonalityKind();
    if (nKind == 0) return true;
    for (const CPersonData* const pPerson : persons) {
        if (HasPersonalityEffectKind(pPerson, nKind)) return true;
    }
    return false;
}

void CollectFacilitiesPersonMayBuild(const CPersonData* pPerson, qlib::ptr_list<CFacilityData*>& out,
                                     const qlib::ptr_list<CFacilityData*>* pCandidates)
{
    out.ClearSharedList();
    const CGorvData* const pRoot = GetGorvData();
    if (!pRoot || !IsValidRecord(pPerson)) return;
    const auto Consider = [&](CFacilityData* pFacility) {
        if (IsValidRecord(pFacility) && MeetsFacilityRequirements(pPerson, pFacility)) out.AppendToSharedList(pFacility);
    };
    if (pCandidates) {
        for (CFacilityData* const pFacility : *pCandidates) Consider(pFacility);
        return;
    }
    for (int nId = 0; nId <= record_ids::kMaxFacility; ++nId) Consider(pRoot->GetFacility(nId));
}

bool CHexData::IsBuildableFor(int nForceId) const
{
    const CGorvData* const pRoot = GetGorvData();
    if (!pRoot || !IsValidRecord(this)) return false;
    qlib::ptr_list<CFacilityData*> allowed;
    const bool bAllows = CollectBuildableFacilities(allowed) > 0;
    allowed.ClearSharedList();
    if (!bAllows) return false;
    if (const CObjectData* const pObject = ValidObjectOn(this)) {
        const CFacilityData* const pFacility = pObject->GetFacility();
        if (!IsValidRecord(pFacility)) return false;
        if (pFacility->GetKind() == kPassableKind && !MayActAgainst(nForceId, pObject->GetForceId())) return false;
    }
    if (GetConditionTime() != 0) return false;
    qlib::ptr_list<CHexData*> near;
    CollectHexesInRange(this, kBuildableRings, near);
    bool bBlocked = false;
    for (const CHexData* const pNear : near) {
        const CObjectData* const pObject = ValidObjectOn(pNear);
        const CFacilityData* const pFacility = ValidFacilityOn(pNear);
        // Every kind counts here, measured to the object's anchor hex.
        if (pFacility && pObject->GetHexId() <= record_ids::kMaxHex &&
            pFacility->GetSpacing() >= HexDistance(GetId(), pObject->GetHexId())) {
            bBlocked = true;
            break;
        }
    }
    near.ClearSharedList();
    if (bBlocked) return false;
    const CAreaData* const pArea = GetArea();
    return !(pArea && pArea->IsFacilitySlotsFull());
}

bool CAreaData::HasTakeableHex(int nForceId) const
{
    if (!IsValidRecord(this)) return false;
    const int nAreaForce = GetForceId();
    if (nAreaForce != nForceId && !MayActAgainst(nForceId, nAreaForce)) return false;
    for (const CHexData* const pHex : CAreaHexIterator::RangeOf(*this)) {
        if (pHex && IsHexPassable(pHex, false, nForceId, false) && MayActAgainst(nForceId, pHex->GetForceId()))
            return true;
    }
    return false;
}

int ComputeConstructionAmount(const CFacilityData* pFacility, const CPersonData* pPerson, int nSoldiers)
{
    if (!IsValidRecord(pFacility) || !IsValidRecord(pPerson)) return 0;
    const float fDrill = std::sqrt(static_cast<float>(nSoldiers) / 5.0F);
    const float fOverseer = (static_cast<float>(pPerson->GetEffectiveAbility(3)) * 2.0F / 3.0F + 50.0F) / 5.0F;
    const int nKind = pFacility->GetKind();
    const int nRate = nKind == kPassableKind ? 2 : (nKind == kChainKind ? 200 : 100);
    int nBase = static_cast<int>(static_cast<float>(nRate) / 100.0F * (fOverseer * fDrill) / 10.0F);
    if (nBase < 1) nBase = 1;

    EffectTable table{};
    const CArmyUnitData* const pUnit = pPerson->GetArmyUnit(true);
    if (IsValidRecord(pUnit))
        pUnit->CollectEffectValues(0, table, false);
    else
        CollectPersonalityEffectValues(pPerson, 0, table, false);
    const int nEffect = table[static_cast<std::size_t>(kConstructionEffect)];
    int nEffectBonus = static_cast<int>(static_cast<float>(nEffect * nBase) / 100.0F);
    if (nEffect > 0 && nEffectBonus < 1) nEffectBonus = 1;

    const int nPolicy = GetPolicyValueByCount(pPerson->GetForce(), kConstructionPolicyRow);
    int nPolicyBonus = 0;
    if (nPolicy > 0) nPolicyBonus = std::max(1, static_cast<int>(static_cast<float>(nPolicy * nBase) / 100.0F));
    return nBase + nEffectBonus + nPolicyBonus;
}
