#include "game/data/records/CmdAction.h"

#include "game/data/archive/FieldSerializers.h"
#include "game/data/archive/WorldData.h"
#include "game/data/records/DistrictData.h"
#include "game/data/records/FootholdData.h"
#include "game/data/records/ForceData.h"
#include "game/data/records/MapData.h"
#include "game/data/records/PersonData.h"
#include "game/data/world/GorvData.h"
#include "game/rules/orders/CmdActionIssue.h"
#include "game/rules/orders/CmdActionKinds.h"
#include "game/rules/orders/CmdActionRegistry.h"
#include "game/services/archive/ArchiveStream.h"

#include <algorithm>

namespace {

CGorvData* Root()
{
    return GetGorvData();
}

// Day number of the world's current date; 0 without a world.
std::int32_t CurrentDays()
{
    const CGorvData* const pRoot = Root();
    const CWorldData* const pWorld = pRoot ? pRoot->GetWorldState() : nullptr;
    return pWorld ? GameDateToDays(pWorld->GetCurrentDate()) : 0;
}

void ResetToCurrentDate(GameDate& date)
{
    const CGorvData* const pRoot = Root();
    if (const CWorldData* const pWorld = pRoot ? pRoot->GetWorldState() : nullptr)
        CopyGameDate(date, pWorld->GetCurrentDate());
}

// The date every dated order starts with: year 0, month 1, day 1, hour 0.
GameDate FirstDate()
{
    GameDate date{};
    MakeGameDate(date, 0, 1, 1, 0);
    return date;
}

CHexData* HexOf(int nHexId)
{
    const CGorvData* const pRoot = Root();
    return pRoot ? pRoot->GetHex(nHexId) : nullptr;
}

std::uint16_t ClampHexId(int nHexId)
{
    return static_cast<std::uint16_t>(std::clamp(nHexId, 0, record_ids::kMaxHex));
}

// The hex on the route at the position GetRoutePosition gives, or the goal
// once the position lies beyond the route.
CHexData* HexAlongRoute(const qlib::ptr_list<CHexData*>& route, int nPosition, CHexData* pGoal)
{
    int n = 0;
    for (CHexData* const pHex : route) {
        if (n++ == nPosition) return pHex;
    }
    return pGoal;
}


// A loaded member list: a count no larger than the person pool, then person
// ids, none negative. A damaged list counts an error and is left empty.
void ReadMembers(qlib::list<int>& members, ArchiveStream& stream)
{
    members.Clear();
    std::int32_t nCount = 0;
    stream.Serialize(nCount);
    if (nCount < 0 || nCount > CCmdAction::kMaxStoredMembers || !IsStreamClean(stream)) {
        stream.CountError();
        return;
    }
    for (std::int32_t i = 0; i < nCount; ++i) {
        std::int32_t nPersonId = 0;
        stream.Serialize(nPersonId);
        if (!IsStreamClean(stream) || nPersonId < 0) {
            stream.CountError();
            members.Clear();
            return;
        }
        members.Append(nPersonId);
    }
}

// A loaded target list: a small count, then references of kinds 0..7 (kind
// 0 with its 16-bit filler, the others with a position of 0 or more). A
// damaged list counts an error and is left empty.
void ReadTargets(qlib::list<CUnionData>& targets, ArchiveStream& stream)
{
    targets.Clear();
    std::int32_t nCount = 0;
    stream.Serialize(nCount);
    bool bDamaged = nCount < 0 || nCount > CCmdAction::kMaxStoredTargets || !IsStreamClean(stream);
    const CGorvData* const pRoot = Root();
    for (std::int32_t i = 0; i < nCount && !bDamaged; ++i) {
        std::int32_t nKind = 0;
        stream.Serialize(nKind);
        CUnionData target;
        if (nKind == CUnionData::kNone) {
            std::uint16_t nFiller = 0;
            stream.Serialize(nFiller);
        } else if (nKind > CUnionData::kNone && nKind <= CUnionData::kLastKind) {
            std::int32_t nPosition = 0;
            stream.Serialize(nPosition);
            bDamaged = nPosition < 0;
            if (!bDamaged) target.Set(pRoot ? FindStoredRecord(*pRoot, nKind, nPosition) : nullptr, nKind);
        } else {
            bDamaged = true;
        }
        bDamaged = bDamaged || !IsStreamClean(stream);
        if (!bDamaged) targets.Append(target);
    }
    if (bDamaged) {
        stream.CountError();
        targets.Clear();
    }
}

} // namespace

