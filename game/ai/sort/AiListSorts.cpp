#include "game/ai/sort/AiListSorts.h"

#include "game/ai/search/HexSearches.h"
#include "game/data/records/ArmyUnitData.h"
#include "game/data/records/DistrictData.h"
#include "game/data/records/FootholdData.h"
#include "game/data/records/ForceData.h"
#include "game/data/records/MapData.h"
#include "game/data/records/PersonData.h"
#include "game/data/records/PersonalityData.h"
#include "game/data/records/PolicyData.h"
#include "game/data/world/GorvData.h"
#include "game/rules/map/HexGrid.h"

#include <climits>

namespace {

constexpr int kLastFormation = 20;
constexpr int kLastPost = 145;
constexpr int kTerrainFirst = 2;
constexpr int kPersonalityFirst = 64;

const CPersonData* Person(const void* p)
{
    return static_cast<const CPersonData*>(p);
}

const CArmyUnitData* Unit(const void* p)
{
    return static_cast<const CArmyUnitData*>(p);
}

const CPersonData* LeaderOf(const void* pUnit)
{
    return pUnit ? Unit(pUnit)->GetLeaderPerson() : nullptr;
}

int Ability(const CPersonData* pPerson, int n)
{
    return pPerson ? pPerson->GetEffectiveAbility(n) : 0;
}

int Abilities01(const void* p)
{
    return Ability(Person(p), 0) + Ability(Person(p), 1);
}

// The largest formation rank byte among the formations 1..20 the person
// can use; the lowest 32-bit value when he can use none.
int BestFormationRank(const void* p)
{
    const CGorvData* const pRoot = GetGorvData();
    int nBest = INT_MIN;
    if (!p || !pRoot) return nBest;
    const std::uint32_t nMask = Person(p)->GetFormationMask();
    for (int n = 1; n <= kLastFormation; ++n) {
        if ((nMask & (1u << n)) == 0) continue;
        const CFormationData* const pFormation = pRoot->GetFormation(n);
        if (pFormation && pFormation->GetRankByte() > nBest) nBest = pFormation->GetRankByte();
    }
    return nBest;
}

// The order word of the post the unit's leader holds (posts above 145 read
// as post 0).
int LeaderPostOrder(const void* pUnit)
{
    const CPersonData* const pLeader = LeaderOf(pUnit);
    const CGorvData* const pRoot = GetGorvData();
    if (!pLeader || !pRoot) return 0;
    const int nPost = pLeader->GetPostId();
    const CPostData* const pPost = pRoot->GetPost(nPost > kLastPost ? 0 : nPost);
    return pPost ? pPost->GetOrderWord() : 0;
}

int TerrainWord(const CHexData* pHex)
{
    return pHex ? pHex->GetTerrainWord26() : 0;
}

int TerrainId(const CHexData* pHex)
{
    return pHex ? pHex->GetTerrainId() : 0;
}

} // namespace

