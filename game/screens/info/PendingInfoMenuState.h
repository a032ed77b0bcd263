#pragma once
// pending: the information menu state "CInfoMenuState" (no parameter). The
// real menu opens the record lists and their detail dialogs. Until it
// exists the state ends at its first turn (CPendingScreenState).

#include "game/services/states/PendingScreenState.h"

class CInfoMenuState final : public CPendingScreenState {};
