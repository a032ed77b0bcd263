#pragma once
// pending: the creation of a rebel army unit of force 51 or of one of the
// special forces 46..50 on a free hex (the army unit rules). The real rule
// builds the unit, its leader and its soldiers. Stand-in: nothing is made
// (null).

class CArmyUnitData;
class CHexData;

CArmyUnitData* CreateRebelArmyUnit(int nForceId, CHexData* pHex);
