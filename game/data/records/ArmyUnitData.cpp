#include "game/data/records/ArmyUnitData.h"

#include "game/data/records/DistrictData.h"
#include "game/data/records/FootholdData.h"
#include "game/data/records/ForceData.h"
#include "game/data/records/MapData.h"
#include "game/data/records/PersonData.h"
#include "game/data/records/PolicyData.h"
#include "game/data/records/TroopsData.h"
#include "game/data/world/GorvData.h"
#include "game/data/world/WorldHooks.h"
#include "game/rules/forces/ForceRules.h"
#include "game/rules/map/HexGrid.h"
#include "game/rules/map/MapRules.h"
#include "game/services/archive/ArchiveStream.h"
#include "game/services/messages/DataMessages.h"
#include "game/services/random/TempStringPool.h"

#include <algorithm>
#include <cstdio>
#include <limits>
#include <string_view>

namespace {

// The data text that follows the leader's name in a unit's name.
constexpr int kUnitNameSuffixMessage = 850;
// A unit's location code for the persons in it: unit id + 61.
constexpr int kArmyUnitLocationOffset = 61;
constexpr int kMaxPersonalityCounter = 720;

template <class T> T ClampTo(int nValue, int nLow, int nHigh)
{
    return static_cast<T>(std::clamp(nValue, nLow, nHigh));
}

// A value of a field's own width: the low bits, as the rules store them.
template <class T> T Truncated(int nValue)
{
    return static_cast<T>(nValue);
}

bool IsSlot(int nSlot, int nCount)
{
    return nSlot >= 0 && nSlot < nCount;
}

// counter + d, kept within 0..240.
std::uint8_t AddClamped(std::uint8_t nCounter, int nDelta)
{
    const long long nSum = static_cast<long long>(nCounter) + nDelta;
    return static_cast<std::uint8_t>(std::clamp<long long>(nSum, 0, CArmyUnitData::kMaxCounter));
}

} // namespace

CArmyUnitData::CArmyUnitData()
{
    Reset();
}

bool CArmyUnitData::IsValid() const
{
    return GetId() != 0 && m_nLeader != 0 && m_nUnitKind != 0;
}

// The stored form puts morale, the two target kinds and the unit state late,
// after the values that were added around them; the order here is the
// stored order, not the order of the fields.
bool CArmyUnitData::SerializeState(ArchiveStream& stream)
{
    if (stream.IsScenario()) return IsStreamClean(stream);
    stream.Serialize(m_nLeader);                  // u16
    stream.Serialize(m_nWordA);                   // u16
    stream.Serialize(m_nSoldiers);                // u16
    stream.Serialize(m_nWoundedSoldiers);         // u16
    stream.Serialize(m_nLandFormation);           // u8
    stream.Serialize(m_nWaterFormation);          // u8
    stream.SerializeArray(m_tactics);             // 3 x u8
    stream.SerializeArray(m_countersA);           // 3 x u8
    stream.SerializeArray(m_gauges);              // 3 x u8
    stream.Serialize(m_nConditionFlags);          // u8, the unit flags
    stream.Serialize(m_nRelatedUnit);             // u16
    stream.Serialize(m_nHex);                     // u16
    stream.SerializeArray(m_route);               // 5 x u16
    stream.Serialize(m_nByteB);                   // u8
    stream.Serialize(m_nOrderKind);               // u8
    stream.Serialize(m_nTargetIndex);             // u16
    stream.Serialize(m_nLockedTargetIndex);       // u16, the current target
    stream.Serialize(m_nByteD);                   // u8
    stream.Serialize(m_nByteE);                   // u8
    stream.Serialize(m_nHexWordF);                // u16
    stream.Serialize(m_nHexWordG);                // u16
    stream.Serialize(m_nByteH);                   // u8
    stream.Serialize(m_nMorale);                  // u8
    stream.Serialize(m_nNextHex);                 // u16
    stream.Serialize(m_nTargetKind);              // u8
    stream.Serialize(m_nLockedTargetKind);        // u8
    stream.SerializeArray(m_countersB);           // 6 x u8
    stream.SerializeArray(m_countersC);           // 6 x u8
    stream.Serialize(m_nByteJ);                   // u8
    stream.Serialize(m_nTroopsId);                // u16
    stream.Serialize(m_nUnitKind);                // u8, the unit state
    stream.Serialize(m_nGold);                    // u32
    stream.Serialize(m_nFood);                    // u32
    stream.SerializeArray(m_memberPersonalities); // 36 x u8
    stream.SerializeArray(m_memberPersons);       // 36 x u16
    stream.SerializeArray(m_memberValuesB);       // 36 x u16
    stream.Serialize(m_nCampaignId);              // u8
    return IsStreamClean(stream);
}

