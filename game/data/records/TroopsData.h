#pragma once
// Troops (groups of army units run by the AI), the AI's caution entries and
// campaigns.
//
// Minimal form: type codes, the troops' behaviour-tree object (whose state
// the archive stores), reset and empty stored layouts. The fields, the full
// validity rule of troops and the stored layouts come with these records'
// own work.

#include "game/data/records/RecordBase.h"

#include <cstdint>

class BehaviorTreeInstance;

class CTroopsData : public CBasicRecord {
public:
    DataTypeCode GetDataType() const override { return DataTypeCode::Troops; }
    bool IsValid() const override { return GetId() != 0; }
    int GetId() const;
    void Reset() {}

    // The AI's behaviour tree of the troops, or null; not owned here.
    BehaviorTreeInstance* GetBehavior() const { return m_pBehavior; }
    void SetBehavior(BehaviorTreeInstance* pBehavior) { m_pBehavior = pBehavior; }

private:
    BehaviorTreeInstance* m_pBehavior = nullptr;
};

// Both caution kinds report the one code 255.
class CCautionTroopsData : public CBasicRecord {
public:
    DataTypeCode GetDataType() const override { return DataTypeCode::Caution; }
    bool IsValid() const override { return GetId() != 0; }
    int GetId() const;
    void Reset() {}
};

class CCautionArmyUnitData : public CBasicRecord {
public:
    DataTypeCode GetDataType() const override { return DataTypeCode::Caution; }
    bool IsValid() const override { return GetId() != 0; }
    int GetId() const;
    void Reset() {}
};

class CCampaignData : public CBasicRecord {
public:
    DataTypeCode GetDataType() const override { return DataTypeCode::Campaign; }
    bool IsValid() const override { return GetId() != 0; }
    int GetId() const;
};
