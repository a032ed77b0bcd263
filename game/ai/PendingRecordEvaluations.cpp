#include "game/ai/PendingRecordEvaluations.h"

#include "game/data/records/FootholdData.h"

#include <algorithm>
#include <climits>

std::int32_t ComputeTransportBalance(const CFootholdData& foothold, int nA, int nB, int /*nC*/)
{
    constexpr int kMaxFootholdId = 61;
    if (foothold.GetFootholdId() > kMaxFootholdId) return 0;
    const CFootholdData* const pCity = foothold.GetCity();
    const std::int64_t nCityStock = pCity ? pCity->GetSecondStock() : 0;
    const std::int64_t nBalance = std::int64_t{nB} * (std::int64_t{nA} * foothold.GetSoldiers() / 100) - nCityStock;
    return static_cast<std::int32_t>(std::clamp<std::int64_t>(nBalance, INT32_MIN, INT32_MAX));
}
