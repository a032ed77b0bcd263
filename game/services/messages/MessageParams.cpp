#include "game/services/messages/MessageParams.h"

#include "game/services/messages/DataMessages.h"
#include "game/services/messages/MessageManager.h"
#include "game/services/random/Random.h"
#include "game/services/text/TextUtil.h"

#include <cinttypes>
#include <cstdio>
#include <cstring>
#include <string_view>

namespace {

constexpr std::uint8_t kCodeParameter = 0x02;
// Bytes below this after a code byte are no attribute: the reference is bare.
constexpr std::uint8_t kFirstAttribute = 0x20;

// Data messages that lead a signed number shown by number attribute "4".
constexpr std::int32_t kMessageNegative = 851;
constexpr std::int32_t kMessageNonNegative = 852;

IMessageRecordFields* g_pRecordFields = nullptr;

struct SCodeRange {
    std::uint8_t m_nFirst;
    std::uint8_t m_nLast;
    EParamKind m_eKind;
};

constexpr SCodeRange kCodeRanges[] = {
    {0x32, 0x3B, EParamKind::Number},    {0x3C, 0x45, EParamKind::String},   {0x46, 0x4F, EParamKind::Person},
    {0x50, 0x59, EParamKind::Force},     {0x5A, 0x63, EParamKind::District}, {0x64, 0x6D, EParamKind::Unused5},
    {0x6E, 0x77, EParamKind::ArmyUnit},  {0x78, 0x81, EParamKind::Foothold}, {0x82, 0x8B, EParamKind::Item},
    {0x8C, 0x95, EParamKind::Unused9},   {0x96, 0x9F, EParamKind::Area},     {0xA0, 0xA9, EParamKind::Unused11},
    {0xC6, 0xC6, EParamKind::Unused12},  {0xC7, 0xC7, EParamKind::AttributeOnly},
    {0xC8, 0xC8, EParamKind::Function},
};

bool IsSlot(int nSlot)
{
    return nSlot >= 0 && nSlot < CMessageParams::kSlots;
}

// Reads the attribute byte; a byte below 0x20 is stepped back over (a bare
// reference) and gives false.
bool ReadAttribute(CBaseMsgMgr& manager, std::uint8_t& rAttribute)
{
    rAttribute = manager.ReadByte();
    if (rAttribute >= kFirstAttribute) return true;
    manager.StepBack(1);
    return false;
}

void SetDecimal(SOperandText& text, std::int32_t nValue)
{
    char szNumber[16];
    std::snprintf(szNumber, sizeof szNumber, "%" PRId32, nValue);
    text.Set(szNumber);
}

} // namespace

SParamCode ClassifyParameterCode(std::uint8_t nCode)
{
    for (const SCodeRange& range : kCodeRanges) {
        if (nCode >= range.m_nFirst && nCode <= range.m_nLast) {
            return {range.m_eKind, static_cast<std::uint8_t>(nCode - range.m_nFirst)};
        }
    }
    return {};
}

int GetMessageFunctionArgumentCount(std::uint8_t nFunction, bool bDryRun)
{
    namespace fn = message_function;
    switch (nFunction) {
    case fn::kRollPercent:
    case fn::kRandomBelow:
    case fn::kPersonValid:
    case fn::kForceValid:
    case fn::kDistrictValid:
    case fn::kArmyUnitValid:
    case fn::kFootholdValid:
    case fn::kItemValid:
    case fn::kAreaValid: return 1;
    case fn::kPersonVoice:
    case fn::kPersonSoundAtHex:
    case fn::kForceRelation: return 2;
    case 'd':
    case 0x8C:
    case 0xA0: return bDryRun ? 1 : 0;
    default:
        return nFunction >= fn::kFirstRelationTest && nFunction <= fn::kLastRelationTest ? 2 : 0;
    }
}

IMessageRecordFields* SetMessageRecordFields(IMessageRecordFields* pFields)
{
    IMessageRecordFields* const pPrevious = g_pRecordFields;
    g_pRecordFields = pFields;
    return pPrevious;
}

IMessageRecordFields* GetMessageRecordFields()
{
    return g_pRecordFields;
}

// ---------------------------------------------------------------------------
// The block

void CMessageParams::Clear()
{
    m_numbers.fill(-1);
    for (auto& text : m_strings) text.fill(0);
    m_persons.fill(0);
    m_forces.fill(0);
    m_districts.fill(0);
    m_armyUnits.fill(kNoArmyUnit);
    m_footholds.fill(0);
    m_items.fill(0);
    m_areas.fill(0);
}

