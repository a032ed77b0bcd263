// The game flow's own turn steps: victory, the focus person's story, the
// army units' personality effects and the report of stationed persons.

#include "game/rules/turn/TurnFlowSteps.h"

#include "game/data/archive/WorldData.h"
#include "game/data/records/ArmyUnitData.h"
#include "game/data/records/DistrictData.h"
#include "game/data/records/FootholdData.h"
#include "game/data/records/ForceData.h"
#include "game/data/records/LogData.h"
#include "game/data/records/MapData.h"
#include "game/data/records/PersonData.h"
#include "game/data/records/PersonalityData.h"
#include "game/data/world/GorvData.h"
#include "game/data/world/RuleHooks.h"
#include "game/rules/battle/ArmyUnitMorale.h"
#include "game/rules/lists/RecordListSorts.h"
#include "game/rules/map/HexCapture.h"
#include "game/rules/map/HexGrid.h"
#include "game/rules/persons/Adviser.h"
#include "game/rules/turn/TurnSteps.h"
#include "game/services/messages/MessageManager.h"
#include "game/services/messages/MessageParams.h"
#include "game/services/random/Random.h"

#include <algorithm>
#include <string>

namespace {

using namespace turn_flow;

STurnRuleParameters g_parameters;

constexpr int kFirstSpecialForce = 46;
constexpr int kLastSpecialForce = 51;
constexpr int kGameModeOff = 2;
constexpr int kFocusRollBound = 100;
constexpr int kFocusLogKind = 1;
constexpr int kStationedLogKind = 2;
constexpr int kMessageStationedOne = 21303;
constexpr int kMessageStationedMany = 21304;
constexpr int kMaxLocationFoothold = 61;
constexpr int kMaxLocationCode = 1061;

// One scene of the focus person's story: a sound, an event picture and the
// message shown while the picture stands.
struct SEventScene {
    int m_nSound;
    int m_nPicture;
    int m_nMessage;
};

// One link of the chain: the focus person, the month count it may advance
// from, its rate and age offset, its scenes, its log text and the next
// focus person (0: the story ends).
struct SFocusLink {
    int m_nPerson;
    int m_nMonths;
    std::int32_t STurnRuleParameters::*m_pRate;
    int m_nAgeOffset;
    SEventScene m_scenes[2];
    int m_nSceneCount;
    int m_nLogText;
    int m_nNext;
};

constexpr SFocusLink kFocusLinks[] = {
    {kFocusFirst, kFocusFirstMonths, &STurnRuleParameters::m_nFocusRate1, 34, {{22, 45, 24758}, {}}, 1, 21027,
     kFocusSecond},
    {kFocusSecond, kFocusSecondMonths, &STurnRuleParameters::m_nFocusRate2, 18, {{22, 45, 24760}, {}}, 1, 21033,
     kFocusThird},
    {kFocusThird, kFocusThirdMonths, &STurnRuleParameters::m_nFocusRate3, 52, {{21, 6, 24762}, {7, 55, 24763}}, 2,
     21039, 0},
};

CWorldData* World()
{
    CGorvData* const pRoot = GetGorvData();
    return pRoot ? pRoot->GetWorldState() : nullptr;
}

int ElapsedDays()
{
    const CWorldData* const pWorld = World();
    return pWorld ? pWorld->GetElapsedDays() : 0;
}

void PlayEventScene(const SEventScene& scene)
{
    IRulePresentation& presentation = GetRulePresentation();
    presentation.PlaySound(scene.m_nSound, record_ids::kNoHex);
    presentation.ShowEventPicture(scene.m_nPicture);
    ClearMessageParams();
    const std::string text = FormatGameMessageText(scene.m_nMessage);
    GetRuleDialogs().OpenMessageDialog(scene.m_nMessage, text.c_str());
    presentation.HideEventPicture();
}

// The log line of an advance, for the player's main district.
void LogFocusAdvance(const CGorvData& root, const CWorldData& world, int nText, int nLead)
{
    const CDistrictData* const pDistrict = world.GetPlayerMainDistrict();
    if (!IsValidRecord(pDistrict)) return;
    const CForceData* const pForce = root.GetForce(pDistrict->GetForceId());
    ClearMessageParams();
    SetMessageParamPerson(nLead, 0);
    SetMessageParamPerson(pForce ? pForce->GetRulerId() : 0, 1);
    const std::string text = FormatGameMessageText(nText);
    AddGameLogRecord(kFocusLogKind, pDistrict->GetId(), 0, true, world.GetElapsedDays(), "", text, nLead, true,
                     true, false);
}

// The person who tells the player's district of the story.
int FocusLeadPersonId(const CWorldData& world)
{
    const CDistrictData* const pDistrict = world.GetPlayerMainDistrict();
    if (!IsValidRecord(pDistrict)) return record_ids::kNarratorId;
    const CPersonData* const pLead = CollectForcePersons(pDistrict, nullptr);
    return IsValidRecord(pLead) ? pLead->GetPersonId() : record_ids::kNarratorId;
}

// The effect value of the kind in a freshly filled effect table.
int UnitEffectValue(const CArmyUnitData& unit, int nKind)
{
    EffectTable table{};
    unit.CollectEffectValues(nKind, table, false);
    return table[static_cast<std::size_t>(nKind)];
}

// The hex a soldier loss of effect 80 flows from: the nearest unit led by a
// member whose personality carries effect 80 first or second (ties: the
// lower unit id); kNoHex when none.
int SoldierShiftSourceHex(const CGorvData& root, const CArmyUnitData& unit)
{
    const CArmyUnitData* pBest = nullptr;
    int nBestDistance = 0;
    for (int nSlot = 0; nSlot < CArmyUnitData::kMemberSlots; ++nSlot) {
        const CPersonalityData* const pPersonality = root.GetPersonality(unit.GetMemberPersonality(nSlot));
        if (!pPersonality || (pPersonality->GetEffectKind(0) != kEffectSoldierShift &&
                              pPersonality->GetEffectKind(1) != kEffectSoldierShift))
            continue;
        const CPersonData* const pPerson = root.FindPerson(unit.GetMemberPerson(nSlot));
        if (!IsValidRecord(pPerson)) continue;
        const CArmyUnitData* const pOwn = pPerson->GetArmyUnit(true);
        if (!IsValidRecord(pOwn)) continue;
        const int nDistance = HexDistance(unit.GetHexId(), pOwn->GetHexId());
        if (!pBest || nDistance < nBestDistance || (nDistance == nBestDistance && pOwn->GetId() < pBest->GetId())) {
            pBest = pOwn;
            nBestDistance = nDistance;
        }
    }
    return pBest ? pBest->GetHexId() : record_ids::kNoHex;
}

// The person stands in the foothold: location codes 1..51 (cities) and
// 52..61 (gates) are foothold ids.
bool IsStationedAt(const CPersonData& person, int nFootholdId)
{
    const int nCode = person.GetLocationCode();
    return nCode >= 1 && nCode <= kMaxLocationFoothold && nCode == nFootholdId;
}

} // namespace

