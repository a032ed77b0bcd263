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

// pending: the per-turn value pair of a foothold. Stand-in: both 0.
void ComputeTurnValuePairRule(const CFootholdData* pFoothold, int nArgument, bool bFirstValue,
                              int (&pair)[2]);

// Gold, food and soldiers of a month.
struct SMonthlyAmounts {
    int m_nGold = 0;
    int m_nFood = 0;
    int m_nSoldiers = 0;
};
// pending: the monthly rule of a city. Stand-in: all 0, nothing changed.
SMonthlyAmounts RunMonthlyRule(CFootholdData* pFoothold, int nMonth, bool bFlag, bool bEstimate, bool bApply);

// pending: the development gain rules of an area for a person. Stand-in: 0.
int ComputeGain1(const CAreaData* pArea, int nMonth, int nPersonId);
int ComputeGain2(const CAreaData* pArea, int nPersonId);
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
