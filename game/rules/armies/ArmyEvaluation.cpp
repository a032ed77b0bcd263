#include "game/rules/armies/ArmyEvaluation.h"

#include "game/data/records/DistrictData.h"
#include "game/data/records/FootholdData.h"
#include "game/data/records/ForceData.h"
#include "game/data/records/MapData.h"
#include "game/data/records/PersonData.h"
#include "game/data/records/PersonalityData.h"
#include "game/data/records/PolicyData.h"
#include "game/data/world/GorvData.h"
#include "game/rules/forces/ForceRules.h"
#include "game/rules/map/HexGrid.h"
#include "game/rules/persons/PersonRelations.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr int kEffectKinds = static_cast<int>(std::tuple_size_v<EffectTable>);
constexpr int kMinSeniorAge = 60;
// Terrains on which formation 6 fights and moves half as well again.
constexpr int kFormation6 = 6;
constexpr int kSupportRings = 2;
constexpr int kMinSupportBond = 3;

bool IsEffectKind(int nKind)
{
    return nKind >= 0 && nKind < kEffectKinds;
}

// Adds both effects of the personality; effect kinds beyond the table
// (a damaged data file) are left out.
void AddEffects(const CPersonalityData& personality, EffectTable& table)
{
    for (int n = 0; n < 2; ++n) {
        const int nKind = personality.GetEffectKind(n);
        if (IsEffectKind(nKind)) table[static_cast<std::size_t>(nKind)] += personality.GetEffectAmount(n);
    }
}

void KeepOnly(int nKind, EffectTable& table)
{
    if (nKind == 0) return;
    const std::int32_t nValue = IsEffectKind(nKind) ? table[static_cast<std::size_t>(nKind)] : 0;
    table.fill(0);
    if (IsEffectKind(nKind)) table[static_cast<std::size_t>(nKind)] = nValue;
}

bool IsFormation6Terrain(int nTerrainId)
{
    return nTerrainId == 5 || nTerrainId == 6 || (nTerrainId >= 8 && nTerrainId <= 11);
}

// 150 / 100 for formation 6 on the unit's hex of terrain 5, 6 or 8..11.
float Formation6TerrainFactor(const CArmyUnitData& unit, const CFormationData* pFormation)
{
    if (!IsValidRecord(pFormation) || pFormation->GetId() != kFormation6) return 1.0f;
    if (unit.GetHexId() > record_ids::kMaxHex) return 1.0f;
    const CHexData* const pHex = unit.GetRecordHex();
    if (!IsValidRecord(pHex) || !IsFormation6Terrain(pHex->GetTerrainId())) return 1.0f;
    return 150.0f / 100.0f;
}

const CPersonData* ValidPerson(const CPersonData* pPerson)
{
    return IsValidRecord(pPerson) ? pPerson : nullptr;
}

bool IsCityFoothold(const CFootholdData& foothold)
{
    return foothold.GetFootholdId() <= record_ids::kMaxCity;
}

bool IsGateFoothold(const CFootholdData& foothold)
{
    const int nId = foothold.GetFootholdId();
    return nId >= record_ids::kFirstGateFootholdId && nId <= record_ids::kMaxFootholdId;
}

// The effect sum of a rating: the senior bonus and entries k and 19 for a
// fighting unit, entry 94 alone for the movement power of a transport unit,
// else 0.
int EffectSum(const CArmyUnitData& unit, int nKind, bool bIncludeTemporary)
{
    const bool bPermanentOnly = !bIncludeTemporary;
    if (unit.GetUnitKind() == CArmyUnitData::kFightingUnit) {
        EffectTable table{};
        unit.CollectEffectValues(0, table, bPermanentOnly);
        return unit.ComputeSeniorLeaderBonus(bPermanentOnly) + table[static_cast<std::size_t>(nKind)] +
               table[effect_kinds::kAllRatings];
    }
    if (unit.GetUnitKind() == CArmyUnitData::kTransportUnit && nKind == effect_kinds::kMobility) {
        EffectTable table{};
        unit.CollectEffectValues(effect_kinds::kTransportMobility, table, bPermanentOnly);
        return table[effect_kinds::kTransportMobility];
    }
    return 0;
}

