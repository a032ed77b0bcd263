#pragma once
// Items that persons hold, gems found in areas, the name parts names are
// made of, help dictionary entries, help hints and history entries.
// Unless stated otherwise every field is 0 after construction and after a
// reset.

#include "game/data/records/RecordBase.h"

#include <array>
#include <cstdint>
#include <string_view>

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
    // holder person (2), holder army unit (2), holder kind, and from version
    // 14 on byte D: 6 bytes (5 before).
    bool SerializeState(ArchiveStream& stream) override;
    // name 13, text B 37, byte A, ability kind, ability bonus, effect kind,
    // effect value, grade (byte B), byte C, up to version 13 byte D, then byte E: 58
    // bytes (59 up to version 13).
    bool SerializeFixed(ArchiveStream& stream) override;
    int GetId() const;
    // Every field but byte E becomes 0.
    void Reset();

    std::string_view GetName() const { return FieldText(m_szName); }
    void SetName(std::string_view text) { SetFieldText(m_szName, text); }
    std::string_view GetTextB() const { return FieldText(m_szTextB); }

    int GetHolderPerson() const { return m_nHolderPerson; }
    int GetHolderArmyUnit() const { return m_nHolderArmyUnit; }
    int GetHolderKind() const { return m_nHolderKind; }
    // Sets the holder fields as they are stored; the world's held-item list
    // is kept by SetHolder.
    void SetHolderFields(int nPersonId, int nHolderKind);
    // Gives the item a holder and keeps the world's held-item list with it.
    // A person id 1..6000 wins whatever the kind: the person holds it, and an
    // item that was not held by a person joins the list. Otherwise kind 2
    // with an army unit id 1..500 hands it to that unit, and kind 3 to
    // nobody; with bDetach the item then leaves the list. False, with
    // nothing changed, for a null item or any other combination.
    static bool SetHolder(CItemData* pItem, int nPersonId, int nArmyUnitId, int nHolderKind, bool bDetach);
    void SetHolderArmyUnit(int nArmyUnitId);

    // The ability the item raises: ability n has kind n + 1; 0 = none.
    int GetAbilityKind() const { return m_nAbilityKind; }
    int GetAbilityBonus() const { return m_nAbilityBonus; }
    void SetAbility(int nKind, int nBonus);
    int GetEffectKind() const { return m_nEffectKind; }
    int GetEffectValue() const { return m_nEffectValue; }
    void SetEffect(int nKind, int nValue);
    // Byte B, the item's grade: what an offered item is worth in the
    // proposal terms.
    int GetGrade() const { return m_nGrade; }
    void SetGrade(int nValue);

    // Item values named by letter: byte A is what the item message
    // attribute '3' yields, byte E is the one field a reset keeps; no rule
    // reads C, D or E yet.
    // The special kind: 1 guards the holder against capture, 2 lengthens
    // his life.
    // pending: which stored byte holds the special kind is not settled;
    // reads 0 (no special item) until the item rules place it.
    int GetSpecialKind() const { return 0; }
    // The picture the item screens and the event stills show.
    // pending: which stored byte holds the picture is not settled; the item
    // id stands for it until the item screens place it.
    int GetPictureId() const { return GetId(); }
    int GetByteA() const { return m_nByteA; }
    int GetByteC() const { return m_nByteC; }
    // An item lying undiscovered in an area has holder kind 2 and keeps the
    // area's id in the holder army unit word (SetHolder with kind 2).
    static constexpr int kLyingInArea = kHeldByArmyUnit;
    bool IsLyingInArea(int nAreaId) const { return m_nHolderKind == kLyingInArea && m_nHolderArmyUnit == nAreaId; }
    // Byte C is the item's kind for the treasure search: kinds 12 and 13
    // are rarer finds than every other kind.
    int GetSearchKind() const { return m_nByteC; }
    void SetSearchKind(int nKind) { m_nByteC = static_cast<std::uint8_t>(nKind); }
    int GetByteD() const { return m_nByteD; }
    void SetByteD(int nValue);
    int GetByteE() const { return m_nByteE; }
    void SetByteE(int nValue);
    // The AI's item choice reads these bytes by their meaning: the type
    // (byte A), the category (byte C), the marker (byte D) and the flags
    // (byte E), whose bit 0 lets the holder give the item away.
    static constexpr int kGiveFlag = 0x01;
    int GetType() const { return m_nByteA; }
    int GetCategory() const { return m_nByteC; }
    int GetMarker() const { return m_nByteD; }
    bool CanBeGiven() const { return (m_nByteE & kGiveFlag) != 0; }
    void SetTypeAndCategory(int nType, int nCategory)
    {
        m_nByteA = static_cast<std::uint8_t>(nType);
        m_nByteC = static_cast<std::uint8_t>(nCategory);
    }

