#include "game/rules/persons/PersonExperience.h"

#include "game/data/records/ArmyUnitData.h"
#include "game/data/records/FootholdData.h"
#include "game/data/records/LogData.h"
#include "game/data/world/GorvData.h"
#include "game/data/world/GorvExpData.h"
#include "game/data/world/RuleHooks.h"
#include "game/rules/forces/ForceRules.h"
#include "game/rules/forces/FootholdValues.h"
#include "game/rules/persons/PersonRelations.h"
#include "game/rules/persons/PersonServices.h"
#include "game/services/messages/DataMessages.h"
#include "game/services/messages/MessageManager.h"
#include "game/services/messages/MessageParams.h"

#include <algorithm>
#include <string>

namespace {

constexpr int kMaxAbilityValue = 100;
constexpr long long kMaxExperience = 9'999'999;
constexpr int kExtraExperienceEffectKind = 75;
constexpr int kMeritEffectKind = 15;
constexpr int kConstructionOrderKind = 9;
using record_ids::kNoHex;
constexpr int kLogKindPersons = 0;

// The growth record for an ability value: entry v + 1 holds the experience
// at which an ability reaches v + 1; a value of 100 or more reads entry 0,
// which is never valid, so the climb ends there.
const CGrowthExpData* GrowthRecordFor(const CGorvExpData& table, int nValue)
{
    return table.GetGrowth(nValue < kMaxAbilityValue ? nValue + 1 : 0);
}

void AnnounceRise(const CPersonData& person, int nAbility, int nOld, int nNew)
{
    ClearMessageParams();
    SetMessageParamPerson(person.GetPersonId(), 0);
    SetMessageParamString(GetMessageText(kAbilityNameMessage + nAbility), 0);
    SetMessageParamNumbers(nNew, nNew - nOld, 0, 0, 0);
    GetRulePresentation().PlaySound(kAbilityRoseSound, kNoHex);
    ShowRuleMessage(kMessageAbilityRose);
    const char* const pszLine = FormatGameMessage(kMessageAbilityRoseLog);
    const std::string line = pszLine ? pszLine : "";
    const CGorvData* const pRoot = GetGorvData();
    const CFootholdData* const pHome = pRoot->FindFoothold(person.GetHomeFootholdId());
    const CWorldData* const pWorld = pRoot->GetWorldState();
    AddGameLogRecord(kLogKindPersons, person.GetDistrictId(), pHome ? pHome->GetHexId() : kNoHex, false,
                     pWorld ? pWorld->GetElapsedDays() : 0, line, "", person.GetPersonId(), false, true, false);
}

bool LeadsUnitInPlay(const CPersonData& person)
{
    const CArmyUnitData* const pUnit = person.GetArmyUnit(true);
    return IsValidRecord(pUnit) && !IsMarkedForAnnihilation(pUnit);
}

} // namespace

void GainAbilityExperience(CPersonData* pPerson, int nAbility, int nAmount)
{
    if (!IsValidRecord(pPerson) || nAbility < 0 || nAbility >= kAbilityCount) return;
    if (record_ids::IsSpecialForceId(pPerson->GetForceId())) return;
    const int nOld = pPerson->GetAbility(nAbility);
    if (nOld >= kMaxAbilityValue) return;

    const CForceData* const pForce = pPerson->GetForce();
    long long nGain = nAmount;
    if (IsValidRecord(pForce))
        nGain = nGain * (GetPolicyValueByCount(pForce, kPolicyRowExperience) + 100) / 100;
    const long long nEffect = GetPersonalityEffectValue(pPerson, kExtraExperienceEffectKind);
    const long long nCounter = std::clamp(
        static_cast<long long>(pPerson->GetAbilityExperience(nAbility)) + nEffect * nAmount / 100 + nGain, 0LL,
        kMaxExperience);
    pPerson->SetAbilityExperience(nAbility, static_cast<std::uint32_t>(nCounter));

    int nValue = nOld;
    if (const CGorvExpData* const pTable = GetExpData()) {
        const CGrowthExpData* pRecord = GrowthRecordFor(*pTable, nValue);
        while (IsValidExpRecord(pRecord) && pRecord->GetValue(nAbility) <= nCounter) {
            nValue = std::min(nValue + 1, kMaxAbilityValue);
            if (nValue >= kMaxAbilityValue) break;
            pRecord = GrowthRecordFor(*pTable, nValue);
        }
    }
    if (nValue == nOld) return;
    pPerson->SetAbility(nAbility, nValue);

    const CGorvData* const pRoot = GetGorvData();
    const CWorldData* const pWorld = pRoot->GetWorldState();
    const CForceData* const pPlayer = pWorld ? pWorld->GetPlayerForce() : nullptr;
    if (IsValidRecord(pForce) && pForce == pPlayer) AnnounceRise(*pPerson, nAbility, nOld, nValue);
}

void GainAbilityExperienceIfValid(CPersonData* pPerson, int /*nUnused*/, int nAbility, int nAmount)
{
    if (IsValidRecord(pPerson)) GainAbilityExperience(pPerson, nAbility, nAmount);
}

