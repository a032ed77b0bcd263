#include "game/services/scene/MapSoundObjects.h"

bool IsValidMusicTrack(std::int32_t nTrack)
{
    return nTrack >= 0 && nTrack < kMusicTrackCount;
}

void SortPoolListByPriority(qlib::shared_pointer_pool& pool, std::uint32_t nHandle)
{
    pool.Sort(nHandle, [](void* pA, void* pB) {
        const auto* const pFirst = static_cast<const MapEffectRecord*>(pA);
        const auto* const pSecond = static_cast<const MapEffectRecord*>(pB);
        if (!pFirst || !pSecond) return pFirst != nullptr;
        if (pFirst->m_nPriority != pSecond->m_nPriority) return pFirst->m_nPriority > pSecond->m_nPriority;
        return pFirst->m_nKey < pSecond->m_nKey;
    });
}
