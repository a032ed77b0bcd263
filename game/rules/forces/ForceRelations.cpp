#include "game/rules/forces/ForceRelations.h"

#include "game/data/archive/GameDate.h"
#include "game/data/archive/WorldData.h"
#include "game/data/records/ArmyUnitData.h"
#include "game/data/records/DistrictData.h"
#include "game/data/records/FootholdData.h"
#include "game/data/records/ForceData.h"
#include "game/data/records/MapData.h"
#include "game/data/records/PersonData.h"
#include "game/data/records/PolicyData.h"
#include "game/data/world/ColorTables.h"
#include "game/data/world/GorvData.h"
#include "game/data/world/RelationIterators.h"
#include "game/rules/map/HexCapture.h"
#include "game/services/text/TextUtil.h"

#include <algorithm>

namespace {

constexpr int kMaxRelationValue = 200;
constexpr int kHexKindCity = 5;
constexpr int kHexKindGate = 6;
constexpr int kHexKindObject = 11;
constexpr int kHexKindArmyUnit = 27;
constexpr int kHexKindNone = 255;
constexpr float kTintAlphaShare = 0.3f;
constexpr float kContrastTintAlphaShare = 0.75f;

constexpr int ForceIdOrNone(int nForceId)
{
    return nForceId >= 0 && nForceId <= record_ids::kMaxForce ? nForceId : 0;
}

CForceData* ForceOf(const CGorvData& root, int nForceId)
{
    return root.GetForce(nForceId);
}

// The coalition fields; none when there is no world state.
const CWorldData* WorldState()
{
    const CGorvData* const pRoot = GetGorvData();
    return pRoot ? pRoot->GetWorldState() : nullptr;
}

// The colour with its alpha byte replaced by trunc(alpha x fShare), in
// single precision as the rules compute.
std::uint32_t ScaleAlpha(std::uint32_t nColour, float fShare)
{
    const auto fAlpha = static_cast<float>(nColour >> 24) * fShare;
    const auto nAlpha = static_cast<std::uint32_t>(fAlpha);
    return (nColour & 0x00FFFFFFu) | (std::min(nAlpha, 255u) << 24);
}

// The palette index the colour rules use, or -1 for the default colour.
int ColourIndexOf(const CForceData* pForce, int nVariant)
{
    if (!pForce || pForce->GetColourIndex() > kPaletteNoneEntry) return -1;
    if (nVariant == 1 && record_ids::IsSpecialForceId(pForce->GetId())) return kPaletteNoneEntry;
    return pForce->GetColourIndex();
}

// Hands the hex a unit stands on over to the unit's force: the hex is made
// ownerless, then taken for the force.
void SettleUnitHex(CHexData& hex, const CArmyUnitData& unit, const CForceData& force)
{
    hex.SetForceId(0);
    // The city of the unit's home foothold (0 when it has none).
    const CFootholdData* const pHome = unit.GetHomeFoothold();
    const CCityData* const pCity = IsValidRecord(pHome) ? pHome->GetCity() : nullptr;
    const int nCityId = IsValidRecord(pCity) ? pCity->GetId() : 0;
    ChangeFootholdOwnerWithEffect(&hex, force.GetId(), nCityId, true, true);
}

// Step 4 of ending an alliance for the units of one side: each unit of
// `mover` standing on a hex of `owner` takes that hex. Whether any hex was
// handed over.
bool SettleHexesOfUnits(CGorvData& root, const CForceData& mover, const CForceData& owner)
{
    bool bHanded = false;
    for (CArmyUnitData* const pUnit : CForceArmyUnitIterator::RangeOf(mover)) {
        CHexData* const pHex = root.GetHex(pUnit->GetHexId());
        if (!pHex || pHex->GetForceId() != owner.GetId()) continue;
        SettleUnitHex(*pHex, *pUnit, mover);
        bHanded = true;
    }
    return bHanded;
}

void RefreshHomeRoutes(const CForceData& force)
{
    for (CArmyUnitData* const pUnit : CForceArmyUnitIterator::RangeOf(force)) pUnit->UpdateHomeRouteState();
}

} // namespace