void GainUnitCommandExperience(CPersonData* pPerson, int nKind, int nAmount)
{
    if (!IsValidRecord(pPerson) || !LeadsUnitInPlay(*pPerson)) return;
    switch (nKind) {
    case 0:
    case 1: GainAbilityExperience(pPerson, 0, nAmount); break;
    case 2:
    case 4: GainAbilityExperience(pPerson, 0, 10); break;
    case 3: GainAbilityExperience(pPerson, 0, 50); break;
    case 5: GainAbilityExperience(pPerson, 1, 20); break;
    case 6: GainAbilityExperience(pPerson, 2, 20); break;
    default: break;
    }
}

void GainConstructionExperience(CPersonData* pPerson, const CObjectData* pObject)
{
    if (!IsValidRecord(pPerson) || !IsValidRecord(pObject)) return;
    const CArmyUnitData* const pUnit = pPerson->GetArmyUnit(true);
    if (!IsValidRecord(pUnit) || pUnit->GetOrderKind() != kConstructionOrderKind) return;
    if (pObject->IsConstructionCompleted()) GainAbilityExperience(pPerson, 3, 10);
}

void GainAreaWorkExperience(CPersonData* pPerson, int nKind, int nGain)
{
    if (!IsValidRecord(pPerson) || nKind < 0 || nKind > 5) return;
    int nAmount = 0;
    if (nGain > 0) nAmount = pPerson->IsEngaged() || pPerson->IsAwayFromHome() ? 1 : 2;
    static constexpr int kAbilityOfKind[] = {2, 3, 1, 0, 0, 1};
    GainAbilityExperience(pPerson, kAbilityOfKind[nKind], nAmount);
    if (nKind == 4) GainAbilityExperience(pPerson, 1, nAmount);
}

void GainCommandResultExperience(CPersonData* pPerson, int nKind, int nResult)
{
    if (!IsValidRecord(pPerson) || nResult < 1 || nResult > 4 || nKind < 2 || nKind > 14) return;
    const int nAmount = 10 + (nResult != 2 ? 50 : 0);
    const int nAbility = nKind == 2 ? 4 : nKind <= 9 ? 3 : 2;
    GainAbilityExperience(pPerson, nAbility, nAmount);
}

void GainDuelExperience(CPersonData* pPerson, bool bWon, const CPersonData* pOpponent)
{
    if (!IsValidRecord(pPerson) || !IsValidRecord(pOpponent)) return;
    int nAmount = 50;
    if (bWon) {
        nAmount += 100;
        const int nGap = pOpponent->GetEffectiveAbility(1) - pPerson->GetEffectiveAbility(1);
        if (nGap > 0) nAmount += std::min(50, 2 * nGap);
    }
    GainAbilityExperience(pPerson, 1, nAmount);
}

void GainCharmExperience(CPersonData* pPerson, int nAmount)
{
    if (!IsValidRecord(pPerson) || nAmount <= 0) return;
    if (IsValidRecord(pPerson->GetArmyUnit(true)) || GovernsArea(pPerson)) GainAbilityExperience(pPerson, 4, nAmount / 2);
}

std::uint32_t GetMerit(const CPersonData* pPerson)
{
    if (!IsValidRecord(pPerson)) return 0;
    const CGorvData* const pRoot = GetGorvData();
    int nHigh = 0;
    int nGood = 0;
    int nFull = 0;
    for (int n = 0; n < kAbilityCount; ++n) {
        const int nValue = pPerson->GetAbility(n);
        if (nValue >= 90) ++nHigh;
        if (nValue >= 70) ++nGood;
        if (nValue >= 100) ++nFull;
    }
    int nTactics = 0;
    for (int nSlot = 0; nSlot < CPersonData::kTacticsSlots; ++nSlot) {
        const CTacticsData* const pTactics = pRoot->GetTactics(pPerson->GetTacticsId(nSlot));
        if (IsValidRecord(pTactics) && pTactics->IsInIdRange31To130()) nTactics = 200;
    }
    int nGraded = 0;
    for (int nSlot = 0; nSlot < CPersonData::kPersonalitySlots; ++nSlot) {
        const int nId = pPerson->GetPersonalityId(nSlot);
        const CPersonalityData* const pPersonality = nId != 0 ? pRoot->GetPersonality(nId) : nullptr;
        if (IsValidRecord(pPersonality) && pPersonality->GetGrade() == 3) ++nGraded;
    }
    const CPolicyData* const pPolicy = GetPolicy(pPerson);
    const int nPolicy = pPolicy && pPolicy->HasFlag() ? 200 : 0;
    const int nSum =
        600 * nFull + nPolicy + 180 * nHigh + 20 * nGood + 100 * nGraded + nTactics + pPerson->GetTotalAbility(true);
    int nMerit = std::max(1000, nSum * 50 / 10);
    if (HasPersonalityEffectKind(pPerson, kMeritEffectKind)) nMerit += 3000;
    return static_cast<std::uint32_t>(nMerit);
}
