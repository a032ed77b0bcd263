#pragma once
// The working data of the daily battle step and the singletons that carry
// the fighting of the progress phase.
//
// Once a game day army units, cities and gates that stand within reach of a
// hostile location attack it. A step keeps everything it works on in fixed
// pools created when a game starts or is loaded (ArmyUnitWorkLists::Prepare),
// so a step allocates nothing of its own:
//   - the attack sources (562: every city, gate and army unit can be one),
//   - the attack pairs (3372, six per source),
//   - the damage tallies (562, one per location involved),
//   - the tactics uses of one tactics execution (14) and the effect sets
//     queued for presentation (562).
// Between steps the pools keep the last step's pairs and tallies.
//
// Location kinds are the records' data type codes: 5 city, 6 gate, 11 map
// object, 27 army unit, 255 none.
//
// Threads: everything here runs on the thread that updates the game states;
// each pool's acquire, release and clear holds that pool's own mutex.

#include "engine/platform/memory/PtrList.h"
#include "game/data/records/ArmyUnitData.h"
#include "game/rules/battle/FixedPoolList.h"

#include <array>
#include <cstdint>
#include <map>
#include <vector>

class CFootholdData;
class CHexData;
class CTacticsData;

namespace battle {
inline constexpr int kCity = 5;
inline constexpr int kGate = 6;
inline constexpr int kMapObject = 11;
inline constexpr int kArmyUnit = 27;
inline constexpr int kNone = 255;
using record_ids::kNoHex;

// The status gauges army units and footholds share.
inline constexpr int kNoAttackGauge = CArmyUnitData::kNoAttackGauge;
inline constexpr int kHoldPositionGauge = CArmyUnitData::kHoldPositionGauge;
inline constexpr int kLockedTargetGauge = CArmyUnitData::kLockedTargetGauge;
// Facility kinds of map objects that can be attacked: 2 by anyone hostile,
// 3 only by an army unit ordered or locked against that very object.
inline constexpr int kFacilityAttackable = 2;
inline constexpr int kFacilityOrderedOnly = 3;

inline constexpr int kSourceCapacity = 562;
inline constexpr int kPairCapacity = 3372;
inline constexpr int kTallyCapacity = 562;
inline constexpr int kTacticsUseCapacity = 14;
inline constexpr int kEffectSetCapacity = 562;
} // namespace battle

struct BattleDamageTally;

// One location taking part in a battle step, as the step saw it when the
// entry was made.
struct SBattleLocation {
    std::uint16_t id = 0;            // city 0..51, gate 1..10, object 0..3000, unit 0..500
    std::int32_t kind = battle::kNone;
    std::uint8_t morale = 0;         // a foothold's: the low byte of its morale
    std::uint16_t soldiers = 0;
    std::int32_t hexId = battle::kNoHex;
    std::int32_t forceId = 0;
    std::uint8_t targetCount = 0;    // targets found by an attack source
};

// An attack source entry of the source pool.
struct SBattleAttackParam : SBattleLocation {
    BattleDamageTally* tally = nullptr;
    SBattleAttackParam* m_pPoolNext = nullptr;
    SBattleAttackParam* m_pPoolPrev = nullptr;
};

// One attack of a source on a target.
struct BattleAttackPair {
    SBattleAttackParam* source = nullptr;
    SBattleLocation target;
    BattleDamageTally* targetTally = nullptr;
    // The arrow a foothold source shows toward the target: its effect handle
    // (0 when none) and effect id.
    std::int32_t arrowEffect = 0;
    std::int32_t arrowEffectId = 0;
    BattleAttackPair* m_pPoolNext = nullptr;
    BattleAttackPair* m_pPoolPrev = nullptr;
};

// What one location took in the current step.
struct BattleDamageTally {
    std::uint16_t id = 0;
    std::int32_t kind = battle::kNone;
    // Soldiers lost to plain attacks; shown as the location's damage mark.
    std::uint16_t plainDamage = 0;
    std::uint16_t tacticsDamage = 0;
    BattleDamageTally* m_pPoolNext = nullptr;
    BattleDamageTally* m_pPoolPrev = nullptr;

    // tacticsDamage := tacticsDamage + n, 0 when that would go below 0 (and
    // 65,535 at most).
    void AddTacticsDamage(int n);
};

