#pragma once
// The message parameters: the ten slots per kind in which callers store what
// a message talks about (numbers, texts, persons, forces, districts, army
// units, footholds, items, areas) before formatting it, and the reading of a
// parameter reference (0x02, a code byte, an attribute byte) while a message
// runs. Numbers and strings are shown here; the kinds that name world
// records are shown by the world data through IMessageRecordFields, which
// it installs while a world exists.
//
// A typical caller:
//   ClearMessageParams();
//   SetMessageParamPerson(nPersonId, 0);
//   SetMessageParamNumber(nGold, 0);
//   const char* pszText = FormatGameMessage(nMessageId);

#include "game/services/messages/MessageParamSource.h"

#include <array>
#include <cstddef>
#include <cstdint>

// Kind numbers of parameter codes.
enum class EParamKind : std::uint8_t {
    Number = 0,
    String = 1,
    Person = 2,
    Force = 3,
    District = 4,
    Unused5 = 5,
    ArmyUnit = 6,
    Foothold = 7,
    Item = 8,
    Unused9 = 9,
    Area = 10,
    Unused11 = 11,
    Unused12 = 12,
    AttributeOnly = 13,
    Function = 14,
    None = 255,
};

struct SParamCode {
    EParamKind m_eKind = EParamKind::None;
    std::uint8_t m_nSlot = 0;
};

// "2".."9", ":", ";" numbers; "<".."E" strings; "F".."O" persons; "P".."Y"
// forces; "Z".."c" districts; "d".."m" unused; "n".."w" army units;
// 0x78..0x81 footholds; 0x82..0x8B items; 0x8C..0x95 unused; 0x96..0x9F
// areas; 0xA0..0xA9 unused; 0xC6 unused; 0xC7 attribute only; 0xC8 the
// function operand; anything else none. The slot is the code's distance
// from the first code of its kind (0 for the single codes).
SParamCode ClassifyParameterCode(std::uint8_t nCode);

// Function bytes of the function operand (code 0xC8).
namespace message_function {
inline constexpr std::uint8_t kRollPercent = '2';
inline constexpr std::uint8_t kRandomBelow = '3';
inline constexpr std::uint8_t kPersonVoice = '4';
inline constexpr std::uint8_t kPersonSoundAtHex = '5';
inline constexpr std::uint8_t kPersonValid = '<';
inline constexpr std::uint8_t kFirstRelationTest = '=';
inline constexpr std::uint8_t kLastRelationTest = 'N';
inline constexpr std::uint8_t kForceValid = 'P';
inline constexpr std::uint8_t kForceRelation = 'Q';
inline constexpr std::uint8_t kDistrictValid = 'Z';
inline constexpr std::uint8_t kArmyUnitValid = 'n';
inline constexpr std::uint8_t kFootholdValid = 'x';
inline constexpr std::uint8_t kItemValid = 0x82;
inline constexpr std::uint8_t kAreaValid = 0x96;
} // namespace message_function

// Arguments a function byte reads: in normal mode one for "2", "3", "<",
// "P", "Z", "n", "x", 0x82, 0x96, two for "4", "5", "=".."N", "Q", none for
// any other byte. A skipped function (dry run) reads the same and one also
// for "d", 0x8C and 0xA0, the bytes of functions the game no longer has.
int GetMessageFunctionArgumentCount(std::uint8_t nFunction, bool bDryRun);

// What the world data shows of the record kinds. Called once the reader
// has read the attribute byte (never for a bare reference, never in a dry
// run). The text starts empty for every kind but army units, whose text
// keeps the "no text" mark unless the field writes one.
class IMessageRecordFields {
public:
    // The value of attribute `attribute` of the record kind `eKind` named by
    // id nId; the text shown goes into `text` (none when the id is out of
    // the kind's range or its record is not valid).
    virtual std::int32_t ReadField(EParamKind eKind, std::int32_t nId, std::uint8_t attribute, SOperandText& text) = 0;
    // Function bytes other than "2" and "3", with their arguments (0 where
    // the function takes fewer).
    virtual std::int32_t CallFunction(std::uint8_t nFunction, std::int32_t nFirst, std::int32_t nSecond) = 0;

protected:
    ~IMessageRecordFields() = default;
};

// Installed by the world data while the world root exists; null (the start)
// means there is no world, and every record reference gives 0 and no text.
// Yields the fields installed before.
IMessageRecordFields* SetMessageRecordFields(IMessageRecordFields* pFields);
IMessageRecordFields* GetMessageRecordFields();

// The parameter block of a message manager and the reader of parameter
// references. Values are stored unchecked; the readers check them.
class CMessageParams final : public IMessageParamSource {
public:
    static constexpr int kSlots = 10;
    static constexpr std::size_t kStringBytes = 128;
    // The army unit id that names no unit: the cleared value of those slots.
    static constexpr std::int32_t kNoArmyUnit = 501;

