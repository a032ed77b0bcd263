#pragma once
// The base of every record of the game world. A record is one thing of the
// world (a person, a force, a city, a hex, a log entry, the world's scalar
// state) and lives in a fixed pool of the world root; its id is its position
// there, and position 0 of every pool is the none record, which stands for
// "no such thing". Records are built once with their pools and reused across
// loads, so the base fixes the eight operations every record answers and the
// record-kind code each class reports.

#include <cstdint>

class ArchiveStream;

// The record kind each class reports from GetDataType. Kinds 1 to 28 are also
// the kinds the root looks records up by (see IsLookupDataType).
enum class DataTypeCode : std::int32_t {
    CmdAction = 0,     // CCmdAction and every kind of order; not pooled
    World = 1,         // CWorldData, the single world state record
    Foothold = 2,      // CFootholdData, abstract: cities and gates report 5 and 6
    Region = 3,        // CRegionData
    State = 4,         // CStateData
    City = 5,          // CCityData
    Gate = 6,          // CGateData
    Force = 7,         // CForceData and CForceDataTmp
    District = 8,      // CDistrictData
    Hex = 9,           // CHexData
    Area = 10,         // CAreaData
    Object = 11,       // CObjectData
    Terrain = 12,      // CTerrainData
    Facility = 13,     // CFacilityData
    Person = 14,       // CPersonData
    Formation = 15,    // CFormationData
    Tactics = 16,      // CTacticsData
    Item = 17,         // CItemData
    Kingdom = 18,      // CKingdomData
    Rank = 19,         // CRankData
    Post = 20,         // CPostData
    Doctrine = 21,     // CDoctrineData
    Policy = 22,       // CPolicyData
    Gem = 23,          // CGemData
    MakeName = 24,     // CMakeNameData
    Log = 25,          // CLogData
    Personality = 26,  // CPersonalityData
    ArmyUnit = 27,     // CArmyUnitData
    Proposal = 28,     // CProposalData
    Troops = 29,       // CTroopsData
    PolicyEffect = 30, // CPolicyEffectData
    // 31 is reported by no class.
    Hint = 32,           // CHintData
    Dictionary = 33,     // CDictionaryData
    Campaign = 34,       // CCampaignData
    History = 35,        // CHistoryData
    NeighborInterp = 36, // CNeighborInterpData
    Caution = 255,       // CCautionTroopsData and CCautionArmyUnitData share it
};

// True for the kinds the world root resolves by kind and id (1 to 28); the
// orders (0) and the kinds from 29 on are not looked up that way.
constexpr bool IsLookupDataType(std::int32_t nCode)
{
    return nCode >= static_cast<std::int32_t>(DataTypeCode::World) &&
           nCode <= static_cast<std::int32_t>(DataTypeCode::Proposal);
}

class IGameData {
public:
    // Releases what the record owns (lists, texts).
    virtual ~IGameData() = default;

    // Called on every pooled record just before the world root goes away.
    // No record has anything to do there.
    virtual void OnRootDestroy() {}

    virtual DataTypeCode GetDataType() const = 0;

    // True when the record stands for a real thing of the world. The none
    // record of a pool is never valid, except for the kinds that answer true
    // always (hexes, terrains, make-names, log entries, the world state).
    virtual bool IsValid() const = 0;

    // Resets state that is not carried over a load; run on every record when a
    // loaded world is rebuilt.
    virtual void Clear() = 0;

    // Reads or writes the record's save-state fields in the stream's direction;
    // true when the stream counts no error afterwards.
    virtual bool SerializeState(ArchiveStream& stream) = 0;

    // The same for the fields that come from the fixed-data file.
    virtual bool SerializeFixed(ArchiveStream& stream) = 0;

    // Repairs and normalises the record after a load, before an automatic
    // save and once a turn.
    virtual void AfterLoad() = 0;

    // A spare word of every record: the archive never stores it and the world
    // gives it no meaning; the AI keeps an evaluation value in it.
    std::int32_t GetEvalValue() const { return m_nEvalValue; }
    void SetEvalValue(std::int32_t nValue) { m_nEvalValue = nValue; }

protected:
    IGameData() = default;
    IGameData(const IGameData&) = default;
    IGameData& operator=(const IGameData&) = default;

    // The body of SerializeState or SerializeFixed for a record that stores
    // nothing in that part: the stream is left alone, and the answer is
    // still whether it counts no error, so a section of such records reports
    // a failure that came before it.
    static bool SerializeNothing(const ArchiveStream& stream);

private:
    std::int32_t m_nEvalValue = 0;
};

// The base of the orders: records that live outside the pools, made one at a
// time when an order is issued and owned by the root's order book.
class IGameDataPt : public IGameData {
protected:
    IGameDataPt() = default;
    IGameDataPt(const IGameDataPt&) = default;
    IGameDataPt& operator=(const IGameDataPt&) = default;
};

// Every lookup of the root may hand out a none record; callers test what they
// got with this before using it. A null record is never valid.
inline bool IsValidRecord(const IGameData* pRecord)
{
    return pRecord != nullptr && pRecord->IsValid();
}