// The aptitude the fighting ratings use: 100 in formations 19 and 20.
int FightingAptitude(const CArmyUnitData& unit)
{
    const int nFormation = unit.GetFormationId();
    return nFormation == 19 || nFormation == 20 ? 100 : unit.GetFormationAptitude();
}

// The parameters of one fighting rating.
struct SRating {
    int m_nParam;         // formation parameter byte
    int m_nEffectKind;    // effect sum kind
    int m_nStep;          // per-cent step of the effect sum and the modifier
    int m_nModifierLevel; // modifier level slot
    float m_fFoothold;    // f of a city or gate
};

constexpr SRating kAttackOnUnits{CFormationData::kParamAttackOnUnits, effect_kinds::kAttackOnUnits, 1, 1,
                                 15.0f};
constexpr SRating kAttackOnFootholds{CFormationData::kParamAttackOnFootholds,
                                     effect_kinds::kAttackOnFootholds, 5, 2, 1.0f};
constexpr SRating kDefence{CFormationData::kParamDefence, effect_kinds::kDefence, 5, 3, 7.0f};

// f x x x (10 / 100) x e x g of the one side given; bRated tells whether
// exactly one side was.
// bUnit: the unit counts as a side (a valid unit, or a temporary one).
float RateSideOf(const SRating& rating, float fBase, bool bUnit, const CArmyUnitData* pUnit,
                 const CFootholdData* pFoothold, const CFormationData* pFormation, bool bIncludeTemporary,
                 bool& bRated)
{
    const bool bFoothold = IsValidRecord(pFoothold);
    bRated = bUnit != bFoothold;
    if (!bRated) return 0.0f;
    float f = 0.0f;
    float e = 1.0f;
    float g = 1.0f;
    if (bUnit) {
        if (IsValidRecord(pFormation)) {
            f = static_cast<float>(pFormation->GetParam(rating.m_nParam) * FightingAptitude(*pUnit)) / 100.0f;
        }
        const int c = EffectSum(*pUnit, rating.m_nEffectKind, bIncludeTemporary);
        e = static_cast<float>(rating.m_nStep * c) / 100.0f + 1.0f;
        if (bIncludeTemporary) {
            g = static_cast<float>(pUnit->GetModifierLevel(rating.m_nModifierLevel) * rating.m_nStep) /
                    100.0f +
                1.0f;
        }
    } else if (IsCityFoothold(*pFoothold) || IsGateFoothold(*pFoothold)) {
        f = rating.m_fFoothold;
    }
    return f * fBase * (10.0f / 100.0f) * e * g;
}

float RateSide(const SRating& rating, float fBase, const CArmyUnitData* pUnit, const CFootholdData* pFoothold,
               const CFormationData* pFormation, bool bIncludeTemporary, bool& bRated)
{
    return RateSideOf(rating, fBase, IsValidRecord(pUnit), pUnit, pFoothold, pFormation, bIncludeTemporary, bRated);
}

} // namespace

// --- Effect tables ---

void CArmyUnitData::CollectEffectValues(int nKind, EffectTable& table, bool bPermanentOnly) const
{
    table.fill(0);
    const CGorvData* const pRoot = GetGorvData();
    if (!pRoot || !IsValid()) return;
    if (!bPermanentOnly) {
        for (int nSlot = 0; nSlot < kMemberSlots; ++nSlot) {
            const CPersonalityData* const pPersonality = pRoot->GetPersonality(GetMemberPersonality(nSlot));
            if (IsValidRecord(pPersonality)) AddEffects(*pPersonality, table);
        }
    }
    if (const CPersonData* const pLeader = FindLeader()) {
        for (int nSlot = 0; nSlot < CPersonData::kPersonalitySlots; ++nSlot) {
            const CPersonalityData* const pPersonality =
                pRoot->GetPersonality(pLeader->GetPersonalityId(nSlot));
            if (!IsValidRecord(pPersonality)) continue;
            if (pPersonality->IsPermanent() || (!bPermanentOnly && pLeader->IsPersonalityEnabled(nSlot))) {
                AddEffects(*pPersonality, table);
            }
        }
    }
    KeepOnly(nKind, table);
}

