// The presentation of the battle step: the tactics effect queue and the
// attack arrows.

#include "game/rules/tactics/TacticsPresentation.h"

#include "game/data/archive/WorldData.h"
#include "game/data/records/ArmyUnitData.h"
#include "game/data/records/FootholdData.h"
#include "game/data/records/MapData.h"
#include "game/data/records/PersonData.h"
#include "game/data/records/PolicyData.h"
#include "game/data/world/GorvData.h"
#include "game/data/world/RuleHooks.h"
#include "game/services/input/ViewUtilities.h"

#include <array>
#include <cmath>
#include <vector>

namespace {

using battle::kArmyUnit;
using battle::kCity;
using battle::kGate;
using battle::kMapObject;

constexpr int kMaxCityId = 51;
constexpr int kMaxGateId = 10;
constexpr int kMaxObjectId = 3000;
constexpr int kMaxArmyUnitId = 500;
// The launch effect starts and ends this high above the two users.
constexpr float kLaunchHeight = 200.0f;
constexpr float kLaunchScaleDistance = 6000.0f;
constexpr float kArrowScaleDistance = 3276.0f;
// The fire hit's sound.
constexpr int kFireSound = 186;
// A map object hit of this much damage or more shows the larger effect.
constexpr int kHeavyObjectDamage = 500;

vexa::SVector4 Origin()
{
    return {0.0f, 0.0f, 0.0f, 1.0f};
}

vexa::SVector4 Raised(vexa::SVector4 v, float fHeight)
{
    v.y += fHeight;
    return v;
}

vexa::SVector4 Difference(const vexa::SVector4& a, const vexa::SVector4& b)
{
    return {a.x - b.x, a.y - b.y, a.z - b.z, 0.0f};
}

float Length(const vexa::SVector4& v)
{
    return std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
}

vexa::SVector4 Normalised(const vexa::SVector4& v)
{
    const float fLength = Length(v);
    if (fLength == 0.0f) return {0.0f, 0.0f, 0.0f, 0.0f};
    return {v.x / fLength, v.y / fLength, v.z / fLength, 0.0f};
}

bool SamePoint(const vexa::SVector4& a, const vexa::SVector4& b)
{
    return a.x == b.x && a.y == b.y && a.z == b.z;
}

// Rows 0..2: a look rotation along the direction scaled by the scale; row
// 3: the translation. The identity rotation when bIdentity.
vexa::SMatrix44 OrientedTransform(const vexa::SVector4& direction, float fScale,
                                  const vexa::SVector4& translation, bool bIdentity)
{
    vexa::SMatrix44 out = vexa::SMatrix44::Identity();
    if (!bIdentity) {
        std::array<vexa::SVector4, 3> rows{};
        MakeLookRotationMatrixB(rows, direction, GetDefaultUpVector());
        for (int r = 0; r < 3; ++r) {
            const vexa::SVector4& row = rows[static_cast<std::size_t>(r)];
            out.SetRow(r, {row.x * fScale, row.y * fScale, row.z * fScale, 0.0f});
        }
    } else {
        for (int r = 0; r < 3; ++r) out.At(r, r) = fScale;
    }
    out.SetRow(3, {translation.x, translation.y, translation.z, 1.0f});
    return out;
}

// The foothold id of a city or gate location; 0 for another.
int FootholdIdOf(int nKind, int nId)
{
    if (nKind == kCity) return nId;
    if (nKind == kGate) return nId + kMaxCityId;
    return 0;
}

// The force of a user location: an army unit's, else a city's, else a
// gate's; 0 for none.
int UserForceId(int nKind, int nId)
{
    const CGorvData* const pRoot = GetGorvData();
    if (!pRoot) return 0;
    if (nKind == kArmyUnit) return pRoot->GetArmyUnit(nId)->GetForceId();
    if (nKind == kCity) return pRoot->GetCity(nId)->GetForceId();
    if (nKind == kGate) return pRoot->GetGate(nId)->GetForceId();
    return 0;
}

int PlayerForceId()
{
    const CGorvData* const pRoot = GetGorvData();
    const CWorldData* const pWorld = pRoot ? pRoot->GetWorldState() : nullptr;
    return pWorld ? pWorld->GetPlayerForceId() : 0;
}

// The unit of a slot whose user is a valid army unit; null otherwise.
const CArmyUnitData* SlotUnit(const TacticsEffectSlot& slot)
{
    if (slot.userKind != kArmyUnit) return nullptr;
    const CGorvData* const pRoot = GetGorvData();
    const CArmyUnitData* const pUnit = pRoot ? pRoot->GetArmyUnit(slot.userId) : nullptr;
    return IsValidRecord(pUnit) ? pUnit : nullptr;
}

void PlayHit(const TacticsEffectSlot& record, int nEffectKind, const TacticsHit& hit)
{
    IRulePresentation& presentation = GetRulePresentation();
    const vexa::SVector4 position = presentation.GetHexPositionWithHeight(hit.hexId);
    if (IsAtOrigin(position)) return;
    switch (nEffectKind) {
    case 1:
        presentation.ShowHitNumberEffect(hit.value, record.tactics->GetId(), position);
        break;
    case 2:
    case 3:
    case 4:
        presentation.PlayPersonEffect(nEffectKind - 2, position);
        break;
    case 5:
    case 6:
    case 7:
    case 8:
    case 9:
        presentation.PlayRingEffect(true, nEffectKind - 5, true, position);
        break;
    case 10:
    case 11:
    case 12:
    case 13:
    case 14:
        presentation.PlayRingEffect(false, nEffectKind - 10, true, position);
        break;
    case 15:
        presentation.PlayRecordEffect(45, position);
        break;
    case 16:
        presentation.PlayRecordEffect(46, position);
        break;
    case 17:
        presentation.PlayEffectAtPosition(47, position, 175.0f / 100.0f);
        presentation.PlayPositionalSound(kFireSound, position);
        break;
    case 18:
        if (hit.value < kHeavyObjectDamage)
            presentation.PlayEffectAtPosition(48, position, 1.0f);
        else
            presentation.PlayEffectAtPosition(49, position, 100.0f / 100.0f);
        break;
    case 19:
        presentation.PlayEffectAtPosition(50, position, 100.0f / 100.0f);
        break;
    case 20:
        presentation.PlayEffectAtPosition(51, position, 1.0f);
        break;
    case 21:
    case 22:
        for (int n = 0; n < CArmyUnitData::kTacticsModifierSlots; ++n) {
            presentation.PlayRingEffect(nEffectKind == 21, n, n == 0, position);
        }
        break;
    case 23:
        presentation.PlayEffectAtPosition(90, position, 1.0f);
        break;
    default:
        break;
    }
    if (nEffectKind != 1 && nEffectKind != 20) return;
    const int nStyle = GetTacticsMarkStyle(record.tactics, hit.kind, hit.id, true);
    if (hit.kind == kArmyUnit)
        presentation.ShowUnitNumberMark(hit.id, hit.value, nStyle);
    else if (hit.kind == kCity || hit.kind == kGate)
        presentation.ShowFootholdNumberMark(FootholdIdOf(hit.kind, hit.id), hit.value, nStyle);
}

} // namespace