int CArmyUnitData::GetId() const
{
    return PoolPositionOf(this);
}

void CArmyUnitData::Reset()
{
    m_nUnitKind = 0;
    m_nLeader = 0;
    m_nWordA = 0;
    m_nSoldiers = 0;
    m_nWoundedSoldiers = 0;
    m_nMorale = 0;
    m_nLandFormation = 0;
    m_nWaterFormation = 0;
    m_tactics.fill(0);
    m_countersA.fill(0);
    m_gauges.fill(0);
    m_nConditionFlags = 0;
    m_nRelatedUnit = kNoUnit;
    m_nHex = record_ids::kNoHex;
    m_route.fill(0);
    m_nByteB = 0;
    m_nOrderKind = 0;
    m_nTargetKind = kNoTargetKind;
    m_nTargetIndex = 0;
    m_nLockedTargetKind = kNoTargetKind;
    m_nLockedTargetIndex = 0;
    m_nByteD = 0;
    m_nByteE = 0;
    m_nHexWordF = record_ids::kNoHex;
    m_nHexWordG = record_ids::kNoHex;
    m_nByteH = 0;
    m_nNextHex = record_ids::kNoHex;
    m_countersB.fill(0);
    m_countersC.fill(0);
    m_nByteJ = 0;
    m_nTroopsId = 0;
    m_nGold = 0;
    m_nFood = 0;
    m_memberPersonalities.fill(0);
    m_memberPersons.fill(0);
    m_memberValuesB.fill(0);
    m_nCampaignId = 0;
    m_pVisual = nullptr;
    m_nStateFlags = 0;
    m_nHexWordM = record_ids::kNoHex;
    for (auto& list : m_personalityLists) list.ClearSharedList();
    m_linkedUnits.fill(0);
    m_nAIActionFlags = 0;
    m_nExtraFlags = 0;
}

// Plain fields.

void CArmyUnitData::SetUnitKind(int nState)
{
    m_nUnitKind = ClampTo<std::uint8_t>(nState, 0, 255);
}

void CArmyUnitData::SetLeader(int nPersonId)
{
    m_nLeader = ClampTo<std::uint16_t>(nPersonId, 0, record_ids::kMaxPersonId);
}

void CArmyUnitData::SetWordA(int nValue)
{
    m_nWordA = Truncated<std::uint16_t>(nValue);
}

void CArmyUnitData::SetSoldiers(int nSoldiers)
{
    m_nSoldiers = ClampTo<std::uint16_t>(nSoldiers, 0, std::numeric_limits<std::uint16_t>::max());
}

void CArmyUnitData::SetWoundedSoldiers(int nSoldiers)
{
    m_nWoundedSoldiers = ClampTo<std::uint16_t>(nSoldiers, 0, std::numeric_limits<std::uint16_t>::max());
}

void CArmyUnitData::SetConditionFlags(int nFlags)
{
    m_nConditionFlags = Truncated<std::uint8_t>(nFlags);
}

void CArmyUnitData::SetRelatedUnit(int nUnitId)
{
    m_nRelatedUnit = ClampTo<std::uint16_t>(nUnitId, 0, kNoUnit);
}

void CArmyUnitData::SetHexId(int nHexId)
{
    m_nHex = ClampTo<std::uint16_t>(nHexId, 0, record_ids::kNoHex);
}

CHexData* CArmyUnitData::GetRecordHex() const
{
    const CGorvData* const pRoot = GetGorvData();
    return pRoot ? pRoot->GetHex(m_nHex) : nullptr;
}

int CArmyUnitData::GetRouteHex(int n) const
{
    return IsSlot(n, kRouteSlots) ? m_route[static_cast<std::size_t>(n)] : record_ids::kNoHex;
}

void CArmyUnitData::SetRouteHex(int n, int nHexId)
{
    if (!IsSlot(n, kRouteSlots)) return;
    m_route[static_cast<std::size_t>(n)] = ClampTo<std::uint16_t>(nHexId, 0, record_ids::kNoHex);
}

