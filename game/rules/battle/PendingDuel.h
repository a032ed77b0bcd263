#pragma once
// The duel rule's include of the duel start; the duel's start and result
// are in DuelResult.h. This header goes once its includers name that one.

#include "game/rules/battle/DuelResult.h"
