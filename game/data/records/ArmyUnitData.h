#pragma once
// An army unit on the strategy map, led by a person.
//
// Minimal form: the unit state, leader and hex with the validity rule and
// reset; the remaining fields, the display name, the operations and the
// stored layout come with the army unit record's own work.

#include "game/data/records/RecordBase.h"

#include <cstdint>
#include <string_view>

class CHexData;

class CArmyUnitData : public CBasicRecord {
public:
    CArmyUnitData() { Reset(); }
    DataTypeCode GetDataType() const override { return DataTypeCode::ArmyUnit; }
    // In use (a non-zero state) and led by someone; unit 0 never.
    bool IsValid() const override { return GetId() != 0 && m_nLeader != 0 && m_nUnitState != 0; }
    int GetId() const;
    void Reset();

    int GetUnitState() const { return m_nUnitState; }
    void SetUnitState(int nState);
    int GetLeader() const { return m_nLeader; }
    void SetLeader(int nPersonId);
    int GetHexId() const { return m_nHex; }
    void SetHexId(int nHexId);
    // Hex record of the unit's hex (above 48399: hex 0).
    CHexData* GetHex() const;
    // The unit's display name; empty until the army unit record is built
    // with the message texts it is made from.
    std::string_view GetName() const { return {}; }

private:
    std::uint8_t m_nUnitState = 0;
    std::uint16_t m_nLeader = 0;
    std::uint16_t m_nHex = 0;
};
