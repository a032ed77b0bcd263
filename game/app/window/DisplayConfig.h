#pragma once
// pending: the display configuration object (CConfig), created at window
// set-up. Only what the pointer input reads is here: whether mouse
// positions are taken as they come, and the client area's size, by which
// they are otherwise scaled to 1920 x 1080.

#include <cstdint>

class CConfig {
public:
    bool IsMousePositionUnscaled() const { return m_bMousePositionUnscaled; }
    void SetMousePositionUnscaled(bool bUnscaled) { m_bMousePositionUnscaled = bUnscaled; }
    std::int32_t GetClientWidth() const { return m_nClientWidth; }
    std::int32_t GetClientHeight() const { return m_nClientHeight; }
    void SetClientSize(std::int32_t nWidth, std::int32_t nHeight)
    {
        m_nClientWidth = nWidth;
        m_nClientHeight = nHeight;
    }

private:
    bool m_bMousePositionUnscaled = false;
    // Until the window tells its size, positions pass unchanged.
    std::int32_t m_nClientWidth = 1920;
    std::int32_t m_nClientHeight = 1080;
};

// pending: the one display configuration of the window set-up.
CConfig& GetConfig();
