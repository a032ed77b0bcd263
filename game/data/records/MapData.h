#pragma once
// The map: the 220 x 220 hexes, the 500 areas they are grouped into, the
// terrain kinds, the map objects standing on hexes (the cities' and gates'
// objects and the facilities built during play), the facility kinds and the
// drawn connections between neighbouring areas.

#include "engine/platform/memory/PtrList.h"
#include "game/data/records/RecordBase.h"

#include <array>
#include <cstdint>
#include <string_view>

class CAreaHexIterator;

class CAreaData;
class CArmyUnitData;
class CCityData;
class CFacilityData;
class CForceData;
class CGateData;
class CObjectData;
class CPersonData;
class CTerrainData;

// The map's size: hex id = row x 220 + column.
inline constexpr int kMapColumns = 220;
inline constexpr int kMapRows = 220;

class CHexData : public CBasicRecord {
public:
    DataTypeCode GetDataType() const override { return DataTypeCode::Hex; }
    // Every hex is a usable hex, hex 0 (the top-left corner) included; a
    // lookup of an id beyond the map therefore yields a usable hex, and
    // callers that store 48400 for "no hex" test the id first.
    bool IsValid() const override { return true; }
    bool SerializeState(ArchiveStream& stream) override;
    bool SerializeFixed(ArchiveStream& stream) override;
    int GetId() const;
    void Reset();

    int GetTerrainId() const { return m_nTerrainId; }
    void SetTerrainId(int nId);
    // Terrain record of the terrain id (above 30: terrain 0).
    CTerrainData* GetTerrain() const;
    // Name of the hex's terrain; empty when that terrain is not valid.
    std::string_view GetTerrainName() const;
    // Movement cost of the hex's terrain; 0 when it is not valid.
    int GetTerrainMoveCost() const;
    // The same word of the terrain record without the validity test (terrain
    // ids above 30 read terrain 0), as the AI's hex order compares it.
    int GetTerrainWord26() const;
    // The terrain's placeable flag (bit 2).
    bool IsTerrainPlaceable() const;

    int GetAreaId() const { return m_nAreaId; }
    // Stores the area clamped to 0..500; the world's area-hex index follows.
    void SetAreaId(int nId);
    CAreaData* GetArea() const;

    int GetForceId() const { return m_nForceId; }
    // Stores the owner clamped to 0..51; the player taking a hex of terrain
    // 15..18 checks the area-count achievement.
    void SetForceId(int nForceId);
    CForceData* GetForce() const;

    int GetWordA() const { return m_nWordA; }
    void SetWordA(int nValue) { m_nWordA = static_cast<std::uint16_t>(nValue); }
    // Word A as the hex rules read it: the remaining burning time of the
    // hex (0..720; 0 = not burning).
    int GetConditionTime() const { return m_nWordA; }
    void SetConditionTime(int nValue) { SetWordA(nValue); }
    // The hex burns for the hours given (stored clamped to 0..720): above
    // 0 the map shows the fire marker on the hex, at 0 it takes it away
    // (game/rules/map/HexOrders.cpp).
    static constexpr int kMaxFireHours = 720;
    void SetFireDuration(int nHours);
    // The terrain id becomes n only for n in 1..30; anything else changes
    // nothing (the detail screens show a water formation's values by
    // setting terrain 16 for a moment and putting the old id back).
    void SetTerrainIdChecked(int nTerrainId);
    int GetByteB() const { return m_nByteB; }
    void SetByteB(int nValue) { m_nByteB = static_cast<std::uint8_t>(nValue); }
    // Byte B as the facility effects read it: the effect level (0..100)
    // that the facilities of effect 18 around the hex give it, set again
    // every turn.
    int GetEffectLevel() const { return m_nByteB; }
    void SetEffectLevel(int nLevel) { SetByteB(nLevel); }
    // The same level is the hex's supply relief (supplyRelief): the per
    // cent by which the supply a unit standing here draws is lowered.
    int GetSupplyRelief() const { return m_nByteB; }
    int GetByteC() const { return m_nByteC; }
    void SetByteC(int nValue) { m_nByteC = static_cast<std::uint8_t>(nValue); }

