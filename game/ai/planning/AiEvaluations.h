#pragma once
// The AI's evaluations that turn world state into a number or a choice:
// what a force can best offer another, which development an area should
// get, which area-occupation directive a district follows, how much
// fighting strength a foothold could field, and how well a person would
// lead a formation. None of them changes the world.

#include <cstdint>

class CAreaData;
class CDistrictData;
class CFootholdData;
class CFormationData;
class CForceData;
class CPersonData;

// What a force could offer another: the unscaled value of each option (0
// an amount of its stock, 1 of its second stock, 2 an item; the item's is
// INT32_MIN when no item may be offered), the item it would give (left as
// the caller set it when none qualifies) and the kind of the best option.
struct SForceOptionScores {
    std::int32_t m_anValues[3] = {0, 0, 0};
    std::int32_t m_nItemId = 0;
    std::int32_t m_nBest = 0;
};

// The force's offer values against the other force (which may be null or
// not valid): its total stock and second stock over its footholds, and the
// best item its ruler may offer (an item of class 15 or more only to a
// force whose ruler is not in his second relation block and is in his
// first or within a compatibility gap of 25). With bScaling the stock
// scores are lowered by the ruler's tendencies 3 and 4 per cent for the
// choice of the best; equal values prefer stock, then second stock. The
// best (scaled) score; 0, with the scores untouched, for a force that is
// not valid.
std::int32_t EvaluateForceOptionScores(const CForceData* pForce, SForceOptionScores& scores, bool bScaling,
                                       const CForceData* pOther);

// The development (1..3: the area's first to third value; 0 none) the
// district should raise in the area: the district's development focus when
// its value is not full (0 when the area develops it already), else the
// lowest of the three values weighed by w1..w3 and the head's tendencies
// 3..5 (the first of equal ones; 0 when the area develops it already under
// a valid assigned person).
int ChooseAreaDevelopment(const CDistrictData* pDistrict, const CAreaData* pArea, int nW1, int nW2, int nW3);

// The area-occupation directive of the district: 13, 14 or 15 by its
// persons per city, the share of its flagged persons and the tendencies 0
// and 9 of its force's ruler and its head; 14 without persons or cities.
int GetDistrictDirective(const CDistrictData* pDistrict);

// The fighting strength the foothold could field beyond the reserve: its
// persons, best of abilities 0 + 1 first, each leading a unit of as many
// soldiers as he may command, while at least the smallest army size (2000)
// remains; with bWithFieldArmies the soldiers of the field armies standing
// at the foothold count as available too. 0 when the reserve takes every
// soldier.
std::int32_t EstimatePotentialStrength(const CFootholdData& foothold, bool bWithFieldArmies, int nReserve);

// The rating of a unit of 3000 soldiers led by the person in the formation
// (a water formation serves as no land formation): kind 0 its mobility, 1
// its attack on army units, 2 its attack on footholds, 3 its siege power, 4
// its defence; 0 for another kind.
std::int32_t EvaluateFormationParameter(const CPersonData& person, const CFormationData* pFormation, int nKind);