int GetRoutePosition(int nElapsed, int nRouteLength, int nDuration)
{
    if (nRouteLength <= 0) return 0;
    if (nDuration <= 0) return nRouteLength;
    // A stay order's elapsed time is not clamped: before the start date it
    // is negative, and the walk would start before the route. The members
    // are then still at its start.
    const std::int64_t nPosition = std::int64_t{std::max(nElapsed, 0)} * nRouteLength / nDuration;
    return static_cast<int>(std::min<std::int64_t>(nPosition, nRouteLength));
}

// The base.

CCmdAction::CCmdAction() = default;

// State record, the same in every archive:
//   i32 id, members (i32 count, i32 person ids), u8 district, u16 home
//   foothold, i32 started flag, i32 finished flag, i32 abort flag, targets
//   (i32 count, stored references), i32 stepped flag, u16 start hex, i32
//   player order flag, i32 success rate.
// The id is stored whole, but only its low 16 bits stay in the record
// afterwards, in both directions; they are taken as a signed value so that
// an action outside the registry (-1) is still outside it.
bool CCmdAction::SerializeState(ArchiveStream& stream)
{
    std::int32_t nId = m_nId;
    stream.Serialize(nId);
    m_nId = static_cast<std::int16_t>(static_cast<std::uint16_t>(nId & 0xFFFF));
    if (stream.IsReading())
        ReadMembers(m_members, stream);
    else
        SerializeIntList(m_members, stream);
    stream.Serialize(m_nDistrictId);     // u8
    stream.Serialize(m_nHomeFootholdId); // u16
    stream.Serialize(m_nStarted);        // i32
    stream.Serialize(m_nFinished);       // i32
    stream.Serialize(m_nAbort);          // i32
    if (stream.IsReading())
        ReadTargets(m_targets, stream);
    else
        SerializeUnionList(m_targets, stream);
    stream.Serialize(m_nStepped);     // i32
    stream.Serialize(m_nStartHexId);  // u16
    stream.Serialize(m_nPlayerOrder); // i32
    stream.Serialize(m_nSuccessRate); // i32
    return IsStreamClean(stream);
}

bool CCmdAction::SerializeFixed(ArchiveStream& stream)
{
    return IsStreamClean(stream);
}

bool CCmdAction::IsKind(int /*nKind*/) const
{
    return false;
}

std::int32_t CCmdAction::CheckContinue(int /*nMode*/, int /*nNotice*/)
{
    return m_nAbort;
}

CHexData* CCmdAction::GetTargetHex() const
{
    const CUnionData* const pFirst = GetFirstTarget();
    return pFirst ? pFirst->GetHex() : nullptr;
}

CHexData* CCmdAction::GetCurrentHex() const
{
    return GetStartHex();
}

void CCmdAction::AddTarget(const CUnionData& target)
{
    m_targets.Append(target);
}

void CCmdAction::InsertTargetFront(const CUnionData& target)
{
    PutTargetFirst(target);
}

void CCmdAction::RemoveFirstTarget()
{
    DropFirstTarget();
}

void CCmdAction::PutTargetFirst(const CUnionData& target)
{
    if (!m_targets.HasHandle()) return;
    auto& pool = qlib::list<CUnionData>::GetPool();
    if (auto* const pNode = pool.AddNode(m_targets.GetHandleIndex(), false)) pNode->value = target;
}

void CCmdAction::DropFirstTarget()
{
    if (auto* const pFirst = m_targets.GetFirstNode())
        qlib::list<CUnionData>::GetPool().RemoveListNode(pFirst, m_targets.GetHandleIndex());
}

void CCmdAction::Finish()
{
    if (m_nFinished != 0) return;
    m_nFinished = 1;
    if (CCmdActionRegistry* const pRegistry = GetOrderRegistry()) pRegistry->Retire(this);
}

