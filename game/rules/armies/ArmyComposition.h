#pragma once
// One army unit proposed by the automatic composition of a force's armies:
// its leader and the four options that shape how the unit is put together.
// The options start from the world's defaults and follow the leader's
// personality.

#include "engine/platform/memory/PtrList.h"
#include "game/rules/armies/ArmyUnitCreation.h"

#include <array>
#include <cstdint>
#include <vector>

struct ArmyCompositionProposal {
    static constexpr int kOptionCount = 4;
    std::int32_t m_nLeaderId = 0;
    std::array<std::int32_t, kOptionCount> m_options{};

    // For a valid leader: the options become the world's first four order
    // defaults; then a leader with personality effect 1 sets options 1 and
    // 2 to 2 and 0, effect 2 sets options 1, 2 and 3 to 1, 1 and 0, effect
    // 3 sets options 3 and 4 to 1 and 2, in that order, a later rule
    // overriding an earlier one. Options are numbered 1..4 as the rule
    // names them. Nothing for a leader who is not valid.
    void LoadDefaults();
};

// --- Automatic composition and supply cost ---

class CArmyUnitData;
class CFootholdData;
class CHexData;
class CPersonData;
class CTacticsData;

namespace army_composition {
inline constexpr int kFormationCount = 21;
inline constexpr int kMaxUnits = 9;
inline constexpr int kMaxCandidates = 100;
inline constexpr int kMinSoldiers = 1000;
inline constexpr int kSoldierStep = 100;
inline constexpr int kPoolUnits = 500;
// The march the supply limit of a composition is priced for.
inline constexpr int kSupplySteps = 30;
// The weight of formations 1..10 for each purpose 0..4 (index 0 of a row
// is formation 1); another purpose weighs as purpose 0.
inline constexpr int kPurposes = 5;
inline constexpr int kWeightedFormations = 10;
} // namespace army_composition

// Composes the army units one foothold could send out for the purpose
// (0..4): the leaders ready there, their formations, tactics and soldiers,
// within the foothold's soldiers, stock and supplies. The requests replace
// the list; nothing in the world changes. The count vector (21 counts by
// formation id, lengthened with zeros when shorter) steers the formation
// choice towards formations used less, and ends with this composition's
// new units added to its old counts.
void ComposeArmyUnitsAutomatically(const CFootholdData* pFoothold, int nPurpose, std::vector<ArmyUnitRequest>& requests,
                                   std::vector<int>& formationCounts);
// The leader's score (CPersonData::ComputeCompositionScore), his tactics
// for a formation (CPersonData::ChooseTacticsForFormation) and the
// foothold's hostile border (CFootholdData::BordersHostileFoothold) are
// declared with their records and defined in ArmyComposition.cpp.
// The supply a march of v steps (at least 1) at route cost w draws, in
// 64-bit arithmetic; without a unit it is priced for 1,000,000 soldiers.
// Never below 0; 0 when terrain 1 has no move cost.
std::int64_t ComputeSupplyCost(const CArmyUnitData* pUnit, int nSteps, int nRouteCost);
// The hex route from the unit's leader's home city or gate to the unit
// (the route search in the given mode); its hexes are appended and its
// cost stored (0 when none). False for an invalid unit (nothing stored)
// or when no route is found.
bool BuildSupplyRoute(const CArmyUnitData* pUnit, qlib::ptr_list<CHexData*>& route, int& nCost, int nMode);
