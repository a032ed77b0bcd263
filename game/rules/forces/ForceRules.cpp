#include "game/rules/forces/ForceRules.h"

#include "game/data/records/ForceData.h"

namespace {

// pending: the rule constants of the growth rule.
constexpr std::uint32_t kForceLimitGrowth = 0;
constexpr int kSpecialColourIndex = 61;

} // namespace

int GetPolicyValueByCount(const CForceData*, int)
{
    // pending: the force's adopted policies and the policy table.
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

std::uint32_t GetForceColor(const CForceData* pForce, int nVariant)
{
    // pending: the colour table of the map presentation; a grey ramp by
    // index stands in for it.
    int nIndex = pForce ? pForce->GetColourIndex() : kSpecialColourIndex;
    if (nIndex > kSpecialColourIndex) nIndex = kSpecialColourIndex;
    std::uint32_t nAlpha = 0xFF;
    if (nVariant == 1 && pForce) {
        const int nId = pForce->GetId();
        if (record_ids::IsSpecialForceId(nId)) {
            nIndex = kSpecialColourIndex;
            nAlpha = 0xFF * 30 / 100;
        }
    }
    const auto nShade = static_cast<std::uint32_t>(nIndex * 4);
    return (nAlpha << 24) | (nShade << 16) | (nShade << 8) | nShade;
}