template <class TSelf> auto CMessageParams::SlotsOf(TSelf& self, EParamKind eKind) -> decltype(&self.m_numbers)
{
    switch (eKind) {
    case EParamKind::Number: return &self.m_numbers;
    case EParamKind::Person: return &self.m_persons;
    case EParamKind::Force: return &self.m_forces;
    case EParamKind::District: return &self.m_districts;
    case EParamKind::ArmyUnit: return &self.m_armyUnits;
    case EParamKind::Foothold: return &self.m_footholds;
    case EParamKind::Item: return &self.m_items;
    case EParamKind::Area: return &self.m_areas;
    default: return nullptr;
    }
}

void CMessageParams::SetNumber(std::int32_t nValue, int nSlot)
{
    if (IsSlot(nSlot)) m_numbers[nSlot] = nValue;
}

void CMessageParams::SetPerson(std::int32_t nId, int nSlot)
{
    if (IsSlot(nSlot)) m_persons[nSlot] = nId;
}

void CMessageParams::SetForce(std::int32_t nId, int nSlot)
{
    if (IsSlot(nSlot)) m_forces[nSlot] = nId;
}

void CMessageParams::SetDistrict(std::int32_t nId, int nSlot)
{
    if (IsSlot(nSlot)) m_districts[nSlot] = nId;
}

void CMessageParams::SetArmyUnit(std::int32_t nId, int nSlot)
{
    if (IsSlot(nSlot)) m_armyUnits[nSlot] = nId;
}

void CMessageParams::SetFoothold(std::int32_t nId, int nSlot)
{
    if (IsSlot(nSlot)) m_footholds[nSlot] = nId;
}

void CMessageParams::SetItem(std::int32_t nId, int nSlot)
{
    if (IsSlot(nSlot)) m_items[nSlot] = nId;
}

void CMessageParams::SetArea(std::int32_t nId, int nSlot)
{
    if (IsSlot(nSlot)) m_areas[nSlot] = nId;
}

void CMessageParams::SetString(const char* pszText, int nSlot)
{
    if (!IsSlot(nSlot)) return;
    std::array<char, kStringBytes>& slot = m_strings[nSlot];
    slot.fill(0);
    if (pszText != nullptr) std::memcpy(slot.data(), pszText, strnlen(pszText, kStringBytes - 1));
}

std::int32_t CMessageParams::GetValue(EParamKind eKind, int nSlot) const
{
    if (!IsSlot(nSlot)) return eKind == EParamKind::ArmyUnit ? kNoArmyUnit : 0;
    const auto* const pSlots = SlotsOf(*this, eKind);
    return pSlots != nullptr ? (*pSlots)[nSlot] : 0;
}

const char* CMessageParams::GetString(int nSlot) const
{
    return IsSlot(nSlot) ? m_strings[nSlot].data() : "";
}

// ---------------------------------------------------------------------------
// Reading references

std::int32_t CMessageParams::EvaluateParameter(CBaseMsgMgr& manager, SOperandText& text, bool bDryRun)
{
    const SParamCode code = ClassifyParameterCode(manager.ReadByte());
    switch (code.m_eKind) {
    case EParamKind::Number: return ReadNumber(manager, code.m_nSlot, text, bDryRun);
    case EParamKind::String: return ReadString(manager, code.m_nSlot, text, bDryRun);
    case EParamKind::Person:
    case EParamKind::Force:
    case EParamKind::District:
    case EParamKind::Foothold:
    case EParamKind::Item:
    case EParamKind::Area: return ReadRecord(manager, code.m_eKind, code.m_nSlot, text, bDryRun);
    case EParamKind::ArmyUnit: return ReadArmyUnit(manager, code.m_nSlot, text, bDryRun);
    case EParamKind::AttributeOnly: {
        std::uint8_t attribute = 0;
        ReadAttribute(manager, attribute);
        return 0;
    }
    case EParamKind::Function: return EvaluateFunction(manager, bDryRun);
    default: return 0;
    }
}

