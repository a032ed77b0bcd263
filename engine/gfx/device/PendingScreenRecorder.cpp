#include "engine/gfx/device/PendingScreenRecorder.h"

#include "engine/gfx/device/DisplayListCommands.h"
#include "engine/gfx/device/DisplayListExecutor.h"
#include "engine/gfx/device/GpuResources.h"
#include "engine/gfx/device/PendingCommandCursor.h"
#include "engine/gfx/device/ShaderParameterBinding.h"

#include <cstring>

namespace vexa {

namespace {

// The cursor with room for nWords, or null (marking the overflow).
std::uint32_t* Reserve(CGraphicsDevice* pDevice, std::uint32_t nWords)
{
    ParameterCommandCursor* const pCursor = GetDeviceCommandCursor(pDevice);
    if (!pCursor || !pCursor->m_pNext) return nullptr;
    if (pCursor->m_pEnd - pCursor->m_pNext < static_cast<std::ptrdiff_t>(nWords)) {
        pCursor->m_bOverflowed = true;
        return nullptr;
    }
    std::uint32_t* const pWords = pCursor->m_pNext;
    pCursor->m_pNext += nWords;
    return pWords;
}

} // namespace

bool RecordBindTextureCommand(CGraphicsDevice* pDevice, std::uint32_t nStage, std::uint32_t nSlot,
                              const TextureDescription* pTexture)
{
    std::uint64_t nKey = kDefaultSamplerKey;
    host::gpu::CGpuView* pView = nullptr;
    if (pTexture) {
        static_assert(sizeof pTexture->m_anSamplerWords + sizeof pTexture->m_nSamplerExtra == 8);
        std::memcpy(&nKey, pTexture->m_anSamplerWords, 4);
        std::memcpy(reinterpret_cast<std::uint8_t*>(&nKey) + 4, &pTexture->m_nSamplerExtra, 4);
        pView = pTexture->m_views[pTexture->ActiveViewSet()].Get();
    }
    std::uint32_t* p = Reserve(pDevice, 5);
    if (!p) return false;
    p = PutWord(p, CommandWord(kCmdBindTexture, nStage, nSlot));
    p = PutQword(p, nKey);
    PutPointer(p, pView);
    return true;
}

bool RecordDrawRectInt(CGraphicsDevice* pDevice, const std::int32_t anRect[4], const float afTexture[4],
                       std::uint32_t nColour, float fDepth)
{
    std::uint32_t* p = Reserve(pDevice, 11);
    if (!p) return false;
    p = PutWord(p, CommandWord(kCmdDrawRect));
    for (int i = 0; i < 4; ++i) p = PutFloat(p, static_cast<float>(anRect[i]));
    for (int i = 0; i < 4; ++i) p = PutFloat(p, afTexture[i]);
    p = PutWord(p, nColour);
    PutFloat(p, fDepth);
    return true;
}

} // namespace vexa