private:
    TextField<13> m_szName{};
    TextField<37> m_szTextB{};
    std::uint8_t m_nByteA = 0;
    std::uint8_t m_nAbilityKind = 0;
    std::uint8_t m_nAbilityBonus = 0;
    std::uint8_t m_nEffectKind = 0;
    std::uint8_t m_nEffectValue = 0;
    std::uint8_t m_nGrade = 0; // byte B
    std::uint16_t m_nHolderPerson = 0;
    std::uint16_t m_nHolderArmyUnit = 0;
    std::uint8_t m_nByteC = 0;
    std::uint8_t m_nByteD = 0;
    std::uint8_t m_nHolderKind = 0;
    std::uint8_t m_nByteE = 0;
};

class CGemData : public CBasicRecord {
public:
    static constexpr int kSlotCount = 5;

    DataTypeCode GetDataType() const override { return DataTypeCode::Gem; }
    bool IsValid() const override { return GetId() != 0; }
    // areas (5 x 2), levels (5): 15 bytes.
    bool SerializeState(ArchiveStream& stream) override;
    // name 13, text B 31, byte A, byte B, caps (5): 51 bytes.
    bool SerializeFixed(ArchiveStream& stream) override;
    int GetId() const;
    void Reset();

    std::string_view GetName() const { return FieldText(m_szName); }
    void SetName(std::string_view text) { SetFieldText(m_szName, text); }
    std::string_view GetTextB() const { return FieldText(m_szTextB); }

    // Slot n (0..4): its area id (0 = empty), level and cap; 0 for another n.
    int GetArea(int n) const;
    int GetLevel(int n) const;
    int GetCap(int n) const;
    void SetSlot(int n, int nAreaId, int nLevel, int nCap);
    // Adds nDelta to the level of the first slot naming the area, clamped
    // to 0..the slot's cap; false (nothing changed) when no slot names it.
    bool AddLevel(int nAreaId, int nDelta);
    // Raises the level of slot n by one when the slot names an area and its
    // level is below its cap; false when nothing changed.
    bool RaiseSlotLevel(int n);

    // Values named by letter until a rule shows what they mean: stored in
    // the record, read by no rule yet.
    int GetByteA() const { return m_nByteA; }
    void SetByteA(int nValue) { m_nByteA = static_cast<std::uint8_t>(nValue); }
    int GetByteB() const { return m_nByteB; }

private:
    TextField<13> m_szName{};
    TextField<31> m_szTextB{};
    std::array<std::uint16_t, kSlotCount> m_areas{};
    std::array<std::uint8_t, kSlotCount> m_levels{};
    std::array<std::uint8_t, kSlotCount> m_caps{};
    std::uint8_t m_nByteA = 0;
    std::uint8_t m_nByteB = 0;
};

class CMakeNameData : public CBasicRecord {
public:
    DataTypeCode GetDataType() const override { return DataTypeCode::MakeName; }
    bool IsValid() const override { return true; }
    // name part 3, reading 7, kind: 11 bytes.
    bool SerializeFixed(ArchiveStream& stream) override;
    void Reset();