// --- Locations -------------------------------------------------------------

bool LocationStillExists(int nKind, int nId)
{
    const CGorvData* const pRoot = GetGorvData();
    if (!pRoot) return false;
    switch (nKind) {
    case kCity:
        return IsValidRecord(pRoot->GetCity(nId <= kMaxCityId ? nId : 0));
    case kGate:
        return IsValidRecord(pRoot->GetGate(nId <= kMaxGateId ? nId : 0));
    case kMapObject:
        return IsValidRecord(pRoot->GetObject(nId <= kMaxObjectId ? nId : 0));
    case kArmyUnit:
        return IsValidRecord(pRoot->GetArmyUnit(nId <= kMaxArmyUnitId ? nId : 0));
    default:
        return false;
    }
}

vexa::SVector4 GetLocationWorldPosition(int nKind, int nId)
{
    if (!LocationStillExists(nKind, nId)) return Origin();
    return GetRulePresentation().GetLocationWorldPosition(nKind, nId);
}

bool IsAtOrigin(const vexa::SVector4& position)
{
    return position.x == 0.0f && position.y == 0.0f && position.z == 0.0f;
}

bool IsNearZoomLevel(int nLevel)
{
    return nLevel < 4;
}

// --- Marks and voices -------------------------------------------------------

int GetTacticsMarkStyle(const CTacticsData* pTactics, int nKind, int nId, bool bNumber)
{
    if (pTactics) {
        for (int nSlot = 0; nSlot < CTacticsData::kEffectSlots; ++nSlot) {
            if (pTactics->GetEffectKind(nSlot) == 20) return tactics::kMarkStyleHeal;
        }
    }
    if (bNumber) return tactics::kMarkStyleNumber;
    return UserForceId(nKind, nId) == PlayerForceId() ? tactics::kMarkStylePlayer : tactics::kMarkStyleOther;
}