const STurnRuleParameters& GetTurnRuleParameters()
{
    return g_parameters;
}

void SetTurnRuleParameters(const STurnRuleParameters& parameters)
{
    g_parameters = parameters;
}

bool IsAtMostOneOrdinaryForceLeft()
{
    CGorvData* const pRoot = GetGorvData();
    if (!pRoot) return true;
    int nOrdinary = 0;
    for (const CForceData* const pForce : pRoot->GetForceList()) {
        if (!pForce) continue;
        const int nId = pForce->GetId();
        if (nId < kFirstSpecialForce || nId > kLastSpecialForce) ++nOrdinary;
    }
    return nOrdinary <= 1;
}

int CheckVictory()
{
    const CWorldData* const pWorld = World();
    if (!pWorld) return 1;
    if (IsAtMostOneOrdinaryForceLeft() && GameDateToDays(pWorld->GetCurrentDate()) > kVictoryAfterDay)
        GetTurnFlow().ReachVictory();
    return 1;
}

int AdvanceFocusPersonChain()
{
    CGorvData* const pRoot = GetGorvData();
    CWorldData* const pWorld = World();
    if (!pRoot || !pWorld) return 1;
    const int nFocusId = pWorld->GetFocusPersonId();
    // The lifetime setting is the world's game-mode setting.
    if (pWorld->GetLifetimeSetting() == kGameModeOff || nFocusId == 0) return 1;
    CPersonData* const pFocus = pRoot->FindPerson(nFocusId);
    if (!IsValidRecord(pFocus)) return 1;

    const CCityData* const pCity = pWorld->GetFocusPersonCity();
    const GameDate& date = pWorld->GetCurrentDate();
    // The city's soldiers are the 32-bit value of the city that seeds the
    // draw, with the month.
    const int nCityValue = pCity ? pCity->GetSoldiers() : 0;
    const int nRoll = RandomBelowSeeded(kFocusRollBound, 1, nCityValue, date.m_nMonth, 0, 0);
    const int nLead = FocusLeadPersonId(*pWorld);
    const int nMonths = date.m_nYear * 12 + date.m_nMonth;
    const STurnRuleParameters& parameters = GetTurnRuleParameters();
    const int nAge = pFocus->GetAge();

    const SFocusLink* pLink = nullptr;
    for (const SFocusLink& link : kFocusLinks) {
        if (link.m_nPerson == nFocusId) pLink = &link;
    }
    if (!pLink || nMonths < pLink->m_nMonths) return 1;
    if (nRoll >= parameters.m_nFocusBase + parameters.*(pLink->m_pRate) * (nAge - pLink->m_nAgeOffset)) return 1;

    for (int n = 0; n < pLink->m_nSceneCount; ++n) PlayEventScene(pLink->m_scenes[n]);
    LogFocusAdvance(*pRoot, *pWorld, pLink->m_nLogText, nLead);
    pWorld->SetFocusPersonId(pLink->m_nNext);
    pFocus->SetStatus(kFocusDoneStatus);
    if (pLink->m_nNext == 0) return 1;

    // The next person of the story takes up the focus city.
    CPersonData* const pNext = pRoot->FindPerson(pLink->m_nNext);
    if (pNext) {
        const int nCityId = IsValidRecord(pCity) ? pCity->GetFootholdId() : 0;
        pNext->SetHomeFootholdId(std::clamp(nCityId, 0, kMaxLocationFoothold));
        pNext->SetLocationCode(std::clamp(nCityId, 0, kMaxLocationCode));
    }
    return 1;
}