void CollectPersonalityEffectValues(const CPersonData* pPerson, int nKind, EffectTable& table,
                                    bool bPermanentOnly)
{
    table.fill(0);
    const CGorvData* const pRoot = GetGorvData();
    if (!pRoot || !IsValidRecord(pPerson)) return;
    if (nKind != 0) {
        if (IsEffectKind(nKind))
            table[static_cast<std::size_t>(nKind)] = GetPersonalityEffectValue(pPerson, nKind);
        return;
    }
    for (int nSlot = 0; nSlot < CPersonData::kPersonalitySlots; ++nSlot) {
        const CPersonalityData* const pPersonality = pRoot->GetPersonality(pPerson->GetPersonalityId(nSlot));
        if (!IsValidRecord(pPersonality)) continue;
        if (!bPermanentOnly || pPersonality->IsPermanent()) AddEffects(*pPersonality, table);
    }
}

int CPersonData::ScalePersonalityEffect(int nKind, int nFactor) const
{
    if (!IsValid()) return 0;
    return nFactor * GetPersonalityEffectValue(this, nKind);
}

int CArmyUnitData::ComputeSeniorLeaderBonus(bool bPermanentOnly) const
{
    const CPersonData* const pLeader = GetValidLeader();
    if (!IsValid() || !pLeader) return 0;
    const int nAge = pLeader->GetAge();
    if (nAge < kMinSeniorAge) return 0;
    EffectTable table{};
    CollectEffectValues(effect_kinds::kSeniorLeader, table, bPermanentOnly);
    const int nValue = table[effect_kinds::kSeniorLeader];
    if (nValue == 0) return 0;
    const int nStep = nAge < 65 ? 1 : nAge < 70 ? 2 : nAge < 80 ? 3 : nAge < 90 ? 4 : 5;
    return nValue + nStep;
}

// --- Base combat value ---

float ComputeAreaControlFactor(const CHexData* pHex, int nForceId, int& nPercentSum)
{
    const CGorvData* const pRoot = GetGorvData();
    if (!pRoot || !IsValidRecord(pHex)) return 0.0f;
    if (nForceId < 1 || nForceId > record_ids::kMaxForce) return 0.0f;
    // The truncated control percentage of an area the force controls. The
    // data should never hold a controlled area whose full value is 0; such
    // an area adds nothing rather than dividing by zero.
    const auto percent = [nForceId](const CAreaData& area) {
        if (area.GetControlForceId() != nForceId || area.GetControlMax() == 0) return 0;
        return static_cast<int>(static_cast<float>(area.GetControlValue()) /
                                static_cast<float>(area.GetControlMax()) * 100.0f);
    };
    int s = 0;
    const CAreaData* const pArea = pRoot->GetArea(pHex->GetAreaId());
    if (IsValidRecord(pArea)) {
        s += percent(*pArea);
        for (int nSlot = 0; nSlot < CAreaData::kNeighbourCount; ++nSlot) {
            const CAreaData* const pNeighbour = pRoot->GetArea(pArea->GetNeighbour(nSlot));
            if (!IsValidRecord(pNeighbour) || (pArea->GetNeighbourMask() & (1 << nSlot)) == 0) continue;
            s += percent(*pNeighbour);
        }
    }
    nPercentSum = s;
    return 4.0f / 100.0f * static_cast<float>(s) / 100.0f + 1.0f;
}