    int GetObjectId() const { return m_nObjectId; }
    // Object id := nId; with bCheck only when that object is valid and
    // stands on this hex.
    void SetObjectId(int nId, bool bCheck);
    CObjectData* GetObject() const;
    // The city whose object stands here: object ids 0..51, any other city 0.
    CCityData* GetCity() const;
    // The gate whose object stands here: object ids 52..61 give gate id - 51,
    // any other gate 0.
    CGateData* GetGate() const;

    // The army unit id word, sign-extended.
    int GetArmyUnitIndex() const { return m_nArmyUnit; }
    // Stores the unit clamped to 1..500 (0 or below stores 1).
    void SetArmyUnitIndex(int nUnit);
    void ClearArmyUnitIndex() { m_nArmyUnit = 0; }

    // Travel time from this hex to pOther along the route in route (filled
    // when empty), shortened by the person's travel personality.
    int ComputeTravelTime(const CHexData* pOther, qlib::ptr_list<CHexData*>& route,
                          const CPersonData* pPerson) const;

    // Whether the force may build a facility on the hex, and the facilities
    // whose terrain mask allows the hex's terrain (the list is cleared
    // first; answers the count). Defined with the construction rules
    // (game/rules/map/FacilityBuilding.cpp).
    bool IsBuildableFor(int nForceId) const;
    int CollectBuildableFacilities(qlib::ptr_list<CFacilityData*>& list) const;

    // Sets the hex on fire for nTime (kept to 0..720) unless it burns
    // already, cannot be entered, or holds nothing that burns; a leader or a
    // governor at home with the unconditional fire-immunity personality
    // blocks it. nFlag goes to the unit's person line (1 for a successful
    // attack, 0 for a backfire or a spreading fire)
    // (game/rules/map/HexFire.cpp).
    void Ignite(int nTime, int nFlag);

private:
    // Every write of the area goes through here, so that the world's
    // area-hex index sees each change.
    void StoreAreaId(std::uint16_t nAreaId);

    std::uint8_t m_nTerrainId = 0;
    std::uint16_t m_nAreaId = 0;
    std::uint8_t m_nForceId = 0;
    std::uint16_t m_nWordA = 0;
    std::uint8_t m_nByteB = 0;
    std::uint8_t m_nByteC = 0;
    // Derived links, rebuilt after a load; not stored.
    std::uint16_t m_nObjectId = 0;
    std::int16_t m_nArmyUnit = 0;
};

class CAreaData : public CBasicRecord {
public:
    // The begin and end of the walk over what this record owns (see
    // RelationIterators.h).
    void BeginHexes(CAreaHexIterator& iterator) const;
    void EndHexes(CAreaHexIterator& iterator) const;

    static constexpr int kNeighbourCount = 8;
    static constexpr int kValueCap = 1000;

    CAreaData() { Reset(); }
    DataTypeCode GetDataType() const override { return DataTypeCode::Area; }
    // An area belongs to a city by the fixed data; one without is not in use.
    bool IsValid() const override;
    bool SerializeState(ArchiveStream& stream) override;
    bool SerializeFixed(ArchiveStream& stream) override;
    int GetId() const;
    void Reset();

    std::string_view GetName() const { return FieldText(m_szName); }
    void SetName(std::string_view text) { SetFieldText(m_szName, text); }
    std::string_view GetReading() const { return FieldText(m_szReading); }
    void SetReading(std::string_view text) { SetFieldText(m_szReading, text); }
    int GetHomeCity() const { return m_nHomeCity; }
    void SetHomeCity(int nCityId);
    // The city the area belongs to now (0..51).
    int GetCityId() const { return m_nCityId; }
    void SetCityId(int nCityId);
    // City record of the current city id (above 51: city 0).
    CCityData* GetCity() const;
    int GetPerson() const { return m_nPerson; }
    void SetPerson(int nPersonId);
    // The assignment of the area's person: byte D is the investment level
    // (0..3), the second byte F the development value (1..3) he raises.
    int GetAssignmentValue() const { return m_nByteD; }
    int GetAssignmentKind() const { return m_bytesF[1]; }
    void SetAssignment(int nKind, int nValue)
    {
        m_bytesF[1] = static_cast<std::uint8_t>(nKind);
        m_nByteD = static_cast<std::uint8_t>(nValue);
    }
    // The person, the kind and the value all 0.
    void ClearAssignment()
    {
        SetPerson(0);
        SetAssignment(0, 0);
    }
    // The person the area is assigned to, by the person id word: ids above
    // 6000 give person 0; null for an id no person carries.
    CPersonData* GetAssignedPerson() const;
    int GetFlags() const { return m_nFlags; }
    void SetFlags(int nFlags) { m_nFlags = static_cast<std::uint8_t>(nFlags); }
    // Any of the low six flag bits.
    bool HasLowFlags() const { return (m_nFlags & 0x3F) != 0; }