bool IsForceHostileTo(int nForceA, int nForceB)
{
    const CGorvData* const pRoot = GetGorvData();
    if (!pRoot) return false;
    // The ids of the records the lookups give (an id out of 0..51 reads
    // force 0), without asking the records: this runs once per hex.
    const int nA = ForceIdOrNone(nForceA);
    const int nB = ForceIdOrNone(nForceB);
    if (nA == 0) return false;
    if (nA == nB) return false;
    if (nB == 0 && record_ids::IsSpecialForceId(nA)) return false;
    const CForceData* const pA = ForceOf(*pRoot, nA);
    const CForceData* const pB = ForceOf(*pRoot, nB);
    if (!pA || !pB) return false;
    if (pA->IsCoalitionMember() && pB->IsCoalitionMember()) {
        const CWorldData* const pWorld = pRoot->GetWorldState();
        if (pWorld && pWorld->GetCoalitionMonths() > 0) return false;
    }
    if (nA == record_ids::kForce51 || nB == record_ids::kForce51) return true;
    if (nB == 0) return true;
    if ((record_ids::IsForce46To50(nA) || record_ids::IsForce46To50(nB)) &&
        pA->GetRelation(nB) <= kSpecialForcePeaceRelation)
        return true;
    return pA->GetAlliance(nB) == 0;
}

int GetRelationLevel(const CForceData* pForce, const CForceData* pOther)
{
    if (!pForce || !pOther) return 0;
    const int nValue = pForce->GetRelation(pOther->GetId());
    int nLevel = 0;
    for (const int nThreshold : kRelationLevelThresholds) {
        if (nValue >= nThreshold) ++nLevel;
    }
    return nLevel;
}

bool CForceData::IsWorldPairPartner(const CForceData& other) const
{
    const CWorldData* const pWorld = WorldState();
    if (!pWorld) return false;
    // Target id 0 names no coalition, so the none force is never its target.
    const int nTarget = pWorld->GetCoalitionTargetForceId();
    if (nTarget == 0) return false;
    return (GetId() == nTarget && other.IsCoalitionMember()) || (IsCoalitionMember() && other.GetId() == nTarget);
}

bool CForceData::IsFriendlyTo(const CForceData& other) const
{
    if (GetId() == other.GetId()) return true;
    if (IsWorldPairPartner(other)) return false;
    if (GetAlliance(other.GetId()) != 0) return true;
    return IsCoalitionMember() && other.IsCoalitionMember();
}

bool CForceData::IsAllowedTarget(const CForceData& other) const
{
    return !IsFriendlyTo(other);
}

int CForceData::GetPairRole() const
{
    const CWorldData* const pWorld = WorldState();
    const int nId = GetId();
    // Ids of 0 in the coalition fields name no force.
    if (pWorld && nId != 0) {
        if (nId == pWorld->GetCoalitionTargetForceId()) return 1;
        if (nId == pWorld->GetCoalitionLeaderForceId()) return 2;
    }
    return IsCoalitionMember() ? 3 : 0;
}

bool CForceData::BordersForce(const CForceData& other) const
{
    if (GetId() == 0 || other.GetId() == 0) return false;
    qlib::ptr_list<CFootholdData*> reachable;
    for (const CCityData* const pCity : CForceCityIterator::RangeOf(*this)) {
        pCity->GetReachableFootholds(reachable);
        for (const CFootholdData* const pFoothold : reachable) {
            if (pFoothold && pFoothold->GetForceId() == other.GetId()) return true;
        }
    }
    return false;
}

void CForceData::EndAllianceWith(CForceData& other, bool bRefresh)
{
    SetAlliance(other.GetId(), 0);
    other.SetAlliance(GetId(), 0);
    const auto ClearEnmityNaming = [](CForceData& force, int nNamedId) {
        if (force.GetHostilityTargetForce() != nNamedId || force.GetEnmityMonths() == 0) return;
        force.SetHostilityTarget(0, 0);
        force.SetEnmityMonths(0);
        force.SetHostilityValue(0);
    };
    ClearEnmityNaming(*this, other.GetId());
    ClearEnmityNaming(other, GetId());
    if (IsCoalitionMember() && other.IsCoalitionMember()) return;

    CGorvData* const pRoot = GetGorvData();
    if (!pRoot) return;
    bool bHanded = SettleHexesOfUnits(*pRoot, *this, other);
    bHanded = SettleHexesOfUnits(*pRoot, other, *this) || bHanded;
    if (!bRefresh || !bHanded) return;
    RefreshHomeRoutes(*this);
    RefreshHomeRoutes(other);
}

