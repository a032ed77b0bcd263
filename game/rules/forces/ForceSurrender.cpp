// A force surrendering to another: everything it holds passes to the
// receiving force's main district, and the surrendered force is then
// eliminated without a word.

#include "game/data/records/DistrictData.h"
#include "game/data/records/FootholdData.h"
#include "game/data/records/ForceData.h"
#include "game/data/records/ItemData.h"
#include "game/data/records/MapData.h"
#include "game/data/records/PersonData.h"
#include "game/data/world/GorvData.h"
#include "game/data/world/RelationIterators.h"
#include "game/rules/battle/Annihilation.h"
#include "game/rules/forces/FootholdTransfer.h"
#include "game/rules/map/HexCapture.h"
#include "game/rules/map/MapObjects.h"

#include <vector>

namespace {

// Facility kinds razed with the surrendered force: gates and facilities
// armies pass.
constexpr int kRazedKindGate = 2;
constexpr int kRazedKindPassable = 4;
// The surrendered force's persons of every status walk the same list.
constexpr int kEveryPersonFilter = 4;

// The enmity record names the force, or a foothold the force holds.
bool EnmityNames(const CGorvData& root, const CForceData& holder, const CForceData& force)
{
    if (holder.GetHostilityTargetForce() == force.GetId()) return true;
    const int nFoothold = holder.GetHostilityTargetFoothold();
    if (nFoothold == 0) return false;
    const CFootholdData* const pFoothold = root.FindFoothold(nFoothold);
    return IsValidRecord(pFoothold) && pFoothold->GetForceId() == force.GetId();
}

void ClearEnmityRecord(CForceData& force)
{
    force.SetHostilityTarget(0, 0);
    force.SetHostilityValue(0);
    force.SetEnmityMonths(0);
}

bool IsHeldLocationOf(const CGorvData& root, const CPersonData& person, int nForceId)
{
    const ELocationType type = person.GetLocationType();
    if (type != ELocationType::City && type != ELocationType::Gate) return false;
    const CFootholdData* const pFoothold = root.FindFoothold(person.GetLocationCode());
    return IsValidRecord(pFoothold) && pFoothold->GetForceId() == nForceId;
}

} // namespace

int CForceData::SurrenderTo(CForceData* pReceiver)
{
    CGorvData* const pRoot = GetGorvData();
    if (!pRoot || !IsValidRecord(pReceiver) || pReceiver == this) return 1;
    const int nId = GetId();
    CDistrictData* const pMain = pReceiver->GetMainDistrict();
    const int nMainId = IsValidRecord(pMain) ? pMain->GetId() : 0;
    CPersonData* const pReceiverRuler = pReceiver->GetRuler();

    // Ties: no force keeps a relation, an alliance or an enmity record
    // towards the surrendered force (its districts need no hand-over: the
    // elimination at the end settles whatever is left of them).
    for (CForceData* const pOther : pRoot->GetForceList()) {
        if (!pOther || pOther == this) continue;
        pOther->SetRelation(nId, 0);
        SetRelation(pOther->GetId(), 0);
        pOther->SetAlliance(nId, 0);
        SetAlliance(pOther->GetId(), 0);
        if (EnmityNames(*pRoot, *pOther, *this)) ClearEnmityRecord(*pOther);
    }

    // The ruler's items belong to the receiving ruler.
    if (const CPersonData* const pRuler = GetRuler(); IsValidRecord(pRuler)) {
        std::vector<CItemData*> items;
        for (CItemData* const pItem : CPersonItemIterator::RangeOf(*pRuler)) items.push_back(pItem);
        const int nNewOwner = IsValidRecord(pReceiverRuler) ? pReceiverRuler->GetPersonId() : 0;
        for (CItemData* const pItem : items) pItem->SetHolderFields(nNewOwner, CItemData::kHeldByPerson);
    }

    // Its gates and passable facilities are razed.
    for (int nObject = 1; nObject <= record_ids::kMaxObject; ++nObject) {
        CObjectData* const pObject = pRoot->GetObject(nObject);
        if (!IsValidRecord(pObject) || pObject->GetForceId() != nId) continue;
        const CFacilityData* const pFacility = pObject->GetFacility();
        if (!IsValidRecord(pFacility)) continue;
        if (pFacility->GetKind() == kRazedKindGate || pFacility->GetKind() == kRazedKindPassable)
            DestroyMapFacility(pObject, nullptr);
    }

    // Captives held in its footholds go home.
    std::vector<CPersonData*> captives;
    for (CPersonData* const pPerson : pRoot->GetPersonList()) {
        if (pPerson && pPerson->HasStatus(person_status::kCaptive) && IsHeldLocationOf(*pRoot, *pPerson, nId))
            captives.push_back(pPerson);
    }
    for (CPersonData* const pCaptive : captives) pCaptive->ReturnToForceSeat();

    // The footholds pass to the receiving main district (with their
    // effects), then the hexes left over without any.
    std::vector<CFootholdData*> footholds;
    for (CFootholdData* const pFoothold : CForceFootholdIterator::RangeOf(*this)) footholds.push_back(pFoothold);
    for (CFootholdData* const pFoothold : footholds)
        TransferFootholdToDistrict(pFoothold, nMainId, pReceiverRuler, true, true, true, false);
    for (int nHex = 0; nHex <= record_ids::kMaxHex; ++nHex) {
        CHexData* const pHex = pRoot->GetHex(nHex);
        if (pHex && pHex->GetForceId() == nId) ChangeFootholdOwnerWithEffect(pHex, pReceiver->GetId(), 0, false, true);
    }

    // Its own captives are freed with no origin; its serving persons, the
    // ruler among them, join the receiving force.
    std::vector<CPersonData*> persons;
    for (CPersonData* const pPerson : CForcePersonIterator::RangeOf(*this, kEveryPersonFilter)) persons.push_back(pPerson);
    for (CPersonData* const pPerson : persons) {
        if (pPerson->HasStatus(person_status::kCaptive)) {
            pPerson->SetCapturedFromForceId(0);
            pPerson->SetDistrictId(0);
            pPerson->SetAttachment(0);
            pPerson->SetCaptivityMonths(0);
        } else if (pPerson->IsServing()) {
            CFootholdData* const pHome = pRoot->FindFoothold(pPerson->GetHomeFootholdId());
            pPerson->JoinForceAtFoothold(pMain, pHome, nullptr, true);
            CArmyUnitData* const pUnit = pPerson->GetArmyUnit(true);
            if (IsValidRecord(pUnit)) AnnihilateArmyUnit(pUnit, nullptr, nullptr, 0, annihilation::kCauseSilent);
        }
    }

    for (CFootholdData* const pFoothold : footholds) {
        CPersonData* const pGovernor = pFoothold->GetGovernor();
        if (IsValidRecord(pGovernor)) pGovernor->SetStatus(person_status::kGovernor);
    }

    Eliminate(nullptr, true);
    return 1;
}