    int GetCentreHexId() const { return m_nCentreHex; }
    void SetCentreHex(int nHexId);
    // Hex record of the centre hex (above 48399: hex 0).
    CHexData* GetRecordSecondHex() const;
    // Force id of the centre hex (ids above 48399 read hex 0).
    int GetForceId() const;
    CForceData* GetForce() const;
    // Object id on the centre hex when it is a city or gate object (< 62).
    int GetFootholdId() const;
    // The current city is valid and its map object stands on the centre hex.
    bool IsCityHexArea() const;
    bool IsHexTerrain17() const;
    bool IsHexTerrain18() const;

    int GetValue1() const { return m_values[0]; }
    int GetValue2() const { return m_values[1]; }
    int GetValue3() const { return m_values[2]; }
    // Each value clamped to 0..1000.
    void SetValue1(int nValue) { SetValue(0, nValue); }
    void SetValue2(int nValue) { SetValue(1, nValue); }
    void SetValue3(int nValue) { SetValue(2, nValue); }
    // Level 1..5 of a value: thresholds 100, 300, 600 and 1000.
    int GetValueLevel1() const { return ValueLevel(m_values[0]); }
    int GetValueLevel2() const { return ValueLevel(m_values[1]); }
    int GetValueLevel3() const { return ValueLevel(m_values[2]); }
    static int GetValueCap() { return kValueCap; }
    static int ValueLevel(int nValue);

    // The development gain rules for the assigned person, and the post-holder
    // rule for the first post holder of the current city.
    int EstimateGain1() const;
    int EstimateGain2() const;
    int ComputeCityPostValue() const;

    int GetFixedWord(int nIndex) const;
    void SetFixedWord(int nIndex, int nValue);
    int GetMonthlyValue(int nIndex) const;
    void SetMonthlyValue(int nIndex, int nValue);
    int GetWordA() const { return m_nWordA; }
    void SetWordA(int nValue) { m_nWordA = static_cast<std::uint16_t>(nValue); }
    // Word A is the area's growth (0..60000), byte A its growth rate
    // (0..100), as the monthly growth reads them.
    int GetGrowth() const { return m_nWordA; }
    void SetGrowth(int nValue) { SetWordA(nValue); }
    int GetGrowthRate() const { return m_nByteA; }
    // Bytes C are the area's two disaster timers (0..12), counted down by
    // the turn's first step; another n reads 0 and changes nothing.
    static constexpr int kTimerCount = 2;
    int GetTimer(int n) const { return n == 0 || n == 1 ? m_bytesC[static_cast<std::size_t>(n)] : 0; }
    void SetTimer(int n, int nValue)
    {
        if (n == 0 || n == 1) m_bytesC[static_cast<std::size_t>(n)] = static_cast<std::uint8_t>(nValue);
    }
    int GetByteA() const { return m_nByteA; }
    void SetByteA(int nValue) { m_nByteA = static_cast<std::uint8_t>(nValue); }
    // Byte A is the area's public order (its security), 0..100.
    int GetPublicOrder() const { return m_nByteA; }
    void SetPublicOrder(int nValue) { m_nByteA = static_cast<std::uint8_t>(nValue < 0 ? 0 : nValue > 100 ? 100 : nValue); }
    // Word A is the population (0..60000) that recruits are taken from,
    // bytes C the two disaster marks (non-zero while a disaster lasts; n 0
    // or 1, else 0).
    static constexpr int kMaxPopulation = 60000;
    int GetPopulation() const { return m_nWordA; }
    void SetPopulation(int nValue)
    {
        m_nWordA = static_cast<std::uint16_t>(nValue < 0 ? 0 : nValue > kMaxPopulation ? kMaxPopulation : nValue);
    }
    // Fixed words 0..2 are the base yields of the first stock, the second
    // stock and the soldiers; monthly values 0..2 what the area yielded in
    // the last monthly run (the fourth beside them is cleared with them).
    static constexpr int kFirstStockYield = 0;
    static constexpr int kSecondStockYield = 1;
    static constexpr int kRecruitYield = 2;
    int GetBaseYield(int nKind) const { return GetFixedWord(nKind); }
    int GetLastYield(int nKind) const { return GetMonthlyValue(nKind); }
    // The area flag bit of the seasonal event, which raises the harvest.
    static constexpr int kFlagSeasonalEvent = 0x10;
    int GetDisaster(int n) const { return n == 0 || n == 1 ? m_bytesC[static_cast<std::size_t>(n)] : 0; }
    void SetDisaster(int n, int nValue)
    {
        if (n == 0 || n == 1) m_bytesC[static_cast<std::size_t>(n)] = static_cast<std::uint8_t>(nValue);
    }
    int GetWordB() const { return m_nWordB; }
    void SetWordB(int nValue) { m_nWordB = static_cast<std::uint16_t>(nValue); }
    int GetByteB() const { return m_nByteB; }
    void SetByteB(int nValue) { m_nByteB = static_cast<std::uint8_t>(nValue); }
    // Byte B is the area's encirclement threat: the force (0..51) whose
    // taking of this area would enclose areas of others, as the strategy
    // phase's preview marks it (0: none).
    int GetEncirclementThreat() const { return m_nByteB; }
    void SetEncirclementThreat(int nForceId) { SetByteB(nForceId < 0 ? 0 : nForceId > 51 ? 51 : nForceId); }
    // The boundary flag (bit 6 of the flag byte): the area never counts as
    // a hostile neighbour, and an enclosure that reaches it while another
    // force holds it is open.
    static constexpr int kFlagBoundary = 0x40;
    bool IsBoundaryArea() const { return (m_nFlags & kFlagBoundary) != 0; }
    int GetByteD() const { return m_nByteD; }
    void SetByteD(int nValue) { m_nByteD = static_cast<std::uint8_t>(nValue); }
    int GetByteE() const { return m_nByteE; }
    int GetWordD() const { return m_nWordD; }
    void SetWordD(int nValue) { m_nWordD = static_cast<std::uint16_t>(nValue); }