void DissolveCoalition(bool bRefresh)
{
    CGorvData* const pRoot = GetGorvData();
    if (!pRoot || !pRoot->GetWorldState()) return;
    CWorldData& world = *pRoot->GetWorldState();
    world.SetCoalitionTargetForceId(0);
    world.SetCoalitionLeaderForceId(0);
    world.SetCoalitionMonths(0);

    bool bHanded = false;
    for (CForceData* const pForce : pRoot->GetForceList()) {
        if (!pForce || !pForce->IsCoalitionMember()) continue;
        for (CArmyUnitData* const pUnit : CForceArmyUnitIterator::RangeOf(*pForce)) {
            CHexData* const pHex = pRoot->GetHex(pUnit->GetHexId());
            if (!pHex) continue;
            const int nOwner = pHex->GetForceId();
            if (nOwner == pForce->GetId() || pForce->GetAlliance(nOwner) != 0) continue;
            SettleUnitHex(*pHex, *pUnit, *pForce);
            bHanded = true;
        }
    }
    for (CForceData* const pForce : pRoot->GetForceList()) {
        if (!pForce) continue;
        if (pForce->IsCoalitionMember() && bRefresh && bHanded) RefreshHomeRoutes(*pForce);
        pForce->SetFlags(pForce->GetFlags() & ~(CForceData::kFlagCoalitionMember | CForceData::kFlagActedAgainstTarget));
    }

    GameDate next = world.GetCurrentDate();
    AddHoursToGameDate(next, kCoalitionPauseHours);
    world.SetNextCoalitionDate(next);
}

int CForceData::AddRelation(CForceData& other, int nAmount)
{
    const auto Add = [nAmount](int nOld) {
        return static_cast<int>(std::clamp<long long>(static_cast<long long>(nOld) + nAmount, 0, kMaxRelationValue));
    };
    // The setters ignore an id above 51; the other's new value is computed
    // and returned all the same.
    SetRelation(other.GetId(), Add(GetRelation(other.GetId())));
    const int nOtherValue = Add(other.GetRelation(GetId()));
    other.SetRelation(GetId(), nOtherValue);
    return nOtherValue;
}

CKingdomData* CForceData::GetKingdom() const
{
    const CGorvData* const pRoot = GetGorvData();
    return pRoot ? pRoot->GetKingdom(GetKingdomId()) : nullptr;
}

void CForceData::GetKingdomInitial(char (&buffer)[3]) const
{
    buffer[0] = buffer[1] = buffer[2] = 0;
    if (!IsValidRecord(this)) return;
    const CKingdomData* const pKingdom = GetKingdom();
    const std::string_view source = IsValidRecord(pKingdom) ? pKingdom->GetName() : GetName();
    const auto ByteAt = [&source](std::size_t n) {
        return n < source.size() ? static_cast<std::uint8_t>(source[n]) : std::uint8_t{0};
    };
    const std::uint8_t nFirst = ByteAt(0);
    if (nFirst == 0) return;
    if (IsShiftJisLeadByte(nFirst)) {
        // A lead byte goes with its trail byte or not at all.
        const std::uint8_t nTrail = ByteAt(1);
        if (nTrail == 0) return;
        buffer[0] = static_cast<char>(nFirst);
        buffer[1] = static_cast<char>(nTrail);
        return;
    }
    buffer[0] = static_cast<char>(nFirst);
    const std::uint8_t nSecond = ByteAt(1);
    if (nSecond != 0 && !IsShiftJisLeadByte(nSecond)) buffer[1] = static_cast<char>(nSecond);
}

std::uint32_t CForceData::SumSoldiers(bool bWithArmyUnits, bool bWithWounded) const
{
    if (!IsValidRecord(this)) return 0;
    // Unsigned 32-bit, wrapping as the stored total does.
    std::uint32_t nSum = 0;
    for (const CFootholdData* const pFoothold : CForceFootholdIterator::RangeOf(*this)) {
        nSum += static_cast<std::uint32_t>(pFoothold->GetSoldiers());
        if (bWithWounded) nSum += static_cast<std::uint32_t>(pFoothold->GetWoundedSoldiers());
    }
    if (!bWithArmyUnits) return nSum;
    for (const CArmyUnitData* const pUnit : CForceArmyUnitIterator::RangeOf(*this)) {
        nSum += static_cast<std::uint32_t>(pUnit->GetSoldiers());
        if (bWithWounded) nSum += static_cast<std::uint32_t>(pUnit->GetWoundedSoldiers());
    }
    return nSum;
}

int CForceData::CollectCities(qlib::ptr_list<CCityData*>& cities) const
{
    cities.ClearSharedList();
    if (!IsValidRecord(this)) return 0;
    for (CCityData* const pCity : CForceCityIterator::RangeOf(*this)) {
        if (IsValidRecord(pCity)) cities.AppendToSharedList(pCity);
    }
    return static_cast<int>(cities.Size());
}