int GetTacticsVoice(const CTacticsData* pTactics)
{
    if (!pTactics) return 0;
    const int nId = pTactics->GetId();
    switch (pTactics->GetTacticsKind()) {
    case 1:
        return 14;
    case 2:
        return 15;
    case 3:
        return 16;
    case 4:
        return 17;
    case 5:
        return nId == 13 ? 18 : (nId == 14 || nId == 15 ? 19 : 20);
    case 6:
        return nId == 18 ? 21 : (nId == 19 ? 22 : 23);
    case 7:
        return nId == 21 ? 24 : (nId == 22 ? 25 : 26);
    case 8:
        return 27;
    default:
        return 0;
    }
}

void ShowUserMarks(const TacticsEffectSet& set)
{
    IRulePresentation& presentation = GetRulePresentation();
    const TacticsEffectSlot& user = set.user;
    const int nStyle = GetTacticsMarkStyle(user.tactics, user.userKind, user.userId, false);
    const int nTacticsId = user.tactics ? user.tactics->GetId() : 0;
    if (user.userKind == kArmyUnit) {
        std::vector<std::int32_t> persons;
        for (const TacticsEffectSlot& slot : set.slots) {
            if (const CArmyUnitData* const pUnit = SlotUnit(slot)) persons.push_back(pUnit->GetLeader());
        }
        presentation.ShowUnitTacticsMark(nTacticsId, user.userId, nStyle, persons.data(),
                                         static_cast<int>(persons.size()));
    } else if (user.userKind == kCity || user.userKind == kGate) {
        presentation.ShowFootholdTacticsMark(nTacticsId, FootholdIdOf(user.userKind, user.userId), nStyle);
    }
}

void PlayTacticsVoices(const TacticsEffectSet& set)
{
    IRulePresentation& presentation = GetRulePresentation();
    const auto play = [&presentation](const TacticsEffectSlot& slot) {
        const CArmyUnitData* const pUnit = SlotUnit(slot);
        if (!pUnit || !IsValidRecord(slot.tactics)) return;
        const int nVoice = GetTacticsVoice(slot.tactics);
        if (nVoice != 0) presentation.PlayPersonVoice(nVoice, pUnit->GetLeader());
    };
    play(set.user);
    for (const TacticsEffectSlot& slot : set.slots) play(slot);
}

void PlayHitEffects(const TacticsEffectSlot& record)
{
    if (!record.tactics) return;
    for (int nSlot = 0; nSlot < CTacticsData::kEffectSlots; ++nSlot) {
        const int nKind = record.tactics->GetEffectKind(nSlot);
        if (nKind == 0) continue;
        for (const TacticsHit& hit : record.hits[static_cast<std::size_t>(nSlot)])
            PlayHit(record, nKind, hit);
    }
}

// --- Launch effects ----------------------------------------------------------

bool LaunchEffectTransform(const TacticsEffectSlot& slot, const vexa::SVector4& userPosition,
                           vexa::SMatrix44& out)
{
    if (!IsValidRecord(slot.tactics)) return false;
    const vexa::SVector4 start = Raised(userPosition, kLaunchHeight);
    if (IsAtOrigin(start)) return false;
    const vexa::SVector4 end = Raised(GetLocationWorldPosition(slot.userKind, slot.userId), kLaunchHeight);
    const vexa::SVector4 direction = Difference(end, start);
    const float fScale = Length(direction) / kLaunchScaleDistance;
    out = OrientedTransform(direction, fScale, start, false);
    return true;
}

void StartLaunchEffects(TacticsEffectSet& set)
{
    const vexa::SVector4 userPosition = GetLocationWorldPosition(set.user.userKind, set.user.userId);
    if (IsAtOrigin(userPosition)) return;
    IRulePresentation& presentation = GetRulePresentation();
    for (std::size_t n = 0; n < set.slots.size(); ++n) {
        vexa::SMatrix44 transform{};
        if (!LaunchEffectTransform(set.slots[n], userPosition, transform)) continue;
        set.launchEffects[n] = presentation.PlayEffectWithTransform(tactics::kLaunchEffect, transform, &set);
    }
}

// --- The queue --------------------------------------------------------------

void TacticsEffectSet::CopyContentFrom(const TacticsEffectSet& other)
{
    user = other.user;
    slots = other.slots;
    launchEffects.fill(0);
    countdown = other.countdown;
}