    // How far a force controls the area: the control value (word B) of the
    // full control value (word D), held by the control force (byte F 0).
    int GetControlValue() const { return m_nWordB; }
    void SetControlValue(int nValue) { SetWordB(nValue); }
    int GetControlMax() const { return m_nWordD; }
    void SetControlMax(int nValue) { SetWordD(nValue); }
    int GetControlForceId() const { return m_bytesF[0]; }
    void SetControlForceId(int nForceId) { m_bytesF[0] = static_cast<std::uint8_t>(nForceId); }

    int GetNeighbour(int nSlot) const;
    void SetNeighbour(int nSlot, int nAreaId);
    int GetNeighbourMask() const { return m_nNeighbourMask; }
    void SetNeighbourMask(int nMask) { m_nNeighbourMask = static_cast<std::uint8_t>(nMask); }
    // Every valid non-zero neighbour, in slot order; the list size.
    int GetNeighborAreas(qlib::ptr_list<CAreaData*>& list) const;
    // The neighbours connected both ways: mask bit set here and, in the
    // neighbour, on the first slot naming this area.
    int GetConnectedNeighbors(qlib::ptr_list<CAreaData*>& list) const;
    // Clears the list and adds the area's free hexes in ascending hex id:
    // passable with nothing standing on it, terrain flag 4 set, not
    // burning, no valid map object, no army unit; the count. 0 for an
    // invalid area. (A hex rule: game/rules/map/HexGrid.cpp.)
    int CollectFreeHexes(qlib::ptr_list<CHexData*>& list) const;

    // The area's facility slots are all taken (game/rules/map).
    bool IsFacilitySlotsFull() const;
    // The number of facilities of kinds 2, 3 and 4 the area holds at most
    // (facilitySlots, the fixed byte E).
    int GetFacilitySlots() const { return m_nByteE; }
    void SetFacilitySlots(int nSlots) { m_nByteE = static_cast<std::uint8_t>(nSlots); }
    // The area's force is the force or one it may act against, and one of
    // its hexes may be entered by the force and taken from a force it may
    // act against (game/rules/map/FacilityBuilding.cpp).
    bool HasTakeableHex(int nForceId) const;

