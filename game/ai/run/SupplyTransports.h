#pragma once
// The force's supply transports, run after a computer force's tree (and
// also for a force without a tree instance): every foothold of the force
// that runs short of stock or second stock, counting what transports
// already carry towards it, gets one transport from a well-stocked
// neighbouring foothold of the force that can reach it. The entry point,
// PlanForceSupplyTransports, is declared with the other fixed turn steps
// in TurnSteps.h. AI thread only.

#include <cstdint>
#include <vector>

class CFootholdData;
class CForceData;

namespace supply_transport {
// A foothold whose monthly balance is below 1 is short at or below these.
inline constexpr int kStockFloor = 500;
inline constexpr int kSecondStockFloor = 2500;
// A transport fills a needy foothold up to these, and ships at least them
// when it ships anything.
inline constexpr int kStockTarget = 3000;
inline constexpr int kSecondStockTarget = 10000;
// What a source holds at the least.
inline constexpr int kSourceStock = 10000;
inline constexpr int kSourceSecondStock = 20000;
inline constexpr int kSourceSoldiers = 5000;
// A source farther than this many area steps does not send.
inline constexpr int kMaxAreaSteps = 7;
inline constexpr int kEscort = 1000;
} // namespace supply_transport

// The force's footholds that need supplies, in foothold order: not under
// threat, short of stock (at most 500 with a negative monthly balance, the
// floor 0 when the balance is 1 or more) or of second stock (2500 in the
// same way), and still short once the cargo of the force's transports
// marching towards them is counted.
std::vector<CFootholdData*> CollectNeedySupplyFootholds(const CForceData& force);
