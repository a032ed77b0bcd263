#pragma once
// An in-memory world for rule tests: the list pools the application builds
// at start, the world root over them with every fixed pool (record 0 is the
// none record, and an out-of-range id reads it), a map of 220 x 220 hexes of
// one passable, ownerless default terrain, and builders for the records a
// rule reads. Each builder sets what makes the record valid and enters it
// into its world list, so the relation iterators find it; tests set the
// further fields through the record's own setters.
//
//   CWorldBuilder world;                 // in a fixture's SetUp: Start()
//   world.Force(3).Relation(5, 90).Alliance(5, 12);
//   world.City(1, 3, HexIdAt(10, 10));   // city 1 of force 3's district
//   world.ArmyUnit(1, world.Force(3).RulerId(), HexIdAt(11, 10));
//   world.Paint(10, 10, {"AAb", ".bb"}, {{'A', {1, 3, 7}}, {'b', {2, 5, 8}}});
//
// The ASCII painter sets terrain, owner and area of a small window of hexes
// from one character per hex ('.' and ' ' leave a hex as it is). The map
// data writer gives the bytes of a synthetic "0000/Map.bin".
//
// Grows with the rules that need more: add a builder beside these rather
// than setting up records by hand in a test file.

#include "engine/platform/memory/MallocMemoryAllocator.h"
#include "game/data/world/GorvData.h"

#include <cstdint>
#include <filesystem>
#include <functional>
#include <initializer_list>
#include <map>
#include <string>
#include <string_view>
#include <vector>

class CAreaData;
class CArmyUnitData;
class CCityData;
class CGateData;
class CObjectData;
class CDistrictData;
class CFacilityData;
class CFormationData;
class CForceData;
class CHexData;
class CPersonData;
class CPersonalityData;
class CPolicyData;
class CPolicyEffectData;
class CTerrainData;
class CWorldData;

namespace worldbuild {

inline constexpr int kMapColumns = 220;
inline constexpr int kMapRows = 220;
inline constexpr int kHexCount = kMapColumns * kMapRows;
inline constexpr int kNoHex = kHexCount;
// The default terrain of every hex and its move cost.
inline constexpr int kDefaultTerrain = 1;
inline constexpr int kDefaultMoveCost = 100;
// The person ids the builder gives to rulers: kRulerIdBase + force id, at
// person records of the same number.
inline constexpr int kRulerIdBase = 1000;
// The person ids the builder gives to the leaders of a force's army units:
// kLeaderIdBase + unit id, at person records of the unit's number.
inline constexpr int kLeaderIdBase = 2000;
// A person's home foothold kinds.
inline constexpr int kHomeCity = 5;
inline constexpr int kHomeGate = 6;

constexpr int HexIdAt(int nColumn, int nRow)
{
    return nRow * kMapColumns + nColumn;
}

// What one painter character stands for.
struct SHexPaint {
    int m_nTerrain = kDefaultTerrain;
    int m_nOwner = 0;
    int m_nArea = 0;
};

class CWorldBuilder;

// A force under construction: a valid force with a ruler, and the district
// of the same id that the ruler heads.
class CForceBuilder {
public:
    CForceBuilder(CWorldBuilder& world, CForceData& force) : m_world(world), m_force(force) {}
    CForceData& Record() const { return m_force; }
    operator CForceData&() const { return m_force; }
    int Id() const;
    int RulerId() const;
    // This force's relation value towards the other (this side only).
    CForceBuilder& Relation(int nOther, int nValue);
    // Alliance months with the other, both ways.
    CForceBuilder& Alliance(int nOther, int nMonths);
    CForceBuilder& Flags(int nFlags);
    CForceBuilder& Colour(int nIndex);
    CForceBuilder& Kingdom(int nKingdomId);
    // The enmity record: the force that asked, the foothold, months, points.
    CForceBuilder& Enmity(int nForceId, int nFootholdId, int nMonths, int nPoints);

private:
    CWorldBuilder& m_world;
    CForceData& m_force;
};

class CWorldBuilder {
public:
    CWorldBuilder() = default;
    ~CWorldBuilder();
    CWorldBuilder(const CWorldBuilder&) = delete;
    CWorldBuilder& operator=(const CWorldBuilder&) = delete;

