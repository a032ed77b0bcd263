#pragma once
// The tables that qualify persons and forces: personalities, official posts,
// force ranks and doctrines, and the two experience tables (force levels and
// ability growth).
//
// Minimal form of the four pooled tables: the fields the person record reads
// (effect pairs, ability bonuses, command limits, doctrine names and
// positions), validity, reset and empty stored layouts; their other fields and
// fixed-data layouts come with their record work. The experience records are
// complete.

#include "game/data/records/RecordBase.h"

#include <array>
#include <cstdint>

inline constexpr int kAbilityCount = 5;

class CPersonalityData : public CBasicRecord {
public:
    DataTypeCode GetDataType() const override { return DataTypeCode::Personality; }
    bool IsValid() const override { return GetId() != 0; }
    int GetId() const;
    void Reset();

    // The value of the first effect pair (first pair first) whose kind is
    // nKind, sign-extended; nDefault when neither pair has that kind.
    int GetEffectValue(int nKind, int nDefault) const;
    // Effect pair n (0 or 1); other n change nothing.
    void SetEffect(int n, int nKind, int nValue);

private:
    std::array<std::uint8_t, 2> m_effectKinds{};
    std::array<std::int16_t, 2> m_effectValues{};
};

class CPostData : public CBasicRecord {
public:
    DataTypeCode GetDataType() const override { return DataTypeCode::Post; }
    bool IsValid() const override { return GetId() != 0; }
    int GetId() const;
    void Reset();

    int GetCommandLimit() const { return m_nCommandLimit; }
    void SetCommandLimit(int nValue);
    // Bonus to effective ability n (0..4) of a non-ruler holding the post; 0
    // for another n.
    int GetAbilityBonus(int n) const;
    void SetAbilityBonus(int n, int nValue);

private:
    std::uint16_t m_nCommandLimit = 0;
    std::array<std::uint8_t, kAbilityCount> m_abilityBonuses{};
};

class CRankData : public CBasicRecord {
public:
    DataTypeCode GetDataType() const override { return DataTypeCode::Rank; }
    bool IsValid() const override { return GetId() != 0; }
    int GetId() const;
    void Reset();

    int GetCommandLimit() const { return m_nCommandLimit; }
    void SetCommandLimit(int nValue);
    // Bonus to effective ability n (0..4) of the ruler of a force of this
    // rank; 0 for another n.
    int GetAbilityBonus(int n) const;
    void SetAbilityBonus(int n, int nValue);

private:
    std::uint16_t m_nCommandLimit = 0;
    std::array<std::uint8_t, kAbilityCount> m_abilityBonuses{};
};

class CDoctrineData : public CBasicRecord {
public:
    DataTypeCode GetDataType() const override { return DataTypeCode::Doctrine; }
    // A doctrine without a name is not in use, wherever it lies in the pool.
    bool IsValid() const override { return GetId() != 0 && m_szName[0] != '\0'; }
    int GetId() const;
    void Reset();

    std::string_view GetName() const { return FieldText(m_szName); }
    void SetName(std::string_view text) { SetFieldText(m_szName, text); }
    // Place on the doctrine scale; two doctrines are as far apart as their
    // positions.
    int GetPosition() const { return m_nPosition; }
    void SetPosition(int nValue);

private:
    TextField<7> m_szName{};
    std::uint8_t m_nPosition = 0;
};

// The experience tables' records: not world records, but entries of the two
// small tables the experience holder keeps. Entry 0 of each table is never
// valid.
class IExpData {
public:
    virtual ~IExpData() = default;
    virtual void Reset() = 0;
    virtual bool IsValid() const = 0;
    // Reads or writes the entry; true when the stream counts no error.
    virtual bool Serialize(ArchiveStream& stream) = 0;

    // Position of the entry in its table, set when the table is built.
    int GetIndex() const { return m_nIndex; }
    void SetIndex(int nIndex) { m_nIndex = nIndex; }

protected:
    IExpData() = default;
    IExpData(const IExpData&) = default;
    IExpData& operator=(const IExpData&) = default;

private:
    int m_nIndex = 0;
};

// One force level: the experience at which it begins, the group points a
// force of the level may hand out, and the level's bonus. Stored in 6 bytes.
class CDoctrineExpData : public IExpData {
public:
    void Reset() override;
    bool IsValid() const override { return GetIndex() != 0; }
    bool Serialize(ArchiveStream& stream) override;

    std::uint32_t GetThreshold() const { return m_nThreshold; }
    int GetGroupCapacity() const { return m_nGroupCapacity; }
    int GetLevelBonus() const { return m_nLevelBonus; }
    void Set(std::uint32_t nThreshold, int nGroupCapacity, int nLevelBonus);

private:
    std::uint32_t m_nThreshold = 0;
    std::uint8_t m_nGroupCapacity = 0;
    std::uint8_t m_nLevelBonus = 0;
};

// One ability value v of the growth table: for each of the five abilities,
// the experience at which it reaches v. Stored in 20 bytes.
class CGrowthExpData : public IExpData {
public:
    void Reset() override;
    bool IsValid() const override { return GetIndex() != 0; }
    bool Serialize(ArchiveStream& stream) override;

    // Threshold n (0..4); 0 for another n.
    std::uint32_t GetValue(int n) const;
    void SetValue(int n, std::uint32_t nValue);

private:
    std::array<std::uint32_t, kAbilityCount> m_values{};
};
