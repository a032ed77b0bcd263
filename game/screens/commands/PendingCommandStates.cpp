#include "game/screens/commands/PendingCommandStates.h"

CStrategyEnemyArmyUnitHexState::CStrategyEnemyArmyUnitHexState(const EnemyArmyUnitHexParam& param)
    : CPendingScreenState(param.target != nullptr && !param.target->IsEmpty()),
      m_position(param.position),
      m_nPlayerTurn(param.playerTurn)
{
    if (!param.target) return;
    for (CArmyUnitData* pUnit : *param.target) m_units.push_back(pUnit);
}