int CForceData::CollectOwnedStates(qlib::ptr_list<CStateData*>& states) const
{
    states.ClearSharedList();
    CGorvData* const pRoot = GetGorvData();
    if (!pRoot || !IsValidRecord(this)) return 0;
    for (int nState = 0; nState <= record_ids::kMaxState; ++nState) {
        bool bAny = false;
        bool bAll = true;
        for (const CCityData* const pCity : pRoot->GetCityList()) {
            if (!IsValidRecord(pCity) || pCity->GetStateId() != nState) continue;
            bAny = true;
            if (pCity->GetForceId() != GetId()) {
                bAll = false;
                break;
            }
        }
        if (bAny && bAll) states.AppendToSharedList(pRoot->GetState(nState));
    }
    return static_cast<int>(states.Size());
}

std::uint32_t GetDefaultForceColor()
{
    return GetPaletteColor(kPaletteNoneEntry, true);
}

std::uint32_t GetForceColor(const CForceData* pForce, int nVariant)
{
    const int nIndex = ColourIndexOf(pForce, nVariant);
    if (nIndex < 0) return GetDefaultForceColor();
    if (nVariant == 1) return ScaleAlpha(GetSecondPaletteColor(nIndex), kTintAlphaShare);
    return GetPaletteColor(nIndex, nVariant != 2);
}

std::uint32_t GetForceContrastColor(const CForceData* pForce, int nVariant)
{
    const int nIndex = ColourIndexOf(pForce, nVariant);
    if (nIndex < 0) return GetDefaultForceColor();
    const std::uint32_t nColour = GetPaletteColorByRow(nIndex, nVariant != 2);
    return nVariant == 1 ? ScaleAlpha(nColour, kContrastTintAlphaShare) : nColour;
}

std::uint32_t GetForceColorWithAlpha(const CForceData* pForce, int nAlpha)
{
    if (!pForce || pForce->GetColourIndex() > kPaletteNoneEntry) return GetDefaultForceColor();
    const float fShare = static_cast<float>(std::clamp(nAlpha, 0, 255)) / 255.0f;
    return ScaleAlpha(GetPaletteColor(pForce->GetColourIndex(), true), fShare);
}

std::uint32_t CPersonData::GetForceColor(int nVariant) const
{
    const CGorvData* const pRoot = GetGorvData();
    if (!pRoot || !IsValidRecord(this)) return GetDefaultForceColor();
    const CDistrictData* const pDistrict = pRoot->GetDistrict(GetDistrictId());
    if (!IsValidRecord(pDistrict)) return GetDefaultForceColor();
    const CForceData* const pForce = pRoot->GetForce(pDistrict->GetForceId());
    if (!pForce || (!IsValidRecord(pForce) && !record_ids::IsSpecialForceId(pForce->GetId())))
        return GetDefaultForceColor();
    return ::GetForceColor(pForce, nVariant);
}

std::uint32_t CArmyUnitData::GetForceColor(int nVariant) const
{
    const CGorvData* const pRoot = GetGorvData();
    if (!pRoot || !IsValidRecord(this) || pRoot->IsMarkedForAnnihilation(this)) return GetDefaultForceColor();
    const CPersonData* const pLeader = pRoot->FindPerson(GetLeader());
    if (!IsValidRecord(pLeader)) return GetDefaultForceColor();
    return pLeader->GetForceColor(nVariant);
}

int GetHexTargetKind(int nHexId)
{
    const CGorvData* const pRoot = GetGorvData();
    if (!pRoot) return kHexKindNone;
    const CHexData* const pHex = pRoot->GetHex(nHexId);
    if (!pHex) return kHexKindNone;
    // An object id above 3000 reads object 0: no object.
    const int nObject = pHex->GetObjectId() <= record_ids::kMaxObject ? pHex->GetObjectId() : 0;
    if (nObject != 0) {
        if (nObject >= 1 && nObject <= record_ids::kMaxCity) return kHexKindCity;
        if (nObject > record_ids::kMaxCity && nObject <= record_ids::kMaxCity + record_ids::kMaxGate)
            return kHexKindGate;
        return kHexKindObject;
    }
    const int nUnit = pHex->GetArmyUnitIndex();
    if (IsValidRecord(pHex) && nUnit >= 1 && nUnit <= record_ids::kMaxArmyUnit) return kHexKindArmyUnit;
    return kHexKindNone;
}