bool CArmyUnitData::IsShownInMapView() const
{
    return IsValid() && GetRulePresentation().IsArmyUnitShownInMapView(GetId());
}

void CTacticsEffectManager::QueueEffectSet(const TacticsEffectSet& set)
{
    if (m_queue.GetCount() >= m_queue.GetCapacity()) return;
    IRulePresentation& presentation = GetRulePresentation();
    const CArmyUnitData* const pUser = SlotUnit(set.user);
    if (set.user.tactics && set.user.tactics->IsInIdRange31To130() && pUser && pUser->IsShownInMapView()) {
        presentation.QueueUniqueTacticsScene(set);
        return;
    }
    TacticsEffectSet* const pEntry = m_queue.Acquire();
    if (!pEntry) return;
    pEntry->CopyContentFrom(set);
    pEntry->countdown = battle::kEffectCountdown;
    StartLaunchEffects(*pEntry);
    ShowUserMarks(*pEntry);
    PlayTacticsVoices(*pEntry);
}

void CTacticsEffectManager::Update()
{
    IRulePresentation& presentation = GetRulePresentation();
    TacticsEffectSet* pEntry = m_queue.IsEmpty() ? nullptr : &*m_queue.begin();
    while (pEntry) {
        TacticsEffectSet* const pNext = pEntry->m_pPoolNext;
        bool bDone = true;
        const vexa::SVector4 userPosition =
            GetLocationWorldPosition(pEntry->user.userKind, pEntry->user.userId);
        if (!IsAtOrigin(userPosition)) {
            for (std::size_t n = 0; n < pEntry->launchEffects.size(); ++n) {
                const std::int32_t nHandle = pEntry->launchEffects[n];
                if (nHandle == 0 || !presentation.IsEffectPlaying(nHandle)) continue;
                vexa::SMatrix44 transform{};
                if (LaunchEffectTransform(pEntry->slots[n], userPosition, transform)) {
                    presentation.UpdateEffectTransform(nHandle, transform);
                }
                bDone = false;
            }
        }
        if (pEntry->countdown > 0) {
            --pEntry->countdown;
            pEntry = pNext;
            continue;
        }
        // The hits are shown once, on the first frame after the countdown;
        // a set held by its launch effects waits without showing them again.
        if (pEntry->countdown == 0) {
            PlayHitEffects(pEntry->user);
            for (const TacticsEffectSlot& slot : pEntry->slots) PlayHitEffects(slot);
            pEntry->countdown = -1;
        }
        if (bDone) {
            for (std::int32_t& nHandle : pEntry->launchEffects) {
                if (nHandle != 0) presentation.ResetEffectHandle(nHandle);
                nHandle = 0;
            }
            m_queue.Release(pEntry);
        }
        pEntry = pNext;
    }
}

// --- Attack arrows ------------------------------------------------------------

vexa::SVector4 ArrowAnchor(int nEffectId, const vexa::SVector4& from, const vexa::SVector4& to)
{
    switch (nEffectId) {
    case 2:
        return Raised(from, 10.0f);
    case 52:
        return Raised(from, 500.0f);
    case 53:
        return {(from.x + to.x) / 2.0f, (from.y + to.y) / 2.0f, (from.z + to.z) / 2.0f, from.w};
    case 55:
        return Raised(from, 30.0f);
    case 105: {
        const vexa::SVector4 direction = Normalised(Difference(to, from));
        vexa::SVector4 anchor = Raised(from, 10.0f);
        anchor.x += direction.x * 468.0f;
        anchor.y += direction.y * 468.0f;
        anchor.z += direction.z * 468.0f;
        return anchor;
    }
    case 112:
        return Raised(from, 700.0f);
    default:
        return from;
    }
}

float ArrowScale(int nEffectId, float fDistance, int nTargetKind)
{
    switch (nEffectId) {
    case 2:
    case 105:
        return 100.0f / 100.0f;
    case 3:
        return 100.0f / 100.0f * fDistance / kArrowScaleDistance;
    case 53:
        return nTargetKind == kArmyUnit ? 0.5f : 1.0f;
    case 55:
        return 140.0f / 100.0f;
    default:
        return 1.0f;
    }
}