CHexData* CCmdAction::GetStartHex() const
{
    return HexOf(m_nStartHexId);
}

void CCmdAction::SetStartHex(int nHexId)
{
    m_nStartHexId = ClampHexId(nHexId);
}

int CCmdAction::RunDay()
{
    const int nResult = Execute();
    if (nResult == kExecuteEnd)
        Finish();
    else if (nResult == kExecuteGoOn)
        m_nStepped = 1;
    return nResult;
}

void CCmdAction::RemoveMember(int nPersonId)
{
    if (nPersonId < 1 || nPersonId > record_ids::kMaxPersonId || !m_members.HasHandle()) return;
    auto& pool = qlib::list<int>::GetPool();
    auto* pNode = m_members.GetFirstNode();
    while (pNode) {
        auto* const pNext = pNode->next;
        if (pNode->value == nPersonId) pool.RemoveListNode(pNode, m_members.GetHandleIndex());
        pNode = pNext;
    }
}

bool CCmdAction::HasMember(int nPersonId) const
{
    return std::any_of(m_members.begin(), m_members.end(), [&](int nId) { return nId == nPersonId; });
}

void CCmdAction::SetDistrictId(int nDistrictId)
{
    m_nDistrictId = static_cast<std::uint8_t>(std::clamp(nDistrictId, 0, record_ids::kMaxDistrict));
}

CDistrictData* CCmdAction::GetDistrict() const
{
    const CGorvData* const pRoot = Root();
    return pRoot ? pRoot->GetDistrict(m_nDistrictId) : nullptr;
}

void CCmdAction::SetFootholdId(int nFootholdId)
{
    m_nHomeFootholdId = static_cast<std::uint16_t>(std::clamp(nFootholdId, 0, record_ids::kMaxFootholdId));
}

CFootholdData* CCmdAction::GetFoothold() const
{
    const CGorvData* const pRoot = Root();
    return pRoot ? pRoot->FindFoothold(m_nHomeFootholdId) : nullptr;
}

CForceData* CCmdAction::GetForce() const
{
    const CGorvData* const pRoot = Root();
    if (!pRoot) return nullptr;
    const CDistrictData* const pDistrict = GetDistrict();
    return pRoot->GetForce(IsValidRecord(pDistrict) ? pDistrict->GetForceId() : 0);
}

bool CCmdAction::IsOfPlayerForce() const
{
    const CGorvData* const pRoot = Root();
    const CWorldData* const pWorld = pRoot ? pRoot->GetWorldState() : nullptr;
    const CForceData* const pPlayer = pWorld ? pWorld->GetPlayerForce() : nullptr;
    return IsValidRecord(pPlayer) && pPlayer == GetForce();
}

const CUnionData* CCmdAction::GetFirstTarget() const
{
    const auto* const pFirst = m_targets.GetFirstNode();
    return pFirst ? &pFirst->value : nullptr;
}

IGameData* CCmdAction::GetTarget() const
{
    const CUnionData* const pFirst = GetFirstTarget();
    return pFirst ? pFirst->GetRecord() : nullptr;
}

int CCmdAction::GetRemaining() const
{
    return std::max(GetDuration() - GetElapsed(), 0);
}

CCmdAction* CCmdAction::SendMembersHome()
{
    const CGorvData* const pRoot = Root();
    if (!pRoot || m_members.IsEmpty()) return nullptr;
    // Captives, the dead and persons who left service stay where they are.
    qlib::ptr_list<CPersonData*> serving;
    for (const int nPersonId : m_members) {
        CPersonData* const pPerson = pRoot->FindPerson(nPersonId);
        if (pPerson && pPerson->IsServing()) serving.AppendToSharedList(pPerson);
    }
    return SendPersonsHome(serving, m_nPlayerOrder != 0 ? 1 : 0);
}

// Orders along a route.

CCmdActionMove::CCmdActionMove() : m_startDate(FirstDate())
{
}

