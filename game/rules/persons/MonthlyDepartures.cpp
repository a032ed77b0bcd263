// Monthly departures, the decay of unattended areas and the district
// vacancy warning.

#include "game/rules/persons/MonthlyDepartures.h"

#include "game/data/archive/UnionData.h"
#include "game/data/archive/WorldData.h"
#include "game/data/records/CmdAction.h"
#include "game/data/records/DistrictData.h"
#include "game/data/records/FootholdData.h"
#include "game/data/records/ForceData.h"
#include "game/data/records/LogData.h"
#include "game/data/records/MapData.h"
#include "game/data/records/PersonData.h"
#include "game/data/records/PersonalityData.h"
#include "game/data/world/GorvData.h"
#include "game/data/world/RelationIterators.h"
#include "game/data/world/RuleHooks.h"
#include "game/data/world/WorldQueries.h"
#include "game/rules/battle/Annihilation.h"
#include "game/rules/lists/RecordListSorts.h"
#include "game/rules/orders/CmdActionRegistry.h"
#include "game/rules/persons/PersonLoyalty.h"
#include "game/services/messages/MessageManager.h"
#include "game/services/messages/MessageParams.h"
#include "game/services/random/Random.h"

#include <set>
#include <string>
#include <vector>

namespace {

using namespace monthly_departures;

using record_ids::kNarratorId;
constexpr int kLogKindDeparture = 2;
constexpr int kStatusOfficer = 4;
constexpr int kCmdActionMovePersons = 1;
constexpr int kMaxPublicOrder = 100;

int PostGrade(const CPersonData* pPerson)
{
    const CGorvData* const pRoot = GetGorvData();
    const CPostData* const pPost = pRoot ? pRoot->GetPost(pPerson->GetPostId()) : nullptr;
    return pPost ? pPost->GetGrade() : 0;
}

// The lowest posts first: the larger grade, then the smaller person id.
bool LowestPostFirst(const CPersonData* pA, const CPersonData* pB)
{
    const int nA = PostGrade(pA);
    const int nB = PostGrade(pB);
    if (nA != nB) return nA > nB;
    return pA->GetPersonId() < pB->GetPersonId();
}

// The city a command action's target names; city 0 for any other target.
const CCityData* GetCityOrDefault(const CUnionData& target)
{
    const CGorvData* const pRoot = GetGorvData();
    if (target.GetKind() == CUnionData::kCity) return static_cast<const CCityData*>(target.GetFoothold());
    return pRoot ? pRoot->GetCity(0) : nullptr;
}

} // namespace

void AnnounceOfficerDeparture(const CPersonData& person, const CPersonData& ruler, const CForceData& force)
{
    ClearMessageParams();
    SetMessageParamPerson(person.GetPersonId(), 0);
    SetMessageParamPerson(ruler.GetPersonId(), 1);
    ShowRuleMessage(kMessageDeparture, person.GetPersonId());
    GetRulePresentation().HideEventPicture();

    const int nDesignated = force.GetStrategist();
    const int nSpeaker = nDesignated >= 1 && nDesignated <= record_ids::kMaxPersonId ? nDesignated : kNarratorId;
    ClearMessageParams();
    SetMessageParamForce(force.GetId(), 0);
    SetMessageParamPerson(person.GetPersonId(), 0);
    const std::string first = FormatGameMessageText(kMessageLogDeparture);
    ClearMessageParams();
    SetMessageParamPersons(nSpeaker, ruler.GetPersonId(), person.GetPersonId(), 0, 0);
    const std::string second = FormatGameMessageText(kMessageLogDepartureSecond);
    const CDistrictData* const pMain = force.GetMainDistrict();
    const CHexData* const pHex = person.GetHex();
    AddGameLogRecord(kLogKindDeparture, IsValidRecord(pMain) ? pMain->GetId() : 0, pHex ? pHex->GetId() : 0, true,
                     GetElapsedDayStamp(), first, second, nSpeaker, false, true, false);
}

