#pragma once
// pending: the rules for footholds, forces, armies and hexes that the map
// records (footholds, areas, hexes) call, in the form the world data needs
// until those rules are built. Each stand-in keeps the caller's contract:
// what it passes, what it relies on and how it fails.

#include "engine/platform/memory/PtrList.h"

#include <cstdint>

class CAreaData;
class CArmyUnitData;
class CFootholdData;
class CForceData;
class CHexData;
class CTroopsData;

// The caps of a foothold (ComputeCaps) and its damage level (GetDamageLevel)
// are in game/rules/forces/FootholdValues.h.

// The force limit rule (ComputeForceLimit) is in game/rules/forces/ForceRules.h.

// Friendship between forces is CForceData::IsFriendlyTo
// (game/rules/forces/ForceRelations.h).

// The hex grid and its ranges are in game/rules/map/HexGrid.h.

// The routes between places are in game/rules/armies/HexRoutes.h.

// pending: the game parameters of the travel time: T (the travel-time value)
// and P (the travel reduction per personality point).
inline constexpr int kTravelTimeValue = 240;
inline constexpr int kTravelReductionValue = 5;

// The force of an army unit (CArmyUnitData::GetForceId); 0 for none.
int GetArmyUnitForceId(const CArmyUnitData* pUnit);

// The turn's expenses of a foothold (ComputeTurnValuePairRule) are in
// game/rules/forces/FootholdUpkeep.h; the monthly rule of a city
// (RunMonthlyRule) and the area incomes (ComputeGain1, ComputeGain2) in
// game/rules/forces/CityEconomy.h.

// pending: the post-holder rule (the troops' evaluation). Stand-in: 0.
int EvaluateCityPost(const CAreaData* pArea, int& nPersonId);
// The army unit's unit flag bit 0; false for none.
bool IsArmyUnitFlagged(const CArmyUnitData* pUnit);

// pending: the area-count achievement check. Stand-in: tells the observer.
void CheckAreaCountAchievement();

// pending: the army rules the army unit record calls.
//
// The garrison test is IsArmyUnitGarrisoned (game/rules/map/HexGrid.h).

// Dissolves a troops record (one left without units, game/rules/armies/
// ArmyUnitRemoval.h): false for none or troops 0; otherwise every unit of
// the world's army-unit list in those troops leaves them (troops id 0), the
// AI forgets the troops, the record is reset and the answer is true. A
// release already under way for the same troops (a unit leaving it asks
// again) answers false.
bool DissolveTroops(CTroopsData* pTroops);

// The per-turn evaluation of army unit movement (EvaluateArmyUnitMovement),
// run first when the map visuals of a loaded world are made. Stand-in:
// tells the observer.
void EvaluateArmyUnitMovement();

// What the stand-ins above were asked to do, for a caller that checks it:
// the game installs none; a test installs a recorder of its own and puts
// the previous observer back when it is done.
class IMapRuleObserver {
public:
    virtual void OnAreaCountCheck() = 0;
    // A troops record was released by DissolveTroops.
    virtual void OnTroopsDissolved(int nTroopsId) = 0;
    virtual void OnArmyUnitMovementEvaluated() = 0;

protected:
    ~IMapRuleObserver() = default;
};
// Installs the observer (null: none); yields the one it replaces.
IMapRuleObserver* SetMapRuleObserver(IMapRuleObserver* pObserver);

// The map data of the hexes (LoadHexMapData) is in game/rules/turn/HexMapData.h.
