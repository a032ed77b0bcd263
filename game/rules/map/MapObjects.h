#pragma once
// Map objects: the objects of the cities (ids 1..51) and gates (52..61) and
// the facilities army units build (62..3000). An army unit starts a facility
// (CArmyUnitData::BuildFacility), attacks wear an object's progress (its
// endurance) down (CObjectData::ApplyDamage: a broken city or gate is
// captured, a broken facility destroyed), damaged cities show their damage
// level (CFootholdData::UpdateDamageLevel), temporary facilities decay
// (CObjectData::DecayTemporaryFacility), ordered units demolish, and the
// destroyed objects are purged at the next step. A destroyed object keeps
// its record, and cannot be struck again, until that purge; city and gate
// objects are never destroyed.

#include "engine/platform/memory/PtrList.h"

class CArmyUnitData;
class CHexData;
class CObjectData;

namespace map_objects {
inline constexpr int kStartProgress = 1;
// The facility kinds: 2 and 4 belong to the builder's force; 4 decays once
// finished and needs no unit event.
inline constexpr int kKindGate = 2;
inline constexpr int kKindTemporary = 4;
// Facilities whose neighbouring objects join their visuals.
inline constexpr int kFirstLinkedFacility = 9;
inline constexpr int kLastLinkedFacility = 10;
// The distance from which an army unit breaks a city's object, and any
// other object.
inline constexpr int kCityReach = 2;
inline constexpr int kObjectReach = 1;
// A player's unit this close to a damaged city shows its damage movie.
inline constexpr int kPlayerSearchRadius = 3;
inline constexpr int kDamageMovieLevel2 = 10;
inline constexpr int kDamageMovieLevel3 = 11;
inline constexpr int kDestructionEffect = 104;
inline constexpr int kDestructionSound = 195;
inline constexpr int kLineFacilityStarted = 30;
inline constexpr int kOrderDemolish = 10;
inline constexpr int kTargetObject = 11;
// Game messages.
inline constexpr int kMessageFacilityStarted = 22975;
inline constexpr int kMessageDemolishedOwn = 24822;
inline constexpr int kMessageDestroyedByPlayer = 24823;
inline constexpr int kMessageDestroyedOwn = 24824;
inline constexpr int kMessageDecayed = 24826;
inline constexpr int kTextOrderDemolish = 226;
inline constexpr int kTextOrderDestroy = 227;
} // namespace map_objects

// The object is in the world's list of destroyed objects (to be purged);
// false for null.
bool IsInSecondObjectList(const CObjectData* pObject);

// A new map object on the first free facility record (in pool order, never
// object 0 nor a city's or gate's), the values clamped (hex 0..48399,
// facility 0..30, force 0..51, progress 0..9999, the last value stored as a
// byte), entered into the world's object list. Null, with nothing changed,
// when every record is in use or the list refuses it.
CObjectData* CreateMapObject(int nHexId, int nFacilityId, int nForceId, int nProgress, int nValue);

// Clears the list and adds each hex within one ring of the object's hex
// whose map object has the same facility; the count.
int CollectSameFacilityNeighbours(const CObjectData* pObject, qlib::ptr_list<CHexData*>& hexes);

// Destroys a facility, by the unit (may be null): its hex loses the object,
// the object goes to the destroyed list, the destruction is shown, and the
// player hears of it when it concerns him (kind 4 facilities go silently).
void DestroyMapFacility(CObjectData* pObject, CArmyUnitData* pUnit);

// The steps of the game flow: every finished temporary facility decays once
// and the destroyed objects are purged; the purge; units ordered to
// demolish an object destroy it.
void DecayFacilitiesStep();
void PurgeDestroyedObjects();
void DemolishOrderedFacilities();