void CArmyUnitData::SetNextHex(int nHexId)
{
    m_nNextHex = ClampTo<std::uint16_t>(nHexId, 0, record_ids::kNoHex);
}

void CArmyUnitData::SetOrderKind(int nKind)
{
    m_nOrderKind = ClampTo<std::uint8_t>(nKind, 0, 255);
}

void CArmyUnitData::SetTarget(int nKind, int nIndex)
{
    m_nTargetKind = ClampTo<std::uint8_t>(nKind, 0, 255);
    m_nTargetIndex = ClampTo<std::uint16_t>(nIndex, 0, std::numeric_limits<std::uint16_t>::max());
}

void CArmyUnitData::SetLockedTarget(int nKind, int nIndex)
{
    m_nLockedTargetKind = ClampTo<std::uint8_t>(nKind, 0, 255);
    m_nLockedTargetIndex = ClampTo<std::uint16_t>(nIndex, 0, std::numeric_limits<std::uint16_t>::max());
}

IGameData* CArmyUnitData::GetTargetRecord() const
{
    const CGorvData* const pRoot = GetGorvData();
    return pRoot ? pRoot->GetRecordByType(m_nTargetKind, m_nTargetIndex) : nullptr;
}

void CArmyUnitData::SetByteB(int nValue)
{
    m_nByteB = Truncated<std::uint8_t>(nValue);
}

void CArmyUnitData::SetByteD(int nValue)
{
    m_nByteD = Truncated<std::uint8_t>(nValue);
}

void CArmyUnitData::SetByteE(int nValue)
{
    m_nByteE = Truncated<std::uint8_t>(nValue);
}

void CArmyUnitData::SetByteH(int nValue)
{
    m_nByteH = Truncated<std::uint8_t>(nValue);
}

void CArmyUnitData::SetByteJ(int nValue)
{
    m_nByteJ = Truncated<std::uint8_t>(nValue);
}

void CArmyUnitData::SetHexWordF(int nHexId)
{
    m_nHexWordF = ClampTo<std::uint16_t>(nHexId, 0, record_ids::kNoHex);
}

void CArmyUnitData::SetHexWordG(int nHexId)
{
    m_nHexWordG = ClampTo<std::uint16_t>(nHexId, 0, record_ids::kNoHex);
}

void CArmyUnitData::SetHexWordM(int nHexId)
{
    m_nHexWordM = ClampTo<std::uint16_t>(nHexId, 0, record_ids::kNoHex);
}

// Morale.

void CArmyUnitData::SetLimitedValue(int nValue)
{
    // The limit can exceed what the morale byte holds; the byte's own top
    // keeps a large limit from wrapping the stored value.
    const auto nLimit = static_cast<long long>(std::min<std::uint32_t>(GetForceLimit(), 255));
    m_nMorale = static_cast<std::uint8_t>(std::clamp<long long>(nValue, 0, nLimit));
}

void CArmyUnitData::AddMorale(int nDelta)
{
    const long long nSum = static_cast<long long>(m_nMorale) + nDelta;
    SetLimitedValue(static_cast<int>(std::clamp<long long>(nSum, 0, std::numeric_limits<int>::max())));
}

// Formations.

void CArmyUnitData::SetLandFormation(int nFormationId)
{
    const CGorvData* const pRoot = GetGorvData();
    if (!pRoot || nFormationId < 0 || nFormationId > record_ids::kMaxFormation) return;
    const CFormationData* const pFormation = pRoot->GetFormation(nFormationId);
    if (pFormation && pFormation->IsWaterFormation()) return;
    m_nLandFormation = static_cast<std::uint8_t>(nFormationId);
}

void CArmyUnitData::SetWaterFormation(int nFormationId)
{
    const CGorvData* const pRoot = GetGorvData();
    if (!pRoot || nFormationId < 0 || nFormationId > record_ids::kMaxFormation) return;
    const CFormationData* const pFormation = pRoot->GetFormation(nFormationId);
    if (!pFormation || !pFormation->IsWaterFormation()) return;
    m_nWaterFormation = static_cast<std::uint8_t>(nFormationId);
}

int CArmyUnitData::GetFormationId() const
{
    const CTerrainData* const pTerrain = GetTerrain();
    return IsValidRecord(pTerrain) && pTerrain->IsWater() ? m_nWaterFormation : m_nLandFormation;
}

