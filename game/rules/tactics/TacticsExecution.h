#pragma once
// Choosing and carrying out a tactics.
//
// A tactics is a special attack an army unit (or a city or gate through its
// governor) uses on top of its plain attack. The battle step asks the
// tactics manager to try one for an attack pair (CTacticsManager::
// TryTactics); the player's intervention asks it to carry out a chosen one
// (CTacticsManager::ExecuteTactics). An execution
//   - finds the hexes each of the tactics' two effect slots reaches
//     (CollectTacticsHexes) and drops the candidates that reach nothing,
//   - puts the candidates in a seeded order and rolls each one's success
//     from the user's aptitude for its kind, the terrain's, and how far the
//     user's force controls the area around (the first success is used),
//   - lets up to ten allied units nearby link in with tactics of their own,
//     each by a roll on the bond between the two leaders,
//   - applies the effects of every use (TacticsEffects.h), sets the users'
//     wait counters from the average wait of the tactics used, and queues
//     the whole execution for presentation.
// Every draw is seeded by the ids of the users, the hexes and the world's
// hour, so the same battle on the same hour chooses the same.

#include "engine/platform/memory/PtrList.h"
#include "game/rules/battle/BattleWorkPools.h"

class CArmyUnitData;
class CFootholdData;
class CHexData;
class CPersonData;
class CTacticsData;

namespace tactics {
// At most this many linked uses in one execution.
inline constexpr int kMaxLinks = 10;
// Link chances in per cent by the bond level 0..5 of the two leaders.
inline constexpr int kLinkChanceByBond[6] = {0, 0, 0, 20, 30, 60};
// The most a unit has available: its three tactics slots.
inline constexpr int kMaxAvailableTactics = 3;
// The wait counters after an execution: counter 0 the average wait (at
// most this), counters 1 and 2 full.
inline constexpr int kMaxWait = 240;
// The tutorial's restriction byte of the tactics and its bit that makes
// the unique tactics always succeed and links always join.
inline constexpr int kTutorialTacticsByte = 4;
inline constexpr int kTutorialForcedTactics = 0x80;
} // namespace tactics

// Fills the hexes effect slots 0 and 1 of the tactics reach for a user on
// the user hex of force nForceId, around the target hex (null: none). Both
// lists are emptied first. A slot's centre is the user hex for the kinds
// that act on the user's side (5..9, 15, 19, 20, 21), else the target hex;
// the centre comes first, then the rings 1..range around it, so a range of
// 0 reaches the centre alone. Each hex joins when what stands there fits
// the slot's kind (hostile or own units and footholds, hostile cities and
// gates, own units with a status or with wounded to heal; for kind 17 every
// hex but the user's own). A foothold is taken once per slot.
void CollectTacticsHexes(qlib::ptr_list<CHexData*>& slot0, qlib::ptr_list<CHexData*>& slot1,
                         const CTacticsData* pTactics, const CHexData* pUserHex, const CHexData* pTargetHex,
                         int nForceId);

// The link search of one execution: the user unit, whether the execution
// was ordered by the player (the intervention), and the hexes of the user
// and of the target.
class CTacticsLinkFunc {
public:
    CTacticsLinkFunc(CArmyUnitData* pUserUnit, CArmyUnitData* pTargetUnit, CFootholdData* pTargetFoothold,
                     bool bForced);
    // Appends the linked uses at the tail of the use list: the units
    // supporting the user and those supporting them, nearest first, each
    // linking by a roll on its leader's bond with the user's leader; the
    // number of links, 0..10.
    int CollectLinks(FixedPoolList<TacticsUse>& uses) const;

    CArmyUnitData* m_pUserUnit = nullptr;
    bool m_bForced = false;
    CHexData* m_pUserHex = nullptr;
    CHexData* m_pTargetHex = nullptr;
};

// Sorts army units by their hex distance to the hex, nearer first; then the
// higher ability 0 of the leader, then the lower unit id.
void SortSharedListByHexDistance(qlib::ptr_list<CArmyUnitData*>& list, int nHexId);

// Appends to the list every unit supporting pUnit that the list does not
// hold yet (nothing without the search's target hex or a valid unit).
void AddSupportingUnits(const CTacticsLinkFunc& search, qlib::ptr_list<CArmyUnitData*>& list,
                        const CArmyUnitData* pUnit);
// Goes through the sorted candidates and links those whose bond roll with
// the user leader passes, each with one of its reaching tactics; the number
// of links (at most ten).
int LinkTactics(const CTacticsLinkFunc& search, FixedPoolList<TacticsUse>& uses,
                const qlib::ptr_list<CArmyUnitData*>& candidates, const CPersonData* pUserLeader);

// The foothold record of a city (5) or gate (6) location; null for another
// kind.
CFootholdData* FindLocationFoothold(int nKind, int nId);

// Appends a use at the tail of the pool with copies of the two hex lists;
// null when the pool is full.
TacticsUse* AppendTacticsUse(FixedPoolList<TacticsUse>& uses, int nUserKind, int nUserId,
                             CTacticsData* pTactics, const qlib::ptr_list<CHexData*>& slot0,
                             const qlib::ptr_list<CHexData*>& slot1);
// Copies the hex list of effect slot 0 or 1 of a use into the list;
// another slot leaves it empty.
void CopyTacticsHexList(const TacticsUse& use, int nSlot, qlib::ptr_list<CHexData*>& list);