    // Hexes of the area whose terrain has a movement cost, and those owned
    // by the centre hex's force (a walk of the whole hex pool).
    int CountPassableHexes() const;
    int CountOwnHexes() const;
    // Some hex of the area holds a valid army unit whose flag bit 0 is set.
    bool HasFlaggedArmyUnit() const;

    // The record tests of the officers' proposals
    // (game/rules/proposals/ProposalSupport.cpp).
    // The area can give the city conscripts for the person: it is valid, its
    // city byte is the city id, its population less 100 less 5000 is not
    // negative, its public order is at least 10 and its recruit yield for
    // the person (mode 1) is above 50.
    bool CanProvideConscripts(const CPersonData* pPerson, int nCityId) const;
    // Development value nType (1..3) becomes value + nAmount, kept to
    // 0..1000; another type changes nothing.
    void AddDevelopmentValue(int nType, int nAmount);

    // The area event flags (areaEventFlags, the flag byte): a disaster of
    // kind 0 or 1 active or warned, and the seasonal event active or warned
    // (kFlagSeasonalEvent). An area has an event when any of them is set.
    static constexpr int kFlagDisaster0Active = 0x01;
    static constexpr int kFlagDisaster0Warned = 0x02;
    static constexpr int kFlagDisaster1Active = 0x04;
    static constexpr int kFlagDisaster1Warned = 0x08;
    static constexpr int kFlagSeasonalEventWarned = 0x20;
    bool HasAreaEvent() const { return HasLowFlags(); }
    // The disaster chances in per cent (game/rules/forces/AreaDisasters.cpp):
    // of an active disaster of the kind ending this month (not clamped, it
    // may pass 100), and of one spreading into the area (0..20).
    int GetDisasterEndChance(int nKind) const;
    int GetDisasterSpreadChance(int nKind) const;
    // The special force an uprising of the area raises, 46..51, by the state
    // of its home city (game/rules/forces/Uprisings.cpp).
    int GetUprisingForceId() const;

    int GetPassableHexes() const { return m_nPassableHexes; }
    void SetPassableHexes(int nCount) { m_nPassableHexes = static_cast<std::uint16_t>(nCount); }
    int GetOwner() const { return m_nOwner; }
    void SetOwner(int nForceId) { m_nOwner = static_cast<std::uint8_t>(nForceId); }

    void CreateVisual();
    void ReleaseVisual();
    void* GetVisual() const { return m_pVisual; }

private:
    void SetValue(int nIndex, int nValue);

    TextField<9> m_szName{};
    TextField<25> m_szReading{};
    std::uint8_t m_nHomeCity = 0;
    std::uint8_t m_nCityId = 0;
    std::uint16_t m_nPerson = 0;
    std::uint8_t m_nFlags = 0;
    std::uint16_t m_nCentreHex = 0;
    std::array<std::uint16_t, 3> m_values{};
    std::array<std::uint16_t, 4> m_fixedWords{};
    std::array<std::uint16_t, 4> m_monthlyValues{};
    std::uint16_t m_nWordA = 0;
    std::uint8_t m_nByteA = 0;
    std::array<std::uint16_t, kNeighbourCount> m_neighbours{};
    std::uint8_t m_nNeighbourMask = 0;
    std::uint16_t m_nWordB = 0;
    std::uint8_t m_nByteB = 0;
    std::array<std::uint8_t, 2> m_bytesC{};
    std::uint8_t m_nByteD = 0;
    std::uint8_t m_nByteE = 0;
    std::uint16_t m_nWordD = 0;
    std::array<std::uint8_t, 2> m_bytesF{};
    // Set by the world rebuild; not stored.
    std::uint16_t m_nPassableHexes = 0;
    std::uint8_t m_nOwner = 0;
    void* m_pVisual = nullptr;
    std::uint32_t m_nWorkingValue = 0;
};

class CTerrainData : public CBasicRecord {
public:
    // Terrain flag bits.
    static constexpr int kFlagWater = 1 << 1;
    static constexpr int kFlagPlaceable = 1 << 2;

    DataTypeCode GetDataType() const override { return DataTypeCode::Terrain; }
    // Every terrain counts, terrain 0 included.
    bool IsValid() const override { return true; }
    bool SerializeFixed(ArchiveStream& stream) override;
    int GetId() const;
    void Reset() { *this = CTerrainData(); }

