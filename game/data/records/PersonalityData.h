#pragma once
// The tables that qualify persons and forces: personalities, official posts,
// force ranks and doctrines, and the two experience tables (force levels and
// ability growth).

#include "game/data/records/RecordBase.h"

#include <array>
#include <cstdint>
#include <string_view>

inline constexpr int kAbilityCount = 5;

// Every field of the four tables is 0 after construction and after a reset;
// they come from the fixed-data archive and store nothing in saves.
class CPersonalityData : public CBasicRecord {
public:
    // The weight a rule gives the kinds 9, 10, 21, 22, 31, 32, 39 and 40.
    static constexpr int kHeavyKindWeight = 3;

    DataTypeCode GetDataType() const override { return DataTypeCode::Personality; }
    bool IsValid() const override { return GetId() != 0; }
    // name 11, text B 31, description 81, word A, kind, byte B, word B,
    // effect kind 1, effect value 1, effect kind 2, effect value 2, byte C,
    // byte D, value A, value B: 145 bytes.
    bool SerializeFixed(ArchiveStream& stream) override;
    int GetId() const;
    void Reset();

    std::string_view GetName() const { return FieldText(m_szName); }
    void SetName(std::string_view text) { SetFieldText(m_szName, text); }
    std::string_view GetTextB() const { return FieldText(m_szTextB); }
    std::string_view GetDescription() const { return FieldText(m_szDescription); }

    // The value of the first effect pair (first pair first) whose kind is
    // nKind, sign-extended; nDefault when neither pair has that kind.
    int GetEffectValue(int nKind, int nDefault) const;
    // Effect pair n (0 or 1); other n change nothing.
    void SetEffect(int n, int nKind, int nValue);
    int GetEffectKind(int n) const;
    // The signed value of effect pair n (0 or 1); 0 for another n.
    int GetEffectAmount(int n) const { return n == 0 || n == 1 ? m_effectValues[static_cast<std::size_t>(n)] : 0; }

    // How long an activated personality lasts (word B); 65535 marks one
    // that always counts for its holder.
    static constexpr int kPermanentDuration = 65535;
    int GetDuration() const { return m_nWordB; }
    void SetDuration(int nDuration) { m_nWordB = static_cast<std::uint16_t>(nDuration); }
    bool IsPermanent() const { return m_nWordB == kPermanentDuration; }

    int GetKind() const { return m_nKind; }
    void SetKind(int nKind);
    // 1 for the kinds 2, 3, 23 and 24; 3 for 9, 10, 21, 22, 31, 32, 39 and
    // 40; 0 for every other kind.
    int GetKindWeight() const;
    // Byte C: the personality's grade (grade 3 counts for a person's merit).
    int GetGrade() const { return m_nByteC; }
    void SetGrade(int nGrade) { m_nByteC = static_cast<std::uint8_t>(nGrade); }

    // The personality flags (byte D); bit 2 lets a personality of trigger
    // kind 30 fire when its holder's army unit is hit.
    static constexpr int kFiresWhenHit = 0x04;
    int GetPersonalityFlags() const { return m_nByteD; }
    void SetPersonalityFlags(int nFlags) { m_nByteD = static_cast<std::uint8_t>(nFlags); }

    // The conditions of a personality that acts on army units: the partner
    // (partnerPersonId, word A; 1..6000 ties the nearby-unit conditions to
    // the unit that person leads, 0 or above 6000 lets any unit match), the
    // trigger kind (triggerKind, the kind byte) with its parameter
    // (triggerParam, value A, signed), and the condition a unit must meet
    // to receive it (recipientCondition, byte B) with its parameter
    // (recipientParam, value B, signed).
    int GetPartnerPersonId() const { return m_nWordA; }
    void SetPartnerPersonId(int nPersonId) { m_nWordA = static_cast<std::uint16_t>(nPersonId); }
    int GetTriggerKind() const { return m_nKind; }
    std::int32_t GetTriggerParam() const { return static_cast<std::int32_t>(m_nValueA); }
    void SetTrigger(int nKind, std::int32_t nParam);
    int GetRecipientCondition() const { return m_nByteB; }
    std::int32_t GetRecipientParam() const { return static_cast<std::int32_t>(m_nValueB); }
    void SetRecipientCondition(int nKind, std::int32_t nParam);

