#pragma once
// What the condition and list handlers share: a handler class made of two
// plain functions, the yes/no and expiry conventions of the conditions, and
// the pieces their descriptions are built from (operator, yes/no, date,
// rank and force texts, the names of persons named by arguments). Every
// text comes through the event texts hook (EventHooks.h), so tests see the
// message ids asked for.

#include "game/events/EventInterpreter.h"

#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

class CAreaData;
class CCityData;
class CFootholdData;
class CForceData;
class CPersonData;
class CWorldData;

namespace GRVEvent {

using EventExecuteFn = std::int32_t (*)(const CEventFuncDesc&);
using EventDescribeFn = void (*)(char*, const CEventFuncDesc&);

// A handler whose answer and description are two functions; without a
// description function it describes itself as the empty text.
class SEventFunction final : public SEventFuncHandler {
public:
    constexpr SEventFunction(const char* pszName, EventExecuteFn pfnExecute, EventDescribeFn pfnDescribe = nullptr)
        : m_pszName(pszName), m_pfnExecute(pfnExecute), m_pfnDescribe(pfnDescribe)
    {
    }
    std::int32_t Execute(const CEventFuncDesc& desc) const override { return m_pfnExecute(desc); }
    void Describe(char* pszBuffer, const CEventFuncDesc& desc) const override;
    const char* GetName() const override { return m_pszName; }

private:
    const char* m_pszName;
    EventExecuteFn m_pfnExecute;
    EventDescribeFn m_pfnDescribe;
};

// The world state of the world root; null without a world.
CWorldData* GetEventWorld();

// The record an argument names when it is valid; null otherwise.
CPersonData* GetValidPersonArg(const CEventFuncDesc& desc, int nArg);
CForceData* GetValidForceArg(const CEventFuncDesc& desc, int nArg);
CCityData* GetValidCityArg(const CEventFuncDesc& desc, int nArg);
CFootholdData* GetValidFootholdArg(const CEventFuncDesc& desc, int nArg);

// The answer of the conditions the scripts no longer use.
std::int32_t AnswerNever(const CEventFuncDesc& desc);

// The yes/no form: 1 when (1 if the fact holds, else 0) equals the
// argument; any argument other than 0 and 1 answers 0.
inline std::int32_t YesNo(bool bFact, std::int32_t nArgument)
{
    return (bFact ? 1 : 0) == nArgument ? 1 : 0;
}

// Whether a person can take part in an event: a free person (status 5 or
// 8) can, a captive or dead one (6 or 9) cannot, anyone else only while
// standing in a city and not busy (person flag bit 0 clear).
bool CanPersonJoinEvent(const CPersonData& person);
// Whether a person is a free person the events may use: status 5 or 8 and
// not held back from events (person flag bit 7, set when he joined the
// force of a foothold).
bool IsPersonHumble(const CPersonData& person);

// The change modes of the actions whose names contain Change: 1 sets the
// amount, 2 adds it, 3 subtracts it, any other mode keeps the current
// value; the result is then clamped to nLow..nHigh. Computed in 64 bits so
// that a large amount cannot wrap before the clamp.
std::int32_t ChangeByMode(std::int64_t nCurrent, std::int32_t nMode, std::int32_t nAmount, std::int64_t nLow,
                          std::int64_t nHigh);
// A sum clamped to nLow..nHigh, computed in 64 bits.
std::int32_t ClampedSum(std::int64_t nCurrent, std::int64_t nAmount, std::int64_t nLow, std::int64_t nHigh);

// Sets the event catalogue's suppression flag for its lifetime, so that the
// rules an action calls show none of their message dialogs; the flag is
// cleared when it ends. Nothing without a catalogue.
class CEventSilence {
public:
    CEventSilence();
    explicit CEventSilence(bool bOn);
    ~CEventSilence();
    CEventSilence(const CEventSilence&) = delete;
    CEventSilence& operator=(const CEventSilence&) = delete;
};

// Gives every hex of the area to the force on the map (no capture effect,
// the capture recorded), as the events that hand whole areas over do.
void GiveAreaHexesToForce(const CAreaData& area, int nForceId);

// The event can never become true any more: the working state's expired
// flag goes to 1 (the answer is not changed by it).
void MarkEventExpired(const CEventFuncDesc& desc);

// Copies a text into a description buffer, cut to its 2047 characters
// without splitting a double-byte character.
void WriteEventDescription(char* pszBuffer, const char* pszText);
// The description of the conditions the scripts no longer use and of those
// that only stage the presentation: a fixed text.
template <const char* pszText> void DescribeFixedText(char* pszBuffer, const CEventFuncDesc&)
{
    WriteEventDescription(pszBuffer, pszText);
}
// Writes game message nId with the message parameters set now.
void WriteGameMessageDescription(char* pszBuffer, std::int32_t nId);

// String parameters 0.. from the texts in order (at most five); the other
// string parameters of 0..4 become empty.
void SetStringParams(std::initializer_list<std::string_view> texts);

// The description pieces (data messages).
const char* GetHoldsTextA(std::int32_t nValue);        // 0 1264, 1 1265
const char* GetHoldsTextB(std::int32_t nValue);        // 0 1266, 1 1267
const char* GetEqualityText(std::int32_t nOperator);   // 1 1268, 2 1269
const char* GetDateOperatorText(std::int32_t nOperator);
const char* GetRankOperatorText(std::int32_t nOperator);
const char* GetCourtRankOperatorText(std::int32_t nOperator); // 4 1290, 6 1291
const char* GetTargetForceText(std::int32_t nTarget);         // 1..4: 1280..1283
const char* GetAchievementText(std::int32_t nAchievement);    // 1..5: 1285..1289
const char* GetPartOfMonthText(std::int32_t nDay);            // 685, 686, 687
// Row nBase + n of the category texts for n in 0..nCount - 1, else the
// empty text.
const char* GetCategoryText(std::int32_t nBase, std::int32_t n, std::int32_t nCount);
// The event title of an event id: event text id x 3 + 1.
const char* GetEventTitleText(std::int32_t nEventId);
// The force text of a force code: -5..-2 the target force texts 1280..1283,
// -1 1292; 1..6000 the resolved force's name, or the person name text of
// the id when that force is not valid; other codes the empty text.
std::string GetForceCodeText(std::int32_t nCode, const CEventFuncDesc& desc);

// The full names of the persons named by the arguments at the positions,
// in order. An invalid person is left out; with bTargetRulerTexts the
// rulers of empty target forces 1 and 2 (codes -8, -7) show data messages
// 1583 and 1584 instead. When two of the named arguments resolve to the
// same person, the name of each of them whose code is -4 (the player's
// ruler) becomes the self text (data message 1293).
std::vector<std::string> GetNamesOfArgs(const CEventFuncDesc& desc, std::initializer_list<int> positions,
                                        bool bTargetRulerTexts);

// Person message parameters 0.. from the valid persons of the arguments
// at the positions, in order, the rest 0; the number of valid persons.
std::int32_t SetValidPersonParams(const CEventFuncDesc& desc, std::initializer_list<int> positions);

// Formats a text taken from the message data with the arguments in order,
// without trusting the text: each "%s", "%d" or "%i" conversion (flags and
// width allowed) takes the next argument and shows it as what it is,
// "%%" is a percent sign, any other or an extra conversion shows nothing.
struct SFormatArgument {
    bool m_bNumber = false;
    std::int32_t m_nNumber = 0;
    std::string_view m_text;
};
std::string FormatDataText(std::string_view format, std::initializer_list<SFormatArgument> arguments);

} // namespace GRVEvent