int CArmyUnitData::CollectSupportingUnits(qlib::ptr_list<CArmyUnitData*>& list) const
{
    list.ClearSharedList();
    const CPersonData* const pLeader = GetValidLeader();
    if (!IsValid() || !pLeader) return 0;
    for (int nSlot = 0; nSlot < kGaugeSlots; ++nSlot) {
        if (GetGauge(nSlot) != 0) return 0;
    }
    qlib::ptr_list<CArmyUnitData*> candidates;
    CollectArmyUnitsInRange(kSupportRings, candidates);
    for (CArmyUnitData* const pCandidate : candidates) {
        const CPersonData* const pOther = pCandidate->GetValidLeader();
        if (!pOther || IsArmyUnitGarrisoned(pCandidate) || IsMarkedForAnnihilation(pCandidate)) continue;
        if (pOther->GetDistrictId() != pLeader->GetDistrictId()) continue;
        bool bGauge = false;
        for (int nSlot = 0; nSlot < kGaugeSlots; ++nSlot) bGauge = bGauge || pCandidate->GetGauge(nSlot) != 0;
        if (bGauge || GetPersonBondLevel(pLeader, pOther) < kMinSupportBond) continue;
        list.AppendToSharedList(pCandidate);
    }
    return static_cast<int>(list.Size());
}

namespace {

// The base value of the unit's side when bUnit is set, else the foothold's.
float CombatBaseOfSide(bool bUnit, const CArmyUnitData* pUnit, const CFootholdData* pFoothold, int nSplits,
                       bool bIncludeTemporary)
{
    const CGorvData* const pRoot = GetGorvData();
    if (!pRoot || (!bUnit && !IsValidRecord(pFoothold))) return 0.0f;
    // Callers pass at least one split; a smaller count is read as one
    // rather than dividing by zero.
    nSplits = std::max(nSplits, 1);

    const CPersonData* pCommander = nullptr;
    int nForceId = 0;
    int nSoldiers = 0;
    int nMorale = 0;
    int nStatus = 0;
    const CHexData* pFieldHex = nullptr;
    if (bUnit) {
        pCommander = ValidPerson(pUnit->GetLeaderPerson());
        nForceId = pUnit->GetForceId();
        nSoldiers = pUnit->GetSoldiers();
        nMorale = pUnit->GetMorale();
        nStatus = pUnit->GetGauge(0);
        pFieldHex = pRoot->GetHex(pUnit->GetSnapshotHexId());
    } else {
        pCommander = ValidPerson(pFoothold->GetGovernor());
        nForceId = pFoothold->GetForceId();
        nSoldiers = pFoothold->GetSoldiers();
        nMorale = pFoothold->GetMorale() & 0xFF;
        nStatus = pFoothold->GetStatus(0);
        pFieldHex = pFoothold->GetHex();
    }

    const int L = pCommander ? pCommander->GetEffectiveAbility(0) : 0;
    const int t = 4 * L / 3;
    const int nCap = static_cast<int>(static_cast<double>(t) * static_cast<double>(t));
    const int n = nCap < nSoldiers ? nCap : nSoldiers;
    const int q = n / nSplits;
    float G = static_cast<float>(std::sqrt(static_cast<double>(q)) / 6.0);
    G = G + static_cast<float>(4 * L);
    G = G + 250.0f;
    const float w = bIncludeTemporary && nStatus != 0 ? 8.0f / 10.0f : 10.0f / 10.0f;
    const float E = 10.0f / static_cast<float>(nSplits + 9);
    const float F = static_cast<float>(nMorale + 400) / 500.0f;
    float H = 1.0f;
    if (bIncludeTemporary && IsValidRecord(pFieldHex)) {
        int nPercentSum = 0;
        H = ComputeAreaControlFactor(pFieldHex, nForceId, nPercentSum);
    }
    float J = 1.0f;
    float K = 1.0f;
    if (bUnit) {
        J = Formation6TerrainFactor(*pUnit, pUnit->GetFormation());
        if (bIncludeTemporary) {
            qlib::ptr_list<CArmyUnitData*> supporters;
            const int m = pUnit->CollectSupportingUnits(supporters);
            K = static_cast<float>(10 * m) / 100.0f + 1.0f;
        }
    }
    return w * G * E * F * H * J * K;
}

} // namespace

