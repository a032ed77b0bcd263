// Recovery of wounded soldiers in footholds and of persons' stamina.

#include "game/rules/persons/Recovery.h"

#include "game/data/records/ArmyUnitData.h"
#include "game/data/records/FootholdData.h"
#include "game/data/records/ForceData.h"
#include "game/data/records/PersonData.h"
#include "game/data/world/GorvData.h"
#include "game/data/world/RelationIterators.h"
#include "game/rules/persons/PersonRelations.h"
#include "game/services/random/Random.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr int kWoundedRecoveryEffect = 44;
constexpr int kFullStamina = 100;
constexpr int kMinStaminaRate = 5;
constexpr int kMaxStaminaRate = 30;
constexpr int kNewSoldierMoraleBase = 40;

int g_nWoundedRecoveryOption = 0;

// The personality effect of kind 44 of the first person at home in the
// foothold who has one (0 when nobody has).
int GetWoundedRecoveryEffect(const CFootholdData& foothold)
{
    for (const CPersonData* const pPerson : CFootholdPersonIterator::RangeOf(foothold, 0)) {
        if (!pPerson || pPerson->IsAwayFromHome()) continue;
        const int nValue = GetPersonalityEffectValue(pPerson, kWoundedRecoveryEffect);
        if (nValue != 0) return nValue;
    }
    return 0;
}

} // namespace

int GetWoundedRecoveryBaseRate(int nOption)
{
    switch (nOption) {
    case 0:
    case 1:
        return 10;
    case 2:
        return 15;
    default:
        return 0;
    }
}

int GetWoundedRecoveryOption()
{
    return g_nWoundedRecoveryOption;
}

void SetWoundedRecoveryOption(int nOption)
{
    g_nWoundedRecoveryOption = nOption;
}

int GetStaminaCap(int nWoundState)
{
    switch (nWoundState) {
    case 0:
        return 100;
    case 1:
        return 80;
    case 2:
        return 50;
    default:
        return 30;
    }
}

int GetStaminaRate(const CPersonData& person)
{
    return std::clamp(person.GetEffectiveAbility(1) / 3, kMinStaminaRate, kMaxStaminaRate);
}

bool CPersonData::RecoverStamina()
{
    const int nCap = GetStaminaCap(GetWoundState());
    SetStamina(std::min(nCap, GetStamina() + GetStaminaRate(*this)));
    return true;
}

bool RunStaminaRecoveryStep()
{
    CGorvData* const pRoot = GetGorvData();
    if (!pRoot) return true;
    for (CPersonData* const pPerson : pRoot->GetPersonList()) {
        if (IsValidRecord(pPerson) && pPerson->GetStamina() < kFullStamina) pPerson->RecoverStamina();
    }
    return true;
}

bool CFootholdData::CanRecoverWounded() const
{
    if (!IsValid() || GetSoldiers() >= GetSoldierCap() || GetWoundedSoldiers() <= 0 || IsEnemyNear())
        return false;
    for (const CArmyUnitData* const pUnit : CFootholdArmyUnitIterator::RangeOf(*this)) {
        if (pUnit && pUnit->GetSoldiers() > 0) return false;
    }
    return true;
}

void CFootholdData::RecoverWounded()
{
    const int nWounded = GetWoundedSoldiers();
    const int nRate = GetWoundedRecoveryBaseRate(GetWoundedRecoveryOption());
    const int nShare = std::min(nRate * (nWounded / 5000 + 20) / 20, nWounded);
    const int nEffect = GetWoundedRecoveryEffect(*this);
    int nBonus = nEffect * nShare / 100;
    if (nEffect > 0) nBonus = std::max(nBonus, 1);
    if (nEffect < 0) nBonus = std::min(nBonus, -1);
    const int nAmount = std::min(nShare + nBonus, nWounded);

    const int nCap = GetSoldierCap();
    const int nSoldiers = GetSoldiers();
    if (nSoldiers < nCap && nAmount > 0) {
        const CPersonData* const pGovernor = GetGovernor();
        const int nCharm = IsValidRecord(pGovernor) ? 10 * pGovernor->GetEffectiveAbility(4) : 0;
        const int nLevel = IntegerSquareRoot(nCharm) + kNewSoldierMoraleBase;
        const int nMorale = GetMorale() & 0xFF;
        const double fBlend =
            (static_cast<double>(nAmount) * nLevel + static_cast<double>(nMorale) * nSoldiers) /
            (nAmount + nSoldiers);
        // Clamped to the owner's force limit (100 for an ownerless one).
        SetLimitedValue(static_cast<int>(std::lround(fBlend)));
    }
    SetSoldiers(std::min(nSoldiers + nAmount, nCap));
    // Wounded who do not fit under the cap are lost.
    SetWoundedSoldiers(std::clamp(nWounded - nAmount, 0, std::max(nCap, 0)));
}

void RunWoundedRecoveryStep()
{
    CGorvData* const pRoot = GetGorvData();
    if (!pRoot) return;
    for (CFootholdData* const pFoothold : pRoot->GetFootholdList()) {
        if (pFoothold && pFoothold->CanRecoverWounded()) pFoothold->RecoverWounded();
    }
}