int ApplyArmyUnitPersonalityEffects()
{
    CGorvData* const pRoot = GetGorvData();
    if (!pRoot) return 1;
    qlib::ptr_list<CArmyUnitData*> recovering;
    qlib::ptr_list<CArmyUnitData*> shifting;
    qlib::ptr_list<CArmyUnitData*> unsettling;
    for (CArmyUnitData* const pUnit : pRoot->GetArmyUnitList()) {
        if (!IsValidRecord(pUnit)) continue;
        EffectTable table{};
        pUnit->CollectEffectValues(0, table, false);
        if (table[kEffectWoundedRecovery] != 0 || pUnit->HasPersonalityEffect(kEffectWoundedRecovery))
            recovering.AppendToSharedList(pUnit);
        if (table[kEffectSoldierShift] != 0 || pUnit->HasPersonalityEffect(kEffectSoldierShift))
            shifting.AppendToSharedList(pUnit);
        if (table[kEffectOrderLoss] != 0) unsettling.AppendToSharedList(pUnit);
    }
    const STurnRuleParameters& parameters = GetTurnRuleParameters();

    for (CArmyUnitData* const pUnit : recovering) {
        const int v = UnitEffectValue(*pUnit, kEffectWoundedRecovery) * parameters.m_nWoundedRecovery;
        if (v < 1) continue;
        const int nWounded = pUnit->GetWoundedSoldiers();
        const int nMoved = std::min(nWounded * v / 100, nWounded);
        pUnit->SetSoldiers(std::max(0, pUnit->GetSoldiers() + nMoved));
        pUnit->SetWoundedSoldiers(std::max(0, nWounded - nMoved));
    }

    for (CArmyUnitData* const pUnit : shifting) {
        const int v = UnitEffectValue(*pUnit, kEffectSoldierShift) * parameters.m_nSoldierShift;
        if (v == 0) continue;
        const int nSourceHex = v < 0 ? SoldierShiftSourceHex(*pRoot, *pUnit) : record_ids::kNoHex;
        ChangeArmyUnitMorale(pUnit, v, nSourceHex, true, false);
    }

    for (CArmyUnitData* const pUnit : unsettling) {
        const int v = UnitEffectValue(*pUnit, kEffectOrderLoss) * parameters.m_nOrderLoss;
        const int nHexId = pUnit->GetHexId() > record_ids::kMaxHex ? 0 : pUnit->GetHexId();
        const CHexData* const pHex = pRoot->GetHex(nHexId);
        if (!pHex || pHex->GetTerrainId() < kFirstFootholdTerrain || pHex->GetTerrainId() > kLastFootholdTerrain)
            continue;
        CAreaData* const pArea = pHex->GetArea();
        if (pArea) pArea->SetPublicOrder(pArea->GetPublicOrder() - v);
    }

    recovering.ReleaseSharedList();
    shifting.ReleaseSharedList();
    unsettling.ReleaseSharedList();
    return 1;
}

