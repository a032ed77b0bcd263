#pragma once
// GameSystemData: what belongs to the player across games. The achievement
// book holds 38 achievements (0..37) with the local date and hour of each
// unlock, and four sets of progress flags (screen, rule, step and event
// flags) whose changes can unlock achievements. Achievement 0 is the
// completion: it unlocks once 1..37 are all unlocked.
//
// The rule, command and screen code calls the AchievementBook checks at the
// moments the game defines (a turn step, a command result, an event flag
// being set ...); nothing here decides when such a thing happens. What the
// checks need to know of the world (the achievement gate, the player's
// force and what it holds) comes through IAchievementWorld, which the world
// data installs.
//
// Nothing writes the system data to a file, so unlocks last until the
// process ends; the changed flag records that something differs from what
// would be persisted. Called from the main thread and the game-state threads
// without a lock: the checks run inside rule steps that the game-state
// machine serialises.

#include <array>
#include <bitset>
#include <cstdint>
#include <ctime>
#include <string>

inline constexpr std::int32_t kAchievementCount = 38;
inline constexpr std::int32_t kScreenFlagCount = 20;
inline constexpr std::int32_t kRuleFlagCount = 49;
inline constexpr std::int32_t kStepFlagCount = 5;
inline constexpr std::int32_t kEventFlagCount = 1024;

// The local date and hour of an unlock, in the layout of a game date: the
// full year, month 1..12, day, hour; the spare byte stays 0. Minutes and
// seconds are not kept.
struct SAchievementStamp {
    std::int16_t m_nYear = 0;
    std::int8_t m_nMonth = 1;
    std::int8_t m_nDay = 1;
    std::int8_t m_nHour = 0;
    std::uint8_t m_nSpare = 0;

    friend bool operator==(const SAchievementStamp&, const SAchievementStamp&) = default;
};

class GameSystemData {
public:
    // Initialize.
    GameSystemData();

    // Every flag, unlock and stamp cleared (each stamp the game date of day
    // 0: year 0, month 1, day 1, hour 0); the changed flag 1.
    void Initialize();

    // False for numbers outside 0..37.
    bool IsUnlocked(std::int32_t nAchievement) const;
    // The stamp of the first unlock; the cleared stamp for numbers outside
    // 0..37 and for achievements never unlocked.
    const SAchievementStamp& GetUnlockStamp(std::int32_t nAchievement) const;

    bool IsChanged() const { return m_bChanged; }
    // Called once what changed has been taken care of.
    void ClearChanged() { m_bChanged = false; }

    // The flag setters do nothing while the achievement gate is closed or for
    // a number outside their range; otherwise they raise the changed flag and
    // set or clear the bit. Setting an event flag runs
    // AchievementBook::CheckEventAchievements, setting a step flag
    // AchievementBook::CheckSteps (both with gate and completion).
    void SetEventFlag(std::int32_t n, bool bSet);  // 0..1023
    void SetStepFlag(std::int32_t n, bool bSet);   // 0..4
    void SetScreenFlag(std::int32_t n, bool bSet); // 0..19
    // The rule flags (the special persons 2001..2049 the game enables), set
    // like the screen flags.
    void SetRuleFlag(std::int32_t n, bool bSet); // 0..48

    // False for a number outside the range.
    bool IsEventFlagSet(std::int32_t n) const;
    bool IsStepFlagSet(std::int32_t n) const;
    bool IsScreenFlagSet(std::int32_t n) const;
    bool IsRuleFlagSet(std::int32_t n) const;

private:
    friend class AchievementBook;

    std::bitset<kScreenFlagCount> m_screenFlags;
    std::bitset<kAchievementCount> m_unlocked;
    std::array<SAchievementStamp, kAchievementCount> m_stamps = {};
    std::bitset<kRuleFlagCount> m_ruleFlags;
    std::bitset<kStepFlagCount> m_stepFlags;
    bool m_bChanged = true;
    std::bitset<kEventFlagCount> m_eventFlags;
};

// The process's system data, built on the first call (thread-safe) and
// destroyed at process exit.
GameSystemData& GetSystemConfig();

