// The actions that fill the placeholders of the texts an event shows:
// parameters 0..4 of one kind per instruction (5..9 are left alone), from
// argument codes naming forces, cities, areas, persons or items (a code
// naming no valid record gives 0), from plain numbers, from values of the
// running game, or from other game messages. Each describes itself as the
// empty text. They answer 1, except the string parameters, which answer 0
// (inside an And group or the Then block of an If they make it false).
#include "game/data/archive/WorldData.h"
#include "game/data/records/FootholdData.h"
#include "game/data/records/ForceData.h"
#include "game/data/records/ItemData.h"
#include "game/data/records/MapData.h"
#include "game/data/records/PersonData.h"
#include "game/data/world/GorvData.h"
#include "game/events/EventHandlerRegistry.h"
#include "game/events/EventHandlerSupport.h"
#include "game/events/EventRoutines.h"
#include "game/services/messages/MessageParams.h"

#include <array>
#include <string>

namespace GRVEvent {
namespace {

constexpr int kParamCount = 5;
constexpr int kLastArea = 500;
constexpr int kLastItem = 200;

using Ids = std::array<std::int32_t, kParamCount>;

// The ids of the records the five arguments name; 0 for one not valid.
template <class TResolve> Ids IdsOfArgs(const CEventFuncDesc& d, const TResolve& idOf)
{
    Ids ids{};
    for (int i = 0; i < kParamCount; ++i) ids[static_cast<std::size_t>(i)] = idOf(d.Arg(i));
    return ids;
}

template <class TRecord> std::int32_t IdOrZero(const TRecord* pRecord, std::int32_t (*idOf)(const TRecord&))
{
    return IsValidRecord(pRecord) ? idOf(*pRecord) : 0;
}

std::int32_t ForceParams(const CEventFuncDesc& d)
{
    const Ids ids = IdsOfArgs(d, [&d](std::int32_t nCode) {
        return IdOrZero<CForceData>(ResolveForceCode(nCode, d), [](const CForceData& f) { return f.GetId(); });
    });
    SetMessageParamForces(ids[0], ids[1], ids[2], ids[3], ids[4]);
    return 1;
}

std::int32_t CityParams(const CEventFuncDesc& d)
{
    const Ids ids = IdsOfArgs(d, [&d](std::int32_t nCode) {
        return IdOrZero<CCityData>(ResolveCityCode(nCode, d), [](const CCityData& c) { return c.GetFootholdId(); });
    });
    SetMessageParamFootholds(ids[0], ids[1], ids[2], ids[3], ids[4]);
    return 1;
}

std::int32_t AreaParams(const CEventFuncDesc& d)
{
    const CGorvData* const pRoot = GetGorvData();
    const Ids ids = IdsOfArgs(d, [pRoot](std::int32_t nId) {
        if (!pRoot) return 0;
        const CAreaData* const pArea = pRoot->GetArea(nId >= 0 && nId <= kLastArea ? nId : 0);
        return IdOrZero<CAreaData>(pArea, [](const CAreaData& a) { return a.GetId(); });
    });
    SetMessageParamAreas(ids[0], ids[1], ids[2], ids[3], ids[4]);
    return 1;
}

std::int32_t PersonParams(const CEventFuncDesc& d)
{
    const Ids ids = IdsOfArgs(d, [&d](std::int32_t nCode) {
        return IdOrZero<CPersonData>(ResolvePersonCode(nCode, d),
                                     [](const CPersonData& p) { return p.GetPersonId(); });
    });
    SetMessageParamPersons(ids[0], ids[1], ids[2], ids[3], ids[4]);
    return 1;
}

std::int32_t ItemParams(const CEventFuncDesc& d)
{
    const CGorvData* const pRoot = GetGorvData();
    const Ids ids = IdsOfArgs(d, [pRoot](std::int32_t nId) {
        if (!pRoot) return 0;
        const CItemData* const pItem = pRoot->GetItem(nId >= 0 && nId <= kLastItem ? nId : 0);
        return IdOrZero<CItemData>(pItem, [](const CItemData& item) { return item.GetId(); });
    });
    SetMessageParamItems(ids[0], ids[1], ids[2], ids[3], ids[4]);
    return 1;
}

std::int32_t NumberParams(const CEventFuncDesc& d)
{
    SetMessageParamNumbers(d.Arg(0), d.Arg(1), d.Arg(2), d.Arg(3), d.Arg(4));
    return 1;
}

// The value of a game-number selector: 1 year, 2 month, 3 day, 4 the
// player's force's experience, 5..7 the money, food and soldiers of the
// player's capital city; any other selector 0.
std::int32_t GameNumber(std::int32_t nSelector)
{
    const CWorldData* const pWorld = GetEventWorld();
    if (!pWorld) return 0;
    switch (nSelector) {
    case 1: return pWorld->GetCurrentDate().m_nYear;
    case 2: return pWorld->GetCurrentDate().m_nMonth;
    case 3: return pWorld->GetCurrentDate().m_nDay;
    case 4: {
        const CForceData* const pForce = pWorld->GetPlayerForce();
        return IsValidRecord(pForce) ? static_cast<std::int32_t>(pForce->GetExperience()) : 0;
    }
    case 5:
    case 6:
    case 7: {
        const CCityData* const pCity = GetPlayerRulerCity();
        if (!IsValidRecord(pCity)) return 0;
        if (nSelector == 5) return pCity->GetGold();
        return nSelector == 6 ? pCity->GetFood() : pCity->GetSoldiers();
    }
    default: return 0;
    }
}

// Selector 0 leaves its parameter as it is.
std::int32_t GameNumberParams(const CEventFuncDesc& d)
{
    for (int i = 0; i < kParamCount; ++i)
        if (d.Arg(i) != 0) SetMessageParamNumber(GameNumber(d.Arg(i)), i);
    return 1;
}

std::int32_t StringParams(const CEventFuncDesc& d)
{
    // Each text is copied at once: the message texts live in rotating
    // buffers.
    std::array<std::string, kParamCount> texts;
    for (int i = 0; i < kParamCount; ++i)
        if (d.Arg(i) > 0) texts[static_cast<std::size_t>(i)] = GetEventTexts().GetGameMessage(d.Arg(i));
    SetStringParams({texts[0], texts[1], texts[2], texts[3], texts[4]});
    return 0;
}

const SEventFunction s_force{"SActSetMessageParamForce", ForceParams};
const SEventFunction s_city{"SActSetMessageParamCity", CityParams};
const SEventFunction s_area{"SActSetMessageParamArea", AreaParams};
const SEventFunction s_person{"SActSetMessageParamPerson", PersonParams};
const SEventFunction s_item{"SActSetMessageParamItem", ItemParams};
const SEventFunction s_number{"SActSetMessageParamNumber", NumberParams};
const SEventFunction s_gameNumber{"SActSetMessageParamGameNumber", GameNumberParams};
const SEventFunction s_string{"SActMessageParamString", StringParams};

const SEventHandlerEntry kEntries[] = {
    {98, &s_force},   {99, &s_city},    {100, &s_area},       {101, &s_person},
    {102, &s_item},   {103, &s_number}, {104, &s_gameNumber}, {248, &s_string},
};

} // namespace

std::span<const SEventHandlerEntry> GetMessageParamActionHandlers()
{
    return kEntries;
}

} // namespace GRVEvent