    // Values named by letter until a rule shows what they mean: stored in
    // the record, read by no rule yet.
    int GetWordA() const { return m_nWordA; }
    std::uint32_t GetValueA() const { return m_nValueA; }
    int GetByteB() const { return m_nByteB; }
    std::uint32_t GetValueB() const { return m_nValueB; }
    int GetWordB() const { return m_nWordB; }
    int GetByteC() const { return m_nByteC; }
    int GetByteD() const { return m_nByteD; }

private:
    TextField<11> m_szName{};
    TextField<31> m_szTextB{};
    TextField<81> m_szDescription{};
    std::uint16_t m_nWordA = 0;
    std::uint8_t m_nKind = 0;
    std::uint32_t m_nValueA = 0;
    std::uint8_t m_nByteB = 0;
    std::uint32_t m_nValueB = 0;
    std::uint16_t m_nWordB = 0;
    std::array<std::uint8_t, 2> m_effectKinds{};
    std::array<std::int16_t, 2> m_effectValues{};
    std::uint8_t m_nByteC = 0;
    std::uint8_t m_nByteD = 0;
};

class CPostData : public CBasicRecord {
public:
    DataTypeCode GetDataType() const override { return DataTypeCode::Post; }
    bool IsValid() const override { return GetId() != 0; }
    // name 9, text B 25, command limit (2), byte A, byte B, ability bonuses
    // (5), byte C: 44 bytes.
    bool SerializeFixed(ArchiveStream& stream) override;
    int GetId() const;
    void Reset();

    std::string_view GetName() const { return FieldText(m_szName); }
    void SetName(std::string_view text) { SetFieldText(m_szName, text); }
    std::string_view GetTextB() const { return FieldText(m_szTextB); }

    int GetCommandLimit() const { return m_nCommandLimit; }
    void SetCommandLimit(int nValue);
    // The same word read as the post's order, by which the AI ranks army
    // unit leaders.
    int GetOrderWord() const { return m_nCommandLimit; }
    // Bonus to effective ability n (0..4) of a non-ruler holding the post; 0
    // for another n.
    int GetAbilityBonus(int n) const;
    void SetAbilityBonus(int n, int nValue);
    // Byte A: the post's grade (smaller is higher; 8 or lower is a high
    // post); byte B: its morale weight, added to the morale swing when the
    // holder's unit is annihilated.
    int GetGrade() const { return m_nByteA; }
    void SetGrade(int nGrade) { m_nByteA = static_cast<std::uint8_t>(nGrade); }
    int GetMoraleWeight() const { return m_nByteB; }
    void SetMoraleWeight(int nWeight) { m_nByteB = static_cast<std::uint8_t>(nWeight); }
    // Byte B is also the post's rank level: the automatic post assignment
    // offers the post only to a force whose rank's post level is at most it.
    int GetRankLevel() const { return m_nByteB; }
    void SetRankLevel(int nLevel) { m_nByteB = static_cast<std::uint8_t>(nLevel); }
    // Byte C bit 0 marks a post of the forces of the special kind; only
    // those forces hold such posts, and they hold no other.
    bool IsSpecialKindPost() const { return (m_nByteC & 1u) != 0; }
    void SetPostFlags(int nFlags) { m_nByteC = static_cast<std::uint8_t>(nFlags); }
    // Values named by letter until a rule shows what they mean: stored in
    // the record, read by no rule yet.
    int GetByteA() const { return m_nByteA; }
    int GetByteB() const { return m_nByteB; }
    int GetByteC() const { return m_nByteC; }
    // Byte C is the salary the holder draws from his foothold's first stock
    // each turn.
    int GetSalary() const { return m_nByteC; }
    void SetSalary(int nSalary) { m_nByteC = static_cast<std::uint8_t>(nSalary); }

private:
    TextField<9> m_szName{};
    TextField<25> m_szTextB{};
    std::uint16_t m_nCommandLimit = 0;
    std::uint8_t m_nByteA = 0;
    std::uint8_t m_nByteB = 0;
    std::array<std::uint8_t, kAbilityCount> m_abilityBonuses{};
    std::uint8_t m_nByteC = 0;
};

class CRankData : public CBasicRecord {
public:
    DataTypeCode GetDataType() const override { return DataTypeCode::Rank; }
    bool IsValid() const override { return GetId() != 0; }
    // name 11, text B 25, description 81, command limit (2), assigned slot
    // count (byte A), ability bonuses (5), byte B, byte C: 127 bytes.
    bool SerializeFixed(ArchiveStream& stream) override;
    int GetId() const;
    void Reset();