CFormationData* CArmyUnitData::GetFormation() const
{
    const CGorvData* const pRoot = GetGorvData();
    return pRoot ? pRoot->GetFormation(GetFormationId()) : nullptr;
}

bool CArmyUnitData::IsFormation19Or20() const
{
    return m_nLandFormation == 19 || m_nLandFormation == 20;
}

bool CArmyUnitData::IsFormation8To10() const
{
    return m_nLandFormation >= 8 && m_nLandFormation <= 10;
}

// Tactics.

int CArmyUnitData::GetTacticsId(int nSlot) const
{
    return IsSlot(nSlot, kTacticsSlots) ? m_tactics[static_cast<std::size_t>(nSlot)] : 0;
}

void CArmyUnitData::SetTacticsId(int nSlot, int nTacticsId)
{
    if (!IsSlot(nSlot, kTacticsSlots)) return;
    m_tactics[static_cast<std::size_t>(nSlot)] = ClampTo<std::uint8_t>(nTacticsId, 0, 255);
}

CTacticsData* CArmyUnitData::GetTactics(int nSlot) const
{
    const CGorvData* const pRoot = GetGorvData();
    return pRoot ? pRoot->GetTactics(GetTacticsId(nSlot)) : nullptr;
}

int CArmyUnitData::CollectTactics(qlib::ptr_list<CTacticsData*>& list) const
{
    list.ClearSharedList();
    for (int nSlot = 0; nSlot < kTacticsSlots; ++nSlot) {
        CTacticsData* const pTactics = GetTactics(nSlot);
        if (IsValidRecord(pTactics)) list.AppendToSharedList(pTactics);
    }
    return static_cast<int>(list.Size());
}

// Gauges and counters.

int CArmyUnitData::GetGauge(int nSlot) const
{
    return IsSlot(nSlot, kGaugeSlots) ? m_gauges[static_cast<std::size_t>(nSlot)] : 0;
}

void CArmyUnitData::AddToGauge(int nSlot, int nDelta)
{
    if (!IsSlot(nSlot, kGaugeSlots)) return;
    std::uint8_t& nGauge = m_gauges[static_cast<std::size_t>(nSlot)];
    nGauge = AddClamped(nGauge, nDelta);
}

int CArmyUnitData::GetCounterA(int n) const
{
    return IsSlot(n, kCounterSetASlots) ? m_countersA[static_cast<std::size_t>(n)] : 0;
}

int CArmyUnitData::AddToCounterSetA(int n, int nDelta)
{
    if (!IsSlot(n, kCounterSetASlots)) return 0;
    std::uint8_t& nCounter = m_countersA[static_cast<std::size_t>(n)];
    nCounter = AddClamped(nCounter, nDelta);
    return nCounter;
}

int CArmyUnitData::GetCounterC(int n) const
{
    return IsSlot(n, kCounterSetCSlots) ? m_countersC[static_cast<std::size_t>(n)] : 0;
}

int CArmyUnitData::AddToCounterSetC(int n, int nDelta)
{
    if (!IsSlot(n, kCounterSetCSlots)) return 0;
    std::uint8_t& nCounter = m_countersC[static_cast<std::size_t>(n)];
    nCounter = AddClamped(nCounter, nDelta);
    return nCounter;
}

int CArmyUnitData::GetCounterB(int n) const
{
    return IsSlot(n, kCounterSetBSlots) ? m_countersB[static_cast<std::size_t>(n)] : 0;
}

void CArmyUnitData::SetCounterB(int n, int nValue)
{
    if (!IsSlot(n, kCounterSetBSlots)) return;
    m_countersB[static_cast<std::size_t>(n)] = Truncated<std::uint8_t>(nValue);
}

// Troops and campaign.

void CArmyUnitData::SetTroopsId(int nTroopsId)
{
    const int nOldId = m_nTroopsId;
    m_nTroopsId = ClampTo<std::uint16_t>(nTroopsId, 0, record_ids::kMaxTroops);
    if (m_nTroopsId != 0 && m_nTroopsId == nOldId) return;
    // The unit has left its troops: a troops left without what makes it
    // valid (a unit whose leader has a district) is released.
    const CGorvData* const pRoot = GetGorvData();
    CTroopsData* const pOldTroops = pRoot ? pRoot->GetTroops(nOldId) : nullptr;
    if (!pOldTroops || pOldTroops->GetId() == 0 || pOldTroops->IsValid()) return;
    DissolveTroops(pOldTroops);
}

