#pragma once
// A force: a ruler's faction, named after its ruler.
//
// Minimal form: the fields and accessors the person record and the world
// root read (ruler, rank, strategist), the validity rule, the reset and an
// empty stored layout. The remaining fields, the stored layout and the force
// operations come with the force record's own work.

#include "game/data/records/RecordBase.h"

#include <cstdint>
#include <string_view>

class CPersonData;
class CRankData;

class CForceData : public CBasicRecord {
public:
    CForceData() { Reset(true); }

    DataTypeCode GetDataType() const override { return DataTypeCode::Force; }
    // A force is real once it has a ruler; force 0 never is.
    bool IsValid() const override { return GetId() != 0 && m_nRuler != 0; }

    // Position in the force pool (0..51).
    virtual int GetId() const;

    // Clears the force; the colour index goes back to its default only with
    // bFull.
    void Reset(bool bFull);

    // Person id of the ruler (0 = none).
    int GetRulerWord() const { return m_nRuler; }
    void SetRuler(int nPersonId);
    // The ruler's person id; force 0 answers the id of its stand-in person.
    int GetRulerId() const;
    // The ruler's record; person 0 for an id above 6000, null for an id no
    // person carries.
    CPersonData* GetRuler() const;

    int GetRankId() const { return m_nRankId; }
    void SetRankId(int nRankId);
    // Rank record of the rank id (above 10: rank 0).
    CRankData* GetRank() const;

    // Person id of the force's strategist, its designated person.
    int GetStrategist() const { return m_nStrategist; }
    void SetStrategist(int nPersonId);

    int GetColourIndex() const { return m_nColourIndex; }

    // The force's display name (its ruler's name and the force suffix text);
    // empty until the force record is built with the message texts it is
    // made from.
    std::string_view GetName() const { return {}; }

private:
    std::uint16_t m_nRuler = 0;
    std::uint8_t m_nRankId = 0;
    std::uint8_t m_nColourIndex = 0;
    std::uint16_t m_nStrategist = 0;
};

// The person standing in for force 0's ruler.
inline constexpr int kForceZeroRulerId = 5014;
