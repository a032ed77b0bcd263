#include "game/app/flow/ProgressRuleSteps.h"

#include "game/data/archive/WorldData.h"
#include "game/data/records/ArmyUnitData.h"
#include "game/data/records/FootholdData.h"
#include "game/data/records/MapData.h"
#include "game/data/records/PersonData.h"
#include "game/data/records/PersonalityData.h"
#include "game/data/world/GorvData.h"
#include "game/data/world/RuleHooks.h"
#include "game/map/GameSoundPlayer.h"
#include "game/rules/battle/AttackPairing.h"
#include "game/rules/battle/AttackResolution.h"
#include "game/rules/persons/PersonRelations.h"
#include "game/services/random/Random.h"

#include <algorithm>
#include <map>
#include <vector>

namespace {

constexpr int kHexCount = 48400;
constexpr int kKindCity = 5;
constexpr int kKindGate = 6;
constexpr int kKindObject = 11;
constexpr int kKindArmyUnit = 27;
constexpr int kNoAttackerKind = 255;
constexpr int kNoAttackerId = -1;
constexpr int kLastArmyUnitId = 500;
constexpr int kFirstGateFoothold = 51; // gate n is foothold n + 51
constexpr int kGateCount = 10;
constexpr int kCityLimit = 52;
constexpr int kLastObjectId = 3000;
// Effect kinds: 25 spares a unit's soldiers from hex conditions; 26 lowers
// the damage it takes by a percentage; 56 (from a lasting personality)
// triples the damage of a condition and halves that of the terrain.
constexpr int kEffectSparesSoldiers = 25;
constexpr int kEffectDamageReduction = 26;
constexpr int kEffectDamageScale = 56;
constexpr int kAttritionTerrain = 7;
constexpr int kAttritionImmunePersonality = 77;
constexpr int kAreaValueLoss = 10;
constexpr int kAreaValueMax = 1000;
constexpr int kSituationMusicFadeMs = 1000;

std::int32_t SeedByte()
{
    const CGorvData* const pRoot = GetGorvData();
    const CWorldData* const pWorld = pRoot ? pRoot->GetWorldState() : nullptr;
    return pWorld ? (pWorld->GetSeedValue() & 0xFF) : 0;
}

// The leader has a lasting personality with the damage-scale effect.
bool HasLastingDamageScale(const CArmyUnitData& unit)
{
    const CPersonalityData* const pPersonality = FindPersonalityWithEffect(unit.GetLeaderPerson(), kEffectDamageScale);
    return pPersonality && pPersonality->IsPermanent();
}

int LowerAreaValue(int nValue)
{
    return std::clamp(nValue - kAreaValueLoss, 0, kAreaValueMax);
}

void DamageHex(CGorvData& root, int nHexId, const CHexData& hex, std::int32_t nSeed,
               std::map<int, int>& unitTotals, std::map<int, int>& footholdTotals)
{
    int nKind = 0;
    int nId = 0;
    GetHexOccupant(&hex, nKind, nId);
    CArmyUnitData* pUnit = nullptr;
    CFootholdData* pFoothold = nullptr;
    CObjectData* pObject = nullptr;
    int nStrength = 0;
    int nWounded = 0;
    int nDivisor = 1;
    bool bSoldiers = true;
    if (nKind == kKindArmyUnit) {
        CArmyUnitData* const pCandidate = root.GetArmyUnit(nId > kLastArmyUnitId ? 0 : nId);
        if (IsValidRecord(pCandidate) && !root.IsMarkedForAnnihilation(pCandidate)) {
            pUnit = pCandidate;
            nStrength = pUnit->GetSoldiers();
            nWounded = pUnit->GetWoundedSoldiers();
            bSoldiers = !HasPersonalityEffectKind(pUnit->GetLeaderPerson(), kEffectSparesSoldiers);
        }
    } else if (nKind == kKindCity || nKind == kKindGate) {
        int nFootholdId = 0;
        if (nKind == kKindCity) nFootholdId = nId >= kCityLimit ? 0 : nId;
        else nFootholdId = nId >= 1 && nId <= kGateCount ? nId + kFirstGateFoothold : 0;
        CFootholdData* const pCandidate = root.FindFoothold(nFootholdId);
        // A foothold whose capture is queued is left to the capture.
        if (IsValidRecord(pCandidate) && !root.IsSecondRecordOfAnnihilation(pCandidate)) {
            pFoothold = pCandidate;
            nStrength = pFoothold->GetSoldiers();
            nWounded = pFoothold->GetWoundedSoldiers();
            pObject = pFoothold->GetObject();
            nDivisor = 5;
        }
    } else if (nKind == kKindObject) {
        pObject = root.GetObject(nId > kLastObjectId ? 0 : nId);
        // An object destroyed this turn takes no more damage.
        for (const CObjectData* const pDestroyed : root.GetDestroyedMapObjectList()) {
            if (pDestroyed == pObject) {
                pObject = nullptr;
                break;
            }
        }
    }

    // Soldiers.
    int nResult = 0;
    if ((pUnit || pFoothold) && bSoldiers && nStrength > 0) {
        const int a = RandomBelowSeeded(20, 1, nHexId, nSeed, 1, 0) + 10;
        const int b = static_cast<int>(50.0f * static_cast<float>(nStrength) / 10000.0f);
        int nDamage = std::max(a, b) / nDivisor;
        if (nDamage > 0) {
            if (pUnit) {
                EffectTable effects{};
                pUnit->CollectEffectValues(kEffectDamageReduction, effects, false);
                const int nValue = effects[kEffectDamageReduction];
                const int nReduction = nValue > 0 ? nValue * nDamage / 100 : 0;
                if (HasLastingDamageScale(*pUnit)) nDamage *= 3;
                nDamage -= nReduction;
            } else {
                nDamage = std::min(nDamage, pFoothold->GetSoldiers() - 1);
            }
        }
        // A damage that came to nothing (a city down to its last soldier, a
        // reduction above the damage) takes nothing.
        if (nDamage > 0) {
            nResult = ApplyAttackOnLocation(nKind, nId, nDamage, kNoAttackerKind, kNoAttackerId);
            nWounded = pUnit ? pUnit->GetWoundedSoldiers() : pFoothold->GetWoundedSoldiers();
            if (pUnit) unitTotals[pUnit->GetId()] += nDamage;
            else footholdTotals[pFoothold->GetFootholdId()] += nDamage;
        }
    }
    if (nResult == 0) {
        // Wounded.
        if ((pUnit || pFoothold) && nWounded > 0) {
            const int a = RandomBelowSeeded(20, 1, nHexId, nSeed, 2, 0) + 30;
            const int b = 100 * nWounded / 10000;
            const int nLoss = std::max(a, b) / nDivisor;
            if (nLoss > 0) {
                const int nLeft = std::max(nWounded - nLoss, 0);
                if (pUnit) pUnit->SetWoundedSoldiers(nLeft);
                else pFoothold->SetWoundedSoldiers(nLeft);
            }
        }
        // The map object.
        if (IsValidRecord(pObject) && pObject->GetDurability() > 0) {
            int nDamage = RandomBelowSeeded(5, 1, nHexId, nSeed, 3, 0) + 2;
            if (pFoothold) nDamage = std::min(nDamage, pObject->GetDurability() - 1);
            if (nDamage > 0) pObject->ApplyDamage(nDamage, nullptr);
        }
    }
    // The area.
    if (CAreaData* const pArea = hex.GetArea(); IsValidRecord(pArea)) {
        pArea->SetValue1(LowerAreaValue(pArea->GetValue1()));
        pArea->SetValue2(LowerAreaValue(pArea->GetValue2()));
        pArea->SetValue3(LowerAreaValue(pArea->GetValue3()));
    }
}

} // namespace

