#include "game/rules/forces/ForceRules.h"

#include "game/data/records/ArmyUnitData.h"
#include "game/data/records/ForceData.h"
#include "game/data/records/ForcePolicyData.h"
#include "game/data/world/GorvData.h"
#include "game/rules/persons/PersonRelations.h"

#include <algorithm>

namespace {

constexpr int kMaxPolicyLevel = 10;
constexpr int kMaxPolicyRow = 100;
constexpr int kFormationWeight = 1;

// The policy row of formations 1..20; 0 for none.
constexpr int kFormationRows[] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 8, 8, 9, 9, 9, 0, 0, 0, 0, 0, 12, 12};

bool IsRegularForce(const CForceData* pForce)
{
    return IsValidRecord(pForce) && !record_ids::IsSpecialForceId(pForce->GetId());
}

} // namespace

void AddPolicyLevels(const CPersonData* pPerson, const qlib::ptr_list<CForcePolicyData*>& entries)
{
    const CGorvData* const pRoot = GetGorvData();
    if (!pRoot || !pPerson) return;
    const CPolicyData* const pPolicy = pRoot->GetPolicy(pPerson->GetPolicyId());
    if (!IsValidRecord(pPolicy)) return;
    for (int nSlot = 0; nSlot < CPolicyData::kEffectSlots; ++nSlot) {
        const int nRow = pPolicy->GetEffect(nSlot);
        if (nRow < 1 || nRow > kMaxPolicyRow) continue;
        for (CForcePolicyData* const pEntry : entries) {
            if (pEntry && pEntry->GetEffectId() == nRow)
                pEntry->SetValue(std::min(pEntry->GetLevel() + pPerson->GetPolicyBonus(), kMaxPolicyLevel));
        }
    }
}

void MarkLeaderPolicies(const CForceData* pForce, const qlib::ptr_list<CForcePolicyData*>& entries)
{
    if (!IsValidRecord(pForce)) return;
    for (CForcePolicyData* const pEntry : entries) {
        if (pEntry) pEntry->SetValue(0);
    }
    AddPolicyLevels(FindValidPerson(pForce->GetRulerWord()), entries);
    if (pForce->GetStrategistCounter() == 0) AddPolicyLevels(FindValidPerson(pForce->GetStrategist()), entries);
    for (int nGroup = 0; nGroup < CForceData::kGroupCount; ++nGroup) {
        for (int nSlot = 0; nSlot < CForceData::kGroupSlots; ++nSlot) {
            if (pForce->GetGroupMemberDelay(nGroup, nSlot) != 0) continue;
            AddPolicyLevels(FindValidPerson(pForce->GetGroupPerson(nGroup, nSlot)), entries);
        }
    }
}

int GetPolicyLevel(const CForceData* pForce, int nRow)
{
    if (!IsValidRecord(pForce)) return 0;
    CForcePolicyData entry;
    entry.SetFieldAtC(nRow);
    qlib::ptr_list<CForcePolicyData*> entries;
    entries.AppendToSharedList(&entry);
    MarkLeaderPolicies(pForce, entries);
    return entry.GetLevel();
}

int CForceData::GetPolicyEffectValue(int nRow) const
{
    return GetPolicyLevel(this, nRow);
}

int GetPolicyValueByCount(const CForceData* pForce, int nRow)
{
    const int nLevel = GetPolicyLevel(pForce, nRow);
    if (nLevel < 1) return 0;
    const CGorvData* const pRoot = GetGorvData();
    const CPolicyEffectData* const pEffect = pRoot->GetPolicyEffect(nRow);
    if (!IsValidRecord(pEffect)) return 0;
    return pEffect->GetValueByCount(std::min(nLevel, kMaxPolicyLevel) - 1);
}

std::uint32_t ComputeForceLimit(const CForceData* pForce)
{
    if (!IsRegularForce(pForce)) return kBaseForceLimit;
    const auto nValue = static_cast<std::uint32_t>(GetPolicyValueByCount(pForce, kPolicyRowForceLimit));
    return (nValue + 100) * kBaseForceLimit / 100;
}

int CForceData::GetFormationPolicyBonus(int nFormationId) const
{
    if (!IsRegularForce(this) || nFormationId < 1 || nFormationId > record_ids::kMaxFormation) return 100;
    const int nRow = kFormationRows[nFormationId];
    if (nRow == 0) return 100;
    return 100 + GetPolicyValueByCount(this, nRow) * kFormationWeight;
}

int CArmyUnitData::GetFormationPolicyBonus() const
{
    if (!IsValidRecord(this)) return 100;
    const CForceData* const pForce = GetForce();
    if (!IsRegularForce(pForce)) return 100;
    return pForce->GetFormationPolicyBonus(GetFormationId());
}