int RunMonthlyDepartureStep()
{
    CGorvData* const pRoot = GetGorvData();
    const CWorldData* const pWorld = GetCurrentWorldState();
    if (!pRoot || !pWorld || pWorld->GetElapsedTenDayPeriods() <= kQuietTurns) return 0;

    // The list is taken first: a release changes the persons it walks.
    const std::vector<CPersonData*> persons = TakeRecords(pRoot->GetPersonList());
    qlib::ptr_list<CPersonData*> leaving;
    for (CPersonData* const pPerson : persons) {
        if (!pPerson->HasStatus(kStatusOfficer)) continue;
        const CForceData* const pForce = pPerson->GetForce();
        if (!IsValidRecord(pForce) || !RollLeaveForce(pPerson)) continue;
        if (pForce->IsPlayerForce()) {
            leaving.AppendToSharedList(pPerson);
        } else {
            pPerson->ReleaseFromForce(pForce->GetRuler(), nullptr);
        }
    }

    SortRecordList(leaving, LowestPostFirst);
    IRulePresentation& presentation = GetRulePresentation();
    for (CPersonData* const pPerson : leaving) {
        // An earlier departure may have ended the force; its officers then
        // left with it.
        const CForceData* const pForce = pPerson->GetForce();
        if (!IsValidRecord(pForce) || !pPerson->HasStatus(kStatusOfficer)) continue;
        CPersonData* const pRuler = pForce->GetRuler();
        presentation.PlaySound(kDepartureSound, record_ids::kNoHex);
        presentation.ShowEventPicture(kDeparturePicture);
        if (pRuler) AnnounceOfficerDeparture(*pPerson, *pRuler, *pForce);
        else presentation.HideEventPicture();
        pPerson->ReleaseFromForce(pRuler, nullptr);
    }
    return 1;
}

int CCityData::DecayUnattendedAreas()
{
    if (GetId() > record_ids::kMaxCity || !IsValidRecord(GetForce())) return 0;
    for (CAreaData* const pArea : CCityAreaIterator::RangeOf(*this)) {
        if (!pArea || pArea->GetPerson() != 0) continue;
        const int nDrop = RandomBelow(kDecayDrawBound) + 1;
        pArea->SetValue1(pArea->GetValue1() - pArea->GetValueLevel1() * nDrop);
        pArea->SetValue2(pArea->GetValue2() - pArea->GetValueLevel2() * nDrop);
        pArea->SetValue3(pArea->GetValue3() - pArea->GetValueLevel3() * nDrop);
        const int nOrderDrop = RandomBelow(kDecayDrawBound) + 1;
        const int nOrder = pArea->GetPublicOrder() - nOrderDrop;
        pArea->SetPublicOrder(nOrder < 0 ? 0 : nOrder > kMaxPublicOrder ? kMaxPublicOrder : nOrder);
    }
    return 1;
}

int WarnDistrictVacancy(const CDistrictData* pSource, const CDistrictData* pTarget,
                        qlib::ptr_list<CPersonData*>& persons)
{
    if (!IsValidRecord(pSource) || !IsValidRecord(pTarget)) return 0;
    const int nListed = static_cast<int>(persons.Size());
    const int nStayingListed = pSource == pTarget ? nListed : 0;
    const int nLeavingListed = pSource == pTarget ? 0 : nListed;

    // Members of the force's transfers under way who belong to the source:
    // those bound for a city of their own district stay, the others leave.
    int nStaying = 0;
    int nLeaving = 0;
    const CGorvData* const pRoot = GetGorvData();
    const CCmdActionRegistry* const pRegistry = pRoot ? pRoot->GetOrderRegistry() : nullptr;
    std::set<int> counted;
    if (pRegistry) {
        for (const CCmdAction* const pAction : pRegistry->GetActiveList()) {
            if (!pAction || pAction->GetKind() != kCmdActionMovePersons) continue;
            const CForceData* const pForce = pAction->GetForce();
            if (!IsValidRecord(pForce) || pForce->GetId() != pSource->GetForceId()) continue;
            for (const int nMember : pAction->GetMembers()) {
                const CPersonData* const pMember = pRoot->FindPerson(nMember);
                if (!IsValidRecord(pMember) || pMember->GetDistrictId() != pSource->GetId()) continue;
                const CUnionData* const pTarget = pAction->GetFirstTarget();
                if (!pTarget) continue;
                const CCityData* const pCity = GetCityOrDefault(*pTarget);
                if (!IsValidRecord(pCity) || !counted.insert(pMember->GetPersonId()).second) continue;
                if (pCity->GetDistrictId() == pMember->GetDistrictId()) ++nStaying;
                else ++nLeaving;
            }
        }
    }

    const int nRemaining = pSource->CountPersons() - nStaying - nLeaving - nStayingListed;
    if (nRemaining != nLeavingListed || nStayingListed != 0 || nStaying != 0) return 1;
    const CPersonData* const pWarner = TakeWeakestPerson(persons);
    if (IsValidRecord(pWarner)) {
        ClearMessageParams();
        SetMessageParamFoothold(pWarner->GetHomeFootholdId(), 0);
        ShowRuleMessage(kMessageVacancyWarning, pWarner->GetPersonId());
    }
    return 0;
}