CTroopsData* CArmyUnitData::GetTroops() const
{
    const CGorvData* const pRoot = GetGorvData();
    return pRoot ? pRoot->GetTroops(m_nTroopsId) : nullptr;
}

void CArmyUnitData::SetCampaignId(int nCampaignId)
{
    m_nCampaignId = ClampTo<std::uint8_t>(nCampaignId, 0, kMaxCampaign);
}

CCampaignData* CArmyUnitData::GetCampaign() const
{
    const CGorvData* const pRoot = GetGorvData();
    if (!pRoot) return nullptr;
    return pRoot->GetCampaign(m_nCampaignId <= kMaxCampaign ? m_nCampaignId : 0);
}

// Members.

int CArmyUnitData::GetMemberPersonality(int nSlot) const
{
    return IsSlot(nSlot, kMemberSlots) ? m_memberPersonalities[static_cast<std::size_t>(nSlot)] : 0;
}

void CArmyUnitData::SetMemberPersonality(int nSlot, int nPersonalityId)
{
    if (!IsSlot(nSlot, kMemberSlots)) return;
    m_memberPersonalities[static_cast<std::size_t>(nSlot)] =
        ClampTo<std::uint8_t>(nPersonalityId, 0, record_ids::kMaxPersonality);
}

int CArmyUnitData::GetMemberPerson(int nSlot) const
{
    return IsSlot(nSlot, kMemberSlots) ? m_memberPersons[static_cast<std::size_t>(nSlot)] : 0;
}

void CArmyUnitData::SetMemberPerson(int nSlot, int nPersonId)
{
    if (!IsSlot(nSlot, kMemberSlots)) return;
    m_memberPersons[static_cast<std::size_t>(nSlot)] = Truncated<std::uint16_t>(nPersonId);
}

int CArmyUnitData::GetMemberValueB(int nSlot) const
{
    return IsSlot(nSlot, kMemberSlots) ? m_memberValuesB[static_cast<std::size_t>(nSlot)] : 0;
}

void CArmyUnitData::SetMemberValueB(int nSlot, int nValue)
{
    if (!IsSlot(nSlot, kMemberSlots)) return;
    m_memberValuesB[static_cast<std::size_t>(nSlot)] = Truncated<std::uint16_t>(nValue);
}

// Linked units and flags.

int CArmyUnitData::GetLinkedUnitId(int n) const
{
    return IsSlot(n, kLinkedUnits) ? m_linkedUnits[static_cast<std::size_t>(n)] : 0;
}

CArmyUnitData* CArmyUnitData::GetLinkedUnit(int n) const
{
    const CGorvData* const pRoot = GetGorvData();
    return pRoot ? pRoot->GetArmyUnit(GetLinkedUnitId(n)) : nullptr;
}

void CArmyUnitData::SetLinkedUnit(int n, int nUnitId)
{
    if (!IsSlot(n, kLinkedUnits)) return;
    m_linkedUnits[static_cast<std::size_t>(n)] = ClampTo<std::uint16_t>(nUnitId, 0, record_ids::kMaxArmyUnit);
}

bool CArmyUnitData::HasStateFlag(int n) const
{
    return IsSlot(n, kStateFlags) && (m_nStateFlags >> n & 1u) != 0;
}

void CArmyUnitData::SetStateFlag(int n, bool bOn)
{
    if (!IsSlot(n, kStateFlags)) return;
    const auto nBit = static_cast<std::uint8_t>(1u << n);
    m_nStateFlags = static_cast<std::uint8_t>(bOn ? (m_nStateFlags | nBit) : (m_nStateFlags & ~nBit));
}

// The leader.

CPersonData* CArmyUnitData::FindLeader() const
{
    const CGorvData* const pRoot = GetGorvData();
    return pRoot ? pRoot->FindPerson(m_nLeader) : nullptr;
}

const CPersonData* CArmyUnitData::GetValidLeader() const
{
    const CPersonData* const pLeader = FindLeader();
    return IsValidRecord(pLeader) ? pLeader : nullptr;
}

CPersonData* CArmyUnitData::GetLeaderPerson() const
{
    const CGorvData* const pRoot = GetGorvData();
    if (!pRoot) return nullptr;
    CPersonData* const pLeader = pRoot->FindPerson(m_nLeader);
    return pLeader ? pLeader : pRoot->GetPersonAt(0);
}

