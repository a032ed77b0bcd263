#pragma once
// Troops (groups of army units that act together, driven by the AI), the
// AI's caution entries (hostile troops it watches and army units that
// threaten a foothold) and campaigns. All four live only in saves: a
// scenario stores none of their state.

#include "engine/platform/memory/PtrList.h"
#include "game/data/records/RecordBase.h"

#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>

class ArchiveStream;
namespace vexa {
class BehaviorTreeInstance;
} // namespace vexa
class CArmyUnitData;
class CDistrictData;
class CFootholdData;
class CForceData;
class CTroopsData;

// The army units of one troops record (a relation iterator).
class CTroopsArmyUnitIterator;

class CTroopsData : public CBasicRecord {
public:
    static constexpr int kWaypointCount = 10;
    // The marker that follows the behaviour stamp from version 20 on.
    static constexpr std::int32_t kBehaviorMarker = 2;

    CTroopsData() { Reset(); }
    // Releases the blackboard lists of the behaviour the AI keeps for the
    // troops, and lets the AI forget the troops so it never keeps a pointer
    // to a record that is gone.
    ~CTroopsData() override;
    CTroopsData(const CTroopsData&) = delete;
    CTroopsData& operator=(const CTroopsData&) = delete;

    DataTypeCode GetDataType() const override { return DataTypeCode::Troops; }
    // Not troops 0, and the leader of its first unit belongs to a district
    // 1..51: troops without units (or whose first leader has no district)
    // count as dissolved.
    bool IsValid() const override;
    bool SerializeState(ArchiveStream& stream) override;

    int GetId() const;
    // Words, bytes and the parent troops 0, waypoints 48400; a behaviour the
    // troops owns is unregistered from the AI, which releases it.
    void Reset();

    // District id of the leader of the first unit; 0 without units or when
    // that leader is not valid.
    int GetDistrictId() const;
    // That district (above 51: district 0) and its force (above 51: force 0).
    CDistrictData* GetDistrict() const;
    CForceData* GetForce() const;
    // Clears the list, then appends the units in walk order; the list size.
    int GetArmyUnits(qlib::ptr_list<CArmyUnitData*>& list) const;
    // Fill the iterator at the troops' first unit, or at the end of the walk.
    void BeginArmyUnits(CTroopsArmyUnitIterator& iterator) const;
    // One army unit of the troops is neither marked for annihilation nor
    // garrisoned (game/rules/armies).
    bool HasFieldArmyUnit() const;
    void EndArmyUnits(CTroopsArmyUnitIterator& iterator) const;

    // Fields kept for the rules and the AI, named by letter until a rule
    // shows what they mean (none reads them yet).
    int GetWordA() const { return m_nWordA; }
    void SetWordA(int nValue) { m_nWordA = static_cast<std::uint16_t>(nValue); }
    // Word A is the person id of the troops' leader.
    int GetLeaderId() const { return m_nWordA; }
    void SetLeaderId(int nPersonId) { SetWordA(nPersonId); }
    int GetByteA() const { return m_nByteA; }
    void SetByteA(int nValue) { m_nByteA = static_cast<std::uint8_t>(nValue); }
    int GetWordB() const { return m_nWordB; }
    void SetWordB(int nValue) { m_nWordB = static_cast<std::uint16_t>(nValue); }
    int GetWordC() const { return m_nWordC; }
    void SetWordC(int nValue) { m_nWordC = static_cast<std::uint16_t>(nValue); }
    int GetWordD() const { return m_nWordD; }
    void SetWordD(int nValue) { m_nWordD = static_cast<std::uint16_t>(nValue); }
    int GetByteB() const { return m_nByteB; }
    void SetByteB(int nValue) { m_nByteB = static_cast<std::uint8_t>(nValue); }
    // Word B is the troops' purpose, word C the index of its target (the
    // purpose tells what kind of record the index names).
    int GetPurpose() const { return m_nWordB; }
    int GetTargetIndex() const { return m_nWordC; }
    void SetPurpose(int nPurpose) { SetWordB(nPurpose); }
    void SetTargetIndex(int nIndex) { SetWordC(nIndex); }
    // Waypoint n (0..9) of the troops' route; 48400 for an empty one and for
    // an index out of range. Setting an index out of range does nothing.
    int GetWaypoint(int n) const;
    void SetWaypoint(int n, int nHexId);
    int GetParentTroops() const { return m_nParentTroops; }
    void SetParentTroops(int nTroopsId);
    // The AI's restart flag: a tree that sets it asks for another run of
    // the agent's decision in the same turn step. Working state, not stored.
    bool GetRestartFlag() const { return m_bRestartFlag; }
    void SetRestartFlag(bool bOn) { m_bRestartFlag = bOn; }

