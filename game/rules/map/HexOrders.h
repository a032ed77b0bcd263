#pragma once
// Small hex operations of the army unit orders: the army unit standing on a
// hex, every field unit entered on its hex, and a foothold id checked by
// kind. (The fire duration and the checked terrain id are CHexData
// members, defined in HexOrders.cpp.)

// The hex (ids above 48399 read as hex 0) names the army unit as the one
// standing on it (the hex stores ids 1..500).
void SetHexArmyUnitAt(int nHexId, int nArmyUnitId);

// Every army unit of the world list that is not kept at its home foothold
// is entered on the hex it stands on.
void RegisterArmyUnitsOnHexes();

// The id when it names a city or a gate (0..61), else 0.
int ClampFootholdIdByKind(int nFootholdId);