int CArmyUnitData::GetForceId() const
{
    const CPersonData* const pLeader = GetValidLeader();
    if (!pLeader) return 0;
    const CDistrictData* const pDistrict = pLeader->GetDistrict();
    return IsValidRecord(pDistrict) ? pDistrict->GetForceId() : 0;
}

CForceData* CArmyUnitData::GetForce() const
{
    const CGorvData* const pRoot = GetGorvData();
    return pRoot ? pRoot->GetForce(GetForceId()) : nullptr;
}

std::uint32_t CArmyUnitData::GetForceLimit() const
{
    return ComputeForceLimit(GetForce());
}

bool CArmyUnitData::BelongsToForce51() const
{
    return GetForceId() == record_ids::kForce51;
}

bool CArmyUnitData::BelongsToSpecialForce() const
{
    return record_ids::IsForce46To50(GetForceId());
}

int CArmyUnitData::GetLeaderDistrictId() const
{
    const CPersonData* const pLeader = GetValidLeader();
    return pLeader ? pLeader->GetDistrictId() : 0;
}

CDistrictData* CArmyUnitData::GetLeaderDistrict() const
{
    const CGorvData* const pRoot = GetGorvData();
    return pRoot ? pRoot->GetDistrict(GetLeaderDistrictId()) : nullptr;
}

CFootholdData* CArmyUnitData::GetHomeFoothold() const
{
    const CGorvData* const pRoot = GetGorvData();
    if (!pRoot) return nullptr;
    const CPersonData* const pLeader = GetValidLeader();
    return pRoot->FindFoothold(pLeader ? pLeader->GetHomeFootholdId() : 0);
}

int CArmyUnitData::GetHomeFootholdId() const
{
    if (!GetValidLeader()) return 0;
    const CFootholdData* const pFoothold = GetHomeFoothold();
    return pFoothold ? pFoothold->GetFootholdId() : 0;
}

void CArmyUnitData::GetLeaderHomeLocation(int& nKind, int& nIndex) const
{
    nKind = static_cast<int>(ELocationType::City);
    nIndex = 0;
    const CPersonData* const pLeader = GetValidLeader();
    if (!pLeader) return;
    ELocationType type = ELocationType::City;
    pLeader->GetHomeFootholdLocation(type, nIndex);
    nKind = static_cast<int>(type);
}

int CArmyUnitData::GetLeaderEffectiveAbility(int n) const
{
    const CPersonData* const pLeader = GetValidLeader();
    return pLeader ? pLeader->GetEffectiveAbility(n) : 0;
}

int CArmyUnitData::GetLeaderPersonality(int nSlot) const
{
    const CPersonData* const pLeader = GetLeaderPerson();
    if (!pLeader || !pLeader->IsPersonalityEnabled(nSlot)) return 0;
    return pLeader->GetPersonalityId(nSlot);
}

void CArmyUnitData::SetLeaderPersonalityTimer(int nSlot, int nValue)
{
    CPersonData* const pLeader = FindLeader();
    if (!pLeader || !IsSlot(nSlot, CPersonData::kPersonalitySlots)) return;
    pLeader->SetPersonalityCounter(nSlot, std::clamp(nValue, 0, kMaxPersonalityCounter));
}

void CArmyUnitData::SetLeaderPersonalityEnabled(int nSlot, bool bOn)
{
    CPersonData* const pLeader = FindLeader();
    if (!pLeader || !IsSlot(nSlot, CPersonData::kPersonalitySlots)) return;
    pLeader->SetPersonalityEnabled(nSlot, bOn);
}

int CArmyUnitData::CollectCaptivesInArmyUnit(qlib::ptr_list<CPersonData*>& list) const
{
    list.ClearSharedList();
    CGorvData* const pRoot = GetGorvData();
    if (!pRoot) return 0;
    // Unit 0 has no location code of its own and compares against 0, so it
    // collects the captives whose location is 0; kept as the game has it.
    const int nId = GetId();
    const int nCode = nId >= 1 && nId <= record_ids::kMaxArmyUnit ? nId + kArmyUnitLocationOffset : 0;
    for (CPersonData* const pPerson : pRoot->GetPersonList()) {
        if (pPerson && pPerson->HasStatus(person_status::kCaptive) && pPerson->GetLocationCode() == nCode)
            list.AppendToSharedList(pPerson);
    }
    return static_cast<int>(list.Size());
}

