#pragma once
// Items that persons hold, gems, make-name parts, help dictionary entries,
// help hints and history entries.
//
// Minimal form: the item fields the person record reads (holder, ability and
// effect), validity, reset and empty stored layouts. The other fields and
// the stored layouts come with these records' own work.

#include "game/data/records/RecordBase.h"

#include <cstdint>

class CItemData : public CBasicRecord {
public:
    // Holder kinds.
    static constexpr int kHeldByPerson = 1;
    static constexpr int kHeldByArmyUnit = 2;
    static constexpr int kHeldByNobody = 3;
    // The item whose holder always has the fifth effective ability at 100.
    static constexpr int kFullFifthAbilityItem = 123;

    DataTypeCode GetDataType() const override { return DataTypeCode::Item; }
    // Only an item a person holds counts as present in the world.
    bool IsValid() const override { return GetId() != 0 && m_nHolderKind == kHeldByPerson; }
    int GetId() const;
    void Reset();

    int GetHolderPerson() const { return m_nHolderPerson; }
    int GetHolderKind() const { return m_nHolderKind; }
    // Sets the holder fields as they are stored; the world's held-item list
    // is kept by the world's own holder operation.
    void SetHolderFields(int nPersonId, int nHolderKind);

    // The ability the item raises: ability n has kind n + 1; 0 = none.
    int GetAbilityKind() const { return m_nAbilityKind; }
    int GetAbilityBonus() const { return m_nAbilityBonus; }
    void SetAbility(int nKind, int nBonus);
    int GetEffectKind() const { return m_nEffectKind; }
    int GetEffectValue() const { return m_nEffectValue; }
    void SetEffect(int nKind, int nValue);

private:
    std::uint8_t m_nAbilityKind = 0;
    std::uint8_t m_nAbilityBonus = 0;
    std::uint8_t m_nEffectKind = 0;
    std::uint8_t m_nEffectValue = 0;
    std::uint16_t m_nHolderPerson = 0;
    std::uint8_t m_nHolderKind = 0;
};

class CGemData : public CBasicRecord {
public:
    DataTypeCode GetDataType() const override { return DataTypeCode::Gem; }
    bool IsValid() const override { return GetId() != 0; }
    int GetId() const;
    void Reset() {}
};

class CMakeNameData : public CBasicRecord {
public:
    DataTypeCode GetDataType() const override { return DataTypeCode::MakeName; }
    bool IsValid() const override { return true; }
    void Reset() {}
};

class CDictionaryData : public CBasicRecord {
public:
    DataTypeCode GetDataType() const override { return DataTypeCode::Dictionary; }
    bool IsValid() const override { return GetId() != 0; }
    int GetId() const;
};

class CHintData : public CBasicRecord {
public:
    DataTypeCode GetDataType() const override { return DataTypeCode::Hint; }
    bool IsValid() const override { return GetId() != 0; }
    int GetId() const;
};

class CHistoryData : public CBasicRecord {
public:
    DataTypeCode GetDataType() const override { return DataTypeCode::History; }
    // Every history entry counts, entry 0 included.
    bool IsValid() const override { return true; }
};
