// The governor of a foothold: chosen again whenever persons leave or enter
// it, die, or the foothold changes hands, from the persons who belong to it
// and are at home.

#include "game/data/records/FootholdData.h"
#include "game/data/records/PersonData.h"
#include "game/data/world/GorvData.h"
#include "game/data/world/RelationIterators.h"
#include "game/rules/persons/PersonServices.h"

#include <algorithm>
#include <vector>

namespace {

// One candidate with the values the order compares, taken before the sort:
// the ability total reads the world's item list, whose lock the list sort
// would hold.
struct SCandidate {
    CPersonData* m_pPerson = nullptr;
    bool m_bRuler = false;
    bool m_bHead = false;
    int m_nTotal = 0;
    int m_nCommandLimit = 0;
    int m_nAbility0 = 0;
    int m_nAbility1 = 0;
    int m_nId = 0;
};

bool GovernorOrder(const SCandidate& a, const SCandidate& b)
{
    if (a.m_bRuler != b.m_bRuler) return a.m_bRuler;
    if (a.m_bHead != b.m_bHead) return a.m_bHead;
    if (a.m_nTotal != b.m_nTotal) return a.m_nTotal > b.m_nTotal;
    if (a.m_nCommandLimit != b.m_nCommandLimit) return a.m_nCommandLimit > b.m_nCommandLimit;
    if (a.m_nAbility0 != b.m_nAbility0) return a.m_nAbility0 > b.m_nAbility0;
    if (a.m_nAbility1 != b.m_nAbility1) return a.m_nAbility1 > b.m_nAbility1;
    return a.m_nId < b.m_nId;
}

CPersonData* NonePerson()
{
    const CGorvData* const pRoot = GetGorvData();
    return pRoot ? pRoot->FindPerson(0) : nullptr;
}

} // namespace

CPersonData* CFootholdData::ChooseGovernor() const
{
    std::vector<SCandidate> candidates;
    for (CPersonData* const pPerson : CFootholdPersonIterator::RangeOf(*this, 0)) {
        if (!pPerson || pPerson->IsAwayFromHome()) continue;
        candidates.push_back({pPerson, pPerson->HasStatus(person_status::kRuler),
                              pPerson->HasStatus(person_status::kDistrictHead),
                              pPerson->GetTotalAbility(false), pPerson->GetCommandLimit(),
                              pPerson->GetEffectiveAbility(0), pPerson->GetEffectiveAbility(1),
                              pPerson->GetPersonId()});
    }
    if (candidates.empty()) return NonePerson();
    std::stable_sort(candidates.begin(), candidates.end(), GovernorOrder);
    return candidates.front().m_pPerson;
}

int CFootholdData::SetGovernor(CPersonData* pPerson)
{
    const CGorvData* const pRoot = GetGorvData();
    CPersonData* const pPresent = pRoot ? pRoot->FindPerson(GetGovernorId()) : nullptr;
    const auto IsRulerOrHead = [](const CPersonData& person) {
        return person.HasStatus(person_status::kRuler) || person.HasStatus(person_status::kDistrictHead);
    };
    if (IsValidRecord(pPresent) && pPresent->IsServing() && !IsRulerOrHead(*pPresent))
        pPresent->SetStatus(person_status::kOfficer);
    if (IsValidRecord(pPerson)) {
        SetGovernorId(std::min(pPerson->GetPersonId(), record_ids::kMaxPersonId));
        if (!IsRulerOrHead(*pPerson)) pPerson->SetStatus(person_status::kGovernor);
    } else {
        SetGovernorId(0);
    }
    return 1;
}