    // The AI behaviour-tree instance of the troops, or null; the AI manager
    // owns it and sets it when it registers the troops.
    vexa::BehaviorTreeInstance* GetBehavior() const { return m_pBehavior; }
    void SetBehavior(vexa::BehaviorTreeInstance* pBehavior) { m_pBehavior = pBehavior; }

private:
    void SerializeBehavior(ArchiveStream& stream);

    std::uint16_t m_nWordA = 0;
    std::uint8_t m_nByteA = 0;
    std::uint16_t m_nWordB = 0;
    std::uint16_t m_nWordC = 0;
    std::array<std::uint16_t, kWaypointCount> m_waypoints{};
    std::uint16_t m_nWordD = 0;
    std::uint16_t m_nParentTroops = 0;
    vexa::BehaviorTreeInstance* m_pBehavior = nullptr;
    std::uint8_t m_nByteB = 0; // not stored
    bool m_bRestartFlag = false; // working state of the AI, not stored
};

// The force id byte of the troops' district (above 51: district 0).
int GetTroopsDistrictForce(const CTroopsData& troops);
// Number of the troops' army units.
int CountTroopsArmyUnits(const CTroopsData& troops);

// A hostile troops group the AI watches: its army units as seen and the
// values the AI weighed it with. Caution kinds both report the code 255.
class CCautionTroopsData : public CBasicRecord {
public:
    // More army units than the pool holds cannot be a real entry.
    static constexpr int kMaxStoredArmyUnits = 500;

    CCautionTroopsData() = default;
    CCautionTroopsData(const CCautionTroopsData&) = delete;
    CCautionTroopsData& operator=(const CCautionTroopsData&) = delete;

    DataTypeCode GetDataType() const override { return DataTypeCode::Caution; }
    // Not entry 0, and the troops id is non-zero (0: entry not in use).
    bool IsValid() const override;
    bool SerializeState(ArchiveStream& stream) override;

    int GetId() const;
    // Every value, word and byte and the troops id 0; the unit list emptied.
    void Reset();

    // District id of the leader of the first unit of the list; 0 when the
    // list is empty or that leader is not valid.
    int GetDistrictId() const;
    // The force of that district (district ids above 51 read as district 0).
    CForceData* GetForce() const;
    int GetForceId() const;

    int GetTroopsId() const { return m_nTroopsId; }
    void SetTroopsId(int nTroopsId) { m_nTroopsId = static_cast<std::uint16_t>(nTroopsId); }
    // Values named by letter until a rule shows what they mean: stored in
    // the record, read by no rule yet.
    std::int32_t GetValueA() const { return m_nValueA; }
    void SetValueA(std::int32_t nValue) { m_nValueA = nValue; }
    std::int32_t GetValueB() const { return m_nValueB; }
    void SetValueB(std::int32_t nValue) { m_nValueB = nValue; }
    std::int32_t GetValueC() const { return m_nValueC; }
    void SetValueC(std::int32_t nValue) { m_nValueC = nValue; }
    std::int32_t GetValueD() const { return m_nValueD; }
    void SetValueD(std::int32_t nValue) { m_nValueD = nValue; }
    std::int32_t GetValueE() const { return m_nValueE; }
    void SetValueE(std::int32_t nValue) { m_nValueE = nValue; }
    int GetWordA() const { return m_nWordA; }
    void SetWordA(int nValue) { m_nWordA = static_cast<std::uint16_t>(nValue); }
    int GetWordB() const { return m_nWordB; }
    void SetWordB(int nValue) { m_nWordB = static_cast<std::uint16_t>(nValue); }
    int GetByte() const { return m_nByte; }
    void SetByte(int nValue) { m_nByte = static_cast<std::uint8_t>(nValue); }
    // Value A is the id of the district that watches the threat: the
    // district run keeps the entries of its own district in its caution
    // list. (GetDistrictId is the district of the enemy's first leader.)
    int GetWatchingDistrictId() const { return m_nValueA; }
    void SetWatchingDistrictId(int nDistrictId) { m_nValueA = nDistrictId; }
    // The troops id word is the entry's number within its district's list
    // (1 upwards; 0 while the entry is not in use).
    int GetNumber() const { return m_nTroopsId; }
    void SetNumber(int nNumber) { SetTroopsId(nNumber); }
    void SetFootholdId(int nFootholdId) { SetWordA(nFootholdId); }
    void SetStatusValue(std::int32_t nStatus) { m_nValueC = nStatus; }
    // The values the AI reads: word A the id of the threatened foothold,
    // value B the strength figure (a 32-bit float kept in the value's bits),
    // value C the status value.
    int GetFootholdId() const { return m_nWordA; }
    float GetStrength() const { return std::bit_cast<float>(m_nValueB); }
    void SetStrength(float fStrength) { m_nValueB = std::bit_cast<std::int32_t>(fStrength); }
    std::int32_t GetStatusValue() const { return m_nValueC; }