    std::string_view GetName() const { return FieldText(m_szName); }
    void SetName(std::string_view text) { SetFieldText(m_szName, text); }
    std::string_view GetReading() const { return FieldText(m_szReading); }
    // 0: impassable.
    int GetMoveCost() const { return m_nMoveCost; }
    void SetMoveCost(int nCost) { m_nMoveCost = static_cast<std::uint16_t>(nCost); }
    int GetFlags() const { return m_nFlags; }
    void SetFlags(int nFlags) { m_nFlags = static_cast<std::uint8_t>(nFlags); }
    bool IsWater() const { return (m_nFlags & kFlagWater) != 0; }
    bool IsPlaceable() const { return (m_nFlags & kFlagPlaceable) != 0; }
    int GetValue(int nIndex) const;
    // The first terrain value, the map-share word: non-zero for terrain
    // whose hexes count for the forces' shares of the map.
    int GetMapShareWord() const { return m_values[0]; }
    void SetMapShareWord(int nValue) { m_values[0] = static_cast<std::uint16_t>(nValue); }
    // The terrain values are the tactics aptitudes (tacticsAptitudes) in
    // per cent, one per tactics kind 0..8; a setter of another kind changes
    // nothing.
    int GetTacticsAptitude(int nKind) const { return GetValue(nKind); }
    void SetTacticsAptitude(int nKind, int nPercent);
    // Morale an army unit standing on the terrain loses per drain step (the
    // first of the three closing bytes).
    int GetMoraleDrain() const { return m_bytes[0]; }
    void SetMoraleDrain(int nValue) { m_bytes[0] = static_cast<std::uint8_t>(nValue); }
    // Non-zero (1..3): a hex of the terrain catches fire without an army
    // unit on it (the second closing byte).
    int GetConditionProne() const { return m_bytes[1]; }
    void SetConditionProne(int nValue) { m_bytes[1] = static_cast<std::uint8_t>(nValue); }
    // The terrain category (terrainCategory, the third closing byte; 2..6
    // are the ones the personality conditions tell apart, 4 the one they
    // single out).
    int GetTerrainCategory() const { return m_bytes[2]; }
    void SetTerrainCategory(int nValue) { m_bytes[2] = static_cast<std::uint8_t>(nValue); }

private:
    TextField<5> m_szName{};
    TextField<17> m_szReading{};
    std::uint16_t m_nMoveCost = 0;
    std::uint8_t m_nFlags = 0;
    std::array<std::uint16_t, 9> m_values{};
    std::array<std::uint8_t, 3> m_bytes{};
};

class CObjectData : public CBasicRecord {
public:
    static constexpr int kMaxDurability = 9999;

    CObjectData() { Reset(); }
    DataTypeCode GetDataType() const override { return DataTypeCode::Object; }
    // Standing on the map: not object 0, on a hex, and of some facility.
    bool IsValid() const override;
    bool SerializeState(ArchiveStream& stream) override;
    int GetId() const;
    void Reset();
    // Whether the player may see the object: never facilities 1 and 2;
    // always his own; a kind-4 facility of another force only while his
    // force is allied with it; any other facility always
    // (game/rules/map/ScreenOperations.cpp).
    bool IsShownToPlayer() const;

    int GetHexId() const { return m_nHex; }
    void SetHexId(int nHexId);
    // Hex record of the hex id (above 48399: hex 0).
    CHexData* GetHex() const;
    int GetFacilityId() const { return m_nFacilityId; }
    void SetFacilityId(int nId);
    // Facility record of the facility id (above 30: facility 0).
    CFacilityData* GetFacility() const;
    // Name of the object's facility; empty when that facility is not valid.
    std::string_view GetFacilityName() const;
    // The force that owns the object (byte A); a city's or gate's object
    // carries its foothold's owner.
    int GetForceId() const { return m_nForceId; }
    void SetForceId(int nForceId) { m_nForceId = static_cast<std::uint8_t>(nForceId); }
    // Bytes B and C are named by letter until a rule shows what they mean;
    // no rule reads them yet.
    int GetDurability() const { return m_nDurability; }
    // Stores the durability clamped to 0..9999.
    void SetDurability(int nValue);
    int GetByteB() const { return m_nByteB; }
    int GetByteC() const { return m_nByteC; }
    // Byte C is the value the object was created with (0 for a facility
    // an army unit started).
    void SetCreationValue(int nValue) { m_nByteC = static_cast<std::uint8_t>(nValue); }

