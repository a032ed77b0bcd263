#include "game/ai/run/TurnSteps.h"

// pending: a computer force sends supply transports from rich footholds to
// its needy ones (at most one per needy foothold).
void PlanForceSupplyTransports(CForceAI*, CForceData&) {}

// pending: in the new-year period a computer force regroups its cities into
// at most eight districts of about cities / 7 each, the ruler's group
// first, handing districts over and creating new ones.
void ReorganiseForceDistricts(CForceData&) {}
