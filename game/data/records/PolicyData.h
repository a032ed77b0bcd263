#pragma once
// Policies, policy effects, kingdoms, battle tactics and army formations:
// fixed tables read through ids held by persons, forces and army units.
//
// Minimal form: the policy value the person's policy rating starts from,
// validity, reset and empty stored layouts. The other fields and the
// fixed-data layouts come with these records' own work.

#include "game/data/records/RecordBase.h"

#include <cstdint>

class CPolicyData : public CBasicRecord {
public:
    DataTypeCode GetDataType() const override { return DataTypeCode::Policy; }
    bool IsValid() const override { return GetId() != 0; }
    int GetId() const;
    void Reset() { m_nValue = 0; }

    // Base value of the policy.
    int GetValue() const { return m_nValue; }
    void SetValue(int nValue);

private:
    std::uint16_t m_nValue = 0;
};

class CPolicyEffectData : public CBasicRecord {
public:
    DataTypeCode GetDataType() const override { return DataTypeCode::PolicyEffect; }
    bool IsValid() const override { return GetId() != 0; }
    int GetId() const;
};

class CKingdomData : public CBasicRecord {
public:
    DataTypeCode GetDataType() const override { return DataTypeCode::Kingdom; }
    bool IsValid() const override { return GetId() != 0; }
    int GetId() const;
    void Reset() {}
};

class CTacticsData : public CBasicRecord {
public:
    DataTypeCode GetDataType() const override { return DataTypeCode::Tactics; }
    bool IsValid() const override { return GetId() != 0; }
    int GetId() const;
    void Reset() {}
};

class CFormationData : public CBasicRecord {
public:
    DataTypeCode GetDataType() const override { return DataTypeCode::Formation; }
    bool IsValid() const override { return GetId() != 0; }
    int GetId() const;
    void Reset() {}
};