    std::string_view GetNamePart() const { return FieldText(m_szNamePart); }
    void SetNamePart(std::string_view text) { SetFieldText(m_szNamePart, text); }
    std::string_view GetReading() const { return FieldText(m_szReading); }
    void SetReading(std::string_view text) { SetFieldText(m_szReading, text); }
    int GetKind() const { return m_nKind; }
    void SetKind(int nKind);

private:
    TextField<3> m_szNamePart{};
    TextField<7> m_szReading{};
    std::uint8_t m_nKind = 0;
};

class CDictionaryData : public CBasicRecord {
public:

    DataTypeCode GetDataType() const override { return DataTypeCode::Dictionary; }
    bool IsValid() const override { return GetId() != 0; }
    // category, mode, value A (4), values B (3 x 4), words C (3 x 2), and
    // from version 26 on word D (2): 26 bytes (24 before).
    bool SerializeFixed(ArchiveStream& stream) override;
    int GetId() const;
    void Reset();

    // The help dictionary's tab the entry is listed under.
    int GetCategory() const { return m_nCategory; }
    // The help screen lists entries whose mode is 1 or 3.
    int GetMode() const { return m_nMode; }
    bool IsListed() const { return m_nMode == 1 || m_nMode == 3; }
    // Values named by letter until a rule shows what they mean: stored in
    // the record, read by no rule yet.
    std::uint32_t GetValueA() const { return m_nValueA; }
    std::uint32_t GetValueB(int n) const;
    int GetWordC(int n) const;
    int GetWordD() const { return m_nWordD; }
    void SetWordD(int nValue);

private:
    std::uint8_t m_nCategory = 0;
    std::uint8_t m_nMode = 0;
    std::uint32_t m_nValueA = 0;
    std::array<std::uint32_t, 3> m_valuesB{};
    std::array<std::uint16_t, 3> m_wordsC{};
    std::uint16_t m_nWordD = 0;
};

class CHintData : public CBasicRecord {
public:
    DataTypeCode GetDataType() const override { return DataTypeCode::Hint; }
    bool IsValid() const override { return GetId() != 0; }
    // mode, value A (4), value B (4), word C (2): 11 bytes.
    bool SerializeFixed(ArchiveStream& stream) override;
    int GetId() const;

    // The help screen lists hints whose mode is 1 or 3.
    int GetMode() const { return m_nMode; }
    bool IsListed() const { return m_nMode == 1 || m_nMode == 3; }
    // Values named by letter until a rule shows what they mean: stored in
    // the record, read by no rule yet.
    std::uint32_t GetValueA() const { return m_nValueA; }
    std::uint32_t GetValueB() const { return m_nValueB; }
    int GetWordC() const { return m_nWordC; }

private:
    std::uint8_t m_nMode = 0;
    std::uint32_t m_nValueA = 0;
    std::uint32_t m_nValueB = 0;
    std::uint16_t m_nWordC = 0;
};

class CHistoryData : public CBasicRecord {
public:
    static constexpr int kRowLength = 51;

    DataTypeCode GetDataType() const override { return DataTypeCode::History; }
    // Every history entry counts, entry 0 included.
    bool IsValid() const override { return true; }
    // byte A, value A (4), value B (4), table C (2 x 51, first row first):
    // 111 bytes in every scenario and save.
    bool SerializeState(ArchiveStream& stream) override;

    // Values named by letter until a rule shows what they mean: stored in
    // the record, read by no rule yet.
    int GetByteA() const { return m_nByteA; }
    void SetByteA(int nValue);
    std::uint32_t GetValueA() const { return m_nValueA; }
    void SetValueA(std::uint32_t nValue) { m_nValueA = nValue; }
    std::uint32_t GetValueB() const { return m_nValueB; }
    void SetValueB(std::uint32_t nValue) { m_nValueB = nValue; }
    // Cell (row 0..1, column 0..50) of table C; 0 outside it.
    int GetTableC(int nRow, int nColumn) const;
    void SetTableC(int nRow, int nColumn, int nValue);

private:
    std::uint8_t m_nByteA = 0;
    std::uint32_t m_nValueA = 0;
    std::uint32_t m_nValueB = 0;
    std::array<std::array<std::uint8_t, kRowLength>, 2> m_tableC{};
};