float EvaluateCombatBase(const CArmyUnitData* pUnit, const CFootholdData* pFoothold, int nSplits,
                         bool bIncludeTemporary)
{
    return CombatBaseOfSide(IsValidRecord(pUnit), pUnit, pFoothold, nSplits, bIncludeTemporary);
}

float EvaluateTemporaryArmyUnit(const CArmyUnitData& unit, int nSplits, bool bIncludeTemporary)
{
    const bool bSide = unit.GetUnitKind() != 0 && unit.GetLeader() != 0;
    return bSide ? CombatBaseOfSide(true, &unit, nullptr, nSplits, bIncludeTemporary) : 0.0f;
}

// --- Ratings ---

namespace {
// The mobility and the siege power of a unit that counts as a side.
float MobilityOf(const CArmyUnitData& unit, const CFormationData* pFormation, bool bIncludeTemporary);
float SiegeOf(const CArmyUnitData& unit, const CFormationData* pFormation, bool bIncludeTemporary);
} // namespace

float EvaluateArmyUnitMobility(const CArmyUnitData* pUnit, const CFormationData* pFormation,
                               bool bIncludeTemporary)
{
    if (!IsValidRecord(pUnit)) return 0.0f;
    return MobilityOf(*pUnit, pFormation, bIncludeTemporary);
}

namespace {

float MobilityOf(const CArmyUnitData& unit, const CFormationData* pFormation, bool bIncludeTemporary)
{
    const CArmyUnitData* const pUnit = &unit;
    const CGorvData* const pRoot = GetGorvData();
    if (!pRoot) return 0.0f;
    float a = 0.0f;
    if (IsValidRecord(pFormation)) {
        a = static_cast<float>(pUnit->GetFormationAptitude() *
                               pFormation->GetParam(CFormationData::kParamMobility)) /
            100.0f;
    }
    const int c = EffectSum(*pUnit, effect_kinds::kMobility, bIncludeTemporary);
    const float f1 = static_cast<float>(5 * c) / 100.0f + 1.0f;
    float f2 = 1.0f;
    if (bIncludeTemporary) f2 = static_cast<float>(pUnit->GetModifierLevel(0) * 5) / 100.0f + 1.0f;
    float f3 = 1.0f;
    const CTerrainData* const pPlain = pRoot->GetTerrain(1);
    if (IsValidRecord(pPlain) && pPlain->GetMoveCost() != 0) {
        f3 = 240.0f / static_cast<float>(pPlain->GetMoveCost());
    }
    const float f4 = Formation6TerrainFactor(*pUnit, pFormation);
    return f1 * a * f2 * f3 * f4;
}

} // namespace

float EvaluateAttackOnUnits(float fBase, const CArmyUnitData* pUnit, const CFootholdData* pFoothold,
                            const CFormationData* pFormation, bool bIncludeTemporary)
{
    bool bRated = false;
    return RateSide(kAttackOnUnits, fBase, pUnit, pFoothold, pFormation, bIncludeTemporary, bRated);
}

float EvaluateAttackOnFootholds(float fBase, const CArmyUnitData* pUnit, const CFootholdData* pFoothold,
                                const CFormationData* pFormation, bool bIncludeTemporary)
{
    bool bRated = false;
    return RateSide(kAttackOnFootholds, fBase, pUnit, pFoothold, pFormation, bIncludeTemporary, bRated);
}

