#include "game/rules/proposals/ProposalKindSupport.h"

#include "game/data/records/FootholdData.h"
#include "game/data/records/ForceData.h"
#include "game/data/records/MapData.h"
#include "game/data/records/PersonData.h"
#include "game/data/records/ProposalData.h"
#include "game/data/world/GorvData.h"
#include "game/data/world/RuleHooks.h"
#include "game/rules/proposals/ProposalSupport.h"
#include "game/services/messages/MessageManager.h"
#include "game/services/messages/MessageParams.h"

namespace proposal_kind_support {

CAreaData* AreaById(int nAreaId)
{
    const CGorvData* const pRoot = GetGorvData();
    return pRoot && nAreaId >= 0 && nAreaId <= record_ids::kMaxArea ? pRoot->GetArea(nAreaId) : nullptr;
}

CFootholdData* FootholdById(int nFootholdId)
{
    const CGorvData* const pRoot = GetGorvData();
    return pRoot ? pRoot->FindFoothold(nFootholdId) : nullptr;
}

CPersonData* PersonById(int nPersonId)
{
    const CGorvData* const pRoot = GetGorvData();
    if (!pRoot) return nullptr;
    return pRoot->FindPerson(nPersonId >= 0 && nPersonId <= record_ids::kMaxPersonId ? nPersonId : 0);
}

CForceData* ForceById(int nForceId)
{
    const CGorvData* const pRoot = GetGorvData();
    return pRoot && nForceId >= 0 && nForceId <= record_ids::kMaxForce ? pRoot->GetForce(nForceId) : nullptr;
}

CFootholdData* HomeFootholdOf(const CPersonData& person)
{
    return FootholdById(person.GetHomeFootholdId());
}

CCityData* CityById(int nCityId)
{
    const CGorvData* const pRoot = GetGorvData();
    return pRoot && nCityId >= 0 && nCityId <= record_ids::kMaxCity ? pRoot->GetCity(nCityId) : nullptr;
}

CCityData* HomeCityOf(const CPersonData& person)
{
    const CFootholdData* const pHome = HomeFootholdOf(person);
    return pHome ? pHome->GetCity() : nullptr;
}

CPersonData* ProposerOf(const CProposalData& record)
{
    return PersonById(record.GetProposer());
}

int HexOfArea(const CAreaData* pArea)
{
    return pArea ? pArea->GetCentreHexId() : kProposalNoHex;
}

int HexOfFoothold(const CFootholdData* pFoothold)
{
    return pFoothold ? pFoothold->GetHexId() : kProposalNoHex;
}

bool IsCityFoothold(const CFootholdData& foothold)
{
    return foothold.GetFootholdId() <= record_ids::kMaxCity;
}

const char* MessageText(std::uint32_t nMessageId)
{
    const char* const pszText = FormatGameMessage(nMessageId);
    return pszText ? pszText : "";
}

void SetLogPersons(const CProposalData& record)
{
    ClearMessageParams();
    SetMessageParamPerson(record.GetProposer(), 0);
}

void WriteLog(const CProposalHandler& handler, const CProposalData& record, std::uint32_t nMessageId)
{
    char szText[kLogTextBytes];
    CopyGameMessage(nMessageId, szText, kLogTextBytes);
    AddProposalLogRecord(handler, record, szText, kProposalNoHex);
}

void ShowOfficerMessage(int nPersonId, std::uint32_t nMessageId)
{
    GetRuleDialogs().OpenOfficerMessageDialog(nPersonId, static_cast<std::int32_t>(nMessageId), MessageText(nMessageId));
}

CEventPictureScope::CEventPictureScope(int nPicture)
{
    GetRulePresentation().ShowEventPicture(nPicture);
}

CEventPictureScope::~CEventPictureScope()
{
    GetRulePresentation().HideEventPicture();
}

} // namespace proposal_kind_support
