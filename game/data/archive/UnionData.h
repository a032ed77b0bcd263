#pragma once
// A reference to one record of seven kinds (a person, an army unit, a city, a
// gate, a hex, a force or an area) or to nothing. Orders keep their targets
// as such references, and archives store them as a kind and an id.

#include "engine/platform/memory/ValueList.h"

#include <cstdint>
#include <string>

class IGameData;
class CArmyUnitData;
class CAreaData;
class CCityData;
class CFootholdData;
class CForceData;
class CGateData;
class CHexData;
class CPersonData;

class CUnionData {
public:
    enum EKind : std::int32_t {
        kNone = 0,
        kPerson = 1,
        kArmyUnit = 2,
        kCity = 3,
        kGate = 4,
        kHex = 5,
        kForce = 6,
        kArea = 7,
    };
    static constexpr std::int32_t kLastKind = kArea;

    CUnionData() = default;

    // Every field zero: a reference to nothing.
    void Clear();
    bool IsEmpty() const { return m_pRecord == nullptr; }
    IGameData* GetRecord() const { return m_pRecord; }
    std::int32_t GetKind() const { return m_nKind; }

    // Sets record and kind; a null record leaves the reference empty. The
    // kind must match the record's class (the MakeUnionData overloads below
    // pick it).
    void Set(IGameData* pRecord, std::int32_t nKind);

    // The referenced record when it is of that kind, else null.
    CPersonData* GetPerson() const;
    CArmyUnitData* GetArmyUnit() const;
    CHexData* GetHexRecord() const;
    CForceData* GetForce() const;
    CAreaData* GetArea() const;
    // A city or gate reference gives its record; any other, city 0.
    CFootholdData* GetFoothold() const;

    // The hex the referenced record stands on (ids beyond the map: hex 0);
    // null for an empty reference or a place without a hex.
    CHexData* GetHex() const;
    // The referenced record's id: a person's person id, a force's id, the
    // pool position of the others; 0 when empty.
    int GetId() const;
    // The referenced record's display name; empty when there is none.
    std::string GetName() const;
    // Two references are equal when they name the same record.
    bool Equals(const CUnionData& other) const { return m_pRecord == other.m_pRecord; }

    // The shared empty value handed out for kind 0; null for the others.
    static const CUnionData* GetDefaultValue(std::int32_t nKind);

private:
    IGameData* m_pRecord = nullptr;
    std::int32_t m_nKind = kNone;
};

// Clears the reference, then, for a record that is not null, sets record and
// kind.
void MakeUnionData(CUnionData& reference, CPersonData* pPerson);
void MakeUnionData(CUnionData& reference, CArmyUnitData* pUnit);
void MakeUnionData(CUnionData& reference, CCityData* pCity);
void MakeUnionData(CUnionData& reference, CGateData* pGate);
void MakeUnionData(CUnionData& reference, CHexData* pHex);
void MakeUnionData(CUnionData& reference, CForceData* pForce);
void MakeUnionData(CUnionData& reference, CAreaData* pArea);

// Capacities of the node pool of qlib::list<CUnionData>, built at
// application start.
inline constexpr std::uint64_t kUnionListNodeCount = 5120;
inline constexpr std::uint32_t kUnionListHandleCount = 1024;