    // Objects 1..51 are the cities' objects, 52..61 the gates'.
    bool IsCityObject() const;
    bool IsGateObject() const;
    // The object flags (byte B; value 1: the construction is complete).
    static constexpr int kObjectBuilt = 1;
    int GetObjectFlags() const { return m_nByteB; }
    bool IsConstructionCompleted() const { return (m_nByteB & kObjectBuilt) != 0; }
    void SetObjectFlags(int nFlags) { m_nByteB = static_cast<std::uint8_t>(nFlags); }
    // The construction progress, kept in the durability word.
    int GetBuildProgress() const { return m_nDurability; }
    // A siege or a tactics strikes the object for nDamage, dealt by the
    // attacking unit (may be null): only a unit at the reach distance (2
    // from a city, 1 from anything else) can break it. 1 when it broke (a
    // facility destroyed, a city or gate captured or queued for capture),
    // else 0 (game/rules/map/MapObjects.cpp).
    int ApplyDamage(int nDamage, CArmyUnitData* pAttacker);
    // A finished temporary facility loses a point of progress; at 0 it is
    // destroyed (reported when the area's city is the player's).
    void DecayTemporaryFacility();
    // Construction and effect ranges (game/rules/map/FacilityConstruction.cpp).
    // The progress the unit adds per construction step; 0 for an object or
    // unit not valid.
    int GetConstructionAmount(const CArmyUnitData* pUnit) const;
    // Clears the list and adds the hexes of rings effectMinRange..
    // effectRange around the object's hex (never the hex itself); the
    // count, 0 for an object off the map or without a valid facility.
    int CollectEffectRangeHexes(qlib::ptr_list<CHexData*>& list) const;
    // List k (0, 1) receives the hexes reached by effect slot k of the
    // object's facility within its effect range (the object's own hex
    // included unless effectMinRange excludes it): hostile units for kinds
    // 1..4, 10..14 and 16; units of the object's force or its allies for
    // kinds 5..9, 15 and 18; hexes whose terrain has flag 1 for kind 17.
    // Both lists are cleared first.
    void CollectEffectTargets(qlib::ptr_list<CHexData*>& first, qlib::ptr_list<CHexData*>& second) const;

    void CreateVisual();
    void ReleaseVisual();
    void* GetVisual() const { return m_pVisual; }

private:
    std::uint16_t m_nHex = 0;
    std::uint8_t m_nFacilityId = 0;
    std::uint8_t m_nForceId = 0; // byte A
    std::uint16_t m_nDurability = 0;
    std::uint8_t m_nByteB = 0;
    std::uint8_t m_nByteC = 0;
    void* m_pVisual = nullptr;
};

class CFacilityData : public CBasicRecord {
public:
    DataTypeCode GetDataType() const override { return DataTypeCode::Facility; }
    bool IsValid() const override { return GetId() != 0; }
    bool SerializeFixed(ArchiveStream& stream) override;
    int GetId() const;
    void Reset() { *this = CFacilityData(); }

