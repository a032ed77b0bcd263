#pragma once
// The turn steps that are rules of the game flow itself rather than of a
// person, force or army rule: the victory check (step 9), the story of the
// world's focus person (23), the personality effects of the army units
// (28) and the report of the player's stationed persons (47), with the
// person precedence that orders that report. The runner's table calls them
// (TurnSteps.cpp); each answers 1 (go on).
//
// State thread only, like every turn step.

#include "engine/platform/memory/PtrList.h"

#include <cstdint>

class CPersonData;

// The game-balance values the steps read: the focus person's chance base
// and his three rates, and the multipliers of army-unit effects 62, 80 and
// 95.
struct STurnRuleParameters {
    std::int32_t m_nFocusBase = 0;
    std::int32_t m_nFocusRate1 = 0;
    std::int32_t m_nFocusRate2 = 0;
    std::int32_t m_nFocusRate3 = 0;
    std::int32_t m_nWoundedRecovery = 1; // effect 62
    std::int32_t m_nSoldierShift = 1;    // effect 80
    std::int32_t m_nOrderLoss = 1;       // effect 95
};
// pending: the rule parameter block of the rule data; until its loading is
// built the values are the defaults above (the focus person's story never
// advances, the effect multipliers are 1), and tests set their own.
const STurnRuleParameters& GetTurnRuleParameters();
void SetTurnRuleParameters(const STurnRuleParameters& parameters);

namespace turn_flow {
// Step 9: from this day number on a force standing alone wins.
inline constexpr int kVictoryAfterDay = 70059;
// Step 23: the chain of the focus person and the month counts (year x 12 +
// month) from which each link may advance.
inline constexpr int kFocusFirst = 5001;
inline constexpr int kFocusSecond = 5002;
inline constexpr int kFocusThird = 5003;
inline constexpr int kFocusFirstMonths = 2272;
inline constexpr int kFocusSecondMonths = 2277;
inline constexpr int kFocusThirdMonths = 2812;
// The status a person leaves the story with.
inline constexpr int kFocusDoneStatus = 9;
// Step 28: the effect kinds.
inline constexpr int kEffectWoundedRecovery = 62;
inline constexpr int kEffectSoldierShift = 80;
inline constexpr int kEffectOrderLoss = 95;
} // namespace turn_flow

// No more than one force of the world's force list has an id outside
// 46..51 (the special forces).
bool IsAtMostOneOrdinaryForceLeft();

// Step 9: a force standing alone after day number 70059 is the campaign's
// victory (handed to the game flow, ITurnFlow::ReachVictory). 1.
int CheckVictory();

// Step 23: the focus person's story advances by a seeded draw: 5001 to
// 5002 from month count 2272, 5002 to 5003 from 2277, 5003 ends from 2812,
// each by its rule parameters and the person's age; each advance is shown
// as an event scene and logged for the player's main district. Nothing
// with the game-mode setting 2 or without a valid focus person. 1.
int AdvanceFocusPersonChain();

// Step 28: the units with effect 62 recover wounded soldiers, those with
// effect 80 gain or lose soldiers (a loss flows from the nearest unit led
// by a member of the effect's personality), and those with effect 95 on a
// city or gate hex lower the public order of its area. 1.
int ApplyArmyUnitPersonalityEffects();

// Step 47: for every foothold of the player's force a log record names its
// stationed serving persons of that force (the first by precedence). 1.
int ReportStationedPersons();

// The precedence of two persons: negative when a comes first. A ruler, then
// the force's key person, then a district head first; then the post of
// lower grade (both posts valid); then the higher total ability with
// bonuses; then the lower person id.
int ComparePersonPrecedence(const CPersonData* pA, const CPersonData* pB);
// Stable insertion sort of the list by that precedence.
void SortPersonListByPrecedence(qlib::ptr_list<CPersonData*>& list);