    // Builds the pools and the world and paints the default map; false (and
    // nothing to stop) when a pool cannot be built.
    bool Start();
    // Takes the world and the pools down; Start may follow again.
    void Stop();
    // The world's reset (which also makes its command action registry),
    // then the default map again; for the tests that need the registry.
    void ResetWorld();

    CGorvData& Root() const { return *m_pRoot; }
    CWorldData& World() const;

    // A valid force (ids 1..51) with its ruler and district; again for an
    // existing force, the same force.
    CForceBuilder Force(int nForceId);
    // The player's force.
    void SetPlayerForce(int nForceId);
    // The coalition: target, leader, months; members get the member flag.
    void Coalition(int nTarget, int nLeader, int nMonths, std::initializer_list<int> members);

    // A person of the person pool at record nRecord with a person id,
    // status and district; the person id table is rebuilt.
    CPersonData& Person(int nRecord, int nPersonId, int nStatus, int nDistrict);
    // An officer (status 4) of district nDistrict at person record nRecord,
    // at home in city nHomeCity and standing in it.
    CPersonData& Officer(int nRecord, int nPersonId, int nDistrict, int nHomeCity);
    // City nCity of district nDistrict, its map object standing on a hex
    // (object id = city id), entered into the city and foothold lists.
    CCityData& City(int nCity, int nDistrict, int nHexId);
    // Gate nGate (1..10): its map object (id 51 + gate) on a hex, foothold
    // id 51 + gate, entered into the gate and foothold lists.
    CGateData& Gate(int nGate, int nHexId);
    // Area nArea of a city (home city and owning city) with its centre hex,
    // entered into the area list; the centre hex is put in the area.
    CAreaData& Area(int nArea, int nCity, int nCentreHexId);
    // A map object standing on a hex, of a facility (ids 62..3000 are the
    // objects that are neither cities nor gates).
    CObjectData& MapObject(int nObject, int nHexId, int nFacility);
    // The same, standing on several hexes: anchored on the first (its hex
    // id), the others carry its id too (a gate's walls).
    CObjectData& MapObject(int nObject, std::initializer_list<int> hexIds, int nFacility);
    // Facility nFacility of a kind (2 a gate, 4 passable by armies).
    CFacilityData& Facility(int nFacility, int nKind);
    // Army unit nUnit led by a person id, standing on a hex, with soldiers.
    CArmyUnitData& ArmyUnit(int nUnit, int nLeaderPersonId, int nHexId, int nSoldiers = 100);
    // Army unit nUnit of force nForce (built if need be) on a hex, led by a
    // person of the force's district (record nUnit, person id kLeaderIdBase
    // + nUnit) whose home is city nHomeCity (0: no home foothold).
    CArmyUnitData& ForceArmyUnit(int nUnit, int nForce, int nHexId, int nHomeCity = 0);
    // The leader ForceArmyUnit gave unit nUnit.
    CPersonData& LeaderOf(int nUnit) const;
    // Formation nFormation (1..20): ranged (attack range 2) or not, a water
    // formation or a land one.
    CFormationData& Formation(int nFormation, bool bRanged, bool bWater = false);
    // Terrain nTerrain with a move cost and flags.
    // Personality nId with its two effect pairs (kind 0: no pair).
    CPersonalityData& Personality(int nId, int nKind1, int nValue1, int nKind2 = 0, int nValue2 = 0);
    // Policy nId naming policy rows (up to eight).
    CPolicyData& Policy(int nId, std::initializer_list<int> rows);
    // The policy effect of a row with its values for levels 1.. (up to ten).
    CPolicyEffectData& PolicyEffect(int nRow, std::initializer_list<int> levelValues);
    // The ability growth table: entry v (1..100) gets threshold(v) for every
    // ability. Builds the experience holder on first use; Stop takes it down.
    void GrowthTable(const std::function<std::uint32_t(int nValue)>& threshold);
    // Every district record 1..nLastId not in use is put in use (a district
    // of force 9 headed by person 1) without joining the world's lists, so
    // that a rule looking for a free record finds none there.
    void OccupyDistrictRecords(int nLastId);
    // The world's current date.
    void Date(int nYear, int nMonth, int nDay = 1);
    // The world's current date with its hour.
    void DateHour(int nYear, int nMonth, int nDay, int nHour);
    // The world's current date (day 1 of the month) reached nTurns turns
    // after the date the world stood at: the elapsed counters count them.
    void DateAfterTurns(int nYear, int nMonth, int nTurns);