    std::string_view GetName() const { return FieldText(m_szName); }
    void SetName(std::string_view text) { SetFieldText(m_szName, text); }
    std::string_view GetReading() const { return FieldText(m_szReading); }
    int GetKind() const { return m_nKind; }
    void SetKind(int nKind) { m_nKind = static_cast<std::uint8_t>(nKind); }
    int GetSpacing() const { return m_nSpacing; }
    // The construction progress that completes the facility (word A) and the
    // stock its builder's home foothold pays to start it (word B).
    int GetBuildCost() const { return m_nWordA; }
    void SetBuildCost(int nCost) { m_nWordA = static_cast<std::uint16_t>(nCost); }
    int GetPrice() const { return m_nWordB; }
    void SetPrice(int nPrice) { m_nWordB = static_cast<std::uint16_t>(nPrice); }
    std::uint32_t GetFootholdKindMask() const { return m_nFootholdKindMask; }
    void SetFootholdKindMask(std::uint32_t nMask) { m_nFootholdKindMask = nMask; }
    // The personality effect kind a builder must have (byte E; 0: none).
    int GetRequiredPersonalityKind() const { return m_nByteE; }
    void SetRequiredPersonalityKind(int nKind) { m_nByteE = static_cast<std::uint8_t>(nKind); }
    // The policy effect (0..100, above 100: record 0) whose value the
    // builder's force must reach (byte C), and that value (byte D).
    int GetRequiredPolicyEffectId() const { return m_nByteC; }
    int GetRequiredPolicyLevel() const { return m_nByteD; }
    void SetRequiredPolicy(int nEffectId, int nLevel)
    {
        m_nByteC = static_cast<std::uint8_t>(nEffectId);
        m_nByteD = static_cast<std::uint8_t>(nLevel);
    }
    void SetSpacing(int nRings) { m_nSpacing = static_cast<std::uint8_t>(nRings); }
    // The foothold kind mask is the terrain mask: bit t lets the facility
    // stand on terrain t (0..30).
    std::uint32_t GetTerrainMask() const { return m_nFootholdKindMask; }
    // v equals the first byte of either row of the facility table.
    bool HasTableEntry(int nValue) const;
    // The rows of the facility table are its two effect entries: an effect
    // kind (0 none) and a value; bytes F and G bound the hexes the effects
    // reach (nearer than the first are out, the second is the outer ring).
    static constexpr int kEffectEntries = 2;
    bool HasEffectKind(int nKind) const { return nKind != 0 && HasTableEntry(nKind); }
    int GetEffectKind(int n) const { return n == 0 || n == 1 ? m_table[static_cast<std::size_t>(n)][0] : 0; }
    int GetEffectValue(int n) const { return n == 0 || n == 1 ? m_table[static_cast<std::size_t>(n)][1] : 0; }
    // Parameter 0 or 1 of effect entry n (the entry's second and third
    // bytes; parameter 0 is its value); 0 for another entry or parameter.
    int GetEffectParam(int n, int nParam) const
    {
        if ((n != 0 && n != 1) || (nParam != 0 && nParam != 1)) return 0;
        return m_table[static_cast<std::size_t>(n)][static_cast<std::size_t>(nParam + 1)];
    }
    void SetEffectParam(int n, int nParam, int nValue)
    {
        if ((n != 0 && n != 1) || (nParam != 0 && nParam != 1)) return;
        m_table[static_cast<std::size_t>(n)][static_cast<std::size_t>(nParam + 1)] = static_cast<std::uint8_t>(nValue);
    }
    void SetEffectEntry(int n, int nKind, int nValue)
    {
        if (n != 0 && n != 1) return;
        m_table[static_cast<std::size_t>(n)][0] = static_cast<std::uint8_t>(nKind);
        m_table[static_cast<std::size_t>(n)][1] = static_cast<std::uint8_t>(nValue);
    }
    int GetEffectMinRange() const { return m_nByteF; }
    int GetEffectRange() const { return m_nByteG; }
    void SetEffectRanges(int nMin, int nMax)
    {
        m_nByteF = static_cast<std::uint8_t>(nMin);
        m_nByteG = static_cast<std::uint8_t>(nMax);
    }

private:
    TextField<9> m_szName{};
    TextField<17> m_szReading{};
    std::uint8_t m_nKind = 0;
    // Words A and B and bytes A to G: facility values no rule reads yet.
    std::uint16_t m_nWordA = 0;
    std::uint16_t m_nWordB = 0;
    std::uint8_t m_nByteA = 0;
    std::uint8_t m_nByteB = 0;
    std::uint8_t m_nSpacing = 0;
    std::uint8_t m_nByteC = 0;
    std::uint8_t m_nByteD = 0;
    std::uint8_t m_nByteE = 0;
    std::uint32_t m_nFootholdKindMask = 0;
    std::uint8_t m_nByteF = 0;
    std::uint8_t m_nByteG = 0;
    std::array<std::array<std::uint8_t, 3>, 2> m_table{};
};

class CNeighborInterpData : public CBasicRecord {
public:
    static constexpr int kPathHexCount = 5;

    CNeighborInterpData() { m_hexes.fill(record_ids::kNoHex); }
    DataTypeCode GetDataType() const override { return DataTypeCode::NeighborInterp; }
    bool IsValid() const override { return GetId() != 0; }
    bool SerializeFixed(ArchiveStream& stream) override;
    int GetId() const;

    int GetFromHex() const { return m_hexes[0]; }
    int GetToHex() const { return m_hexes[1]; }
    int GetPathHex(int nIndex) const;

private:
    // From hex, to hex and the five hexes in between.
    std::array<std::uint16_t, 2 + kPathHexCount> m_hexes{};
};