// One tactics used in a tactics execution: the user's own first, linked
// users after it.
struct TacticsUse {
    std::int32_t userKind = battle::kNone; // 5, 6 or 27
    std::uint16_t userId = 0;
    CTacticsData* tactics = nullptr;
    // The hexes that effect slot 0 and effect slot 1 of the tactics reach.
    qlib::ptr_list<CHexData*> slot0Hexes;
    qlib::ptr_list<CHexData*> slot1Hexes;
    TacticsUse* m_pPoolNext = nullptr;
    TacticsUse* m_pPoolPrev = nullptr;
};

// One location a tactics effect touched: kind and id of the location, its
// hex and the value shown there (damage, soldiers healed; 0 for effects
// without a number).
struct TacticsHit {
    std::int32_t kind = battle::kNone;
    std::int32_t id = 0;
    std::int32_t hexId = battle::kNoHex;
    std::int32_t value = 0;
};

// What one user of a tactics execution did: the tactics, the user and the
// hits of each of the tactics' two effect slots.
struct TacticsEffectSlot {
    CTacticsData* tactics = nullptr;
    std::int32_t userKind = battle::kNone;
    std::uint16_t userId = 0;
    std::array<std::vector<TacticsHit>, 2> hits;
};

namespace battle {
inline constexpr int kLinkSlots = 10;
// Frames a queued effect set waits before its hits are shown.
inline constexpr int kEffectCountdown = 30;
} // namespace battle

// What one tactics execution shows, queued for presentation: the user's
// record, the records of up to ten linked users, the launch effect started
// from the user toward each of them, and the countdown before the hits
// are shown.
struct TacticsEffectSet {
    TacticsEffectSlot user;
    std::array<TacticsEffectSlot, battle::kLinkSlots> slots;
    // Effect handles (0: none), one per slot.
    std::array<std::int32_t, battle::kLinkSlots> launchEffects{};
    std::int32_t countdown = 0;
    TacticsEffectSet* m_pPoolNext = nullptr;
    TacticsEffectSet* m_pPoolPrev = nullptr;

    // The content of another set, without its effect handles and links.
    void CopyContentFrom(const TacticsEffectSet& other);
};

class BattleWorkPools {
public:
    // Creates the source (562), pair (3372) and tally (562) pools; false at
    // the first that fails. Then creates the tactics use pool (14) and the
    // effect set pool (562) and answers true.
    bool Prepare(vexa::IMemoryAllocator* pAllocator);
    // Every pool's block back to its allocator.
    void ReleaseStorage();

    // Plays every pair of the sorted pair list (attack resolution).
    void ResolveAttacks();
    // The attack arrows followed every frame.
    void UpdateAttackArrows();

    FixedPoolList<SBattleAttackParam>& Sources() { return m_sources; }
    FixedPoolList<BattleAttackPair>& Pairs() { return m_pairs; }
    FixedPoolList<BattleDamageTally>& Tallies() { return m_tallies; }
    // 1 while the attack arrows of the current pairs are on the map.
    std::int32_t m_nArrowsShown = 0;

    // The tally of a location (the first match), or a new one at the tail
    // with both sums 0; null when the tally pool is full. An index by kind
    // and id answers in one step; it is rebuilt from the used chain whenever
    // the tally pool changed other than through this call.
    BattleDamageTally* FindOrAcquireTally(int nKind, int nId);

    // The target count of a location's source entry (the first match), 0
    // when it is no source; read from an index that ResolveAttacks makes
    // once the sources are complete.
    int FindSourceTargetCount(int nKind, int nId) const;

    // Room for the pair sort: the pairs in order and a scratch copy, kept
    // here so that a step allocates nothing.
    BattleAttackPair** GetSortEntries() { return m_sortEntries.data(); }
    BattleAttackPair** GetSortScratch() { return m_sortScratch.data(); }

private:
    // Army units 0..500, cities 0..51, gates 0..10, map objects 0..3000.
    static constexpr int kTallyIndexSize = 501 + 52 + 11 + 3001;
    // The index slot of a location; -1 for one the index does not hold.
    static int TallyIndexSlot(int nKind, int nId);
    void RebuildTallyIndex();

    std::array<BattleDamageTally*, kTallyIndexSize> m_tallyIndex{};
    // Made from the source pool at the start of a resolution.
    void IndexSourceTargetCounts();
    std::array<std::uint8_t, kTallyIndexSize> m_sourceTargetCounts{};
    // The tally pool's generation the index was made for.
    std::uint32_t m_nTallyIndexGeneration = 0;
    bool m_bTallyIndexValid = false;
    std::array<BattleAttackPair*, battle::kPairCapacity> m_sortEntries{};
    std::array<BattleAttackPair*, battle::kPairCapacity> m_sortScratch{};
    FixedPoolList<SBattleAttackParam> m_sources;
    FixedPoolList<BattleAttackPair> m_pairs;
    FixedPoolList<BattleDamageTally> m_tallies;
};