std::int32_t CMessageParams::ReadNumber(CBaseMsgMgr& manager, int nSlot, SOperandText& text, bool bDryRun) const
{
    const std::int32_t v = GetValue(EParamKind::Number, nSlot);
    std::uint8_t attribute = 0;
    const bool bHasAttribute = ReadAttribute(manager, attribute);
    text.Clear();
    if (!bHasAttribute) {
        SetDecimal(text, v);
        return v;
    }
    if (bDryRun) return 0;
    switch (attribute) {
    case '2': SetDecimal(text, v); return v;
    case '3': return v;
    case '4': {
        // The magnitude is taken in 64 bits, so the lowest value shows too.
        const std::int64_t nMagnitude = v < 0 ? -static_cast<std::int64_t>(v) : v;
        char szText[SOperandText::kSize];
        std::snprintf(szText, sizeof szText, "%s%" PRId64,
                      GetMessageText(v < 0 ? kMessageNegative : kMessageNonNegative), nMagnitude);
        text.Set(szText);
        return v;
    }
    default: return 0;
    }
}

std::int32_t CMessageParams::ReadString(CBaseMsgMgr& manager, int nSlot, SOperandText& text, bool bDryRun) const
{
    const char* const pszString = GetString(nSlot);
    std::uint8_t attribute = 0;
    const bool bHasAttribute = ReadAttribute(manager, attribute);
    text.Clear();
    if (!bHasAttribute) {
        text.Set(pszString);
        return 0;
    }
    if (bDryRun) return 0;
    switch (attribute) {
    case '2': text.Set(pszString); return GetTextDisplayWidth(text.m_szText);
    case '3': return static_cast<std::int32_t>(strnlen(pszString, kStringBytes));
    default: return 0;
    }
}

std::int32_t CMessageParams::ReadRecord(CBaseMsgMgr& manager, EParamKind eKind, int nSlot, SOperandText& text,
                                        bool bDryRun) const
{
    const std::int32_t v = GetValue(eKind, nSlot);
    std::uint8_t attribute = 0;
    const bool bHasAttribute = ReadAttribute(manager, attribute);
    // Emptying the text cancels the "no text" mark: the reference inserts
    // its text, possibly empty, not its value. A force does it only once it
    // has an attribute, so a bare force reference inserts its id.
    if (eKind != EParamKind::Force) text.Clear();
    if (!bHasAttribute) return v;
    if (eKind == EParamKind::Force) text.Clear();
    if (bDryRun || g_pRecordFields == nullptr) return 0;
    return g_pRecordFields->ReadField(eKind, v, attribute, text);
}

std::int32_t CMessageParams::ReadArmyUnit(CBaseMsgMgr& manager, int nSlot, SOperandText& text, bool bDryRun) const
{
    // Army unit references never cancel the "no text" mark: only attribute
    // "2" writes text, every other one inserts its value.
    const std::int32_t v = GetValue(EParamKind::ArmyUnit, nSlot);
    std::uint8_t attribute = 0;
    const bool bHasAttribute = ReadAttribute(manager, attribute);
    // A skipped reference gives 0 whether it is bare or not; a bare one
    // leaves the byte after it to the expression, as every other kind does.
    if (bDryRun) return 0;
    if (!bHasAttribute) return v;
    if (g_pRecordFields == nullptr) return 0;
    return g_pRecordFields->ReadField(EParamKind::ArmyUnit, v, attribute, text);
}

std::int32_t CMessageParams::EvaluateFunction(CBaseMsgMgr& manager, bool bDryRun) const
{
    const std::uint8_t nFunction = manager.ReadByte();
    // Arguments are ordinary expressions, evaluated in full even when the
    // function itself is skipped; their texts are dropped.
    std::int32_t arguments[2] = {0, 0};
    const int nArguments = GetMessageFunctionArgumentCount(nFunction, bDryRun);
    for (int i = 0; i < nArguments; ++i) {
        SOperandText scratch;
        scratch.MarkNoText();
        arguments[i] = manager.EvaluateExpression(scratch, false);
    }
    // Every function the game has takes arguments; the others give 0.
    if (bDryRun || nArguments == 0) return 0;
    switch (nFunction) {
    case message_function::kRollPercent: return RollPercent(arguments[0]) ? 1 : 0;
    case message_function::kRandomBelow: return RandomBelow(arguments[0]);
    default:
        return g_pRecordFields != nullptr ? g_pRecordFields->CallFunction(nFunction, arguments[0], arguments[1]) : 0;
    }
}

