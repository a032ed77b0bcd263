// The conditions on the world: occurred events and their dates, the game's
// dates and elapsed time, the world's achievements, the emperor, kingdoms,
// the count and ranks of the forces in play, the coalition, the special
// persons, and the presentation's speakers and person list. The date and
// elapsed-time conditions mark the event expired once the current value
// has passed what they wait for.
#include "game/data/archive/WorldData.h"
#include "game/data/records/FootholdData.h"
#include "game/data/records/ForceData.h"
#include "game/data/records/PersonData.h"
#include "game/data/records/PersonalityData.h"
#include "game/data/records/PolicyData.h"
#include "game/data/world/GorvData.h"
#include "game/events/EventHandlerRegistry.h"
#include "game/events/EventHandlerSupport.h"
#include "game/services/messages/MessageParams.h"

#include <algorithm>

namespace GRVEvent {
namespace {

constexpr std::int32_t kMaxPersonId = 6000;
constexpr std::int32_t kFirstKingdom = 1;
constexpr std::int32_t kLastKingdom = 100;
constexpr std::int32_t kFirstRank = 1;
constexpr std::int32_t kLastRank = 10;
constexpr std::int32_t kAchievementCount = 32;

enum : std::int32_t { kOpNotEqual = 1, kOpEqual = 2, kOpAfter = 3, kOpAtOrAfter = 4, kOpBefore = 5, kOpAtOrBefore = 6 };

std::int32_t EmperorWord()
{
    const CWorldData* const pWorld = GetEventWorld();
    return pWorld ? pWorld->GetFocusPersonId() : 0;
}

bool HasEmperor()
{
    const std::int32_t nEmperor = EmperorWord();
    return nEmperor >= 1 && nEmperor <= kMaxPersonId;
}

std::int32_t PersonIdOf(const CPersonData* pPerson)
{
    return pPerson ? pPerson->GetPersonId() : 0;
}

std::int32_t ForceIdOf(const CForceData* pForce)
{
    return pForce ? pForce->GetId() : 0;
}

std::int32_t CityIdOf(const CCityData* pCity)
{
    return pCity ? pCity->GetId() : 0;
}

// --- Occurred events -------------------------------------------------------

std::int32_t EventStateFlag(const CEventFuncDesc& d)
{
    const CWorldData* const pWorld = GetEventWorld();
    return pWorld ? YesNo(pWorld->TestFlag(d.Arg(0)), d.Arg(1)) : 0;
}

void DescribeEventStateFlag(char* pszBuffer, const CEventFuncDesc& d)
{
    SetStringParams({GetEventTitleText(d.Arg(0)), GetHoldsTextA(d.Arg(1))});
    WriteGameMessageDescription(pszBuffer, 31953);
}

// Ten-day periods from the date stored for the event to the current date,
// counting months as 30 days and rounding towards zero.
std::int32_t TenDayPeriodsSince(const CWorldData& world, std::int32_t nEventId)
{
    int nYear = 0;
    int nMonth = 0;
    int nDay = 0;
    world.UnpackDateEntry(nEventId, nYear, nMonth, nDay);
    const GameDate& now = world.GetCurrentDate();
    const std::int32_t nDays = (now.m_nMonth + 12 * now.m_nYear - 12 * nYear - nMonth) * 30 + now.m_nDay - nDay;
    return nDays / 10;
}

std::int32_t EventInterval(const CEventFuncDesc& d)
{
    const CWorldData* const pWorld = GetEventWorld();
    if (!pWorld || !pWorld->TestFlag(d.Arg(0))) return 0;
    return CompareByOperator(TenDayPeriodsSince(*pWorld, d.Arg(0)), d.Arg(1), d.Arg(2));
}

void DescribeEventInterval(char* pszBuffer, const CEventFuncDesc& d)
{
    SetStringParams({GetEventTitleText(d.Arg(0)), GetOperatorText(d.Arg(1))});
    SetMessageParamNumber(d.Arg(2), 0);
    WriteGameMessageDescription(pszBuffer, 31954);
}

std::int32_t ExtendCityEvent(const CEventFuncDesc& d)
{
    struct SRange {
        std::int32_t m_nFirst;
        std::int32_t m_nLast;
    };
    constexpr SRange kStages[] = {{63, 108}, {109, 154}, {155, 200}};
    const std::int32_t nStage = d.Arg(0);
    const CWorldData* const pWorld = GetEventWorld();
    if (!pWorld || nStage < 2 || nStage > 4) return 0;
    const SRange& range = kStages[nStage - 2];
    for (std::int32_t nEvent = range.m_nFirst; nEvent <= range.m_nLast; ++nEvent)
        if (pWorld->TestFlag(nEvent)) return 1;
    return 0;
}

// --- Achievements ----------------------------------------------------------

std::int32_t AchievementCounter(const CEventFuncDesc& d)
{
    const CWorldData* const pWorld = GetEventWorld();
    return pWorld ? CompareByOperator(pWorld->GetAchievementCounter(d.Arg(0)), d.Arg(1), d.Arg(2)) : 0;
}

void DescribeAchievementCounter(char* pszBuffer, const CEventFuncDesc& d)
{
    const char* pszCounter = "";
    if (d.Arg(0) == 0) pszCounter = GetEventTexts().GetBoundedDataMessage(4);
    if (d.Arg(0) == 1) pszCounter = GetEventTexts().GetDataMessage(1525);
    const std::string counter = pszCounter;
    const std::string format = GetEventTexts().GetDataMessage(1394);
    const std::string text = FormatDataText(
        format, {{false, 0, counter}, {true, d.Arg(2), {}}, {false, 0, GetOperatorText(d.Arg(1))}});
    WriteEventDescription(pszBuffer, text.c_str());
}

std::int32_t AchievementFlag(const CEventFuncDesc& d)
{
    const std::int32_t nAchievement = d.Arg(0);
    if (nAchievement <= 0) return 0;
    // Achievements beyond the 32 bits never happened.
    if (nAchievement > kAchievementCount) return d.Arg(1) == 0 ? 1 : 0;
    const CWorldData* const pWorld = GetEventWorld();
    return pWorld ? YesNo(pWorld->TestAchievementBit(nAchievement - 1), d.Arg(1)) : 0;
}

void DescribeAchievementFlag(char* pszBuffer, const CEventFuncDesc& d)
{
    SetStringParams({GetAchievementText(d.Arg(0)), GetHoldsTextA(d.Arg(1))});
    WriteGameMessageDescription(pszBuffer, 31955);
}

// --- Dates and elapsed time ------------------------------------------------

// The world's date (with its hour) against the date A1/A2/A3 at hour 0.
std::int32_t CompareWorldDate(const GameDate& world, const CEventFuncDesc& d)
{
    GameDate given;
    MakeGameDate(given, d.Arg(1), d.Arg(2), d.Arg(3), 0);
    switch (d.Arg(0)) {
    case kOpNotEqual: return IsGameDateNotEqual(world, given) ? 1 : 0;
    case kOpEqual: return IsGameDateEqual(world, given) ? 1 : 0;
    case kOpAfter: return IsGameDateAfter(world, given) ? 1 : 0;
    case kOpAtOrAfter: return IsGameDateNotBefore(world, given) ? 1 : 0;
    case kOpBefore: return IsGameDateBefore(world, given) ? 1 : 0;
    case kOpAtOrBefore: return IsGameDateAfter(world, given) ? 0 : 1;
    default: return 0;
    }
}

std::int32_t ScenarioDate(const CEventFuncDesc& d)
{
    const CWorldData* const pWorld = GetEventWorld();
    return pWorld ? CompareWorldDate(pWorld->GetStartDate(), d) : 0;
}

// For equal and on or before the event is lost once the current value has
// passed the one waited for; for before, once it has reached it.
void ExpireByValue(const CEventFuncDesc& d, std::int32_t nOperator, std::int32_t nCompare)
{
    const bool bPassed = nCompare > 0;
    const bool bReached = nCompare >= 0;
    if (((nOperator == kOpEqual || nOperator == kOpAtOrBefore) && bPassed) || (nOperator == kOpBefore && bReached))
        MarkEventExpired(d);
}

std::int32_t GameDateCondition(const CEventFuncDesc& d)
{
    const CWorldData* const pWorld = GetEventWorld();
    if (!pWorld) return 0;
    GameDate given;
    MakeGameDate(given, d.Arg(1), d.Arg(2), d.Arg(3), 0);
    const std::int32_t nNow = GameDateToHours(pWorld->GetCurrentDate());
    const std::int32_t nGiven = GameDateToHours(given);
    ExpireByValue(d, d.Arg(0), (nNow > nGiven) - (nNow < nGiven));
    return CompareWorldDate(pWorld->GetCurrentDate(), d);
}

void DescribeDate(char* pszBuffer, const CEventFuncDesc& d, std::int32_t nMessage)
{
    SetStringParams({GetDateOperatorText(d.Arg(0)), GetPartOfMonthText(d.Arg(3))});
    SetMessageParamNumber(d.Arg(1), 0);
    SetMessageParamNumber(d.Arg(2), 1);
    WriteGameMessageDescription(pszBuffer, nMessage);
}

std::int32_t PastGameTime(const CEventFuncDesc& d)
{
    const CWorldData* const pWorld = GetEventWorld();
    if (!pWorld) return 0;
    const std::int32_t nCount = pWorld->GetElapsedTenDayPeriods();
    ExpireByValue(d, d.Arg(0), (nCount > d.Arg(1)) - (nCount < d.Arg(1)));
    return CompareByOperator(nCount, d.Arg(0), d.Arg(1));
}

void DescribeOperatorAndCount(char* pszBuffer, const CEventFuncDesc& d, std::int32_t nMessage)
{
    SetStringParams({GetOperatorText(d.Arg(0))});
    SetMessageParamNumber(d.Arg(1), 0);
    WriteGameMessageDescription(pszBuffer, nMessage);
}

// --- The emperor -----------------------------------------------------------

std::int32_t EmperorExist(const CEventFuncDesc& d)
{
    if (d.Arg(0) == 1 && !HasEmperor()) MarkEventExpired(d);
    return YesNo(HasEmperor(), d.Arg(0));
}

std::int32_t EmperorPerson(const CEventFuncDesc& d)
{
    const std::int32_t nEmperor = EmperorWord();
    const std::int32_t nPerson = PersonIdOf(ResolvePersonCode(d.Arg(1), d));
    // Person 5002 waits for an emperor who is not 5003.
    constexpr std::int32_t kWaitingPerson = 5002;
    constexpr std::int32_t kLastingEmperor = 5003;
    if (!HasEmperor() || (nPerson == kWaitingPerson && nEmperor == kLastingEmperor)) MarkEventExpired(d);
    if (!HasEmperor()) return 0;
    return CompareByOperator(nEmperor, d.Arg(0), nPerson);
}

void DescribeEmperorPerson(char* pszBuffer, const CEventFuncDesc& d)
{
    SetStringParams({GetEqualityText(d.Arg(0))});
    SetMessageParamPerson(PersonIdOf(ResolvePersonCode(d.Arg(1), d)), 0);
    WriteGameMessageDescription(pszBuffer, 31960);
}

void ExpireWithoutEmperor(const CEventFuncDesc& d)
{
    if (d.Arg(0) == kOpEqual && !HasEmperor()) MarkEventExpired(d);
}

std::int32_t EmperorForce(const CEventFuncDesc& d)
{
    ExpireWithoutEmperor(d);
    const CWorldData* const pWorld = GetEventWorld();
    if (!pWorld) return 0;
    return CompareByOperator(ForceIdOf(pWorld->GetFocusPersonForce()), d.Arg(0),
                             ForceIdOf(ResolveForceCode(d.Arg(1), d)));
}

void DescribeEqualityAndForce(char* pszBuffer, const CEventFuncDesc& d, std::int32_t nMessage)
{
    const std::string force = GetForceCodeText(d.Arg(1), d);
    SetStringParams({GetEqualityText(d.Arg(0)), force});
    WriteGameMessageDescription(pszBuffer, nMessage);
}

std::int32_t EmperorCity(const CEventFuncDesc& d)
{
    ExpireWithoutEmperor(d);
    const CWorldData* const pWorld = GetEventWorld();
    const CCityData* const pCity = ResolveCityCode(d.Arg(1), d);
    const CCityData* const pEmperorCity = pWorld ? pWorld->GetFocusPersonCity() : nullptr;
    if (!IsValidRecord(pCity) || !IsValidRecord(pEmperorCity)) return 0;
    return CompareByOperator(pCity->GetId(), d.Arg(0), pEmperorCity->GetId());
}

void DescribeEmperorCity(char* pszBuffer, const CEventFuncDesc& d)
{
    SetStringParams({GetEqualityText(d.Arg(0))});
    SetMessageParamFoothold(CityIdOf(ResolveCityCode(d.Arg(1), d)), 0);
    WriteGameMessageDescription(pszBuffer, 31962);
}

// --- Forces in play, kingdoms and the coalition ----------------------------

template <class TPredicate> std::int32_t CountListedForces(const TPredicate& predicate)
{
    CGorvData* const pRoot = GetGorvData();
    if (!pRoot) return 0;
    std::int32_t nCount = 0;
    for (const CForceData* const pForce : pRoot->GetForceList())
        if (pForce && predicate(*pForce)) ++nCount;
    return nCount;
}

std::int32_t KingdomExist(const CEventFuncDesc& d)
{
    const std::int32_t nKingdom = d.Arg(0);
    if (nKingdom < kFirstKingdom || nKingdom > kLastKingdom) return 0;
    const bool bExists =
        CountListedForces([nKingdom](const CForceData& force) { return force.GetKingdomId() == nKingdom; }) > 0;
    return YesNo(bExists, d.Arg(1));
}

std::string KingdomName(std::int32_t nKingdom)
{
    const CGorvData* const pRoot = GetGorvData();
    const CKingdomData* const pKingdom = pRoot ? pRoot->GetKingdom(nKingdom) : nullptr;
    return pKingdom ? std::string(pKingdom->GetName()) : std::string();
}

void DescribeKingdomExist(char* pszBuffer, const CEventFuncDesc& d)
{
    const std::string kingdom = KingdomName(d.Arg(0));
    SetStringParams({kingdom, GetHoldsTextB(d.Arg(1))});
    WriteGameMessageDescription(pszBuffer, 31975);
}

std::int32_t ForceExistCount(const CEventFuncDesc& d)
{
    return CompareByOperator(CountListedForces([](const CForceData&) { return true; }), d.Arg(0), d.Arg(1));
}

std::int32_t ForceRankCount(const CEventFuncDesc& d)
{
    const std::int32_t nRank = d.Arg(0);
    if (nRank < kFirstRank || nRank > kLastRank) return 0;
    const std::int32_t nCount =
        CountListedForces([nRank](const CForceData& force) { return force.GetRankId() == nRank; });
    return CompareByOperator(nCount, d.Arg(1), d.Arg(2));
}

void DescribeForceRankCount(char* pszBuffer, const CEventFuncDesc& d)
{
    const CGorvData* const pRoot = GetGorvData();
    const CRankData* const pRank = pRoot ? pRoot->GetRank(d.Arg(0)) : nullptr;
    const std::string rank = pRank ? std::string(pRank->GetName()) : std::string();
    SetStringParams({rank, GetOperatorText(d.Arg(1))});
    SetMessageParamNumber(d.Arg(2), 0);
    WriteGameMessageDescription(pszBuffer, 31984);
}

std::int32_t CoalitionTargetForce(const CEventFuncDesc& d)
{
    const CWorldData* const pWorld = GetEventWorld();
    if (!pWorld) return 0;
    return CompareByOperator(pWorld->GetCoalitionTargetForceId(), d.Arg(0), ForceIdOf(ResolveForceCode(d.Arg(1), d)));
}

// --- Special persons and the presentation ----------------------------------

std::int32_t IsEventPerson(const CEventFuncDesc& d)
{
    const CWorldData* const pWorld = GetEventWorld();
    if (!pWorld) return 0;
    switch (d.Arg(0)) {
    case 5006: return (pWorld->GetEventPersonFlags() & CWorldData::kEventPerson5006) != 0 ? 1 : 0;
    case 5008: return (pWorld->GetEventPersonFlags() & CWorldData::kEventPerson5008) != 0 ? 1 : 0;
    default: return 0;
    }
}

void DescribeIsEventPerson(char* pszBuffer, const CEventFuncDesc& d)
{
    SetMessageParamPerson(d.Arg(0), 0);
    WriteGameMessageDescription(pszBuffer, 32012);
}

std::int32_t SpeakerCount(const CEventFuncDesc& d)
{
    std::int32_t nCount = 0;
    for (int n = 1; n <= 5; ++n) {
        const CPersonData* const pSpeaker =
            d.work ? d.work->GetSlot<CPersonData>(CEventWorkState::SpeakerSlot(n)) : nullptr;
        if (IsValidRecord(pSpeaker)) ++nCount;
    }
    return CompareByOperator(nCount, d.Arg(0), d.Arg(1));
}

std::int32_t PersonCountInPersonList(const CEventFuncDesc& d)
{
    const std::int32_t nCount = d.work ? static_cast<std::int32_t>(d.work->m_persons.Size()) : 0;
    return CompareByOperator(nCount, d.Arg(0), d.Arg(1));
}

std::int32_t PersonInPersonList(const CEventFuncDesc& d)
{
    CPersonData* const pPerson = ResolvePersonCode(d.Arg(0), d);
    if (!IsValidRecord(pPerson) || !d.work) return 0;
    const auto& persons = d.work->m_persons;
    return std::find(persons.begin(), persons.end(), pPerson) != persons.end() ? 1 : 0;
}

// "【不要】勢力打倒判定"
constexpr char kDestructForceText[] = "\x81\x79\x95\x73\x97\x76\x81\x7A\x90\xA8\x97\xCD\x91\xC5\x93\x7C\x94\xBB\x92\xE8";
// "【不要】ヴェムラス包囲網達成判定"
constexpr char kCoalitionText[] = "\x81\x79\x95\x73\x97\x76\x81\x7A\x83\x94\x83\x46\x83\x80\x83\x89\x83\x58\x95\xEF"
                                  "\x88\xCD\x96\xD4\x92\x42\x90\xAC\x94\xBB\x92\xE8";
// "【演出のみ】話者数判定"
constexpr char kSpeakerCountText[] = "\x81\x79\x89\x89\x8F\x6F\x82\xCC\x82\xDD\x81\x7A\x98\x62\x8E\xD2\x90\x94\x94\xBB"
                                     "\x92\xE8";
// "【演出のみ】武将リスト武将数判定"
constexpr char kPersonCountText[] = "\x81\x79\x89\x89\x8F\x6F\x82\xCC\x82\xDD\x81\x7A\x95\x90\x8F\xAB\x83\x8A\x83\x58"
                                    "\x83\x67\x95\x90\x8F\xAB\x90\x94\x94\xBB\x92\xE8";
// "【演出のみ】任意武将武将リスト包含判定"
constexpr char kPersonInListText[] = "\x81\x79\x89\x89\x8F\x6F\x82\xCC\x82\xDD\x81\x7A\x94\x43\x88\xD3\x95\x90\x8F\xAB"
                                     "\x95\x90\x8F\xAB\x83\x8A\x83\x58\x83\x67\x95\xEF\x8A\xDC\x94\xBB\x92\xE8";

const SEventFunction s_eventStateFlag{"SCompareEventStateFlag", EventStateFlag, DescribeEventStateFlag};
const SEventFunction s_eventInterval{"SCompareEventInterval", EventInterval, DescribeEventInterval};
const SEventFunction s_achievementCounter{"SCompareEvAchivementCounter", AchievementCounter,
                                          DescribeAchievementCounter};
const SEventFunction s_achievementFlag{"SCompareEvAchivementFlag", AchievementFlag, DescribeAchievementFlag};
const SEventFunction s_scenarioDate{"SCompareScenarioDate", ScenarioDate,
                                    [](char* p, const CEventFuncDesc& d) { DescribeDate(p, d, 31956); }};
const SEventFunction s_gameDate{"SCompareGameDate", GameDateCondition,
                                [](char* p, const CEventFuncDesc& d) { DescribeDate(p, d, 31957); }};
const SEventFunction s_pastGameTime{"SComparePastGameTime", PastGameTime,
                                    [](char* p, const CEventFuncDesc& d) { DescribeOperatorAndCount(p, d, 31958); }};
const SEventFunction s_emperorExist{"SCompareEmperorExist", EmperorExist, [](char* p, const CEventFuncDesc& d) {
                                        SetStringParams({GetHoldsTextB(d.Arg(0))});
                                        WriteGameMessageDescription(p, 31959);
                                    }};
const SEventFunction s_emperorPerson{"SCompareEmperorPerson", EmperorPerson, DescribeEmperorPerson};
const SEventFunction s_emperorForce{"SCompareEmperorForce", EmperorForce,
                                    [](char* p, const CEventFuncDesc& d) { DescribeEqualityAndForce(p, d, 31961); }};
const SEventFunction s_emperorCity{"SCompareEmperorCity", EmperorCity, DescribeEmperorCity};
const SEventFunction s_kingdomExist{"SCompareKingdomExist", KingdomExist, DescribeKingdomExist};
const SEventFunction s_forceExistCount{"SCompareForceExistCount", ForceExistCount, [](char* p, const CEventFuncDesc& d) {
                                           DescribeOperatorAndCount(p, d, 31983);
                                       }};
const SEventFunction s_forceRankCount{"SCompareForceRankCount", ForceRankCount, DescribeForceRankCount};
const SEventFunction s_destructForce{"SCompareDestructForce", AnswerNever, DescribeFixedText<kDestructForceText>};
const SEventFunction s_coalitionAgainstVemrath{"SCompareAchieveCoalitionAgainstVemrath", AnswerNever,
                                               DescribeFixedText<kCoalitionText>};
const SEventFunction s_coalitionTargetForce{
    "SCompareCoalitionTargetForce", CoalitionTargetForce,
    [](char* p, const CEventFuncDesc& d) { DescribeEqualityAndForce(p, d, 31989); }};
const SEventFunction s_isEventPerson{"SCompareIsEventPerson", IsEventPerson, DescribeIsEventPerson};
const SEventFunction s_speakerCount{"SCompareSpeakerCount", SpeakerCount, DescribeFixedText<kSpeakerCountText>};
const SEventFunction s_personCountInList{"SComparePersonCountInPersonList", PersonCountInPersonList,
                                         DescribeFixedText<kPersonCountText>};
const SEventFunction s_personInList{"SComparePersonInPersonList", PersonInPersonList,
                                    DescribeFixedText<kPersonInListText>};
const SEventFunction s_extendCityEvent{"SCompareExtendCityEvent", ExtendCityEvent};

const SEventHandlerEntry kEntries[] = {
    {9, &s_eventStateFlag},
    {10, &s_eventInterval},
    {11, &s_achievementCounter},
    {12, &s_achievementFlag},
    {13, &s_scenarioDate},
    {14, &s_gameDate},
    {15, &s_pastGameTime},
    {16, &s_emperorExist},
    {17, &s_emperorPerson},
    {18, &s_emperorForce},
    {19, &s_emperorCity},
    {32, &s_kingdomExist},
    {40, &s_forceExistCount},
    {41, &s_forceRankCount},
    {44, &s_destructForce},
    {45, &s_coalitionAgainstVemrath},
    {48, &s_coalitionTargetForce},
    {65, &s_isEventPerson},
    {76, &s_speakerCount},
    {80, &s_personCountInList},
    {81, &s_personInList},
    {247, &s_extendCityEvent},
};

} // namespace

std::span<const SEventHandlerEntry> GetWorldConditionHandlers()
{
    return kEntries;
}

} // namespace GRVEvent