float EvaluateDefenceValue(float fBase, const CArmyUnitData* pUnit, const CFootholdData* pFoothold,
                           const CFormationData* pFormation, bool bIncludeTemporary)
{
    bool bRated = false;
    const float fValue = RateSide(kDefence, fBase, pUnit, pFoothold, pFormation, bIncludeTemporary, bRated);
    if (!bRated) return 0.0f;
    // Exactly one side was rated: the foothold when it is valid, else the
    // unit.
    const float h =
        IsValidRecord(pFoothold) ? static_cast<float>(15 * pFoothold->GetObjectParam()) / 100.0f : 1.0f;
    return fValue + h;
}

float EvaluateSiegePower(const CArmyUnitData* pUnit, const CFormationData* pFormation, bool bIncludeTemporary)
{
    if (!IsValidRecord(pUnit)) return 0.0f;
    return SiegeOf(*pUnit, pFormation, bIncludeTemporary);
}

namespace {

float SiegeOf(const CArmyUnitData& unit, const CFormationData* pFormation, bool bIncludeTemporary)
{
    const CArmyUnitData* const pUnit = &unit;
    if (!IsValidRecord(pUnit->GetLeaderPerson())) return 0.0f;
    const int L = pUnit->GetLeaderEffectiveAbility(0);
    float f = 0.0f;
    if (IsValidRecord(pFormation)) {
        f = static_cast<float>(pFormation->GetParam(CFormationData::kParamSiege) * FightingAptitude(*pUnit)) /
            100.0f;
    }
    const int c = EffectSum(*pUnit, effect_kinds::kSiege, bIncludeTemporary);
    const float e = static_cast<float>(5 * c) / 100.0f + 1.0f;
    float g = 1.0f;
    if (bIncludeTemporary) g = static_cast<float>(pUnit->GetModifierLevel(4) * 5) / 100.0f + 1.0f;
    const float fValue = static_cast<float>(L) * f / 100.0f *
                         static_cast<float>(pUnit->GetSoldiers() + 20000) / 10000.0f * e * g;
    return std::max(fValue, 1.0f);
}

} // namespace

float EvaluateTemporaryArmyUnitRating(const CArmyUnitData& unit, ETemporaryRating rating, float fBase,
                                      const CFormationData* pFormation, bool bIncludeTemporary)
{
    if (unit.GetUnitKind() == 0 || unit.GetLeader() == 0) return 0.0f;
    bool bRated = false;
    switch (rating) {
    case ETemporaryRating::Mobility: return MobilityOf(unit, pFormation, bIncludeTemporary);
    case ETemporaryRating::AttackOnUnits:
        return RateSideOf(kAttackOnUnits, fBase, true, &unit, nullptr, pFormation, bIncludeTemporary, bRated);
    case ETemporaryRating::AttackOnFootholds:
        return RateSideOf(kAttackOnFootholds, fBase, true, &unit, nullptr, pFormation, bIncludeTemporary, bRated);
    case ETemporaryRating::Defence:
        // The additive term of a unit side.
        return RateSideOf(kDefence, fBase, true, &unit, nullptr, pFormation, bIncludeTemporary, bRated) + 1.0f;
    case ETemporaryRating::Siege: return SiegeOf(unit, pFormation, bIncludeTemporary);
    }
    return 0.0f;
}

namespace {

void FillParameters(SArmyUnitParameters& parameters, const CArmyUnitData* pUnit,
                    const CFormationData* pFormation, bool bIncludeTemporary)
{
    const float fBase = EvaluateCombatBase(pUnit, nullptr, 1, bIncludeTemporary);
    parameters.m_nAttackOnUnits = static_cast<std::int32_t>(
        EvaluateAttackOnUnits(fBase, pUnit, nullptr, pFormation, bIncludeTemporary));
    parameters.m_nAttackOnFootholds = static_cast<std::int32_t>(
        EvaluateAttackOnFootholds(fBase, pUnit, nullptr, pFormation, bIncludeTemporary));
    parameters.m_nSiege = static_cast<std::int32_t>(EvaluateSiegePower(pUnit, pFormation, bIncludeTemporary));
    parameters.m_nMobility =
        static_cast<std::int32_t>(EvaluateArmyUnitMobility(pUnit, pFormation, bIncludeTemporary));
    parameters.m_nDefence =
        static_cast<std::int32_t>(EvaluateDefenceValue(fBase, pUnit, nullptr, pFormation, bIncludeTemporary));
}

} // namespace