    CTerrainData& Terrain(int nTerrain, int nMoveCost, int nFlags = 0);
    CHexData& Hex(int nHexId) const;
    // One row of text per map row from (nColumn, nRow) on.
    void Paint(int nColumn, int nRow, std::initializer_list<std::string_view> rows,
               const std::map<char, SHexPaint>& legend);
    // The painter's view back: the owner of each hex of the window as a
    // digit-or-letter code (0-9 then a-z for owners 10..35, '?' above),
    // one string per row.
    std::vector<std::string> OwnerPicture(int nColumn, int nRow, int nWidth, int nHeight) const;

    // What a map data file holds besides the hexes' terrain and area: the
    // header word and the bytes of each record that are not the hex's
    // (offsets 0..3 and 8..15); zeros unless a test wants them otherwise.
    struct SMapDataPadding {
        std::uint32_t m_nHeader = 0;
        std::uint8_t m_nLeading = 0;
        std::uint8_t m_nTrailing = 0;
    };

    // The bytes of a map data file: a 4-byte header, then one 16-byte record
    // per hex with the terrain id at offset 4 and the area id at offset 6
    // (little-endian 16-bit), from terrain(hex) and area(hex).
    template <class TTerrain, class TArea>
    static std::vector<std::uint8_t> MapDataBytes(TTerrain terrain, TArea area, SMapDataPadding padding = {})
    {
        std::vector<std::uint8_t> bytes(kMapDataHeaderBytes + std::size_t{kMapDataRecordBytes} * kHexCount,
                                        padding.m_nTrailing);
        PutWord(bytes, 0, static_cast<std::uint16_t>(padding.m_nHeader & 0xFFFF));
        PutWord(bytes, 2, static_cast<std::uint16_t>(padding.m_nHeader >> 16));
        for (int nHex = 0; nHex < kHexCount; ++nHex) {
            const std::size_t nAt = kMapDataHeaderBytes + std::size_t{kMapDataRecordBytes} * static_cast<std::size_t>(nHex);
            for (std::size_t n = 0; n < 4; ++n) bytes[nAt + n] = padding.m_nLeading;
            PutWord(bytes, nAt + 4, static_cast<std::uint16_t>(terrain(nHex)));
            PutWord(bytes, nAt + 6, static_cast<std::uint16_t>(area(nHex)));
        }
        return bytes;
    }
    // The map data file of the world's own hexes.
    std::vector<std::uint8_t> MapDataBytesOfWorld() const;
    // Writes bytes to a file; false when it cannot.
    static bool WriteFile(const std::filesystem::path& path, const std::vector<std::uint8_t>& bytes);

    static constexpr std::size_t kMapDataHeaderBytes = 4;
    static constexpr std::size_t kMapDataRecordBytes = 16;

private:
    void PaintDefaultMap();
    static void PutWord(std::vector<std::uint8_t>& bytes, std::size_t nAt, std::uint16_t nValue)
    {
        bytes[nAt] = static_cast<std::uint8_t>(nValue & 0xFF);
        bytes[nAt + 1] = static_cast<std::uint8_t>(nValue >> 8);
    }

    vexa::CMallocMemoryAllocator m_allocator;
    CGorvData* m_pRoot = nullptr;
    bool m_bStarted = false;
};

} // namespace worldbuild
