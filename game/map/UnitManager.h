#pragma once
// pending: the strategy map's unit manager, which exists only while the map
// is shown and owns the map visuals of army units, areas, cities, gates and
// map objects. The records keep the handle it returns and give it back when
// they release their visual. Until the map presentation is built, the world
// data sees the manager through this interface; none is installed by
// default, and then no visual is created.

class CAreaData;
class CArmyUnitData;
class CCityData;
class CGateData;
class CObjectData;

class IUnitManager {
public:
    virtual ~IUnitManager() = default;
    // Create a record's visual; null when none was made.
    virtual void* CreateCityVisual(CCityData& city) = 0;
    virtual void* CreateGateVisual(CGateData& gate) = 0;
    virtual void* CreateAreaVisual(CAreaData& area) = 0;
    virtual void* CreateObjectVisual(CObjectData& object) = 0;
    virtual void* CreateArmyUnitVisual(CArmyUnitData& unit) = 0;
    // Release a visual made by the matching create call.
    virtual void ReleaseVisual(void* pVisual) = 0;
    // Rebuilds the map layout once every visual of a loaded world exists.
    virtual void RebuildMapLayout() = 0;
};

// The unit manager while the map is shown, else null.
IUnitManager* GetUnitManager();
void SetUnitManager(IUnitManager* pManager);
