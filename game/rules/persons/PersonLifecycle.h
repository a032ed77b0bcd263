#pragma once
// Persons entering and leaving the game by the calendar: the appearance of
// persons in their year (joining a relative's force or standing
// undiscovered in a random city), falling ill, recovering and dying of a
// critical illness, dying of old age once the lifespan has run out, and
// dying at the age limit. The chances are CPersonData members (declared
// with the record); the deaths go through CPersonData::Die.
//
// The steps draw from the global generator (RollPercent, RandomBelow) in
// person-list order; the illness death roll is seeded with the person and
// his place. A person on a disappear order (the first member of a command
// action of kind 16) is left out of the appearance, illness and old-age
// steps. Persons 4001..5100 never die of old age or the age limit.

class CAreaData;
class CCityData;
class CPersonData;

namespace person_lifecycle {
inline constexpr int kFallIllPercentPerYear = 5;
inline constexpr int kFallIllReliefEffect = 47;
inline constexpr int kHealerEffect = 44;
inline constexpr int kRecoveryPolicyRow = 41;
inline constexpr int kRecoveryBonusPerOption = 25;
inline constexpr int kLifeItemEffect = 2;
inline constexpr int kLongerLifespanYears = 20;
inline constexpr int kLifespanFlagYears = 5;
inline constexpr int kPersonFlagLongLife = 0x08;
// Illness and old age spare the first turns of a game (up to this many).
inline constexpr int kSparedTurns = 36;
inline constexpr int kAgeLimit = 100;
inline constexpr int kFirstDeathlessId = 4001;
inline constexpr int kLastDeathlessId = 5100;
// The lifespan option: 0 normal, 1 lifespans 20 years longer, 2 no illness
// and no old age.
inline constexpr int kLifespanNormal = 0;
inline constexpr int kLifespanLonger = 1;
inline constexpr int kLifespanOff = 2;
} // namespace person_lifecycle

// The game's lifespan option.
int GetLifespanOption();
void SetLifespanOption(int nOption);
// The year from which the person's lifespan counts as run out, with the
// lifespan option, his lifespan flag, his items and his long-life flag.
int GetEffectiveLifespanEnd(const CPersonData& person);

// Turn step 2: persons whose year has come appear; 1.
int RunPersonAppearanceStep();
// The city an appearing person stands in: the area's city, else a random
// city of the world's city list; 0 when there is none.
int PickAppearanceCity(const CPersonData* pPerson, const CAreaData* pArea);
// A random area whose home city is the city; 0 when it has none.
int PickAppearanceArea(const CPersonData* pPerson, const CCityData* pCity);

// Turn steps 8, 7 and 3: 0 when a death ended the game, else 1.
int RunIllnessStep();
int RunOldAgeStep();
int RunAgeLimitStep();