bool ComputeAttackEffectTransform(int nEffectId, const vexa::SVector4& from, int nTargetKind, int nTargetId,
                                  vexa::SMatrix44& out)
{
    if (!LocationStillExists(nTargetKind, nTargetId)) return false;
    const vexa::SVector4 target = GetLocationWorldPosition(nTargetKind, nTargetId);
    vexa::SVector4 direction = Difference(target, from);
    const float fDistance = Length(direction);
    if (fDistance == 0.0f) direction = {1.0f, 0.0f, 0.0f, 0.0f};
    const vexa::SVector4 anchor = ArrowAnchor(nEffectId, from, target);
    const float fScale = ArrowScale(nEffectId, fDistance, nTargetKind);
    out = OrientedTransform(Normalised(direction), fScale, anchor, IsAtOrigin(anchor));
    return true;
}

void ShowAttackArrows(BattleWorkPools& pools)
{
    IRulePresentation& presentation = GetRulePresentation();
    for (BattleAttackPair& pair : pools.Pairs()) {
        if (!pair.source) continue;
        const vexa::SVector4 from = GetLocationWorldPosition(pair.source->kind, pair.source->id);
        const vexa::SVector4 to = GetLocationWorldPosition(pair.target.kind, pair.target.id);
        if (IsAtOrigin(from) || IsAtOrigin(to) || SamePoint(from, to)) continue;
        if (pair.source->kind == kArmyUnit) {
            presentation.StartUnitAttackPose(pair.source->id, pair.target.kind, pair.target.id);
            pools.m_nArrowsShown = 1;
            continue;
        }
        const vexa::SVector4 direction = Difference(to, from);
        const vexa::SVector4 anchor = ArrowAnchor(tactics::kFootholdArrowEffect, from, to);
        const float fScale = ArrowScale(tactics::kFootholdArrowEffect, Length(direction), pair.target.kind);
        if (pair.arrowEffect != 0) presentation.ResetEffectHandle(pair.arrowEffect);
        pair.arrowEffect = presentation.PlayEffectOriented(tactics::kFootholdArrowEffect, anchor,
                                                           Normalised(direction), fScale, &pair);
        pair.arrowEffectId = pair.arrowEffect != 0 ? tactics::kFootholdArrowEffect : 0;
        if (pair.arrowEffect != 0) pools.m_nArrowsShown = 1;
    }
}

void FollowAttackArrows(BattleWorkPools& pools)
{
    IRulePresentation& presentation = GetRulePresentation();
    for (BattleAttackPair& pair : pools.Pairs()) {
        if (!pair.source || pair.arrowEffect == 0) continue;
        if (pair.arrowEffectId != 2 && pair.arrowEffectId != 3 && pair.arrowEffectId != 105) continue;
        const bool bBoth = LocationStillExists(pair.source->kind, pair.source->id) &&
                           LocationStillExists(pair.target.kind, pair.target.id);
        const vexa::SVector4 from = GetLocationWorldPosition(pair.source->kind, pair.source->id);
        const vexa::SVector4 to = GetLocationWorldPosition(pair.target.kind, pair.target.id);
        if (bBoth && !IsAtOrigin(from) && !IsAtOrigin(to) && !SamePoint(from, to)) {
            vexa::SMatrix44 transform{};
            if (ComputeAttackEffectTransform(pair.arrowEffectId, from, pair.target.kind, pair.target.id,
                                             transform)) {
                presentation.UpdateEffectTransform(pair.arrowEffect, transform);
                continue;
            }
        }
        presentation.ResetEffectHandle(pair.arrowEffect);
        pair.arrowEffect = 0;
        pair.arrowEffectId = 0;
    }
}

void ClearAttackArrows(BattleWorkPools& pools)
{
    IRulePresentation& presentation = GetRulePresentation();
    for (BattleAttackPair& pair : pools.Pairs()) {
        if (pair.arrowEffect == 0) continue;
        presentation.MarkEffectHandleForReset(pair.arrowEffect);
        pair.arrowEffect = 0;
        pair.arrowEffectId = 0;
    }
    if (CGorvData* const pRoot = GetGorvData()) {
        for (CArmyUnitData* const pUnit : pRoot->GetArmyUnitList()) {
            if (IsValidRecord(pUnit) && pUnit->GetVisual()) presentation.ResetUnitAttackPose(pUnit->GetId());
        }
    }
    pools.m_nArrowsShown = 0;
}

void BattleWorkPools::UpdateAttackArrows()
{
    if (GetRulePresentation().GetMapZoomLevel() > tactics::kFarthestArrowZoom) {
        ClearAttackArrows(*this);
    } else if (m_nArrowsShown != 0) {
        FollowAttackArrows(*this);
    } else {
        ShowAttackArrows(*this);
    }
}