const char* CArmyUnitData::GetName() const
{
    const CPersonData* const pLeader = IsValid() ? GetValidLeader() : nullptr;
    if (!pLeader) return "";
    const std::string_view family = pLeader->GetFamilyName();
    const std::string_view given = pLeader->GetGivenName();
    char* const pBuffer = TakeTempStringBuffer(GetTempStringPool());
    std::snprintf(pBuffer, kTempStringBufferBytes, "%.*s%.*s%s", static_cast<int>(family.size()), family.data(),
                  static_cast<int>(given.size()), given.data(), GetMessageText(kUnitNameSuffixMessage));
    return pBuffer;
}

// Terrain.

CTerrainData* CArmyUnitData::GetTerrain() const
{
    const CHexData* const pHex = GetRecordHex();
    if (!pHex) return nullptr;
    if (!IsValidRecord(pHex)) {
        const CGorvData* const pRoot = GetGorvData();
        return pRoot ? pRoot->GetTerrain(0) : nullptr;
    }
    return pHex->GetTerrain();
}

bool CArmyUnitData::IsOnTerrain(int nTerrainId) const
{
    const CTerrainData* const pTerrain = GetTerrain();
    return pTerrain && pTerrain->GetId() == nTerrainId;
}

// Personality lists.

int CArmyUnitData::FindLeaderPersonalitySlot(int nPersonalityId) const
{
    // An empty slot holds no personality, so id 0 names no slot.
    if (nPersonalityId == 0) return -1;
    const CPersonData* const pLeader = GetLeaderPerson();
    if (!pLeader) return -1;
    for (int nSlot = 0; nSlot < CPersonData::kPersonalitySlots; ++nSlot) {
        if (pLeader->GetPersonalityId(nSlot) == nPersonalityId) return nSlot;
    }
    return -1;
}

const qlib::ptr_list<CArmyUnitData*>& CArmyUnitData::PersonalityListOf(int nPersonalityId) const
{
    const int nSlot = FindLeaderPersonalitySlot(nPersonalityId);
    return m_personalityLists[static_cast<std::size_t>(nSlot < 0 ? 0 : nSlot)];
}

CArmyUnitData::UnitListIterator CArmyUnitData::BeginPersonalityList(int nPersonalityId) const
{
    return PersonalityListOf(nPersonalityId).begin();
}

CArmyUnitData::UnitListIterator CArmyUnitData::EndPersonalityList(int nPersonalityId) const
{
    return PersonalityListOf(nPersonalityId).end();
}

int CArmyUnitData::CountPersonalityList(int nPersonalityId) const
{
    const int nSlot = FindLeaderPersonalitySlot(nPersonalityId);
    if (nSlot < 0) return 0;
    return static_cast<int>(m_personalityLists[static_cast<std::size_t>(nSlot)].Size());
}

bool CArmyUnitData::AddToPersonalityList(int nPersonalityId, CArmyUnitData* pUnit)
{
    const int nSlot = FindLeaderPersonalitySlot(nPersonalityId);
    if (nSlot < 0) return false;
    auto& list = m_personalityLists[static_cast<std::size_t>(nSlot)];
    if (std::find(list.begin(), list.end(), pUnit) == list.end()) list.AppendToSharedList(pUnit);
    return true;
}

bool CArmyUnitData::RemoveFromPersonalityList(int nPersonalityId, CArmyUnitData* pUnit)
{
    const int nSlot = FindLeaderPersonalitySlot(nPersonalityId);
    if (nSlot < 0) return false;
    m_personalityLists[static_cast<std::size_t>(nSlot)].Remove(pUnit);
    return true;
}

void CArmyUnitData::ClearPersonalityList(int nPersonalityId)
{
    const int nSlot = FindLeaderPersonalitySlot(nPersonalityId);
    if (nSlot < 0) return;
    m_personalityLists[static_cast<std::size_t>(nSlot)].ClearSharedList();
}

// Visual.

void CArmyUnitData::CreateVisual()
{
    // A second visual would leave the first one with nobody to release it.
    if (m_pVisual || IsArmyUnitGarrisoned(this)) return;
    if (IUnitManager* const pManager = GetUnitManager()) m_pVisual = pManager->CreateArmyUnitVisual(*this);
}

void CArmyUnitData::ReleaseVisual()
{
    if (!m_pVisual) return;
    if (IUnitManager* const pManager = GetUnitManager()) pManager->ReleaseVisual(m_pVisual);
    m_pVisual = nullptr;
}
