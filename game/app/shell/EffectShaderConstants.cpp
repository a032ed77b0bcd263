#include "game/app/shell/EffectShaderConstants.h"

#include <algorithm>
#include <cstdint>

namespace {

constexpr std::uint32_t kEffectSlotCount = 6;

// Index of the last non-null entry plus one; 0 when all are null.
std::int32_t CountUsedEntries(const vexa::CVEXAPhysicallyBasedEffectShader& shader)
{
    if (!shader.m_ppEntries) return 0;
    for (std::int32_t k = shader.m_nEntryCount - 1; k >= 0; --k)
        if (shader.m_ppEntries[k]) return k + 1;
    return 0;
}

} // namespace

bool UpdatePhysicallyBasedEffectConstants(vexa::CVEXAPhysicallyBasedEffectShader& shader)
{
    if (!vexa::UpdateEffectShaderBaseConstants(shader)) return false;
    const std::uint32_t nBase = shader.m_nBaseSlot;
    if (nBase > vexa::SShaderConstantTable::kSlotCount - kEffectSlotCount) return false;

    const float* pBase = shader.m_afBaseColour;
    float afColour[4] = {pBase[0], pBase[1], pBase[2], pBase[3]};
    float afBlend[4] = {1.0f, 0.0f, 1.0f, 0.0f};
    float afColourA[4] = {1.0f, 1.0f, 1.0f, 1.0f};
    float afColourB[4] = {1.0f, 1.0f, 1.0f, 1.0f};
    if (const vexa::SEffectParameters* pEffect = shader.m_pEffect) {
        afColour[0] = pBase[0] * pEffect->m_fScaleX;
        afColour[1] = pBase[1] * pEffect->m_fScaleY;
        const float t = pEffect->m_fBlendT;
        const float u = pEffect->m_fBlendU;
        afBlend[0] = t;
        afBlend[1] = 1.0f - t;
        afBlend[2] = u;
        afBlend[3] = 1.0f - u;
        std::copy_n(pEffect->m_afColourA, 4, afColourA);
        std::copy_n(pEffect->m_afColourB, 4, afColourB);
    }
    vexa::SShaderConstantTable& constants = shader.m_constants;
    constants.StoreIfChanged(nBase + 0, afColour);
    constants.StoreIfChanged(nBase + 1, afBlend);
    constants.StoreIfChanged(nBase + 4, afColourA);
    constants.StoreIfChanged(nBase + 5, afColourB);

    if (shader.m_bRangeDirty) {
        vexa::SShaderConstantSlot& range = constants.m_aSlots[nBase + 2];
        if (range.m_pRangeData) {
            constants.MarkDirty(nBase + 2);
            const std::uint32_t nEnd = std::uint32_t{range.m_nRangeFirst} + range.m_nRangeCount;
            range.m_nRangeCount = static_cast<std::uint16_t>(std::min<std::uint32_t>(
                std::max(nEnd, shader.m_nRangeMinimum), 0xffffu));
            range.m_nRangeFirst = 0;
        }
        shader.m_bRangeDirty = 0;
    }
    // The count-dirty flag stays set: the count is checked on every update.
    if (shader.m_bCountDirty) constants.StoreIntIfChanged(nBase + 3, CountUsedEntries(shader));
    return true;
}
