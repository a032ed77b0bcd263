#include "game/rules/orders/CmdActionSupport.h"

#include "game/data/archive/WorldData.h"
#include "game/data/records/CmdAction.h"
#include "game/data/records/DistrictData.h"
#include "game/data/records/FootholdData.h"
#include "game/data/records/ForceData.h"
#include "game/data/records/LogData.h"
#include "game/data/records/MapData.h"
#include "game/data/records/PersonData.h"
#include "game/data/world/GorvData.h"
#include "game/data/world/RuleHooks.h"
#include "game/rules/persons/PersonServices.h"
#include "game/services/messages/MessageManager.h"
#include "game/services/messages/MessageParams.h"
#include "game/services/random/Random.h"

namespace cmd_support {

CGorvData* Root()
{
    return GetGorvData();
}

CWorldData* World()
{
    CGorvData* const pRoot = Root();
    return pRoot ? pRoot->GetWorldState() : nullptr;
}

int CurrentHour()
{
    const CWorldData* const pWorld = World();
    return pWorld ? pWorld->GetCurrentDate().m_nHour : -1;
}

bool IsPlayerForce(const CForceData* pForce)
{
    const CWorldData* const pWorld = World();
    const CForceData* const pPlayer = pWorld ? pWorld->GetPlayerForce() : nullptr;
    return IsValidRecord(pPlayer) && pPlayer == pForce;
}

bool IsPlayerRulerDistrict(const CDistrictData* pDistrict)
{
    return IsValidRecord(pDistrict) && pDistrict->IsPlayerRulerDistrict();
}

bool AreNoticesSilenced()
{
    const CWorldData* const pWorld = World();
    return !pWorld || pWorld->GetStateFlagBit0();
}

bool IsMainOrRulerDistrictAction(const CCmdAction& action, const CFootholdData* pFoothold)
{
    return IsActionOfPlayerMainDistrict(action) ||
           (IsValidRecord(pFoothold) && IsPlayerRulerDistrict(pFoothold->GetDistrict()));
}

void SetPersons(std::initializer_list<int> persons)
{
    ClearMessageParams();
    int nSlot = 0;
    for (const int nPersonId : persons) SetMessageParamPerson(nPersonId, nSlot++);
}

void ShowMessage(std::int32_t nMessageId)
{
    ShowRuleMessage(nMessageId, 0);
}

void ShowOfficerMessage(std::int32_t nPersonId, std::int32_t nMessageId)
{
    const char* const pszText = FormatGameMessage(static_cast<std::uint32_t>(nMessageId));
    GetRuleDialogs().OpenOfficerMessageDialog(nPersonId, nMessageId, pszText ? pszText : "");
}

void PlaySoundEffect(int nSoundId)
{
    GetRulePresentation().PlaySound(nSoundId, record_ids::kNoHex);
}

std::string FormatText(std::int32_t nMessageId)
{
    const char* const pszText = FormatGameMessage(static_cast<std::uint32_t>(nMessageId));
    return pszText ? std::string(pszText) : std::string();
}

void WriteLog(int nKind, int nDistrictId, int nHexId, bool bMark, const std::string& title, const std::string& body,
              int nSubjectId, bool bLastFlag)
{
    const CWorldData* const pWorld = World();
    AddGameLogRecord(nKind, nDistrictId, nHexId, bMark, pWorld ? pWorld->GetElapsedDays() : 0, title, body,
                     nSubjectId, false, false, bLastFlag);
}

int RandomBelowSigned(int n)
{
    return n < 2 ? 0 : RandomBelow(n);
}

void BuildCmdActionRoute(CCmdAction& action)
{
    auto* const pMove = dynamic_cast<CCmdActionMove*>(&action);
    const CHexData* const pStart = action.GetStartHex();
    if (!pMove || !pStart) return;
    qlib::ptr_list<CHexData*> route;
    pStart->ComputeTravelTime(action.GetTargetHex(), route, nullptr);
    pMove->SetRoute(route);
}

bool MoveMembersToFoothold(const CCmdAction& action, const CFootholdData* pFoothold)
{
    const CGorvData* const pRoot = Root();
    if (!pRoot || !action.IsValid() || !IsValidRecord(pFoothold)) return false;
    if (action.GetKind() != 1 && action.GetKind() != CCmdAction::kReturnKind) return false;
    qlib::ptr_list<CPersonData*> persons;
    for (const int nPersonId : action.GetMembers()) {
        if (nPersonId < 1 || nPersonId > record_ids::kMaxPersonId) continue;
        if (CPersonData* const pPerson = pRoot->FindPerson(nPersonId)) persons.AppendToSharedList(pPerson);
    }
    if (persons.IsEmpty()) return false;
    return MovePersonsToFoothold(persons, pFoothold->GetFootholdId()) != 0;
}

std::int32_t StopIfAbortFlagged(CCmdAction& action)
{
    return action.GetAbortFlag() != 0 ? AbortAndStop(action) : 0;
}

std::int32_t AbortAndStop(CCmdAction& action)
{
    action.Abort();
    return 1;
}

CPersonData* LeaderOf(const CCmdAction& action)
{
    const auto* const pFirst = action.GetMembers().GetFirstNode();
    return pFirst ? Person(pFirst->value) : nullptr;
}

int RulerIdOf(const CForceData* pForce)
{
    return pForce ? PersonIdOf(pForce->GetRuler()) : 0;
}

CPersonData* Person(int nPersonId)
{
    const CGorvData* const pRoot = Root();
    return pRoot ? pRoot->FindPerson(nPersonId) : nullptr;
}

int PersonIdOf(const CPersonData* pPerson)
{
    return pPerson ? pPerson->GetPersonId() : 0;
}

} // namespace cmd_support

void RefreshMainGameLayout()
{
    GetRulePresentation().RefreshMainGameLayout();
}
