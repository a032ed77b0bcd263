#include "game/ai/conditions/RelationConditions.h"

#include "game/ai/AgentAccessors.h"
#include "game/ai/conditions/ConditionReads.h"
#include "game/data/archive/WorldData.h"
#include "game/data/records/ArmyUnitData.h"
#include "game/data/records/DistrictData.h"
#include "game/data/records/FootholdData.h"
#include "game/data/records/ForceData.h"
#include "game/data/records/MapData.h"
#include "game/data/records/PersonData.h"
#include "game/data/records/PersonalityData.h"
#include "game/data/world/GorvData.h"
#include "game/data/world/RelationIterators.h"
#include "game/rules/forces/ForceRelations.h"
#include "game/rules/persons/PersonRelations.h"

#include <cstdint>

using condition_reads::KeyOf;
using condition_reads::ReadValidVar;

namespace {

constexpr int kMaxForceId = 51;
constexpr int kFirstGateId = 52;

// Foothold ids, person ids and location codes are 16-bit values.
bool SameWord(int nLeft, int nRight)
{
    return static_cast<std::uint16_t>(nLeft) == static_cast<std::uint16_t>(nRight);
}

const CWorldData* WorldState()
{
    const CGorvData* const pRoot = GetGorvData();
    return pRoot ? pRoot->GetWorldState() : nullptr;
}

CForceData* ValidAgentForce(vexa::BehaviorTreeInstance* pInstance, void* pAgent)
{
    CForceData* const pForce = GetAgentForce(pInstance, pAgent);
    return IsValidRecord(pForce) ? pForce : nullptr;
}

// The force T(P0,P1) without the validity test.
CForceData* TypedForce(vexa::BehaviorTreeInstance* pInstance, const std::int32_t* pWords)
{
    return GetBlackboardForce(pWords[0], KeyOf(pWords[1]), pInstance);
}

// The valid district T(P0,P1), else null.
CDistrictData* TypedValidDistrict(vexa::BehaviorTreeInstance* pInstance, const std::int32_t* pWords)
{
    CDistrictData* const pDistrict = GetBlackboardDistrict(pWords[0], KeyOf(pWords[1]), pInstance);
    return IsValidRecord(pDistrict) ? pDistrict : nullptr;
}

// A foothold of the list with the foothold id (16-bit equality).
bool ListHoldsFootholdId(const qlib::ptr_list<CFootholdData*>& list, int nFootholdId)
{
    for (const CFootholdData* const pFoothold : list) {
        if (pFoothold && SameWord(pFoothold->GetFootholdId(), nFootholdId)) return true;
    }
    return false;
}

// A personality of the person passes the test, in slot order.
template <class TTest> bool AnyPersonality(const CPersonData& person, TTest test)
{
    qlib::ptr_list<CPersonalityData*> personalities;
    person.GetPersonalities(personalities);
    for (const CPersonalityData* const pPersonality : personalities) {
        if (pPersonality && test(*pPersonality)) return true;
    }
    return false;
}

bool HasEffectKind(const CPersonData& person, int nKind)
{
    return AnyPersonality(person, [nKind](const CPersonalityData& personality) {
        return personality.GetEffectKind(0) == nKind || personality.GetEffectKind(1) == nKind;
    });
}

// V0 and V1 valid persons handed to the test.
template <class TTest>
bool TestPersonPair(vexa::BehaviorTreeInstance* pInstance, const std::int32_t* pWords, TTest test)
{
    const CPersonData* const pFirst = ReadValidVar<CPersonData>(pInstance, pWords[0]);
    if (!pFirst) return false;
    const CPersonData* const pSecond = ReadValidVar<CPersonData>(pInstance, pWords[1]);
    return pSecond && test(*pFirst, *pSecond);
}

template <class TRecord, class TTest>
bool TestRecord(vexa::BehaviorTreeInstance* pInstance, const std::int32_t* pWords, TTest test)
{
    const TRecord* const pRecord = ReadValidVar<TRecord>(pInstance, pWords[0]);
    return pRecord && test(*pRecord);
}

} // namespace

// --- Forces ---

