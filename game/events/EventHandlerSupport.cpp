#include "game/events/EventHandlerSupport.h"

#include "game/data/records/FootholdData.h"
#include "game/data/records/ForceData.h"
#include "game/data/records/PersonData.h"
#include "game/data/records/MapData.h"
#include "game/data/world/GorvData.h"
#include "game/data/world/RelationIterators.h"
#include "game/events/EventCatalog.h"
#include "game/rules/map/HexCapture.h"
#include "game/services/messages/DataMessages.h"
#include "game/services/messages/MessageParams.h"
#include "game/services/text/TextUtil.h"

#include <algorithm>
#include <array>
#include <cstring>

namespace GRVEvent {
namespace {

constexpr std::int32_t kMaxPersonId = 6000;
constexpr std::int32_t kSelfText = 1293;
constexpr std::int32_t kEmptyTargetRuler1Text = 1583;
constexpr std::int32_t kEmptyTargetRuler2Text = 1584;
constexpr std::int32_t kPlayerRulerCode = -4;

const char* DataText(std::int32_t nId)
{
    return GetEventTexts().GetDataMessage(nId);
}

// The text of a value from a table indexed 1..N; the empty text outside.
template <std::size_t N> const char* TableText(const std::array<std::int32_t, N>& ids, std::int32_t n)
{
    if (n < 1 || n > static_cast<std::int32_t>(N)) return "";
    const std::int32_t nId = ids[static_cast<std::size_t>(n - 1)];
    return nId != 0 ? DataText(nId) : "";
}

} // namespace

void SEventFunction::Describe(char* pszBuffer, const CEventFuncDesc& desc) const
{
    if (m_pfnDescribe)
        m_pfnDescribe(pszBuffer, desc);
    else
        SEventFuncHandler::Describe(pszBuffer, desc);
}

namespace {
template <class T> T* ValidOrNull(T* pRecord)
{
    return IsValidRecord(pRecord) ? pRecord : nullptr;
}
} // namespace

CWorldData* GetEventWorld()
{
    CGorvData* const pRoot = GetGorvData();
    return pRoot ? pRoot->GetWorldState() : nullptr;
}

CPersonData* GetValidPersonArg(const CEventFuncDesc& desc, int nArg)
{
    return ValidOrNull(ResolvePersonCode(desc.Arg(nArg), desc));
}

CForceData* GetValidForceArg(const CEventFuncDesc& desc, int nArg)
{
    return ValidOrNull(ResolveForceCode(desc.Arg(nArg), desc));
}

CCityData* GetValidCityArg(const CEventFuncDesc& desc, int nArg)
{
    return ValidOrNull(ResolveCityCode(desc.Arg(nArg), desc));
}

CFootholdData* GetValidFootholdArg(const CEventFuncDesc& desc, int nArg)
{
    return ValidOrNull(ResolveFootholdCode(desc.Arg(nArg), desc));
}

std::int32_t AnswerNever(const CEventFuncDesc&)
{
    return 0;
}

bool CanPersonJoinEvent(const CPersonData& person)
{
    switch (person.GetStatus()) {
    case person_status::kUnaffiliated:
    case person_status::kAppearedWithoutForce: return true;
    case person_status::kCaptive:
    case person_status::kOutOfPlay: return false;
    default:
        return person.GetLocationType() == ELocationType::City &&
               (person.GetPersonFlags() & CPersonData::kFlagEngaged) == 0;
    }
}

bool IsPersonHumble(const CPersonData& person)
{
    const int nStatus = person.GetStatus();
    return (person.GetPersonFlags() & CPersonData::kFlagJoined) == 0 &&
           (nStatus == person_status::kUnaffiliated || nStatus == person_status::kAppearedWithoutForce);
}

std::int32_t ChangeByMode(std::int64_t nCurrent, std::int32_t nMode, std::int32_t nAmount, std::int64_t nLow,
                          std::int64_t nHigh)
{
    std::int64_t nValue = nCurrent;
    switch (nMode) {
    case 1: nValue = nAmount; break;
    case 2: nValue = nCurrent + nAmount; break;
    case 3: nValue = nCurrent - nAmount; break;
    default: break;
    }
    return static_cast<std::int32_t>(std::clamp(nValue, nLow, nHigh));
}

std::int32_t ClampedSum(std::int64_t nCurrent, std::int64_t nAmount, std::int64_t nLow, std::int64_t nHigh)
{
    return static_cast<std::int32_t>(std::clamp(nCurrent + nAmount, nLow, nHigh));
}

void GiveAreaHexesToForce(const CAreaData& area, int nForceId)
{
    std::vector<CHexData*> hexes;
    for (CHexData* const pHex : CAreaHexIterator::RangeOf(area)) hexes.push_back(pHex);
    for (CHexData* const pHex : hexes) ChangeFootholdOwnerWithEffect(pHex, nForceId, 0, false, true);
}

CEventSilence::CEventSilence() : CEventSilence(true) {}

CEventSilence::CEventSilence(bool bOn)
{
    if (EventCatalog* const pCatalog = GetEventCatalog()) pCatalog->SetSuppressionFlag(bOn);
}

CEventSilence::~CEventSilence()
{
    if (EventCatalog* const pCatalog = GetEventCatalog()) pCatalog->SetSuppressionFlag(false);
}

void MarkEventExpired(const CEventFuncDesc& desc)
{
    if (desc.work) desc.work->m_nExpired = 1;
}

void WriteEventDescription(char* pszBuffer, const char* pszText)
{
    const std::size_t nText = std::strlen(pszText);
    std::size_t nLength = 0;
    while (nLength < nText) {
        const std::size_t nChar = IsShiftJisLeadByte(static_cast<std::uint8_t>(pszText[nLength])) ? 2 : 1;
        if (nLength + nChar > kEventDescriptionBytes - 1 || nLength + nChar > nText) break;
        nLength += nChar;
    }
    std::memcpy(pszBuffer, pszText, nLength);
    pszBuffer[nLength] = '\0';
}

void WriteGameMessageDescription(char* pszBuffer, std::int32_t nId)
{
    WriteEventDescription(pszBuffer, GetEventTexts().GetGameMessage(nId));
}

void SetStringParams(std::initializer_list<std::string_view> texts)
{
    // The pieces may point into rotating temporary buffers: copy them first.
    std::array<std::string, 5> copies;
    std::size_t n = 0;
    for (const std::string_view text : texts) {
        if (n == copies.size()) break;
        copies[n++] = std::string(text);
    }
    SetMessageParamStrings(copies[0].c_str(), copies[1].c_str(), copies[2].c_str(), copies[3].c_str(),
                           copies[4].c_str());
}

const char* GetHoldsTextA(std::int32_t nValue)
{
    return TableText(std::array<std::int32_t, 2>{1264, 1265}, nValue + 1);
}

const char* GetHoldsTextB(std::int32_t nValue)
{
    return TableText(std::array<std::int32_t, 2>{1266, 1267}, nValue + 1);
}

const char* GetEqualityText(std::int32_t nOperator)
{
    return TableText(std::array<std::int32_t, 2>{1268, 1269}, nOperator);
}

const char* GetDateOperatorText(std::int32_t nOperator)
{
    return TableText(std::array<std::int32_t, 6>{1268, 1269, 1276, 1277, 1274, 1275}, nOperator);
}

const char* GetRankOperatorText(std::int32_t nOperator)
{
    return TableText(std::array<std::int32_t, 6>{1268, 1269, 1278, 1273, 1279, 1271}, nOperator);
}

const char* GetCourtRankOperatorText(std::int32_t nOperator)
{
    return TableText(std::array<std::int32_t, 6>{0, 0, 0, 1290, 0, 1291}, nOperator);
}

const char* GetTargetForceText(std::int32_t nTarget)
{
    return TableText(std::array<std::int32_t, 4>{1280, 1281, 1282, 1283}, nTarget);
}

const char* GetAchievementText(std::int32_t nAchievement)
{
    return TableText(std::array<std::int32_t, 5>{1285, 1286, 1287, 1288, 1289}, nAchievement);
}

const char* GetPartOfMonthText(std::int32_t nDay)
{
    if (nDay <= 10) return DataText(685);
    return DataText(nDay <= 20 ? 686 : 687);
}

const char* GetCategoryText(std::int32_t nBase, std::int32_t n, std::int32_t nCount)
{
    if (n < 0 || n >= nCount) return "";
    return GetEventTexts().GetBoundedDataMessage(nBase + n);
}

const char* GetEventTitleText(std::int32_t nEventId)
{
    constexpr std::int64_t kEventTextCount = 1000;
    const std::int64_t nText = std::int64_t{nEventId} * 3 + 1;
    if (nText < 0 || nText >= kEventTextCount) return "";
    return GetEventTexts().GetEventText(static_cast<std::int32_t>(nText));
}

std::string GetForceCodeText(std::int32_t nCode, const CEventFuncDesc& desc)
{
    if (nCode >= -5 && nCode <= -2) return GetTargetForceText(nCode + 6);
    if (nCode == -1) return DataText(1292);
    if (nCode < 1 || nCode > kMaxPersonId) return "";
    const CForceData* const pForce = ResolveForceCode(nCode, desc);
    if (IsValidRecord(pForce)) return std::string(pForce->GetName());
    return GetPersonOrMessageName(nCode);
}

std::vector<std::string> GetNamesOfArgs(const CEventFuncDesc& desc, std::initializer_list<int> positions,
                                        bool bTargetRulerTexts)
{
    struct SNamed {
        std::string m_name;
        const CPersonData* m_pPerson = nullptr; // null for a stand-in text
        std::int32_t m_nCode = 0;
    };
    std::vector<SNamed> named;
    for (const int nPosition : positions) {
        const std::int32_t nCode = desc.Arg(nPosition);
        const CPersonData* const pPerson = ResolvePersonCode(nCode, desc);
        if (IsValidRecord(pPerson))
            named.push_back({pPerson->GetFullName(), pPerson, nCode});
        else if (bTargetRulerTexts && nCode == -8)
            named.push_back({DataText(kEmptyTargetRuler1Text), nullptr, nCode});
        else if (bTargetRulerTexts && nCode == -7)
            named.push_back({DataText(kEmptyTargetRuler2Text), nullptr, nCode});
    }
    std::vector<bool> bSelf(named.size(), false);
    for (std::size_t i = 0; i < named.size(); ++i) {
        for (std::size_t j = i + 1; j < named.size(); ++j) {
            if (!named[i].m_pPerson || named[i].m_pPerson != named[j].m_pPerson) continue;
            if (named[i].m_nCode == kPlayerRulerCode) bSelf[i] = true;
            if (named[j].m_nCode == kPlayerRulerCode) bSelf[j] = true;
        }
    }
    std::vector<std::string> names;
    for (std::size_t i = 0; i < named.size(); ++i)
        names.push_back(bSelf[i] ? std::string(DataText(kSelfText)) : named[i].m_name);
    return names;
}

std::int32_t SetValidPersonParams(const CEventFuncDesc& desc, std::initializer_list<int> positions)
{
    std::array<std::int32_t, 5> ids{};
    std::size_t nCount = 0;
    for (const int nPosition : positions) {
        const CPersonData* const pPerson = ResolvePersonCode(desc.Arg(nPosition), desc);
        if (IsValidRecord(pPerson) && nCount < ids.size()) ids[nCount++] = pPerson->GetPersonId();
    }
    SetMessageParamPersons(ids[0], ids[1], ids[2], ids[3], ids[4]);
    return static_cast<std::int32_t>(nCount);
}

std::string FormatDataText(std::string_view format, std::initializer_list<SFormatArgument> arguments)
{
    std::string out;
    auto next = arguments.begin();
    std::size_t i = 0;
    while (i < format.size()) {
        const char c = format[i];
        if (c != '%') {
            out += c;
            ++i;
            continue;
        }
        std::size_t j = i + 1;
        if (j < format.size() && format[j] == '%') {
            out += '%';
            i = j + 1;
            continue;
        }
        bool bLeft = false;
        bool bZero = false;
        while (j < format.size() && (format[j] == '-' || format[j] == '0' || format[j] == '+' || format[j] == ' ')) {
            bLeft = bLeft || format[j] == '-';
            bZero = bZero || format[j] == '0';
            ++j;
        }
        std::size_t nWidth = 0;
        while (j < format.size() && format[j] >= '0' && format[j] <= '9') {
            nWidth = std::min<std::size_t>(nWidth * 10 + static_cast<std::size_t>(format[j] - '0'), 64);
            ++j;
        }
        if (j >= format.size()) break;
        const char conversion = format[j];
        i = j + 1;
        if (conversion != 's' && conversion != 'd' && conversion != 'i') continue;
        if (next == arguments.end()) continue;
        const SFormatArgument& argument = *next++;
        std::string piece = argument.m_bNumber ? std::to_string(argument.m_nNumber) : std::string(argument.m_text);
        if (piece.size() < nWidth) {
            const std::size_t nPad = nWidth - piece.size();
            if (bLeft)
                piece.append(nPad, ' ');
            else if (bZero && argument.m_bNumber && !piece.empty() && piece[0] == '-')
                piece.insert(1, nPad, '0');
            else
                piece.insert(0, nPad, bZero && argument.m_bNumber ? '0' : ' ');
        }
        out += piece;
    }
    return out;
}

} // namespace GRVEvent
