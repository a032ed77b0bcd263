#include "game/services/scene/PendingRendererOutput.h"

namespace {

SRendererOutputSize g_outputSize;

} // namespace

SRendererOutputSize GetRendererOutputSize()
{
    return g_outputSize;
}

void SetRendererOutputSize(std::uint32_t nWidth, std::uint32_t nHeight)
{
    g_outputSize = {nWidth, nHeight};
}