namespace ai_sort {

bool PersonsByCommandLimit(const void* pX, const void* pY)
{
    const int nX = pX ? Person(pX)->GetCommandLimit() : 0;
    const int nY = pY ? Person(pY)->GetCommandLimit() : 0;
    return nX > nY;
}

bool PersonsByBestFormation(const void* pX, const void* pY)
{
    return BestFormationRank(pX) > BestFormationRank(pY);
}

bool PersonsByAbility01Desc(const void* pX, const void* pY)
{
    return Abilities01(pX) > Abilities01(pY);
}

bool PersonsByAbility01Asc(const void* pX, const void* pY)
{
    return Abilities01(pX) < Abilities01(pY);
}

bool PersonsByFormationBit(const void* pX, const void* pY, int nFormation)
{
    if (nFormation < 0 || nFormation > kLastFormation) return false;
    const std::uint32_t nBit = 1u << nFormation;
    const bool bX = pX && (Person(pX)->GetFormationMask() & nBit) != 0;
    const bool bY = pY && (Person(pY)->GetFormationMask() & nBit) != 0;
    return bX && !bY;
}

std::int32_t AreaRouteCost(const void* pArea, int nHexId)
{
    return pArea ? HexRouteCost(static_cast<const CAreaData*>(pArea)->GetCentreHexId(), nHexId)
                 : kNoHexRouteCost;
}

bool ArmyUnitsByLeaderPost(const void* pX, const void* pY)
{
    return LeaderPostOrder(pX) > LeaderPostOrder(pY);
}

bool ArmyUnitsByLeaderId(const void* pX, const void* pY)
{
    const int nX = pX ? Unit(pX)->GetLeader() : 0;
    const int nY = pY ? Unit(pY)->GetLeader() : 0;
    return nX < nY;
}

bool ArmyUnitsDistrictHeadFirst(const void* pX)
{
    const CPersonData* const pLeader = LeaderOf(pX);
    const CDistrictData* const pDistrict = pLeader ? pLeader->GetDistrict() : nullptr;
    return pDistrict && pDistrict->GetHead() == pLeader->GetPersonId();
}

bool ArmyUnitsRulerFirst(const void* pX)
{
    const CForceData* const pForce = pX ? Unit(pX)->GetForce() : nullptr;
    return pForce && Unit(pX)->GetLeader() == pForce->GetRulerId();
}

bool ArmyUnitsByLeaderAbility0(const void* pX, const void* pY)
{
    return Ability(LeaderOf(pX), 0) > Ability(LeaderOf(pY), 0);
}

bool ArmyUnitsByLeaderServiceWord(const void* pX, const void* pY)
{
    const CPersonData* const pLeaderX = LeaderOf(pX);
    const CPersonData* const pLeaderY = LeaderOf(pY);
    const unsigned nX = pLeaderX ? pLeaderX->GetServiceWord() : 0u;
    const unsigned nY = pLeaderY ? pLeaderY->GetServiceWord() : 0u;
    return nX > nY;
}

bool ArmyUnitsByLeaderAbility1(const void* pX, const void* pY)
{
    return Ability(LeaderOf(pX), 1) > Ability(LeaderOf(pY), 1);
}

bool FootholdsByDistance(const void* pX, const void* pY, int nHexId)
{
    const int nX = HexDistance(pX ? static_cast<const CFootholdData*>(pX)->GetHexId() : 0, nHexId);
    const int nY = HexDistance(pY ? static_cast<const CFootholdData*>(pY)->GetHexId() : 0, nHexId);
    return nX < nY;
}

bool HexesTerrain2First(const void* pX, const void* pY)
{
    const auto* const pHexX = static_cast<const CHexData*>(pX);
    const auto* const pHexY = static_cast<const CHexData*>(pY);
    if (TerrainId(pHexX) == kTerrainFirst && TerrainId(pHexY) != kTerrainFirst) return true;
    return TerrainWord(pHexX) < TerrainWord(pHexY);
}

bool EvaluationList(const void* pX, const void* pY, int nAscending)
{
    const std::int32_t nX = pX ? static_cast<const SAiEvaluationEntry*>(pX)->m_nScore : 0;
    const std::int32_t nY = pY ? static_cast<const SAiEvaluationEntry*>(pY)->m_nScore : 0;
    return nAscending != 0 ? nX < nY : nX > nY;
}

bool HexesByDistance(const void* pX, const void* pY, int nHexId)
{
    const int nX = HexDistance(pX ? static_cast<const CHexData*>(pX)->GetId() : 0, nHexId);
    const int nY = HexDistance(pY ? static_cast<const CHexData*>(pY)->GetId() : 0, nHexId);
    return nX < nY;
}

bool PersonsPersonality64First(const void* pX, const void* pY)
{
    if (pX && Person(pX)->HasPersonality(kPersonalityFirst)) return true;
    const auto Sum = [](const void* p) {
        return Ability(Person(p), 0) + Ability(Person(p), 1) + Ability(Person(p), 2);
    };
    return Sum(pX) < Sum(pY);
}

} // namespace ai_sort
