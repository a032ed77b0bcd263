#include "game/rules/forces/ForceRules.h"

#include "game/data/records/ForceData.h"

namespace {

// pending: the rule constants of the growth rule.
constexpr std::uint32_t kForceLimitGrowth = 0;

} // namespace

int GetPolicyValueByCount(const CForceData*, int)
{
    // pending: the force's adopted policies and the policy table.
    return 0;
}

int CForceData::GetPolicyEffectValue(int) const
{
    // pending: the leaders' policy levels of the force's policy rules.
    return 0;
}

std::uint32_t ComputeForceLimit(const CForceData* pForce)
{
    if (!IsValidRecord(pForce)) return kBaseForceLimit;
    const int nId = pForce->GetId();
    if (record_ids::IsSpecialForceId(nId)) return kBaseForceLimit;
    const auto nValue = static_cast<std::uint32_t>(GetPolicyValueByCount(pForce, 10));
    return (kForceLimitGrowth * nValue + 100) * kBaseForceLimit / 100;
}
