#include "game/data/world/AchievementWorld.h"

#include "game/data/world/GorvData.h"
#include "game/data/world/RelationIterators.h"
#include "game/data/world/WorldQueries.h"

namespace {

// The development level that the area-level achievements ask for.
constexpr int kTopAreaLevel = 5;

// The player's force when it is valid, else null.
CForceData* ValidPlayerForce()
{
    const CGorvData* const pRoot = GetGorvData();
    const CWorldData* const pWorld = pRoot ? pRoot->GetWorldState() : nullptr;
    CForceData* const pForce = pWorld ? pWorld->GetPlayerForce() : nullptr;
    return IsValidRecord(pForce) ? pForce : nullptr;
}

} // namespace

bool CWorldAchievementQueries::AreAchievementsAllowed() const
{
    return ::AreAchievementsAllowed();
}

bool CWorldAchievementQueries::IsPlayerForceValid() const
{
    return ValidPlayerForce() != nullptr;
}

std::int32_t CWorldAchievementQueries::CountPlayerForceItems() const
{
    CGorvData* const pRoot = GetGorvData();
    const CForceData* const pForce = ValidPlayerForce();
    if (!pRoot || !pForce) return 0;
    std::int32_t nCount = 0;
    for (const CItemData* const pItem : pRoot->GetHeldItemList()) {
        const CPersonData* const pHolder = pItem ? pRoot->FindPerson(pItem->GetHolderPerson()) : nullptr;
        if (IsValidRecord(pHolder) && pHolder->GetForceId() == pForce->GetId()) ++nCount;
    }
    return nCount;
}

std::int32_t CWorldAchievementQueries::CountPlayerForceAreas() const
{
    const CForceData* const pForce = ValidPlayerForce();
    return pForce ? CountRange(CForceAreaIterator::RangeOf(*pForce)) : 0;
}

std::int32_t CWorldAchievementQueries::CountPlayerForcePersons() const
{
    const CForceData* const pForce = ValidPlayerForce();
    return pForce ? pForce->CountPersons() : 0;
}

std::int32_t CWorldAchievementQueries::GetPlayerForceDoctrine() const
{
    const CForceData* const pForce = ValidPlayerForce();
    const CPersonData* const pRuler = pForce ? pForce->GetRuler() : nullptr;
    return IsValidRecord(pRuler) ? pRuler->GetDoctrineId() : 0;
}

std::uint32_t CWorldAchievementQueries::GetPlayerAreaTopLevels() const
{
    const CForceData* const pForce = ValidPlayerForce();
    if (!pForce) return 0;
    std::uint32_t nBits = 0;
    for (const CAreaData* const pArea : CForceAreaIterator::RangeOf(*pForce)) {
        if (pArea->GetValueLevel1() == kTopAreaLevel) nBits |= 1u;
        if (pArea->GetValueLevel2() == kTopAreaLevel) nBits |= 2u;
        if (pArea->GetValueLevel3() == kTopAreaLevel) nBits |= 4u;
    }
    return nBits;
}

CWorldAchievementQueries& GetWorldAchievementQueries()
{
    static CWorldAchievementQueries s_queries;
    return s_queries;
}
