// The actions of events on single footholds, areas, persons and items:
// money, food and soldiers added or moved, a foothold's endurance, owner or
// officers, gates and areas handed to another city, a city's level, and
// persons moved, killed, freed, paired, healed or marked. Records come
// through the argument codes; a record that is not valid makes the action
// do nothing. Each describes itself as the empty text and answers 1.
//
// Loyalty set or changed here stays within 0..100 (a script value outside
// is clamped rather than wrapped into the byte), and stock changes are
// computed in 64 bits before their clamp.
#include "game/data/archive/WorldData.h"
#include "game/data/records/ArmyUnitData.h"
#include "game/data/records/DistrictData.h"
#include "game/data/records/FootholdData.h"
#include "game/data/records/ForceData.h"
#include "game/data/records/ItemData.h"
#include "game/data/records/MapData.h"
#include "game/data/records/PersonData.h"
#include "game/data/world/GorvData.h"
#include "game/data/world/RelationIterators.h"
#include "game/events/EventHandlerRegistry.h"
#include "game/events/EventHandlerSupport.h"
#include "game/rules/forces/FootholdTransfer.h"
#include "game/rules/forces/FootholdValues.h"
#include "game/rules/forces/ForceElimination.h"
#include "game/rules/movement/MarchEnd.h"
#include "game/rules/persons/PersonService.h"
#include "game/rules/persons/PersonServices.h"

#include <algorithm>
#include <array>
#include <vector>

