#pragma once
// The disaster map step (turn step 24, every turn): every area where a
// disaster is active loses soldiers, stocks, population and public order,
// and the army units and persons in it suffer; for the player the camera
// flies to his stricken cities, short waits let him watch or skip, and a
// question after each city asks whether to go on showing. Skipping stops
// the presentation, never the losses. The warnings, outbreaks and ends of
// the disasters are the monthly rules of game/rules/forces/AreaDisasters.h.
// CPersonData::RollSickness is declared with the person.

class CAreaData;
class CFootholdData;

namespace disaster_effects {
// The step runs once more turns than this have passed.
inline constexpr int kQuietTurns = 36;
inline constexpr int kDisasterSettingOff = 2;
// The camera moves and waits.
inline constexpr int kCameraTime = 500;
inline constexpr int kWaitTime = 500;
inline constexpr int kCameraZoomLevel = 1;
// The effects of the two kinds, at a unit or an area (scale 2) and at a
// foothold (scale 3).
inline constexpr int kEffectKind0 = 102;
inline constexpr int kEffectKind1 = 101;
inline constexpr float kAreaEffectScale = 2.0f;
inline constexpr float kFootholdEffectScale = 3.0f;
// The question after a city's areas, and the texts naming the kind in it.
inline constexpr int kMessageContinue = 24658;
inline constexpr int kKind0Name = 1017;
inline constexpr int kKind1Name = 1016;
inline constexpr int kMessageSickness = 24657;
inline constexpr int kSicknessChance = 4;
// An army unit with this many soldiers or fewer is spared.
inline constexpr int kSparedUnitSoldiers = 100;
// The damage mark kinds of an army unit and a foothold.
inline constexpr int kMarkArmyUnit = 27;
inline constexpr int kMarkFoothold = 2;
} // namespace disaster_effects

// Turn step 24.
void DisasterMapEventStep();
// The losses of one active disaster in an area. bContinue (shared by the
// whole step) says whether the player still watches; bFirst (set again for
// each city) whether the camera has not yet flown for the city. True when
// they presented something (a camera flight with its wait).
bool ApplyDisasterKind0ToArea(CAreaData& area, bool& bContinue, bool& bFirst);
bool ApplyDisasterKind1ToArea(CAreaData& area, bool& bContinue, bool& bFirst);
// A foothold's losses at severity nSeverity (1..3 per cent), shown when
// bShow is set and it is the player's. Always true.
bool ApplyDisasterKind0ToFoothold(CFootholdData& foothold, int nSeverity, bool bShow);
bool ApplyDisasterKind1ToFoothold(CFootholdData& foothold, int nSeverity, bool bShow);
// Every person standing in the area, but the serving persons of the special
// forces, rolls the disaster's sickness. Always true.
bool SpreadSicknessInArea(const CAreaData& area);