    std::string_view GetName() const { return FieldText(m_szName); }
    void SetName(std::string_view text) { SetFieldText(m_szName, text); }
    std::string_view GetTextB() const { return FieldText(m_szTextB); }
    std::string_view GetDescription() const { return FieldText(m_szDescription); }

    int GetCommandLimit() const { return m_nCommandLimit; }
    void SetCommandLimit(int nValue);
    // Bonus to effective ability n (0..4) of the ruler of a force of this
    // rank; 0 for another n.
    int GetAbilityBonus(int n) const;
    void SetAbilityBonus(int n, int nValue);
    // Byte A: how many listed persons the player's force has at this rank
    // (SetAssignedSlotCountFromRank caps it at the world's five slots).
    int GetAssignedSlotCount() const { return m_nAssignedSlots; }
    void SetAssignedSlotCount(int nCount) { m_nAssignedSlots = static_cast<std::uint8_t>(nCount); }
    // Byte B: the rank's grade (the morale swing when a ruler's unit falls
    // is (10 - grade) x 2).
    int GetGrade() const { return m_nByteB; }
    void SetGrade(int nGrade) { m_nByteB = static_cast<std::uint8_t>(nGrade); }
    // The same byte is the rank's post level: the automatic post assignment
    // hands out only posts whose rank level is at least it.
    int GetPostLevel() const { return m_nByteB; }
    int GetByteB() const { return m_nByteB; }
    int GetByteC() const { return m_nByteC; }
    // Byte C is the rank's permission flags: bits 0..3 are read by the AI
    // (bit 2: the right to request attacks).
    int GetPermissionFlags() const { return m_nByteC; }
    // Permission bit 0: a force of this rank takes the areas it encloses.
    bool AllowsEncirclingOccupation() const { return (m_nByteC & 1) != 0; }
    void SetPermissionFlags(int nFlags) { m_nByteC = static_cast<std::uint8_t>(nFlags); }

private:
    TextField<11> m_szName{};
    TextField<25> m_szTextB{};
    TextField<81> m_szDescription{};
    std::uint16_t m_nCommandLimit = 0;
    std::uint8_t m_nAssignedSlots = 0; // byte A
    std::array<std::uint8_t, kAbilityCount> m_abilityBonuses{};
    std::uint8_t m_nByteB = 0; // rank value; no rule reads it yet
    std::uint8_t m_nByteC = 0; // rank value; no rule reads it yet
};

class CDoctrineData : public CBasicRecord {
public:
    static constexpr int kGroupCount = 5;

    DataTypeCode GetDataType() const override { return DataTypeCode::Doctrine; }
    // A doctrine without a name is not in use, wherever it lies in the pool.
    bool IsValid() const override { return GetId() != 0 && m_szName[0] != '\0'; }
    // name 7, text B 19, description 61, byte A, group bonuses (5), bytes B
    // (5), position: 99 bytes.
    bool SerializeFixed(ArchiveStream& stream) override;
    int GetId() const;
    void Reset();

    std::string_view GetName() const { return FieldText(m_szName); }
    void SetName(std::string_view text) { SetFieldText(m_szName, text); }
    std::string_view GetTextB() const { return FieldText(m_szTextB); }
    std::string_view GetDescription() const { return FieldText(m_szDescription); }
    // Place on the doctrine scale; two doctrines are as far apart as their
    // positions.
    int GetPosition() const { return m_nPosition; }
    void SetPosition(int nValue);
    // Bonus to officer group n (0..4) of a force whose ruler follows the
    // doctrine; 0 for another n.
    int GetGroupBonus(int n) const;
    void SetGroupBonus(int n, int nValue);
    // Byte A: named by letter until a rule shows what it means; stored in
    // the record, read by no rule yet.
    int GetByteA() const { return m_nByteA; }
    // Bytes B: the value officer group n (0..4) should reach under the
    // doctrine, towards which the AI enlarges the groups; 0 for another n.
    int GetGroupTarget(int n) const;
    void SetGroupTarget(int n, int nValue);

private:
    TextField<7> m_szName{};
    TextField<19> m_szTextB{};
    TextField<61> m_szDescription{};
    std::uint8_t m_nByteA = 0;
    std::array<std::uint8_t, kGroupCount> m_groupBonuses{};
    std::array<std::uint8_t, kGroupCount> m_groupTargets{}; // bytes B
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
