// pending: see PendingCaptureReactions.h; the stand-in changes nothing.

#include "game/rules/battle/PendingCaptureReactions.h"

void RunCityCaptureReactions(CCityData*, CForceData*) {}
