#pragma once
// The parameter records with which the strategy command screens and the
// hex information screens are requested (PushGameState). A record is read
// by the state's constructor at once; the caller may release it, and what
// it points to may change, right after the request.
//
//   PushGameState<CStrategyAreaHexState>("CStrategyAreaHexState", AreaHexParam{pHex, position, 1}, {});
//   PushGameState<CStrategyDiplomacyState>("CStrategyDiplomacyState", StrategyCommandParam{4, pDistrict}, {});

#include "engine/platform/memory/PtrList.h"

#include <cstdint>

class CArmyUnitData;
class CCityData;
class CDistrictData;
class CGateData;
class CHexData;

// Where on the screen the information opens: the projected centre of the
// clicked hex, or the pointer's position when the hex lies outside the view.
struct HexScreenPosition {
    float x = 0.0f;
    float y = 0.0f;
};

// The hex information screens of another force's hex (and of an area's
// centre hex): what stands on the clicked hex, where it is on the screen,
// and 1 when the player's turn opened the screen (0 during the progress of
// a turn).
template <class Target>
struct HexSelectionParam {
    Target target{};
    HexScreenPosition position;
    std::int32_t playerTurn = 0;
};
using AreaHexParam = HexSelectionParam<CHexData*>;
using EnemyCityHexParam = HexSelectionParam<CCityData*>;
using EnemyGateHexParam = HexSelectionParam<CGateData*>;
// The army units linked with the clicked one (the state copies the list).
using EnemyArmyUnitHexParam = HexSelectionParam<const qlib::ptr_list<CArmyUnitData*>*>;

// The hex information screens of the player's own city or gate: the
// foothold and the screen position (copied).
template <class Foothold>
struct OwnFootholdHexParam {
    Foothold* foothold = nullptr;
    HexScreenPosition position;
};
using UserCityHexParam = OwnFootholdHexParam<CCityData>;
using UserGateHexParam = OwnFootholdHexParam<CGateData>;

// The diplomacy and strategic command screens: the command kind (diplomacy
// 4 to 9, strategic 10 to 14) and the player's main district (copied).
struct StrategyCommandParam {
    std::int32_t kind = 0;
    CDistrictData* district = nullptr;
};
