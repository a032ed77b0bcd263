#include "engine/gfx/device/PendingGraphicsOutput.h"

#include "engine/gfx/device/GraphicsDevice.h"

namespace vexa {

namespace {

// Main thread only, as the display code that calls it.
bool g_bDeviceCreated = false;
std::uint32_t g_nFeatureLevel = 0xB000;
bool g_bResetFails = false;
std::uint32_t g_nResetCount = 0;
SGraphicsOutputDesc g_output = MakeGraphicsOutputDesc(1920, 1080, true);

} // namespace

SGraphicsOutputDesc MakeGraphicsOutputDesc(std::uint32_t nWidth, std::uint32_t nHeight, bool bWindowed)
{
    return {{nWidth, nHeight, 2, 1, 5, 1, 6, 0, nWidth, nHeight, 0, bWindowed ? 1u : 0u}};
}

bool IsGraphicsDeviceCreated()
{
    return g_bDeviceCreated || GetGraphicsDevice() != nullptr;
}

void SetGraphicsDeviceCreated(bool bCreated)
{
    g_bDeviceCreated = bCreated;
}

std::uint32_t GetGraphicsFeatureLevel()
{
    return g_nFeatureLevel;
}

void SetGraphicsFeatureLevel(std::uint32_t nLevel)
{
    g_nFeatureLevel = nLevel;
}

bool ResetGraphicsOutput(const SGraphicsOutputDesc* pDesc, const SGraphicsDeviceParameters* /*pParameters*/)
{
    if (!g_bDeviceCreated || g_bResetFails) return false;
    SGraphicsOutputDesc output = pDesc ? *pDesc : MakeGraphicsOutputDesc(1920, 1080, true);
    if (!output.IsWindowed()) {
        output.m_anWords[0] = 1920;
        output.m_anWords[1] = 1080;
    }
    // The real device, when there is one, is initialised for the mode: the
    // words are those of its display mode up to the windowed word.
    if (CGraphicsDevice* const pDevice = GetGraphicsDevice()) {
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
        PresentationParameters parameters = pDevice->GetSettings().m_presentation;
        parameters.m_nWindowed = output.IsWindowed() ? 1 : 0;
        if (!InitializeGraphicsDevice(pDevice, &mode, &parameters)) return false;
    }
    g_output = output;
    ++g_nResetCount;
    return true;
}

const SGraphicsOutputDesc& GetGraphicsOutput()
{
    return g_output;
}

std::uint32_t GetGraphicsOutputResetCount()
{
    return g_nResetCount;
}

void SetGraphicsOutputResetFails(bool bFails)
{
    g_bResetFails = bFails;
}

} // namespace vexa
