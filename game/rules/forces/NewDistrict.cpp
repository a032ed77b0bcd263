// A force opens a new district around a group of footholds, with a head of
// its own.

#include "game/data/records/DistrictData.h"
#include "game/data/records/FootholdData.h"
#include "game/data/records/ForceData.h"
#include "game/data/records/PersonData.h"
#include "game/data/world/GorvData.h"
#include "game/data/world/RelationIterators.h"
#include "game/data/world/WorldHooks.h"
#include "game/rules/forces/FootholdTransfer.h"
#include "game/rules/forces/ForceFates.h"
#include "game/rules/persons/PersonServices.h"

#include <algorithm>
#include <vector>

namespace {

// The smallest number from 1 up that none of the force's districts has;
// with every number 1..8 taken the answer is 9, which the caller clamps.
int SmallestFreeDistrictNumber(const CForceData& force)
{
    std::vector<int> numbers;
    for (const CDistrictData* const pDistrict : CForceDistrictIterator::RangeOf(force))
        numbers.push_back(pDistrict->GetKind());
    std::sort(numbers.begin(), numbers.end());
    int nNumber = 1;
    for (const int nUsed : numbers) {
        if (nUsed == nNumber) ++nNumber;
    }
    return nNumber;
}

} // namespace

CDistrictData* FindFreeDistrictRecord()
{
    const CGorvData* const pRoot = GetGorvData();
    if (!pRoot) return nullptr;
    for (int nId = 1; nId <= record_ids::kMaxDistrict; ++nId) {
        if (record_ids::IsSpecialForceId(nId)) continue;
        CDistrictData* const pDistrict = pRoot->GetDistrict(nId);
        if (pDistrict && pDistrict->GetId() == nId && !IsValidRecord(pDistrict)) return pDistrict;
    }
    return nullptr;
}

CDistrictData* CForceData::CreateDistrict(CPersonData* pHead, const qlib::ptr_list<CFootholdData*>& footholds,
                                          bool bMovePersons, int nNumber)
{
    CGorvData* const pRoot = GetGorvData();
    CDistrictData* const pDistrict = FindFreeDistrictRecord();
    if (!pRoot || !pDistrict || !IsValidRecord(pHead)) return nullptr;
    pDistrict->Reset();
    pDistrict->SetForceId(std::clamp(GetId(), 0, record_ids::kMaxForce));
    const int nOrder = nNumber == -1 ? SmallestFreeDistrictNumber(*this) : nNumber;
    pDistrict->SetKind(std::clamp(nOrder, 0, force_fates::kMaxDistrictNumber));

    // The footholds come in; their serving persons become officers of the
    // district, and a ruler among them heads it.
    CPersonData* pRulerFound = nullptr;
    for (CFootholdData* const pFoothold : footholds) {
        if (!IsValidRecord(pFoothold)) continue;
        if (pFoothold->GetForceId() == GetId()) {
            pFoothold->AssignToDistrict(pDistrict->GetId(), nullptr, false, bMovePersons);
        } else {
            TransferFootholdToDistrict(pFoothold, pDistrict->GetId(), nullptr, true, false, false, bMovePersons);
        }
        std::vector<CPersonData*> persons;
        for (CPersonData* const pPerson : CFootholdPersonIterator::RangeOf(*pFoothold, 0)) persons.push_back(pPerson);
        for (CPersonData* const pPerson : persons) {
            if (pPerson->HasStatus(person_status::kRuler)) {
                pRulerFound = pPerson;
            } else {
                pPerson->SetStatus(person_status::kOfficer);
            }
        }
    }
    if (pRulerFound) {
        pDistrict->SetHead(pRulerFound->GetPersonId());
        // A ruler named as the head himself stays the ruler.
        if (pHead != pRulerFound) pHead->SetStatus(person_status::kOfficer);
    } else {
        if (!pHead->HasStatus(person_status::kRuler)) pHead->SetStatus(person_status::kDistrictHead);
        pDistrict->SetHead(pHead->GetPersonId());
    }
    pHead->SetDistrictId(pDistrict->GetId(), 1);
    ReassignFootholdGovernor(pRoot->FindFoothold(pHead->GetHomeFootholdId()));

    pRoot->AddDistrict(pDistrict);
    GetWorldAi().OnDistrictCreated(pDistrict->GetId());
    return pDistrict;
}
