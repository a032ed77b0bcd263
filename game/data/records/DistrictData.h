#pragma once
// Districts (a force's administrative units), states and regions.
//
// Minimal form: the district's force, kind and head with its validity rule;
// states and regions with type code and validity. The other fields, the
// after-load repair and the stored layouts come with these records' own work.

#include "game/data/records/RecordBase.h"

#include <cstdint>

class CDistrictData : public CBasicRecord {
public:
    DataTypeCode GetDataType() const override { return DataTypeCode::District; }
    // In use: not district 0, with a force, a kind and a head.
    bool IsValid() const override;
    int GetId() const;
    void Reset();

    int GetForceId() const { return m_nForceId; }
    void SetForceId(int nForceId);
    // 0 not in use, 1 the force's main district, other values ordinary.
    int GetKind() const { return m_nKind; }
    void SetKind(int nKind);
    int GetHead() const { return m_nHead; }
    void SetHead(int nPersonId);

private:
    std::uint8_t m_nForceId = 0;
    std::uint8_t m_nKind = 0;
    std::uint16_t m_nHead = 0;
};

class CStateData : public CBasicRecord {
public:
    DataTypeCode GetDataType() const override { return DataTypeCode::State; }
    bool IsValid() const override { return GetId() != 0; }
    int GetId() const;
    void Reset() {}
};

class CRegionData : public CBasicRecord {
public:
    DataTypeCode GetDataType() const override { return DataTypeCode::Region; }
    bool IsValid() const override { return GetId() != 0; }
    int GetId() const;
    void Reset() {}
};