BattleWorkPools& GetBattleWorkPools();

// Clears the arrows and the source, pair and tally pools, then collects the
// attacks once, so that the pairs of the current engagements exist on
// entering the strategy state; whether a pair was made.
bool ResetBattleWorkPools(BattleWorkPools& pools);
// Clears the attack arrows when bClear is set.
void HideAttackArrows(BattleWorkPools& pools, bool bClear);
// The attack arrows, then a damage mark for every tally whose plain damage
// is not 0: army units on the unit layout, cities and gates on the foothold
// layout (city ids of 52 and above read as city 0; gate ids outside 1..10
// as foothold 0, others as foothold id + 51).
void ShowBattleDamageMarks(BattleWorkPools& pools);

// The state of the one tactics execution in progress, reset at the start of
// every execution.
class CTacticsManager {
public:
    static CTacticsManager& GetInstance();
    // Creates the use pool; false when the allocator gives nothing.
    bool Prepare(vexa::IMemoryAllocator* pAllocator);
    void ReleaseStorage();
    // Empties the uses, the user, the target, the damage maps and the
    // effect set.
    void Reset();

    FixedPoolList<TacticsUse>& Uses() { return m_uses; }
    // The source of a pair tries a tactics against its target (the source
    // may use tactics against it: the attack resolution has checked that);
    // true when one was carried out, its damage then in the damage maps.
    bool TryTactics(const SBattleAttackParam& source, const SBattleLocation& target);
    // The player's intervention: the unit uses the tactics against what
    // stands on the target hex (an army unit, a city or a gate), links
    // included; true when it was carried out.
    bool ExecuteTactics(CArmyUnitData* pUnit, CTacticsData* pTactics, CHexData* pTargetHex);
    // The candidates of the user: a unit's available tactics (only those
    // usable against cities and gates with bFootholdsOnly), a foothold's
    // own tactics while it has a valid governor. The list is emptied first.
    void CollectUnitTactics(qlib::ptr_list<CTacticsData*>& list, bool bFootholdsOnly) const;
    void CollectFootholdTactics(qlib::ptr_list<CTacticsData*>& list) const;
    // The first candidate whose success roll passes; null when none does
    // or the user or target is missing.
    CTacticsData* ChooseTactics(const qlib::ptr_list<CTacticsData*>& candidates) const;
    // Exactly one of unit and foothold is set for the user and the target.
    CArmyUnitData* m_pUserUnit = nullptr;
    CFootholdData* m_pUserFoothold = nullptr;
    CArmyUnitData* m_pTargetUnit = nullptr;
    CFootholdData* m_pTargetFoothold = nullptr;
    // Damage dealt by this execution's tactics, per record.
    std::map<CArmyUnitData*, std::int32_t> m_unitDamage;
    std::map<CFootholdData*, std::int32_t> m_footholdDamage;
    TacticsEffectSet m_effectSet;

private:
    FixedPoolList<TacticsUse> m_uses;
};

// The effect sets queued for presentation and the destruction flag: 1 once
// a tactics effect, or an attack in which a tactics was used, destroyed a
// location; the battle and intervention steps then wait for the queue to
// drain.
class CTacticsEffectManager {
public:
    static CTacticsEffectManager& GetInstance();
    bool Prepare(vexa::IMemoryAllocator* pAllocator);
    void ReleaseStorage();

    FixedPoolList<TacticsEffectSet>& Queue() { return m_queue; }
    bool HasQueuedEffects() const { return !m_queue.IsEmpty(); }
    // Queues an execution for presentation: a unique tactics of a unit in
    // view plays its cut-in scene instead; otherwise a copy of the set
    // waits 30 frames with its launch effects, marks and voices started. A
    // full queue shows nothing.
    void QueueEffectSet(const TacticsEffectSet& set);
    // Once per frame, by whoever drives the game (the main game state, the
    // headless loop): counts the queued sets down, shows their hits, and
    // releases every set whose launch effects have ended. The battle step
    // waits for the queue after a destruction, so a driver must call this
    // every iteration.
    void Update();
    std::int32_t m_nDestructionFlag = 0;

private:
    FixedPoolList<TacticsEffectSet> m_queue;
};

// The stateless object the game log operations take as their first
// argument.
class CLogManager {
public:
    static CLogManager& GetInstance();
    virtual ~CLogManager() = default;
};