namespace GRVEvent {
namespace {

constexpr int kLastArea = 500;
constexpr int kLastCityId = 51;
constexpr int kLastLevel = 4;
constexpr int kGateFootholdBase = 51;
constexpr int kMaxLocationCode = 1061;
constexpr int kMaxAbility = 100;
constexpr int kMaxLoyalty = 100;
constexpr int kEventPerson5006 = 5006;
constexpr int kEventPerson5008 = 5008;

// --- Footholds, cities and areas ---------------------------------------------

std::int32_t ChangeAreaCity(const CEventFuncDesc& d)
{
    CGorvData* const pRoot = GetGorvData();
    const CCityData* const pCity = GetValidCityArg(d, 1);
    if (!pRoot || !pCity) return 1;
    const std::int32_t nArea = d.Arg(0);
    CAreaData* const pArea = pRoot->GetArea(nArea >= 0 && nArea <= kLastArea ? nArea : 0);
    if (IsValidRecord(pArea)) pArea->SetCityId(std::clamp(pCity->GetId(), 0, kLastCityId));
    return 1;
}

// A stock of a foothold: how it is read, written and capped.
struct SStock {
    int (*m_pfnGet)(const CFootholdData&);
    void (*m_pfnSet)(CFootholdData&, int);
    int (*m_pfnCap)(const CFootholdData&);
};

constexpr SStock kMoney{[](const CFootholdData& f) { return f.GetGold(); },
                        [](CFootholdData& f, int n) { f.SetGold(n); },
                        [](const CFootholdData& f) { return f.GetGoldCap(); }};
constexpr SStock kFood{[](const CFootholdData& f) { return f.GetFood(); },
                       [](CFootholdData& f, int n) { f.SetFood(n); },
                       [](const CFootholdData& f) { return f.GetFoodCap(); }};
constexpr SStock kSoldiers{[](const CFootholdData& f) { return f.GetSoldiers(); },
                           [](CFootholdData& f, int n) { f.SetSoldiers(n); },
                           [](const CFootholdData& f) { return f.GetSoldierCap(); }};

// The stock of a foothold changed by the amount, within 0..its cap.
void AddToStock(const SStock& stock, CFootholdData& foothold, std::int64_t nAmount)
{
    stock.m_pfnSet(foothold, ClampedSum(stock.m_pfnGet(foothold), nAmount, 0, stock.m_pfnCap(foothold)));
}

template <const SStock& stock> std::int32_t AddFootholdStock(const CEventFuncDesc& d)
{
    if (CFootholdData* const pFoothold = GetValidFootholdArg(d, 0)) AddToStock(stock, *pFoothold, d.Arg(1));
    return 1;
}

std::int32_t ChangeFootholdEndurance(const CEventFuncDesc& d)
{
    if (CFootholdData* const pFoothold = GetValidFootholdArg(d, 0)) pFoothold->SetMapObjectValue(d.Arg(1));
    return 1;
}

// The stock moves read the source's amount, empty the source, then give
// the destination what its cap can take; the rest is lost. Emptying the
// source first keeps the amount when source and destination share their
// store (the same foothold, or a gate and the city whose stocks it uses).
template <const SStock& stock> std::int32_t MoveStock(const CEventFuncDesc& d)
{
    CFootholdData* const pFrom = GetValidFootholdArg(d, 0);
    CFootholdData* const pTo = GetValidFootholdArg(d, 1);
    if (!pFrom || !pTo) return 1;
    const int nAmount = stock.m_pfnGet(*pFrom);
    stock.m_pfnSet(*pFrom, 0);
    // The food goes through the rule that adds to a foothold's second
    // stock, which keeps the same range.
    if constexpr (&stock == &kFood)
        AddSecondStockCapped(pTo, nAmount);
    else
        AddToStock(stock, *pTo, nAmount);
    return 1;
}

// To the district of a valid person, else ownerless.
std::int32_t ChangeFootholdOwner(const CEventFuncDesc& d)
{
    CFootholdData* const pFoothold = GetValidFootholdArg(d, 0);
    if (!pFoothold) return 1;
    if (CPersonData* const pPerson = GetValidPersonArg(d, 1))
        TransferFootholdToDistrict(pFoothold, pPerson->GetDistrictId(), pPerson, true, false, false, true);
    else
        AbandonFoothold(pFoothold, true);
    return 1;
}

std::int32_t ChangeGateCity(const CEventFuncDesc& d)
{
    const CCityData* const pFrom = GetValidCityArg(d, 0);
    const CCityData* const pTo = GetValidCityArg(d, 1);
    CGorvData* const pRoot = GetGorvData();
    if (!pFrom || !pTo || !pRoot) return 1;
    std::vector<CAreaData*> areas;
    for (const CGateData* const pGate : pRoot->GetGateList()) {
        if (!pGate || pGate->GetCity() != pFrom) continue;
        if (CAreaData* const pArea = pGate->GetArea(); IsValidRecord(pArea)) areas.push_back(pArea);
    }
    for (CAreaData* const pArea : areas) pArea->SetCityId(std::clamp(pTo->GetId(), 0, kLastCityId));
    return 1;
}

std::int32_t RemoveOfficer(const CEventFuncDesc& d)
{
    const CFootholdData* const pFoothold = GetValidFootholdArg(d, 0);
    CGorvData* const pRoot = GetGorvData();
    if (!pFoothold || !pRoot || pFoothold->GetFootholdId() > kLastCityId) return 1;
    CCityData* const pCity = pRoot->GetCity(pFoothold->GetFootholdId());
    if (!IsValidRecord(pCity)) return 1;
    pCity->SetFirstPostHolder(0);
    pCity->SetSecondPostHolder(0);
    return 1;
}

std::int32_t ChangeCityLevel(const CEventFuncDesc& d)
{
    if (CCityData* const pCity = GetValidCityArg(d, 0)) pCity->SetCitySize(std::clamp(d.Arg(1), 0, kLastLevel));
    return 1;
}

// The footholds of A and B (A's first) whose area belongs to a city of A
// or B go to that city owner's main district.
std::int32_t RedistributeGate(const CEventFuncDesc& d)
{
    const CForceData* const pA = GetValidForceArg(d, 0);
    const CForceData* const pB = GetValidForceArg(d, 1);
    CGorvData* const pRoot = GetGorvData();
    if (!pA || !pB || !pRoot) return 1;
    std::vector<CFootholdData*> footholds;
    for (const CForceData* const pForce : {pA, pB})
        for (CFootholdData* const pFoothold : CForceFootholdIterator::RangeOf(*pForce)) footholds.push_back(pFoothold);
    for (CFootholdData* const pFoothold : footholds) {
        const CAreaData* const pArea = pFoothold->GetArea();
        const int nCity = IsValidRecord(pArea) ? pArea->GetCityId() : 0;
        if (nCity < 1 || nCity > kLastCityId) continue;
        const CCityData* const pCity = pRoot->GetCity(nCity);
        if (!IsValidRecord(pCity)) continue;
        const CForceData* const pOwner = pCity->GetForce();
        if (pOwner != pA && pOwner != pB) continue;
        const CDistrictData* const pMain = pOwner->GetMainDistrict();
        TransferFootholdToDistrict(pFoothold, pMain ? pMain->GetId() : 0, nullptr, true, false, false, true);
    }
    return 1;
}

// --- Persons and items ----------------------------------------------------------

// One person moved to a foothold by the move rule.
void MovePersonTo(CPersonData* pPerson, int nFootholdId)
{
    qlib::ptr_list<CPersonData*> persons;
    persons.AppendToSharedList(pPerson);
    MovePersonsToFoothold(persons, nFootholdId);
    persons.ClearSharedList();
}

// A free person (status 5, 7 or 8) is placed at the city of the ruler's
// home; anyone else joins the force there in its main district.
std::int32_t ChangePersonForce(const CEventFuncDesc& d)
{
    CPersonData* const pPerson = GetValidPersonArg(d, 0);
    const CForceData* const pForce = GetValidForceArg(d, 1);
    if (!pPerson || !pForce) return 1;
    CFootholdData* const pHome = pForce->GetRulerFoothold();
    if (!IsValidRecord(pHome)) return 1;
    switch (pPerson->GetStatus()) {
    case person_status::kUnaffiliated:
    case person_status::kNotAppeared:
    case person_status::kAppearedWithoutForce: {
        CFootholdData* const pCity = pHome->GetFootholdId() <= kLastCityId ? pHome : pHome->GetCity();
        if (IsValidRecord(pCity)) PlacePersonAtFoothold(pPerson, pCity);
        break;
    }
    default: pPerson->JoinForceAtFoothold(pForce->GetMainDistrict(), pHome, nullptr, false); break;
    }
    return 1;
}

std::int32_t ChangePersonFoothold(const CEventFuncDesc& d)
{
    const CFootholdData* const pFoothold = GetValidFootholdArg(d, 0);
    CPersonData* const pPerson = GetValidPersonArg(d, 1);
    if (pFoothold && pPerson) MovePersonTo(pPerson, pFoothold->GetFootholdId());
    return 1;
}

// Everybody of A goes to B: the army units its persons lead are dissolved
// into B first, then the serving persons and the captives move together.
std::int32_t ChangePersonFootholdInFoothold(const CEventFuncDesc& d)
{
    const CFootholdData* const pFrom = GetValidFootholdArg(d, 0);
    CFootholdData* const pTo = GetValidFootholdArg(d, 1);
    if (!pFrom || !pTo) return 1;
    qlib::ptr_list<CPersonData*> moving;
    std::vector<CPersonData*> serving;
    for (CPersonData* const pPerson : CFootholdPersonIterator::RangeOf(*pFrom, 0)) serving.push_back(pPerson);
    for (CPersonData* const pPerson : serving) {
        CArmyUnitData* const pUnit = pPerson->GetArmyUnit(true);
        if (IsValidRecord(pUnit)) MergeIntoFoothold(pUnit, pTo);
        moving.AppendToSharedList(pPerson);
    }
    RemoveMarkedArmyUnits();
    for (CPersonData* const pPerson : CFootholdPersonIterator::RangeOf(*pFrom, 1)) moving.AppendToSharedList(pPerson);
    MovePersonsToFoothold(moving, pTo->GetFootholdId());
    moving.ClearSharedList();
    return 1;
}

std::int32_t ChangePersonCitySame(const CEventFuncDesc& d)
{
    CPersonData* const pPerson = GetValidPersonArg(d, 0);
    const CPersonData* const pOther = GetValidPersonArg(d, 1);
    CGorvData* const pRoot = GetGorvData();
    if (!pPerson || !pOther || !pRoot) return 1;
    const CFootholdData* const pHome = pRoot->FindFoothold(pOther->GetHomeFootholdId());
    if (IsValidRecord(pHome)) MovePersonTo(pPerson, pHome->GetFootholdId());
    return 1;
}

// Whether the person stands in the foothold: a city by its id, a gate by
// its number.
bool StandsIn(const CPersonData& person, int nFootholdId)
{
    ELocationType type = ELocationType::None;
    int nIndex = 0;
    person.GetLocation(type, nIndex);
    if (type == ELocationType::City) return nFootholdId <= kLastCityId && nIndex == nFootholdId;
    if (type == ELocationType::Gate) return nFootholdId > kLastCityId && nIndex == nFootholdId - kGateFootholdBase;
    return false;
}

// Persons of status 1..6 standing in A now stand in B; their home and
// force stay.
std::int32_t ChangePersonWhereabouts(const CEventFuncDesc& d)
{
    constexpr std::array<bool, 10> kMoves = {false, true, true, true, true, true, true, false, false, false};
    const CFootholdData* const pFrom = GetValidFootholdArg(d, 0);
    const CFootholdData* const pTo = GetValidFootholdArg(d, 1);
    CGorvData* const pRoot = GetGorvData();
    if (!pFrom || !pTo || !pRoot) return 1;
    const int nFrom = pFrom->GetFootholdId();
    const int nTo = std::min(pTo->GetFootholdId(), kMaxLocationCode);
    for (CPersonData* const pPerson : pRoot->GetPersonList()) {
        if (!pPerson) continue;
        const int nStatus = pPerson->GetStatus();
        if (nStatus < 0 || nStatus >= static_cast<int>(kMoves.size()) || !kMoves[static_cast<std::size_t>(nStatus)])
            continue;
        if (StandsIn(*pPerson, nFrom)) pPerson->SetLocationCode(nTo);
    }
    return 1;
}

// Parameter index 1..5: the raw ability; 6: loyalty; 0 for anything else.
int PersonParam(const CPersonData& person, std::int32_t nIndex)
{
    if (nIndex >= 1 && nIndex <= 5) return person.GetAbility(nIndex - 1);
    if (nIndex == 6) return person.GetAttachment();
    return 0;
}

// Stores a parameter within 0..100; another index changes nothing.
void StorePersonParam(CPersonData& person, std::int32_t nIndex, std::int64_t nValue)
{
    if (nIndex >= 1 && nIndex <= 5)
        person.SetAbility(nIndex - 1, static_cast<int>(std::clamp<std::int64_t>(nValue, 0, kMaxAbility)));
    else if (nIndex == 6)
        person.SetAttachment(static_cast<int>(std::clamp<std::int64_t>(nValue, 0, kMaxLoyalty)));
}

std::int32_t SetPersonParam(const CEventFuncDesc& d)
{
    if (CPersonData* const pPerson = GetValidPersonArg(d, 0)) StorePersonParam(*pPerson, d.Arg(1), d.Arg(2));
    return 1;
}

std::int32_t ChangePersonParam(const CEventFuncDesc& d)
{
    CPersonData* const pPerson = GetValidPersonArg(d, 0);
    if (!pPerson) return 1;
    const std::int32_t nIndex = d.Arg(1);
    StorePersonParam(*pPerson, nIndex,
                     ChangeByMode(PersonParam(*pPerson, nIndex), d.Arg(2), d.Arg(3), 0, kMaxLoyalty));
    return 1;
}

std::int32_t ChangePersonLoyalty(const CEventFuncDesc& d)
{
    if (CPersonData* const pPerson = GetValidPersonArg(d, 0)) StorePersonParam(*pPerson, 6, d.Arg(1));
    return 1;
}

std::int32_t DiePerson(const CEventFuncDesc& d)
{
    CPersonData* const pPerson = GetValidPersonArg(d, 0);
    if (!pPerson) return 1;
    const CEventSilence silence;
    pPerson->Die(nullptr, 0, true, true, nullptr, true);
    return 1;
}

std::int32_t BeFreePerson(const CEventFuncDesc& d)
{
    if (CPersonData* const pPerson = GetValidPersonArg(d, 0)) pPerson->ReleaseFromForce(nullptr, nullptr);
    return 1;
}

// The partner of a person when valid; null otherwise.
CPersonData* PartnerOf(const CPersonData& person)
{
    CGorvData* const pRoot = GetGorvData();
    CPersonData* const pPartner = pRoot && person.GetPartner() != 0 ? pRoot->FindPerson(person.GetPartner()) : nullptr;
    return IsValidRecord(pPartner) ? pPartner : nullptr;
}

// P and Q become partners; their former partners are left without one. A
// person is never made his own partner.
std::int32_t SetPartner(const CEventFuncDesc& d)
{
    CPersonData* const pP = GetValidPersonArg(d, 0);
    CPersonData* const pQ = GetValidPersonArg(d, 1);
    if (!pP || !pQ || pP == pQ) return 1;
    if (CPersonData* const pOld = PartnerOf(*pP)) pOld->SetPartner(0);
    if (CPersonData* const pOld = PartnerOf(*pQ)) pOld->SetPartner(0);
    pP->SetPartner(pQ->GetPersonId());
    pQ->SetPartner(pP->GetPersonId());
    return 1;
}

std::int32_t ClearPartner(const CEventFuncDesc& d)
{
    CPersonData* const pPerson = GetValidPersonArg(d, 0);
    CPersonData* const pPartner = pPerson ? PartnerOf(*pPerson) : nullptr;
    if (!pPartner) return 1;
    pPerson->SetPartner(0);
    pPartner->SetPartner(0);
    return 1;
}

std::int32_t ChangeItemOwner(const CEventFuncDesc& d)
{
    const CPersonData* const pFrom = GetValidPersonArg(d, 0);
    const CPersonData* const pTo = GetValidPersonArg(d, 1);
    if (!pFrom || !pTo) return 1;
    std::vector<CItemData*> items;
    for (CItemData* const pItem : CPersonItemIterator::RangeOf(*pFrom)) items.push_back(pItem);
    for (CItemData* const pItem : items)
        CItemData::SetHolder(pItem, pTo->GetPersonId(), 0, CItemData::kHeldByPerson, false);
    return 1;
}

std::int32_t RecoverPersonIllness(const CEventFuncDesc& d)
{
    if (CPersonData* const pPerson = GetValidPersonArg(d, 0)) pPerson->SetIllness(0);
    return 1;
}

std::int32_t SetPersonLifeFlag(const CEventFuncDesc& d)
{
    if (CPersonData* const pPerson = GetValidPersonArg(d, 0))
        pPerson->SetPersonFlags(pPerson->GetPersonFlags() | CPersonData::kFlagLifeEventShown);
    return 1;
}

std::int32_t ClearEventPersonFlag(const CEventFuncDesc& d)
{
    CWorldData* const pWorld = GetEventWorld();
    if (!pWorld) return 1;
    int nBit = 0;
    if (d.Arg(0) == kEventPerson5006) nBit = CWorldData::kEventPerson5006;
    if (d.Arg(0) == kEventPerson5008) nBit = CWorldData::kEventPerson5008;
    if (nBit != 0) pWorld->SetEventPersonFlags(pWorld->GetEventPersonFlags() & ~nBit);
    return 1;
}

const SEventFunction s_changeAreaCity{"SExecChangeAreaCity", ChangeAreaCity};
const SEventFunction s_addMoney{"SExecAddFootholdMoney", AddFootholdStock<kMoney>};
const SEventFunction s_addFood{"SExecAddFootholdFood", AddFootholdStock<kFood>};
const SEventFunction s_addSoldier{"SExecAddFootholdSoldier", AddFootholdStock<kSoldiers>};
const SEventFunction s_endurance{"SExecChangeFootholdEndurance", ChangeFootholdEndurance};
const SEventFunction s_moveMoney{"SExecMoveMoney", MoveStock<kMoney>};
const SEventFunction s_moveFood{"SExecMoveFood", MoveStock<kFood>};
const SEventFunction s_moveSoldier{"SExecMoveSoldier", MoveStock<kSoldiers>};
const SEventFunction s_footholdOwner{"SExecChangeFootholdOwner", ChangeFootholdOwner};
const SEventFunction s_gateCity{"SExecChangeGateCity", ChangeGateCity};
const SEventFunction s_removeOfficer{"SExecRemoveOfficer", RemoveOfficer};
const SEventFunction s_cityLevel{"SExecChangeCityLevel", ChangeCityLevel};
const SEventFunction s_redistributeGate{"SExecRedistributeGate", RedistributeGate};
const SEventFunction s_personForce{"SExecChangePersonForce", ChangePersonForce};
const SEventFunction s_personFoothold{"SExecChangePersonFoothold", ChangePersonFoothold};
const SEventFunction s_personFootholdInFoothold{"SExecChangePersonFootholdInFoothold",
                                                ChangePersonFootholdInFoothold};
const SEventFunction s_personCitySame{"SExecChangePersonCitySame", ChangePersonCitySame};
const SEventFunction s_whereabouts{"SExecChangePersonWhereabouts", ChangePersonWhereabouts};
const SEventFunction s_setParam{"SExecSetPersonParam", SetPersonParam};
const SEventFunction s_changeParam{"SExecChangePersonParam", ChangePersonParam};
const SEventFunction s_loyalty{"SExecChangePersonLoyalty", ChangePersonLoyalty};
const SEventFunction s_die{"SExecDiePerson", DiePerson};
const SEventFunction s_beFree{"SExecBeFreePerson", BeFreePerson};
const SEventFunction s_setPartner{"SExecSetPartner", SetPartner};
const SEventFunction s_clearPartner{"SExecClearPartner", ClearPartner};
const SEventFunction s_itemOwner{"SExecChangeItemOwner", ChangeItemOwner};
const SEventFunction s_recover{"SExecRecoverPersonIllness", RecoverPersonIllness};
const SEventFunction s_lifeFlag{"SExecSetPersonLifeFlag", SetPersonLifeFlag};
const SEventFunction s_eventPersonFlag{"SExecClearEventPersonFlag", ClearEventPersonFlag};

const SEventHandlerEntry kEntries[] = {
    {141, &s_changeAreaCity}, {142, &s_addMoney},        {143, &s_addFood},
    {144, &s_addSoldier},     {145, &s_endurance},       {146, &s_moveMoney},
    {147, &s_moveFood},       {148, &s_moveSoldier},     {149, &s_footholdOwner},
    {150, &s_gateCity},       {151, &s_removeOfficer},   {152, &s_cityLevel},
    {153, &s_personForce},    {154, &s_personFoothold},  {155, &s_personFootholdInFoothold},
    {156, &s_personCitySame}, {157, &s_whereabouts},     {158, &s_setParam},
    {159, &s_changeParam},    {160, &s_loyalty},         {162, &s_die},
    {163, &s_beFree},         {164, &s_setPartner},      {165, &s_clearPartner},
    {166, &s_itemOwner},      {168, &s_recover},         {170, &s_lifeFlag},
    {251, &s_redistributeGate}, {254, &s_eventPersonFlag},
};

} // namespace

std::span<const SEventHandlerEntry> GetFootholdPersonActionHandlers()
{
    return kEntries;
}

} // namespace GRVEvent
