// pending: see PendingDuel.h.

#include "game/rules/battle/PendingDuel.h"

void StartDuel(const DuelStartParam& /*param*/) {}