    // Every slot to its cleared value: numbers -1, army units 501, strings
    // empty, other ids 0.
    void Clear();

    // Slot 0..9; any other slot changes nothing.
    void SetNumber(std::int32_t nValue, int nSlot);
    void SetPerson(std::int32_t nId, int nSlot);
    void SetForce(std::int32_t nId, int nSlot);
    void SetDistrict(std::int32_t nId, int nSlot);
    void SetArmyUnit(std::int32_t nId, int nSlot);
    void SetFoothold(std::int32_t nId, int nSlot);
    void SetItem(std::int32_t nId, int nSlot);
    void SetArea(std::int32_t nId, int nSlot);
    // Empties the slot, then copies at most 127 bytes of a non-null text.
    void SetString(const char* pszText, int nSlot);

    // The value of a slot of a kind with ids or numbers; a slot outside
    // 0..9 reads the kind's empty value (0; 501 for army units).
    std::int32_t GetValue(EParamKind eKind, int nSlot) const;
    // The text of a string slot; the empty text outside 0..9.
    const char* GetString(int nSlot) const;

    std::int32_t EvaluateParameter(CBaseMsgMgr& manager, SOperandText& text, bool bDryRun) override;
    void SetParameterFromMessage(CBaseMsgMgr& manager) override;

private:
    // The id or number slots of a kind; null for strings and kinds without
    // slots.
    template <class TSelf> static auto SlotsOf(TSelf& self, EParamKind eKind) -> decltype(&self.m_numbers);
    std::int32_t ReadNumber(CBaseMsgMgr& manager, int nSlot, SOperandText& text, bool bDryRun) const;
    std::int32_t ReadString(CBaseMsgMgr& manager, int nSlot, SOperandText& text, bool bDryRun) const;
    std::int32_t ReadRecord(CBaseMsgMgr& manager, EParamKind eKind, int nSlot, SOperandText& text,
                            bool bDryRun) const;
    std::int32_t ReadArmyUnit(CBaseMsgMgr& manager, int nSlot, SOperandText& text, bool bDryRun) const;
    std::int32_t EvaluateFunction(CBaseMsgMgr& manager, bool bDryRun) const;

    // Every slot 0 until the first Clear, as the game starts.
    std::array<std::int32_t, kSlots> m_numbers{};
    std::array<std::array<char, kStringBytes>, kSlots> m_strings{};
    std::array<std::int32_t, kSlots> m_persons{};
    std::array<std::int32_t, kSlots> m_forces{};
    std::array<std::int32_t, kSlots> m_districts{};
    std::array<std::int32_t, kSlots> m_armyUnits{};
    std::array<std::int32_t, kSlots> m_footholds{};
    std::array<std::int32_t, kSlots> m_items{};
    std::array<std::int32_t, kSlots> m_areas{};
};

// The parameter block of the game's one message manager.
void ClearMessageParams();
void SetMessageParamNumber(std::int32_t nValue, int nSlot);
void SetMessageParamString(const char* pszText, int nSlot);
void SetMessageParamPerson(std::int32_t nId, int nSlot);
void SetMessageParamForce(std::int32_t nId, int nSlot);
void SetMessageParamDistrict(std::int32_t nId, int nSlot);
void SetMessageParamArmyUnit(std::int32_t nId, int nSlot);
void SetMessageParamFoothold(std::int32_t nId, int nSlot);
void SetMessageParamItem(std::int32_t nId, int nSlot);
void SetMessageParamArea(std::int32_t nId, int nSlot);
// Slots 0..4 in order.
void SetMessageParamNumbers(std::int32_t a, std::int32_t b, std::int32_t c, std::int32_t d, std::int32_t e);
void SetMessageParamStrings(const char* a, const char* b, const char* c, const char* d, const char* e);
void SetMessageParamPersons(std::int32_t a, std::int32_t b, std::int32_t c, std::int32_t d, std::int32_t e);
void SetMessageParamForces(std::int32_t a, std::int32_t b, std::int32_t c, std::int32_t d, std::int32_t e);
void SetMessageParamArmyUnits(std::int32_t a, std::int32_t b, std::int32_t c, std::int32_t d, std::int32_t e);
void SetMessageParamFootholds(std::int32_t a, std::int32_t b, std::int32_t c, std::int32_t d, std::int32_t e);
void SetMessageParamItems(std::int32_t a, std::int32_t b, std::int32_t c, std::int32_t d, std::int32_t e);
void SetMessageParamAreas(std::int32_t a, std::int32_t b, std::int32_t c, std::int32_t d, std::int32_t e);
