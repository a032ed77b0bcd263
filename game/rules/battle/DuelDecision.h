#pragma once
// A duel between two army-unit leaders, decided the moment it starts from
// the two persons' records alone: who is the stronger (the higher war, a
// seeded roll on equal war), whether he wins with a single blow, the
// attack, critical, evade and counter values of both, the outcome of each
// of up to five rounds, both final strengths, the winner and the loser's
// fate (wounded, killed or captured).
//
// "War" is the person's raw ability 1, "strength" his stamina byte and
// "condition" his wound state. Every roll is RandomBelowSeeded keyed by the
// persons and the round, so the same records on the same world day give the
// same duel. The decision writes only the two persons' stamina; the rest of
// its outcome reaches the world through ApplyDuelResult (DuelResult.h).

#include <array>
#include <cstdint>

class CPersonData;

// The start of a duel, as the duel rule fills it.
struct DuelStartParam {
    CPersonData* m_pPersonA = nullptr; // the leader who provokes the duel
    CPersonData* m_pPersonB = nullptr; // the leader of the other unit
    std::int32_t m_nAlwaysOne = 1;
    std::int32_t m_nPlayerSide = -1;   // 0 A is the player's, 1 B is, -1 neither
    std::int32_t m_nShowFlag = 0;      // the player's duel display setting
    std::int32_t m_nStrengthA = 0;     // strength bytes at the start, 0..100
    std::int32_t m_nStrengthB = 0;
    // The tail the scene copies with the rest; no rule reads it.
    std::array<std::int32_t, 3> m_reserved{};
    std::int64_t m_nReserved64 = 0;
    std::int32_t m_nReservedLast = 0;
    float m_fScale = 1.0f;
};

// One fighter's side of a decided duel: 22 values.
struct DuelSideRecord {
    static constexpr int kRounds = 6; // round 0 is the start of the fight
    std::int32_t m_nOutcome = -1;     // 0 won, 1 lost, 2 draw
    std::int32_t m_nAlwaysOne = 1;
    std::int32_t m_nStartStrength = 100;
    std::int32_t m_nFinalStrength = 100;
    std::array<std::int32_t, kRounds> m_strengthAfter{100, 100, 100, 100, 100, 100};
    std::array<std::int32_t, kRounds> m_attack{};                      // rounds 1..5 used
    std::array<std::int32_t, kRounds> m_action{-1, -1, -1, -1, -1, -1}; // duel_action
};

// What a fighter did in a round.
namespace duel_action {
inline constexpr int kHit = 0;
inline constexpr int kCritical = 1;
inline constexpr int kEvaded = 2;
inline constexpr int kCounter = 3;
} // namespace duel_action

// The decided duel.
struct DuelResult {
    // 0 the player's person won, 1 lost (also when the player is not a side
    // and someone won), 2 a draw with the player a side; -1 undecided or a
    // draw without the player.
    std::int32_t m_nPlayerResult = -1;
    std::int32_t m_nUnused = 0;
    std::int32_t m_nOneBlow = 0;     // 1: the stronger won with a single blow
    std::int32_t m_nConsequence = -1; // the loser: 0 wounded, 1 killed, 2 captured; -1 a draw
    std::array<DuelSideRecord, 2> m_sides{}; // person A, person B
};

// Consequences for the loser.
namespace duel_consequence {
inline constexpr int kNone = -1;
inline constexpr int kWounded = 0;
inline constexpr int kKilled = 1;
inline constexpr int kCaptured = 2;
} // namespace duel_consequence

// A fighter's values for one duel.
struct DuelFighterStats {
    std::int32_t m_nAttack = 0;  // 5..100
    std::int32_t m_nCritical = 0; // 0..15 per cent
    std::int32_t m_nEvade = 0;   // 0..30 per cent
    std::int32_t m_nCounter = 0; // 0..39 per cent
};

// Personality effect kinds the duel reads.
namespace duel_effects {
inline constexpr int kDuelist = 30;      // a one-blow threat, and immune to one
inline constexpr int kVeteran = 31;      // age counts; old age shields from a one-blow
inline constexpr int kUnharmed = 53;     // never dies in a duel
inline constexpr int kKillerBonus = 82;  // an army unit effect: raises the death chance
} // namespace duel_effects

// The environment's configuration values the duel reads.
inline constexpr int kDuelOptionPlayerFactor = 5;
inline constexpr int kDuelOptionDeathSetting = 7;
// The death setting under which nobody dies in a duel.
inline constexpr int kDuelDeathSettingOff = 3;

void InitDuelResult(DuelResult& result);

// Decides the duel; the result stays undecided for a person that is not
// valid, or on equal war when person A stands on no hex.
void ComputeDuelResult(DuelResult& result, const DuelStartParam& param);

void ComputeFighterStats(const CPersonData& stronger, const CPersonData& weaker, DuelFighterStats& strongerStats,
                         DuelFighterStats& weakerStats);
// The attacks and actions of rounds 1..5, written into both side records.
void SimulateRounds(DuelResult& result, const DuelFighterStats& strongerStats, const DuelFighterStats& weakerStats,
                    int nStrongerSide, int nWeakerSide, const CPersonData& stronger, const CPersonData& weaker);
// Whether the stronger (attacker) ends the duel with a single blow.
bool TryOneBlow(const CPersonData& attacker, const CPersonData& defender);

// The loser may die at all: at strength 0, deaths not switched off, no
// protecting item, not a ruler, district head or governor, of another force,
// no tie of kin, marriage, oath or liking between the two, no effect 53 of
// his own or of his unit.
bool IsDuelDeathEligible(const CPersonData* pLoser, const CPersonData* pWinner);
bool RollDuelDeath(const CPersonData* pLoser, const CPersonData* pWinner);
bool RollOneBlowDeath(const CPersonData* pLoser, const CPersonData* pWinner);
// 1 killed, 2 captured, 0 wounded.
int RollDuelConsequence(const CPersonData* pLoser, const CPersonData* pWinner);
