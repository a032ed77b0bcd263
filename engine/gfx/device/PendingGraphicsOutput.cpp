#include "engine/gfx/device/PendingGraphicsOutput.h"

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
    return g_bDeviceCreated;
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
