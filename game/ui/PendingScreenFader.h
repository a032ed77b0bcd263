#pragma once
// pending: the screen fader, the full-screen colour layer the application
// draws over every scene. The real fader animates its layer over the frame
// count; until it is built a fade takes effect at once and is counted.

#include <cstdint>

class ScreenFader {
public:
    // 0 shown, 1 fading in, 2 fading out, 3 faded out, 4 fade-in done.
    std::int32_t GetState() const { return m_nState; }
    void SetState(std::int32_t nState) { m_nState = nState; }
    // Covers the screen with colour nColourIndex over nFrames (negative:
    // the default length).
    void FadeOut(std::int32_t nColourIndex, std::int32_t nFrames);
    std::int32_t GetFadeOutCount() const { return m_nFadeOutCount; }
    std::int32_t GetLastFadeFrames() const { return m_nLastFrames; }

private:
    std::int32_t m_nState = 0;
    std::int32_t m_nFadeOutCount = 0;
    std::int32_t m_nLastFrames = 0;
};

// The application's fader.
ScreenFader& GetScreenFader();