void CMessageParams::SetParameterFromMessage(CBaseMsgMgr& manager)
{
    if (manager.ReadByte() != kCodeParameter) return;
    const SParamCode code = ClassifyParameterCode(manager.ReadByte());
    SOperandText text;
    text.MarkNoText();
    const std::int32_t nValue = manager.EvaluateExpression(text, false);
    if (code.m_eKind == EParamKind::String) {
        // A text still marked "no text" starts with its zero byte: empty.
        SetString(text.m_szText, code.m_nSlot);
        return;
    }
    if (code.m_eKind == EParamKind::Area) return; // areas are never stored by a message
    if (auto* const pSlots = SlotsOf(*this, code.m_eKind); pSlots != nullptr && IsSlot(code.m_nSlot)) {
        (*pSlots)[code.m_nSlot] = nValue;
    }
}

// ---------------------------------------------------------------------------
// The global manager's block

namespace {

CMessageParams& GlobalParams()
{
    return GetMessageManager().GetParams();
}

} // namespace

void ClearMessageParams()
{
    GlobalParams().Clear();
}

void SetMessageParamNumber(std::int32_t nValue, int nSlot)
{
    GlobalParams().SetNumber(nValue, nSlot);
}

void SetMessageParamString(const char* pszText, int nSlot)
{
    GlobalParams().SetString(pszText, nSlot);
}

void SetMessageParamPerson(std::int32_t nId, int nSlot)
{
    GlobalParams().SetPerson(nId, nSlot);
}

void SetMessageParamForce(std::int32_t nId, int nSlot)
{
    GlobalParams().SetForce(nId, nSlot);
}

void SetMessageParamDistrict(std::int32_t nId, int nSlot)
{
    GlobalParams().SetDistrict(nId, nSlot);
}

void SetMessageParamArmyUnit(std::int32_t nId, int nSlot)
{
    GlobalParams().SetArmyUnit(nId, nSlot);
}

void SetMessageParamFoothold(std::int32_t nId, int nSlot)
{
    GlobalParams().SetFoothold(nId, nSlot);
}

void SetMessageParamItem(std::int32_t nId, int nSlot)
{
    GlobalParams().SetItem(nId, nSlot);
}

void SetMessageParamArea(std::int32_t nId, int nSlot)
{
    GlobalParams().SetArea(nId, nSlot);
}

namespace {

// The five-value setters fill slots 0..4 in order.
template <class TValue>
void SetFirstFive(void (CMessageParams::*pSet)(TValue, int), TValue a, TValue b, TValue c, TValue d, TValue e)
{
    const TValue values[5] = {a, b, c, d, e};
    for (int i = 0; i < 5; ++i) (GlobalParams().*pSet)(values[i], i);
}

} // namespace

void SetMessageParamNumbers(std::int32_t a, std::int32_t b, std::int32_t c, std::int32_t d, std::int32_t e)
{
    SetFirstFive(&CMessageParams::SetNumber, a, b, c, d, e);
}

void SetMessageParamStrings(const char* a, const char* b, const char* c, const char* d, const char* e)
{
    SetFirstFive(&CMessageParams::SetString, a, b, c, d, e);
}

void SetMessageParamPersons(std::int32_t a, std::int32_t b, std::int32_t c, std::int32_t d, std::int32_t e)
{
    SetFirstFive(&CMessageParams::SetPerson, a, b, c, d, e);
}

void SetMessageParamForces(std::int32_t a, std::int32_t b, std::int32_t c, std::int32_t d, std::int32_t e)
{
    SetFirstFive(&CMessageParams::SetForce, a, b, c, d, e);
}

void SetMessageParamArmyUnits(std::int32_t a, std::int32_t b, std::int32_t c, std::int32_t d, std::int32_t e)
{
    SetFirstFive(&CMessageParams::SetArmyUnit, a, b, c, d, e);
}

void SetMessageParamFootholds(std::int32_t a, std::int32_t b, std::int32_t c, std::int32_t d, std::int32_t e)
{
    SetFirstFive(&CMessageParams::SetFoothold, a, b, c, d, e);
}

void SetMessageParamItems(std::int32_t a, std::int32_t b, std::int32_t c, std::int32_t d, std::int32_t e)
{
    SetFirstFive(&CMessageParams::SetItem, a, b, c, d, e);
}

void SetMessageParamAreas(std::int32_t a, std::int32_t b, std::int32_t c, std::int32_t d, std::int32_t e)
{
    SetFirstFive(&CMessageParams::SetArea, a, b, c, d, e);
}
