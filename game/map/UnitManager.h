#pragma once
// pending: the strategy map's unit manager, which exists only while the map
// is shown and owns the map visuals of army units, areas, cities, gates and
// map objects. The map presentation will make one while the map is shown
// and install it with SetUnitManager; the world data declares what it asks
// of it (IUnitManager in game/data/world/WorldHooks.h). Until then none is
// installed and no visual is created.

#include "game/data/world/WorldHooks.h"