void ApplyHexConditionDamage()
{
    CGorvData* const pRoot = GetGorvData();
    if (!pRoot) return;
    const std::int32_t nSeed = SeedByte();
    // One action mark per unit and foothold, in id order.
    std::map<int, int> unitTotals;
    std::map<int, int> footholdTotals;
    for (int nHexId = 0; nHexId < kHexCount; ++nHexId) {
        const CHexData* const pHex = pRoot->GetHex(nHexId);
        if (!pHex || pHex->GetConditionTime() == 0) continue;
        DamageHex(*pRoot, nHexId, *pHex, nSeed, unitTotals, footholdTotals);
    }
    IRulePresentation& presentation = GetRulePresentation();
    for (const auto& [nUnitId, nTotal] : unitTotals) presentation.SetUnitActionLayoutMark(nUnitId, nTotal);
    for (const auto& [nFootholdId, nTotal] : footholdTotals) {
        presentation.SetFootholdActionLayoutMark(nFootholdId, nTotal);
    }
}

void ApplyTerrainAttrition()
{
    CGorvData* const pRoot = GetGorvData();
    if (!pRoot) return;
    std::vector<CArmyUnitData*> units;
    for (CArmyUnitData* const pUnit : pRoot->GetArmyUnitList()) {
        if (!IsValidRecord(pUnit) || pRoot->IsMarkedForAnnihilation(pUnit)) continue;
        if (!pUnit->IsOnTerrain(kAttritionTerrain)) continue;
        const CPersonData* const pLeader = pUnit->GetLeaderPerson();
        if (pLeader && pLeader->HasPersonality(kAttritionImmunePersonality)) continue;
        units.push_back(pUnit);
    }
    const std::int32_t nSeed = SeedByte();
    int nPrevious = 0;
    for (CArmyUnitData* const pUnit : units) {
        const int nHexId = pUnit->GetHexId();
        // The test reads the attack on the unit before (kept as the game
        // has it).
        if (nPrevious == 0 && pUnit->GetWoundedSoldiers() != 0) {
            const int nLoss = RandomBelowSeeded(100, nHexId, nSeed, 3, 0, 0) + 100;
            pUnit->SetWoundedSoldiers(std::max(pUnit->GetWoundedSoldiers() - nLoss, 0));
        }
        int nDamage = RandomBelowSeeded(100, 1, nHexId, nSeed, 5, 0) + 100;
        if (HasLastingDamageScale(*pUnit)) nDamage /= 2;
        nPrevious = ApplyAttackOnLocation(kKindArmyUnit, pUnit->GetId(), nDamage, kNoAttackerKind, kNoAttackerId);
        GetRulePresentation().SetUnitActionLayoutMark(pUnit->GetId(), nDamage);
    }
}

void PlaySituationMusic()
{
    GameSoundPlayer* const pPlayer = GetGameSoundPlayer();
    PlayForceMusic(pPlayer, SelectSituationMusic(pPlayer), 1, kSituationMusicFadeMs);
}

void RunProgressFlowSubStep(int nSubStep, int)
{
    switch (nSubStep) {
    case 1: PlaySituationMusic(); break;
    case 20: ApplyHexConditionDamage(); break;
    case 21: ApplyTerrainAttrition(); break;
    default: break;
    }
}
