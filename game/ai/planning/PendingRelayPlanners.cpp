#include "game/ai/planning/PendingRelayPlanners.h"

bool EvaluateAvoidPoison(CArmyUnitData&)
{
    return false;
}

bool PlanRelayHexesAvoidingFire(CArmyUnitData&)
{
    return false;
}

bool PlanRelayHexesViaNearSeats(CArmyUnitData&, int)
{
    return false;
}

bool FindSupplyCutPath(int, int, qlib::ptr_list<CHexData*>, const qlib::ptr_list<CHexData*>&,
                       const qlib::ptr_list<CArmyUnitData*>&, qlib::ptr_list<CHexData*>&)
{
    return false;
}
