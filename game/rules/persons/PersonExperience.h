#pragma once
// Ability experience: deeds add experience to one of a person's five
// abilities, and each time the counter reaches the growth table's threshold
// for the ability's next value the ability rises by one (at most 100). A
// rise of an officer of the player's force is announced (sound, message
// dialog, one game-log line per call). Also the person's merit, a worth
// figure for the AI and the screens.

class CObjectData;
class CPersonData;

// Game messages of a rise: the dialog and the log line; data message 568 +
// ability names the ability.
inline constexpr int kMessageAbilityRose = 11327;
inline constexpr int kMessageAbilityRoseLog = 11328;
inline constexpr int kAbilityNameMessage = 568;
inline constexpr int kAbilityRoseSound = 4;

// Adds experience to ability n (0..4) and climbs the growth table. Nothing
// for an invalid person, n outside 0..4, a person of force 46..51 or an
// ability already at 100. The amount grows by the force's row-40 policy
// value (per cent) and the person's effect of kind 75 (per cent).
void GainAbilityExperience(CPersonData* pPerson, int nAbility, int nAmount);
// The above for a valid person; the second argument is not read.
void GainAbilityExperienceIfValid(CPersonData* pPerson, int nUnused, int nAbility, int nAmount);

// Deeds of the leader of a valid army unit that is not being annihilated:
// kinds 0 and 1 ability 0 by the amount; 2 and 4 ability 0 by 10; 3 ability
// 0 by 50; 5 ability 1 by 20; 6 ability 2 by 20; other kinds nothing.
void GainUnitCommandExperience(CPersonData* pPerson, int nKind, int nAmount);
// A completed construction by the leader of a unit on order 9: ability 3 by
// 10.
void GainConstructionExperience(CPersonData* pPerson, const CObjectData* pObject);
// Area and foothold work of kind 0..5 with a gain: 2 for a positive gain (1
// when engaged or away from home, 0 for no gain) to ability 2, 3, 1, 0,
// 0 and 1, or 1 for kinds 0..5 (kind 4 to both 0 and 1).
void GainAreaWorkExperience(CPersonData* pPerson, int nKind, int nGain);
// A command's outcome (result 1..4, kind 2..14): 10, plus 50 unless the
// result is 2; kind 2 to ability 4, 3..9 to 3, 10..14 to 2.
void GainCommandResultExperience(CPersonData* pPerson, int nKind, int nResult);
// A duel against a valid opponent: 50, with bWon 100 more and, when the
// opponent's ability 1 is higher, twice the difference (at most 50) more;
// to ability 1.
void GainDuelExperience(CPersonData* pPerson, bool bWon, const CPersonData* pOpponent);
// Leading a valid unit or governing an area: half the amount to charm.
void GainCharmExperience(CPersonData* pPerson, int nAmount);