bool CondAgentForceHostileTo(vexa::BehaviorTreeInstance* pInstance, void* pAgent, const std::int32_t* pWords,
                             std::int32_t)
{
    const CForceData* const pAgentForce = ValidAgentForce(pInstance, pAgent);
    if (!pAgentForce) return false;
    const CForceData* const pOther = TypedForce(pInstance, pWords);
    return pOther && IsForceHostileTo(pAgentForce->GetId(), pOther->GetId());
}

bool CondAgentForceIs(vexa::BehaviorTreeInstance* pInstance, void* pAgent, const std::int32_t* pWords,
                      std::int32_t)
{
    const CForceData* const pAgentForce = ValidAgentForce(pInstance, pAgent);
    if (!pAgentForce) return false;
    const CForceData* const pOther = TypedForce(pInstance, pWords);
    return pOther && pOther == pAgentForce;
}

bool CondForceMatches(vexa::BehaviorTreeInstance* pInstance, void*, const std::int32_t* pWords, std::int32_t)
{
    const CForceData* const pForce = TypedForce(pInstance, pWords);
    if (!IsValidRecord(pForce)) return false;
    const CForceData* const pOther = ReadValidVar<CForceData>(pInstance, pWords[2]);
    return pOther && pOther->GetId() == pForce->GetId();
}

bool CondForceBordersAgentForce(vexa::BehaviorTreeInstance* pInstance, void* pAgent,
                                const std::int32_t* pWords, std::int32_t)
{
    const CForceData* const pForce = ReadValidVar<CForceData>(pInstance, pWords[0]);
    if (!pForce) return false;
    const CForceData* const pAgentForce = ValidAgentForce(pInstance, pAgent);
    if (!pAgentForce || pAgentForce == pForce) return false;
    const int nAgentId = pAgentForce->GetId();
    qlib::ptr_list<CFootholdData*> reachable;
    for (const CCityData* const pCity : CForceCityIterator::RangeOf(*pForce)) {
        if (!pCity) continue;
        pCity->GetReachableFootholds(reachable);
        for (const CFootholdData* const pFoothold : reachable) {
            if (pFoothold && pFoothold->GetForceId() == nAgentId) return true;
        }
    }
    return false;
}

bool CondAgentForceAlliedWith(vexa::BehaviorTreeInstance* pInstance, void* pAgent, const std::int32_t* pWords,
                              std::int32_t)
{
    const CForceData* const pForce = ReadValidVar<CForceData>(pInstance, pWords[0]);
    if (!pForce) return false;
    const CForceData* const pAgentForce = ValidAgentForce(pInstance, pAgent);
    return pAgentForce && pAgentForce->GetAlliance(pForce->GetId()) != 0;
}

bool CondPersonLeftRulerOf(vexa::BehaviorTreeInstance* pInstance, void*, const std::int32_t* pWords,
                           std::int32_t)
{
    const CDistrictData* const pDistrict = ReadValidVar<CDistrictData>(pInstance, pWords[0]);
    if (!pDistrict) return false;
    const CPersonData* const pPerson = ReadValidVar<CPersonData>(pInstance, pWords[1]);
    const CForceData* const pForce = pPerson ? GetForceByIdByte(*pDistrict) : nullptr;
    // The former ruler is the ruler a person left or was released by (the
    // grudge word), compared as a 16-bit person id.
    return pForce && SameWord(pPerson->GetGrudgePersonId(), pForce->GetRulerId());
}

bool CondRelationAtLeast(vexa::BehaviorTreeInstance* pInstance, void*, const std::int32_t* pWords,
                         std::int32_t)
{
    const CForceData* const pForce = ReadValidVar<CForceData>(pInstance, pWords[0]);
    if (!pForce) return false;
    const CForceData* const pOther = ReadValidVar<CForceData>(pInstance, pWords[1]);
    if (!pOther) return false;
    const int nOtherId = pOther->GetId();
    // A force outside the pool has no relation byte: only a threshold of
    // zero or less is met.
    if (nOtherId < 0 || nOtherId > kMaxForceId) return pWords[2] <= 0;
    return (pForce->GetRelation(nOtherId) & 0xFF) >= pWords[2];
}

bool CondIsPlayerForce(vexa::BehaviorTreeInstance* pInstance, void*, const std::int32_t* pWords, std::int32_t)
{
    return TestRecord<CForceData>(pInstance, pWords,
                                  [](const CForceData& force) { return force.IsPlayerForce(); });
}

