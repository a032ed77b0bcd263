#include "engine/gfx/device/GraphicsOutput.h"

#include "engine/gfx/device/GraphicsDevice.h"

namespace vexa {

SGraphicsOutputDesc MakeGraphicsOutputDesc(std::uint32_t nWidth, std::uint32_t nHeight, bool bWindowed)
{
    return {{nWidth, nHeight, 2, 1, 5, 1, 6, 0, nWidth, nHeight, 0, bWindowed ? 1u : 0u}};
}

std::uint32_t GetGraphicsFeatureLevel(const CGraphicsDevice* pDevice)
{
    if (!pDevice) return 0;
    const GraphicsDeviceSettings& settings = pDevice->GetSettings();
    if (!settings.m_pFeatureLevels || settings.m_nFeatureLevelCount == 0) return kFeatureLevel11_0;
    std::uint32_t nHighest = 0;
    for (std::uint32_t i = 0; i < settings.m_nFeatureLevelCount; ++i) {
        if (settings.m_pFeatureLevels[i] == kFeatureLevel11_0) return kFeatureLevel11_0;
        if (settings.m_pFeatureLevels[i] > nHighest) nHighest = settings.m_pFeatureLevels[i];
    }
    return nHighest;
}

bool ResetGraphicsOutput(CGraphicsDevice* pDevice, const SGraphicsOutputDesc* pDesc,
                         const SGraphicsDeviceParameters* /*pParameters*/)
{
    if (!pDevice) return false;
    const SGraphicsOutputDesc output = pDesc ? *pDesc : MakeGraphicsOutputDesc(1920, 1080, true);
    const std::array<std::uint32_t, 12>& w = output.m_anWords;
    DisplayMode mode;
    mode.m_nWidth = w[0];
    mode.m_nHeight = w[1];
    mode.m_nBufferCount = w[2];
    mode.m_nColourFormat = w[3];
    mode.m_nDepthFormat = w[4];
    mode.m_nSyncInterval = w[5];
    mode.m_nSpare = w[6];
    mode.m_nMultisampleIndex = w[7];
    mode.m_nRequestedWidth = w[8];
    mode.m_nRequestedHeight = w[9];
    mode.m_nDepthIsTexture = w[10];
    mode.m_nSrgb = pDevice->GetDisplayMode().m_nSrgb;
    PresentationParameters presentation = pDevice->GetSettings().m_presentation;
    if (!output.IsWindowed()) {
        presentation.m_nWidthOverride = kFullScreenBackBufferWidth;
        presentation.m_nHeightOverride = kFullScreenBackBufferHeight;
    } else if (!presentation.m_nWindowed) {
        // Back from full screen: the window's back buffer is the mode's.
        presentation.m_nWidthOverride = presentation.m_nHeightOverride = 0;
    }
    presentation.m_nWindowed = output.IsWindowed() ? 1 : 0;
    return InitializeGraphicsDevice(pDevice, &mode, &presentation);
}

SGraphicsOutputDesc GetGraphicsOutput(const CGraphicsDevice* pDevice)
{
    if (!pDevice || !pDevice->GetImmediateContext()) return {};
    const DisplayMode& mode = pDevice->GetDisplayMode();
    return {{mode.m_nWidth, mode.m_nHeight, mode.m_nBufferCount, mode.m_nColourFormat, mode.m_nDepthFormat,
             mode.m_nSyncInterval, mode.m_nSpare, mode.m_nMultisampleIndex, mode.m_nRequestedWidth,
             mode.m_nRequestedHeight, mode.m_nDepthIsTexture, pDevice->GetPresentation().m_nWindowed ? 1u : 0u}};
}

} // namespace vexa