// What the achievement checks ask of the world. The world data installs one
// while a world exists.
class IAchievementWorld {
public:
    virtual ~IAchievementWorld() = default;
    // The achievement gate: false while the world blocks achievements (its
    // blocking flag or word, or a running tutorial).
    virtual bool AreAchievementsAllowed() const = 0;
    virtual bool IsPlayerForceValid() const = 0;
    // Items of the world's item list whose holder belongs to the player's force.
    virtual std::int32_t CountPlayerForceItems() const = 0;
    // Areas the player's force holds.
    virtual std::int32_t CountPlayerForceAreas() const = 0;
    // Persons the player's force counts.
    virtual std::int32_t CountPlayerForcePersons() const = 0;
    // The doctrine of the player's force (0 for none).
    virtual std::int32_t GetPlayerForceDoctrine() const = 0;
    // Bit i (0..2) set when an area of the player's force stands at level 5
    // of its development value i + 1.
    virtual std::uint32_t GetPlayerAreaTopLevels() const = 0;
};

// Installs the world's answers (null: no world); returns the previous one.
// The world data root installs its queries while it exists; without a world
// the gate stands open and the player's force is not valid.
IAchievementWorld* SetAchievementWorld(IAchievementWorld* pWorld);
IAchievementWorld* GetAchievementWorld();
// The achievement gate as the installed world reports it; open when no
// world is installed.
bool IsAchievementGateOpen();

// Where an unlock takes its stamp: the present local time in the C
// library's broken-down form (years since 1900, months 0..11); false when
// the time cannot be had (the stamp is then left as it was).
using LocalTimeQuery = bool (*)(std::tm& time);
// Replaces the clock (null restores the system's local time); returns the
// previous one.
LocalTimeQuery SetAchievementClock(LocalTimeQuery pQuery);

// The ten tactic slots of a person, as CheckTacticSlots reads them.
using AchievementTacticSlots = std::array<std::uint8_t, 10>;

// The unlock and the checks. A check with bGate set does nothing and returns
// false while the gate is closed. When its condition holds it unlocks its
// achievement (or achievements) and returns true; with bCompletion it then
// unlocks achievement 0 when 1..37 are all unlocked.
class AchievementBook {
public:
    AchievementBook() = delete;

    // Nothing for a number outside 0..37 or while the gate is closed.
    // Otherwise the changed flag is raised; bSet sets the unlock bit (and
    // stamps it when it was clear: a repeated unlock keeps the first stamp),
    // else the bit is cleared and the stamp kept.
    static void Unlock(GameSystemData& data, std::int32_t nAchievement, bool bSet);

    // 12: the player's force is valid and holds at least 50 items.
    static bool CheckItemCount(GameSystemData& data, bool bGate, bool bCompletion);
    // 13: always (a command result).
    static bool Unlock13(GameSystemData& data, bool bGate, bool bCompletion);
    // 14: the player's force is valid and at least 20 of event flags 1..58 are set.
    static bool CheckEventCount(GameSystemData& data, bool bGate, bool bCompletion);
    // 15: the person is valid (not null) and all ten slots hold a tactic 1..130.
    static bool CheckTacticSlots(GameSystemData& data, const AchievementTacticSlots* pTactics, bool bGate,
                                 bool bCompletion);
    // 16: the player's force holds at least 200 areas.
    static bool CheckAreaCount(GameSystemData& data, bool bGate, bool bCompletion);
    // 17: the player's force counts at least 200 persons.
    static bool CheckPersonCount(GameSystemData& data, bool bGate, bool bCompletion);
    // 18..23: the player's force's doctrine d (1..6) unlocks 17 + d.
    static bool CheckDoctrine(GameSystemData& data, bool bGate, bool bCompletion);
    // 24..28: a rank of kind 1, 3, 5, 6 or 7 given by an event.
    static bool CheckRankGift(GameSystemData& data, std::int32_t nKind, bool bGate, bool bCompletion);
    // 29 (event flag 7 or 8 set), 30 (event flag 39 set); then the check of
    // achievement 14 with gate and completion. True when any of them held.
    static bool CheckEventAchievements(GameSystemData& data, std::int32_t nEventFlag, bool bGate,
                                       bool bCompletion);
    // 31, 32, 33: an area of the player's force at level 5 of its first,
    // second, third development value; each at most once per call.
    static bool CheckAreaLevels(GameSystemData& data, bool bGate, bool bCompletion);
    // 34: always (the tactic-learning screen).
    static bool Unlock34(GameSystemData& data, bool bGate, bool bCompletion);
    // 35: always (a turn step).
    static bool Unlock35(GameSystemData& data, bool bGate, bool bCompletion);
    // 36: always (a command result).
    static bool Unlock36(GameSystemData& data, bool bGate, bool bCompletion);
    // 37: the player's force is valid and all five step flags are set.
    static bool CheckSteps(GameSystemData& data, bool bGate, bool bCompletion);

private:
    static bool Grant(GameSystemData& data, std::int32_t nAchievement, bool bCompletion);
    static void UnlockCompletion(GameSystemData& data);
};
