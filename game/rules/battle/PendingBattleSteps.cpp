// pending: the parts of the daily battle step that are not built yet: the
// attack resolution (the eight stages of each pair, the damage formula, the
// siege, plunder, wounded, morale loss, enmity and wear, and the downed
// locations' queueing) and the battle presentation queue (the attack
// arrows that follow the pairs on the map). Until they are built a step
// collects its pairs and tallies, resolves nothing (no tally takes damage,
// no tactics runs, so the destruction flag stays as it is) and shows no
// arrow; the step's wait protocol and its marks work on that.

#include "game/rules/battle/AttackPairing.h"
#include "game/rules/battle/BattleWorkPools.h"

void BattleWorkPools::ResolveAttacks()
{
    // pending: the attack resolution walks the sorted pair list once, from
    // head to tail.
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