// --- Districts ---

bool CondDistrictIsPlayerMain(vexa::BehaviorTreeInstance* pInstance, void*, const std::int32_t* pWords,
                              std::int32_t)
{
    const CDistrictData* const pDistrict = TypedValidDistrict(pInstance, pWords);
    const CWorldData* const pWorld = WorldState();
    return pDistrict && pWorld && pWorld->GetPlayerMainDistrict() == pDistrict;
}

bool CondAgentDistrictIs(vexa::BehaviorTreeInstance* pInstance, void* pAgent, const std::int32_t* pWords,
                         std::int32_t)
{
    const CDistrictData* const pDistrict = TypedValidDistrict(pInstance, pWords);
    if (!pDistrict) return false;
    const CDistrictData* const pAgentDistrict = GetAgentDistrict(pInstance, pAgent);
    return IsValidRecord(pAgentDistrict) && pAgentDistrict == pDistrict;
}

bool CondDistrictMatches(vexa::BehaviorTreeInstance* pInstance, void*, const std::int32_t* pWords,
                         std::int32_t)
{
    const CDistrictData* const pDistrict = TypedValidDistrict(pInstance, pWords);
    if (!pDistrict) return false;
    const CDistrictData* const pOther = ReadValidVar<CDistrictData>(pInstance, pWords[2]);
    return pOther && pOther->GetId() == pDistrict->GetId();
}

bool CondIsPlayerRulerDistrict(vexa::BehaviorTreeInstance* pInstance, void*, const std::int32_t* pWords,
                               std::int32_t)
{
    return TestRecord<CDistrictData>(
        pInstance, pWords, [](const CDistrictData& district) { return district.IsPlayerRulerDistrict(); });
}

bool CondIsPlayerDistrict(vexa::BehaviorTreeInstance* pInstance, void*, const std::int32_t* pWords,
                          std::int32_t)
{
    return TestRecord<CDistrictData>(
        pInstance, pWords, [](const CDistrictData& district) { return district.IsPlayerDistrict(); });
}

// --- Persons ---

bool CondPersonGovernsArea(vexa::BehaviorTreeInstance* pInstance, void*, const std::int32_t* pWords,
                           std::int32_t)
{
    return TestRecord<CPersonData>(pInstance, pWords,
                                   [](const CPersonData& person) { return GovernsArea(&person); });
}

bool CondPersonNamedByHomeCity(vexa::BehaviorTreeInstance* pInstance, void*, const std::int32_t* pWords,
                               std::int32_t)
{
    return TestRecord<CPersonData>(pInstance, pWords,
                                   [](const CPersonData& person) { return IsNamedByHomeCity(&person); });
}

bool CondPersonNamedByHomeCityFirstSlot(vexa::BehaviorTreeInstance* pInstance, void*,
                                        const std::int32_t* pWords, std::int32_t)
{
    return TestRecord<CPersonData>(
        pInstance, pWords, [](const CPersonData& person) { return IsNamedByHomeCityFirstSlot(&person); });
}

bool CondPersonAtFoothold(vexa::BehaviorTreeInstance* pInstance, void*, const std::int32_t* pWords,
                          std::int32_t)
{
    const CPersonData* const pPerson = ReadValidVar<CPersonData>(pInstance, pWords[0]);
    if (!pPerson) return false;
    const CFootholdData* const pFoothold = ReadValidVar<CFootholdData>(pInstance, pWords[1]);
    return pFoothold && SameWord(pPerson->GetLocationCode(), pFoothold->GetFootholdId());
}

bool CondInRelationListB(vexa::BehaviorTreeInstance* pInstance, void*, const std::int32_t* pWords,
                         std::int32_t)
{
    return TestPersonPair(pInstance, pWords, [](const CPersonData& person, const CPersonData& other) {
        qlib::ptr_list<CPersonData*> list;
        person.GetRelationListB(list);
        for (const CPersonData* const pEntry : list) {
            if (pEntry == &other) return true;
        }
        return false;
    });
}