    qlib::ptr_list<CArmyUnitData*>& GetArmyUnits() { return m_armyUnits; }
    const qlib::ptr_list<CArmyUnitData*>& GetArmyUnits() const { return m_armyUnits; }

private:
    void SerializeArmyUnits(ArchiveStream& stream);

    std::int32_t m_nValueA = 0;
    std::int32_t m_nValueB = 0;
    std::uint16_t m_nTroopsId = 0;
    std::uint16_t m_nWordA = 0;
    std::uint16_t m_nWordB = 0;
    std::int32_t m_nValueC = 0;
    qlib::ptr_list<CArmyUnitData*> m_armyUnits;
    std::uint8_t m_nByte = 0;
    std::int32_t m_nValueD = 0;
    std::int32_t m_nValueE = 0; // not stored
};

// An army unit that threatens a foothold, as the AI noted it.
class CCautionArmyUnitData : public CBasicRecord {
public:
    DataTypeCode GetDataType() const override { return DataTypeCode::Caution; }
    // Not entry 0, army unit 1..500 and foothold 1..61.
    bool IsValid() const override;
    bool SerializeState(ArchiveStream& stream) override;

    int GetId() const;
    // Both ids 0. (The record's slot Clear, run on every record of a loaded
    // world, keeps the loaded entry; this is the reset the world and the AI
    // use.)
    void Reset();

    int GetArmyUnitId() const { return m_nArmyUnitId; }
    void SetArmyUnitId(int nId) { m_nArmyUnitId = static_cast<std::uint16_t>(nId); }
    int GetFootholdId() const { return m_nFootholdId; }
    void SetFootholdId(int nId) { m_nFootholdId = static_cast<std::uint16_t>(nId); }
    // The army unit (above 500: unit 0) and the foothold (by foothold id).
    CArmyUnitData* GetArmyUnit() const;
    CFootholdData* GetFoothold() const;

private:
    std::uint16_t m_nArmyUnitId = 0;
    std::uint16_t m_nFootholdId = 0;
};

// A campaign that army units take part in (an army unit's campaign id).
class CCampaignData : public CBasicRecord {
public:
    CCampaignData() { Reset(); }

    DataTypeCode GetDataType() const override { return DataTypeCode::Campaign; }
    bool IsValid() const override { return GetId() != 0; }
    bool SerializeState(ArchiveStream& stream) override;

    int GetId() const;
    // Byte A, the word and bytes C and D 0; byte B 1. The world's reset
    // leaves campaigns alone; the monthly rules reset them.
    void Reset();

    // Values named by letter until a rule shows what they mean: stored in
    // the record, read by no rule yet.
    int GetByteA() const { return m_nByteA; }
    void SetByteA(int nValue) { m_nByteA = static_cast<std::uint8_t>(nValue); }
    int GetWord() const { return m_nWord; }
    void SetWord(int nValue) { m_nWord = static_cast<std::uint16_t>(nValue); }
    int GetByteB() const { return m_nByteB; }
    void SetByteB(int nValue) { m_nByteB = static_cast<std::uint8_t>(nValue); }
    // Byte B is the campaign's ended mark: 1 once its units all head home
    // (and for a campaign at rest after a reset).
    bool IsEnded() const { return m_nByteB != 0; }
    void SetEnded(bool bEnded) { SetByteB(bEnded ? 1 : 0); }
    int GetByteC() const { return m_nByteC; }
    void SetByteC(int nValue) { m_nByteC = static_cast<std::uint8_t>(nValue); }
    int GetByteD() const { return m_nByteD; }
    void SetByteD(int nValue) { m_nByteD = static_cast<std::uint8_t>(nValue); }

private:
    std::uint8_t m_nByteA = 0;
    std::uint16_t m_nWord = 0;
    std::uint8_t m_nByteB = 1;
    std::uint8_t m_nByteC = 0;
    std::uint8_t m_nByteD = 0;
};
