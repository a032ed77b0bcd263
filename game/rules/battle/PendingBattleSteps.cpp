// pending: the parts of the daily battle step that are not built yet: the
// battle presentation queue (the attack arrows that follow the pairs on the
// map) and the tactics execution. Until they are built a step shows no
// arrow and no tactics is ever carried out, so the destruction flag is
// raised only by what else destroys a location.

#include "game/rules/battle/AttackPairing.h"
#include "game/rules/battle/BattleWorkPools.h"

bool CTacticsManager::TryTactics(const SBattleAttackParam& source, const SBattleLocation& target)
{
    // pending: the tactics execution chooses one of the source's tactics,
    // rolls its success, gathers the linked users, plays every use's
    // effects into the damage maps and queues the effect set. The attack
    // resolution asks it only for a source that may use a tactics against
    // the target (CanUseTacticsAgainst). Until it is built no tactics is
    // found.
    (void)source;
    (void)target;
    return false;
}

void BattleWorkPools::UpdateAttackArrows()
{
    // pending: the arrows follow their sources and targets every frame.
}

void ClearAttackArrows(BattleWorkPools& pools)
{
    // pending: the arrow effects of the pairs are released.
    pools.m_nArrowsShown = 0;
}

void ShowAttackArrows(BattleWorkPools& pools)
{
    // pending: each foothold source shows an arrow toward its target.
    pools.m_nArrowsShown = pools.Pairs().IsEmpty() ? 0 : 1;
}