// The base state, then the start date (5 bytes) and the route (i32 count,
// i32 hex ids).
bool CCmdActionMove::SerializeState(ArchiveStream& stream)
{
    CCmdAction::SerializeState(stream);
    SerializeGameDate(m_startDate, stream);
    SerializeIntList(m_route, stream);
    return IsStreamClean(stream);
}

int CCmdActionMove::GetDuration() const
{
    const CGorvData* const pRoot = Root();
    const CHexData* const pFrom = GetStartHex();
    if (!pRoot || !pFrom) return 0;
    qlib::ptr_list<CHexData*> route;
    for (const int nHexId : m_route) route.AppendToSharedList(pRoot->GetHex(nHexId));
    return pFrom->ComputeTravelTime(GetTargetHex(), route, nullptr);
}

int CCmdActionMove::GetElapsed() const
{
    return std::max(CurrentDays() - GameDateToDays(m_startDate), 0);
}

CHexData* CCmdActionMove::GetCurrentHex() const
{
    const int nLength = GetRouteLength();
    if (nLength == 0) return nullptr;
    const int nPosition = GetRoutePosition(GetElapsed(), nLength, GetDuration());
    int n = 0;
    for (const int nHexId : m_route) {
        if (n++ == nPosition) return HexOf(nHexId);
    }
    return GetTargetHex();
}

void CCmdActionMove::AddTarget(const CUnionData& target)
{
    if (GetTargets().IsEmpty()) ResetToCurrentDate(m_startDate);
    Targets().Append(target);
}

void CCmdActionMove::InsertTargetFront(const CUnionData& target)
{
    ResetToCurrentDate(m_startDate);
    PutTargetFirst(target);
}

void CCmdActionMove::RemoveFirstTarget()
{
    if (GetTargets().IsEmpty()) return;
    ResetToCurrentDate(m_startDate);
    DropFirstTarget();
}

void CCmdActionMove::SetRoute(const qlib::ptr_list<CHexData*>& hexes)
{
    m_route.Clear();
    for (const CHexData* const pHex : hexes) m_route.Append(pHex ? pHex->GetId() : 0);
}

// Orders that stay at a place.

CCmdActionStay::CCmdActionStay() : m_startDate(FirstDate()), m_endDate(FirstDate())
{
}

// The base state, then the start date and the end date (5 bytes each) and
// the u16 stay hex.
bool CCmdActionStay::SerializeState(ArchiveStream& stream)
{
    CCmdAction::SerializeState(stream);
    SerializeGameDate(m_startDate, stream);
    SerializeGameDate(m_endDate, stream);
    stream.Serialize(m_nStayHexId);
    return IsStreamClean(stream);
}

int CCmdActionStay::GetDuration() const
{
    return GameDateToDays(m_endDate) - GameDateToDays(m_startDate);
}

int CCmdActionStay::GetElapsed() const
{
    return CurrentDays() - GameDateToDays(m_startDate);
}

CHexData* CCmdActionStay::GetTargetHex() const
{
    return HexOf(m_nStayHexId);
}

CHexData* CCmdActionStay::GetCurrentHex() const
{
    CHexData* const pStart = GetStartHex();
    CHexData* const pGoal = GetTargetHex();
    if (!pStart || pStart == pGoal) return pStart;
    qlib::ptr_list<CHexData*> route;
    pStart->ComputeTravelTime(pGoal, route, nullptr);
    const int nDuration = GetDuration();
    if (nDuration <= 0) return pGoal;
    const int nPosition = GetRoutePosition(GetElapsed(), static_cast<int>(route.Size()), nDuration);
    return HexAlongRoute(route, nPosition, pGoal);
}

void CCmdActionStay::SetStayHex(int nHexId)
{
    m_nStayHexId = ClampHexId(nHexId);
}

bool IsActionOfPlayerMainDistrict(const CCmdAction& action)
{
    const CGorvData* const pRoot = Root();
    const CWorldData* const pWorld = pRoot ? pRoot->GetWorldState() : nullptr;
    if (!pWorld) return false;
    const CDistrictData* const pMain = pWorld->GetPlayerMainDistrict();
    return IsValidRecord(pMain) && pMain == action.GetDistrict();
}