bool CondInRelationListA(vexa::BehaviorTreeInstance* pInstance, void*, const std::int32_t* pWords,
                         std::int32_t)
{
    return TestPersonPair(pInstance, pWords, [](const CPersonData& person, const CPersonData& other) {
        qlib::ptr_list<CPersonData*> list;
        person.GetRelationListA(list);
        for (const CPersonData* const pEntry : list) {
            if (pEntry == &other) return true;
        }
        return false;
    });
}

bool CondKinGroupOf(vexa::BehaviorTreeInstance* pInstance, void*, const std::int32_t* pWords, std::int32_t)
{
    return TestPersonPair(pInstance, pWords, [](const CPersonData& head, const CPersonData& member) {
        return SameWord(member.GetKinGroup(), head.GetPersonId());
    });
}

bool CondRelationPersonIs(vexa::BehaviorTreeInstance* pInstance, void*, const std::int32_t* pWords,
                          std::int32_t)
{
    // The relation person is the partner word.
    return TestPersonPair(pInstance, pWords, [](const CPersonData& person, const CPersonData& other) {
        return SameWord(other.GetPartner(), person.GetPersonId());
    });
}

bool CondLinkedPersonIs(vexa::BehaviorTreeInstance* pInstance, void*, const std::int32_t* pWords,
                        std::int32_t)
{
    return TestPersonPair(pInstance, pWords, [](const CPersonData& person, const CPersonData& other) {
        return SameWord(other.GetFirstLinkedPerson(), person.GetPersonId()) ||
               SameWord(other.GetSecondLinkedPerson(), person.GetPersonId());
    });
}

bool CondPersonHasPersonalityEffect(vexa::BehaviorTreeInstance* pInstance, void*, const std::int32_t* pWords,
                                    std::int32_t)
{
    const std::int32_t nKind = pWords[1];
    return TestRecord<CPersonData>(
        pInstance, pWords, [nKind](const CPersonData& person) { return HasEffectKind(person, nKind); });
}

bool CondPersonHasPersonality(vexa::BehaviorTreeInstance* pInstance, void*, const std::int32_t* pWords,
                              std::int32_t)
{
    const std::int32_t nId = pWords[1];
    return TestRecord<CPersonData>(pInstance, pWords, [nId](const CPersonData& person) {
        return AnyPersonality(
            person, [nId](const CPersonalityData& personality) { return personality.GetId() == nId; });
    });
}

bool CondPersonMeetsFacilityEffect(vexa::BehaviorTreeInstance* pInstance, void*, const std::int32_t* pWords,
                                   std::int32_t)
{
    const CPersonData* const pPerson = ReadValidVar<CPersonData>(pInstance, pWords[0]);
    if (!pPerson) return false;
    const CFacilityData* const pFacility = ReadValidVar<CFacilityData>(pInstance, pWords[1]);
    if (!pFacility) return false;
    const int nKind = pFacility->GetRequiredPersonalityKind();
    return nKind == 0 || HasEffectKind(*pPerson, nKind);
}

// --- Footholds and areas ---

bool CondArmyUnitHomeIs(vexa::BehaviorTreeInstance* pInstance, void*, const std::int32_t* pWords,
                        std::int32_t)
{
    const CArmyUnitData* const pUnit = ReadValidVar<CArmyUnitData>(pInstance, pWords[0]);
    if (!pUnit) return false;
    const CFootholdData* const pFoothold = ReadValidVar<CFootholdData>(pInstance, pWords[1]);
    return pFoothold && SameWord(pUnit->GetHomeFootholdId(), pFoothold->GetFootholdId());
}

bool CondFootholdUnowned(vexa::BehaviorTreeInstance* pInstance, void*, const std::int32_t* pWords,
                         std::int32_t)
{
    return TestRecord<CFootholdData>(
        pInstance, pWords, [](const CFootholdData& foothold) { return foothold.GetForceId() == 0; });
}

bool CondFootholdIsCity(vexa::BehaviorTreeInstance* pInstance, void*, const std::int32_t* pWords,
                        std::int32_t)
{
    return TestRecord<CFootholdData>(pInstance, pWords, [](const CFootholdData& foothold) {
        return static_cast<std::uint16_t>(foothold.GetFootholdId()) < kFirstGateId;
    });
}