int ComparePersonPrecedence(const CPersonData* pA, const CPersonData* pB)
{
    const auto firstOf = [pA, pB](bool bA, bool bB) { return bA == bB ? 0 : bA ? -1 : 1; };
    if (const int n = firstOf(pA->HasStatus(person_status::kRuler), pB->HasStatus(person_status::kRuler))) return n;
    if (const int n = firstOf(pA->IsForceKeyPerson(), pB->IsForceKeyPerson())) return n;
    if (const int n = firstOf(pA->HasStatus(person_status::kDistrictHead), pB->HasStatus(person_status::kDistrictHead)))
        return n;
    if (const CGorvData* const pRoot = GetGorvData()) {
        const CPostData* const pPostA = pRoot->GetPost(pA->GetPostId());
        const CPostData* const pPostB = pRoot->GetPost(pB->GetPostId());
        if (IsValidRecord(pPostA) && IsValidRecord(pPostB) && pPostA->GetGrade() != pPostB->GetGrade())
            return pPostA->GetGrade() < pPostB->GetGrade() ? -1 : 1;
    }
    const int nAbilityA = pA->GetTotalAbility(false);
    const int nAbilityB = pB->GetTotalAbility(false);
    if (nAbilityA != nAbilityB) return nAbilityA > nAbilityB ? -1 : 1;
    if (pA->GetPersonId() != pB->GetPersonId()) return pA->GetPersonId() < pB->GetPersonId() ? -1 : 1;
    return 0;
}

void SortPersonListByPrecedence(qlib::ptr_list<CPersonData*>& list)
{
    SortRecordList(list, [](const CPersonData* pA, const CPersonData* pB) {
        return ComparePersonPrecedence(pA, pB) < 0;
    });
}

int ReportStationedPersons()
{
    CGorvData* const pRoot = GetGorvData();
    const CWorldData* const pWorld = World();
    if (!pRoot || !pWorld) return 1;
    const int nPlayerForce = pWorld->GetPlayerForceId();
    for (CFootholdData* const pFoothold : pRoot->GetFootholdList()) {
        if (!pFoothold || !pFoothold->IsPlayerFoothold() || pFoothold->GetPersonList().IsEmpty()) continue;
        qlib::ptr_list<CPersonData*> stationed;
        for (CPersonData* const pPerson : pFoothold->GetPersonList()) {
            if (IsValidRecord(pPerson) && pPerson->IsServing() && pPerson->GetForceId() == nPlayerForce &&
                IsStationedAt(*pPerson, pFoothold->GetFootholdId()))
                stationed.AppendToSharedList(pPerson);
        }
        if (stationed.IsEmpty()) continue;
        SortPersonListByPrecedence(stationed);
        const CPersonData* const pFirst = *stationed.begin();
        const int nCount = static_cast<int>(stationed.Size());
        ClearMessageParams();
        SetMessageParamPerson(record_ids::kNarratorId, 0);
        SetMessageParamPerson(pFirst->GetPersonId(), 1);
        SetMessageParamFoothold(pFoothold->GetFootholdId(), 0);
        if (nCount > 1) SetMessageParamNumber(nCount, 0);
        const std::string text = FormatGameMessageText(nCount == 1 ? kMessageStationedOne : kMessageStationedMany);
        const int nDistrict = pFirst->GetDistrictId() > record_ids::kMaxDistrict ? 0 : pFirst->GetDistrictId();
        AddGameLogRecord(kStationedLogKind, nDistrict, pFoothold->GetHexId(), false, ElapsedDays(), "", text,
                         record_ids::kNarratorId, true, true, false);
        stationed.ReleaseSharedList();
    }
    return 1;
}