void FillArmyUnitParameters(SArmyUnitParameters& parameters, const CArmyUnitData* pUnit,
                            const CFormationData* pFormation)
{
    FillParameters(parameters, pUnit, pFormation, true);
}

void FillArmyUnitParametersBase(SArmyUnitParameters& parameters, const CArmyUnitData* pUnit,
                                const CFormationData* pFormation)
{
    FillParameters(parameters, pUnit, pFormation, false);
}

// --- Formation tier, thresholds, departure limit, aptitude ---

namespace {

// t1 and t2 of the formation, less truncate(t x effect 14 / 100).
void DiscountedThresholds(const CPersonData& person, const CFormationData& formation, int& nFirst,
                          int& nSecond)
{
    const float x =
        static_cast<float>(GetPersonalityEffectValue(&person, effect_kinds::kThresholdDiscount)) / 100.0f;
    const auto discounted = [x](int nHundreds) {
        const int t = nHundreds * 100;
        return t - static_cast<int>(static_cast<float>(t) * x);
    };
    nFirst = discounted(formation.GetParam(CFormationData::kParamFirstThreshold));
    nSecond = discounted(formation.GetParam(CFormationData::kParamSecondThreshold));
}

} // namespace

int CArmyUnitData::GetFormationTier() const
{
    constexpr int kNoTier = 2;
    const CFormationData* const pFormation = GetFormation();
    const CPersonData* const pLeader = GetValidLeader();
    if (!IsValid() || !IsValidRecord(pFormation) || !pLeader) return kNoTier;
    int t1 = 0;
    int t2 = 0;
    DiscountedThresholds(*pLeader, *pFormation, t1, t2);
    if (t2 > 0 && GetSoldiers() >= t2) return 1;
    if (t1 > 0 && GetSoldiers() >= t1) return 0;
    return kNoTier;
}

void ComputeFormationSoldierThresholds(const CPersonData* pPerson, const CFormationData* pFormation,
                                       int& nFirst, int& nSecond)
{
    if (!IsValidRecord(pPerson) || !IsValidRecord(pFormation)) return;
    DiscountedThresholds(*pPerson, *pFormation, nFirst, nSecond);
}

int CDistrictData::ComputeDepartureLimit() const
{
    const CGorvData* const pRoot = GetGorvData();
    const CPersonData* const pHead = pRoot ? ValidPerson(pRoot->FindPerson(GetHead())) : nullptr;
    const int a = pHead ? pHead->GetEffectiveAbility(3) : 0;
    return std::clamp(2 * a, 50, 200);
}

int CArmyUnitData::GetFormationAptitude() const
{
    constexpr int kNeutral = 100;
    if (!IsValid()) return kNeutral;
    const CForceData* const pForce = GetForce();
    if (!IsValidRecord(pForce) || record_ids::IsSpecialForceId(pForce->GetId())) return kNeutral;
    // The policy row of each formation group (every row weighs 1):
    // formations 1..7 their own rows, 8..10 row 8, 11..13 row 9, 19..20
    // row 12; 14..18 have none.
    const int nFormation = GetFormationId();
    int nRow = 0;
    if (nFormation >= 1 && nFormation <= 7)
        nRow = nFormation;
    else if (nFormation >= 8 && nFormation <= 10)
        nRow = 8;
    else if (nFormation >= 11 && nFormation <= 13)
        nRow = 9;
    else if (nFormation == 19 || nFormation == 20)
        nRow = 12;
    if (nRow == 0) return kNeutral;
    return kNeutral + GetPolicyValueByCount(pForce, nRow);
}