bool CondAreaIsCityHex(vexa::BehaviorTreeInstance* pInstance, void*, const std::int32_t* pWords, std::int32_t)
{
    return TestRecord<CAreaData>(pInstance, pWords,
                                 [](const CAreaData& area) { return area.IsCityHexArea(); });
}

bool CondAreaIsTerrain17(vexa::BehaviorTreeInstance* pInstance, void*, const std::int32_t* pWords,
                         std::int32_t)
{
    return TestRecord<CAreaData>(pInstance, pWords,
                                 [](const CAreaData& area) { return area.IsHexTerrain17(); });
}

bool CondFootholdBordersAgentForce(vexa::BehaviorTreeInstance* pInstance, void* pAgent,
                                   const std::int32_t* pWords, std::int32_t)
{
    const CFootholdData* const pTarget = ReadValidVar<CFootholdData>(pInstance, pWords[0]);
    if (!pTarget) return false;
    const CForceData* const pAgentForce = ValidAgentForce(pInstance, pAgent);
    const CGorvData* const pRoot = GetGorvData();
    if (!pAgentForce || !pRoot) return false;
    const int nAgentId = pAgentForce->GetId();
    qlib::ptr_list<CFootholdData*> neighbours;
    for (const CFootholdData* const pFoothold : pRoot->GetFootholdList()) {
        if (!pFoothold || pFoothold->GetForceId() != nAgentId) continue;
        pFoothold->GetNeighborFootholds(neighbours);
        if (ListHoldsFootholdId(neighbours, pTarget->GetFootholdId())) return true;
    }
    return false;
}

bool CondFootholdBordersAgentDistrict(vexa::BehaviorTreeInstance* pInstance, void* pAgent,
                                      const std::int32_t* pWords, std::int32_t)
{
    const CFootholdData* const pFoothold = ReadValidVar<CFootholdData>(pInstance, pWords[0]);
    if (!pFoothold) return false;
    const CDistrictData* const pDistrict = GetAgentDistrict(pInstance, pAgent);
    if (!IsValidRecord(pDistrict)) return false;
    qlib::ptr_list<CFootholdData*> neighbours;
    pFoothold->GetNeighborFootholds(neighbours);
    for (const CFootholdData* const pNeighbour : neighbours) {
        if (pNeighbour && pNeighbour->GetDistrictId() == pDistrict->GetId()) return true;
    }
    return false;
}

bool CondAreaBordersAgentFoothold(vexa::BehaviorTreeInstance* pInstance, void* pAgent,
                                  const std::int32_t* pWords, std::int32_t)
{
    const CForceData* const pAgentForce = GetAgentForce(pInstance, pAgent);
    if (!pAgentForce) return false;
    const CAreaData* const pArea = ReadValidVar<CAreaData>(pInstance, pWords[0]);
    const CGorvData* const pRoot = GetGorvData();
    if (!pArea || !pRoot) return false;
    qlib::ptr_list<CAreaData*> neighbours;
    pArea->GetNeighborAreas(neighbours);
    for (const CAreaData* const pNeighbour : neighbours) {
        if (!pNeighbour || !(pNeighbour->IsCityHexArea() || pNeighbour->IsHexTerrain17())) continue;
        const CFootholdData* const pFoothold = pRoot->FindFoothold(pNeighbour->GetFootholdId());
        if (pFoothold && pFoothold->GetForceId() == pAgentForce->GetId()) return true;
    }
    return false;
}

bool CondAreaHasHostileHex(vexa::BehaviorTreeInstance* pInstance, void*, const std::int32_t* pWords,
                           std::int32_t)
{
    const CAreaData* const pArea = ReadValidVar<CAreaData>(pInstance, pWords[0]);
    if (!pArea) return false;
    const CForceData* const pForce = ReadValidVar<CForceData>(pInstance, pWords[1]);
    if (!pForce) return false;
    // An area the force holds completely (every holdable hex held: the
    // control value at its full value) has no hostile hex.
    if (pArea->GetForce() == pForce && pArea->GetControlValue() == pArea->GetControlMax()) return false;
    for (const CHexData* const pHex : CAreaHexIterator::RangeOf(*pArea)) {
        if (pHex && IsForceHostileTo(pForce->GetId(), pHex->GetForceId())) return true;
    }
    return false;
}
