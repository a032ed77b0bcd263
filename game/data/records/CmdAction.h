#pragma once
// A command action: an order in progress, carried out by a group of persons.
// Orders are the only records outside the pools: the world's order book owns
// them.
//
// Minimal form: the member list, district, hex and action number that the
// person record and the order book read, and the two operations the kinds
// override (kind and current hex). The targets, the stored layout, the dates
// and routes of the move and stay orders and the order kinds come with the
// command action work.

#include "engine/platform/memory/ValueList.h"
#include "game/data/records/RecordBase.h"

#include <cstdint>

class CDistrictData;
class CHexData;

class CCmdAction : public IGameDataPt {
public:
    CCmdAction() = default;

    DataTypeCode GetDataType() const override { return DataTypeCode::CmdAction; }
    // An order counts while the order book has given it a number.
    bool IsValid() const override { return m_nActionNumber != -1; }
    void Clear() override {}
    bool SerializeState(ArchiveStream& stream) override;
    bool SerializeFixed(ArchiveStream& stream) override;
    void AfterLoad() override {}

    // The order's kind: 1 move persons, 2 employ, 3 search, 15 return, 16
    // disappear, and the kinds of diplomacy and strategy; 0 for the bases.
    virtual int GetKind() const { return 0; }
    // The hex the order's persons stand on now; the bases report the order's
    // own hex.
    virtual CHexData* GetCurrentHex() const;

    void AddMember(int nPersonId) { m_members.Append(nPersonId); }
    bool HasMember(int nPersonId) const;
    const qlib::list<int>& GetMembers() const { return m_members; }

    int GetDistrictId() const { return m_nDistrictId; }
    void SetDistrictId(int nDistrictId);
    int GetHexId() const { return m_nHexId; }
    // The hex id clamped to 0..48399.
    void SetHex(int nHexId);

    std::int32_t GetActionNumber() const { return m_nActionNumber; }
    void SetActionNumber(std::int32_t nNumber) { m_nActionNumber = nNumber; }

private:
    qlib::list<int> m_members;
    std::uint8_t m_nDistrictId = 0;
    std::uint16_t m_nHexId = 48400;
    std::int32_t m_nActionNumber = -1;
};
