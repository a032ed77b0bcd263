// pending: the turn rule steps of forces, footholds, areas and persons.
// The real rules age the monthly counters, settle alliances, tenures and
// declared targets and run the footholds' monthly rules. Stand-ins: each
// changes nothing and answers "go on"; the real operations replace them
// with the same declarations (game/rules/turn/TurnRuleSteps.h).

#include "game/rules/turn/TurnRuleSteps.h"


int UpdatePersonCounters() { return 1; }
int CountDownAreaTimers() { return 1; }
int ClearWorldTurnByte() { return 1; }
int CountDownAlliances() { return 1; }
int CountDownDeclaredTargets() { return 1; }
int ClearPersonBusyBits() { return 1; }
int CountDownForceTenures() { return 1; }
int UpdateCampaignStates() { return 1; }
int RunFootholdMonthlyRules() { return 1; }
int RefreshPlayerCityWarnings() { return 1; }
int ReRollCityFlags() { return 1; }
int RunCoalitionCountdown() { return 1; }
int ApplyFacilityHexEffects() { return 1; }
int UpdateAlliedObjectVisibility() { return 1; }
int RememberArmyUnitHexes() { return 1; }
