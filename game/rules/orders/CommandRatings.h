#pragma once
// The command ratings: how a person's strategy against another force, a
// city, an area or a person turns out (0 failure, 1 success, 2 great
// success; the area rating answers 0 or 1). The operations are members of
// CPersonData (PersonData.h); they are defined in CommandRatings.cpp. Every
// draw is seeded (RandomBelowSeeded with divisor 1 and the ids as seeds),
// so the same inputs on the same game day give the same answer: a preview
// and the final roll agree.

#include <cstdint>

class CAreaData;
class CForceData;
class CPersonData;

namespace command_rating {
// The personality effect whose bonus raises the third ability in the
// ratings, and its percent.
inline constexpr int kAbilityBonusEffect = 65;
inline constexpr int kAbilityBonusPercent = 1;
// An area at this security or above gives no great success of hidden poison.
inline constexpr int kHiddenPoisonOrderLimit = 80;
// Persons with this effect at home in the area's city stop a great success
// of hidden poison.
inline constexpr int kHiddenPoisonGuardEffect = 66;
// Hidden poison is great only while fewer rebel units stand in the area.
inline constexpr int kRebelRoomLimit = 2;
} // namespace command_rating

// B(X): the person's third ability with the personality-65 bonus; 0 for a
// person that is not valid.
int GetRatingAbility(const CPersonData* pPerson);
// The kinship test of the ratings: a shared kin group; either refers to the
// other; either is kin of the other, directly or through linked persons; or
// q is in p's first relation list.
bool PassesRatingKinship(const CPersonData* pP, const CPersonData* pQ);
// Fewer army units of the rebel force 51 or of the special forces 46..50
// (not marked for annihilation) stand on the area's hexes than the limit.
bool HasRebelRoom(const CAreaData* pArea);
