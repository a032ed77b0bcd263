#include "engine/gfx/shaders/PendingShadowMapObject.h"

#include "engine/gfx/shaders/ShaderSharedContext.h"
#include "engine/platform/memory/MemoryAllocator.h"

#include <algorithm>
#include <cstring>

namespace vexa {

void ShadowMapObject::DeleteThis()
{
    IMemoryAllocator* const pAllocator = m_pAllocator;
    this->~ShadowMapObject();
    if (pAllocator) pAllocator->Free(this);
}

float GetLightSizeConstant(const ShadowMapObject& object)
{
    return object.m_fLightSize * 0.003f;
}

void WriteShadowMatrices(ShaderSharedContext& context, const SMatrix44* pMatrices, std::uint32_t nCount)
{
    if (!pMatrices) return;
    nCount = std::min<std::uint32_t>(nCount, 4);
    if (nCount == 0) return;
    SharedContextDataArea& d = context.Data();
    SMatrix44 worldToClip;
    std::memcpy(worldToClip.m_afElement, d.m_amW2P, sizeof worldToClip.m_afElement);
    SMatrix44 clipToWorld;
    const bool bInvertible = InvertMatrix(clipToWorld, worldToClip);
    for (std::uint32_t i = 0; i < nCount; ++i) {
        std::memcpy(d.m_amW2S + 16 * i, pMatrices[i].m_afElement, 64);
        if (!bInvertible) continue;
        const SMatrix44 clipToShadow = TransformVectorByMatrix(clipToWorld, pMatrices[i]);
        std::memcpy(d.m_amP2S + 16 * i, clipToShadow.m_afElement, 64);
    }
    ShaderParameterBlock* const pTransform = context.GetBlock(kSharedBlockTransform);
    MarkConstantRowRange(pTransform, kRow_mW2S, 0, nCount);
    if (bInvertible) MarkConstantRowRange(pTransform, kRow_mP2S, 0, nCount);
}

} // namespace vexa
