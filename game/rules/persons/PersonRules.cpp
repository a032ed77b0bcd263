#include "game/rules/persons/PersonRules.h"

#include "game/data/records/PersonData.h"

#include <algorithm>
#include <cstdlib>

namespace {

constexpr int kCompatibilityCircle = 150;

} // namespace

int GetCompatibilityGap(const CPersonData* pA, const CPersonData* pB)
{
    if (!IsValidRecord(pA) || !IsValidRecord(pB)) return 0;
    const int nGap = std::abs(pA->GetCompatibility() - pB->GetCompatibility()) % kCompatibilityCircle;
    return std::min(nGap, kCompatibilityCircle - nGap);
}
