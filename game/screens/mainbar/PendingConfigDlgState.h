#pragma once
// pending: the configuration dialog state "CConfigDlgState" of the main
// screen's command bar (no parameter). The real dialog shows the game's
// settings and writes them back when the player confirms. Until it exists
// the state ends at its first turn (CPendingScreenState).

#include "game/services/states/PendingScreenState.h"

class CConfigDlgState final : public CPendingScreenState {};
