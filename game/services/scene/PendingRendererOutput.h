#pragma once
// pending: renderer objects. The application renderer's output width and
// height fields, which the real renderer sizes its targets by; the window
// manager's device reset sets them from the output description it gave the
// device. Until the renderer keeps them they live here. Main thread only.

#include <cstdint>

struct SRendererOutputSize {
    std::uint32_t m_nWidth = 1920;
    std::uint32_t m_nHeight = 1080;
};

SRendererOutputSize GetRendererOutputSize();
void SetRendererOutputSize(std::uint32_t nWidth, std::uint32_t nHeight);
