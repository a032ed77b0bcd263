#include "game/rules/orders/CmdActionKinds.h"

#include "game/data/archive/UnionData.h"
#include "game/data/records/FootholdData.h"
#include "game/data/records/MapData.h"
#include "game/data/records/PersonData.h"
#include "game/data/world/GorvData.h"
#include "game/rules/orders/CmdActionSupport.h"
#include "game/services/archive/ArchiveStream.h"

bool CCmdActionEmploy::SerializeState(ArchiveStream& stream)
{
    CCmdActionStay::SerializeState(stream);
    stream.Serialize(m_nTargetForceId);
    stream.Serialize(m_nHomeForceId);
    return IsStreamClean(stream);
}

bool CCmdActionSearch::SerializeState(ArchiveStream& stream)
{
    CCmdActionStay::SerializeState(stream);
    stream.Serialize(m_nHomeForceId);
    return IsStreamClean(stream);
}

bool CCmdActionForceMission::SerializeState(ArchiveStream& stream)
{
    CCmdActionStay::SerializeState(stream);
    stream.Serialize(m_nTargetForceId);
    stream.Serialize(m_nHomeForceId);
    std::int32_t nKind = m_nKind;
    stream.Serialize(nKind);
    if (stream.IsReading() && nKind != m_nKind) stream.CountError();
    return IsStreamClean(stream);
}

bool CCmdActionDiplomacy::SerializeState(ArchiveStream& stream)
{
    CCmdActionForceMission::SerializeState(stream);
    stream.Serialize(m_nGiftItemId);
    stream.Serialize(m_nGiftGold);
    stream.Serialize(m_nGiftFood);
    stream.Serialize(m_nExtra);
    return IsStreamClean(stream);
}

bool CCmdActionDisappear::SerializeState(ArchiveStream& stream)
{
    CCmdActionStay::SerializeState(stream);
    stream.Serialize(m_nReturnLocation);
    return IsStreamClean(stream);
}

bool CCmdActionReturn::SerializeState(ArchiveStream& stream)
{
    CCmdActionMove::SerializeState(stream);
    stream.Serialize(m_nSavedWord0);
    stream.Serialize(m_nSavedWord1);
    return IsStreamClean(stream);
}

void CCmdActionReturn::SetUp(const qlib::ptr_list<CPersonData*>& persons)
{
    const CGorvData* const pRoot = GetGorvData();
    if (!pRoot || persons.IsEmpty()) return;
    const CPersonData* const pFirst = *persons.begin();
    CFootholdData* const pHome = pRoot->FindFoothold(pFirst->GetHomeFootholdId());
    SetDistrictId(pHome ? pHome->GetDistrictId() : 0);
    SetFootholdId(pFirst->GetHomeFootholdId());
    if (const CHexData* const pHex = pFirst->GetHex()) SetStartHex(pHex->GetId());
    for (CPersonData* const pPerson : persons) {
        // Where he stands is read before he joins this action, which would
        // otherwise answer for him.
        const CHexData* const pHex = pPerson->GetHex();
        AddMember(pPerson->GetPersonId());
        pPerson->SetPersonFlags(pPerson->GetPersonFlags() | 1);
        pPerson->SetLocation(static_cast<int>(ELocationType::Area), pHex ? pHex->GetAreaId() : 0);
    }
    CUnionData home;
    if (pHome && pHome->GetDataType() == DataTypeCode::Gate)
        MakeUnionData(home, static_cast<CGateData*>(pHome));
    else if (pHome)
        MakeUnionData(home, static_cast<CCityData*>(pHome));
    AddTarget(home);
    cmd_support::BuildCmdActionRoute(*this);
}
