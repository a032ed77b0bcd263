#include "game/ui/PendingScreenFader.h"

void ScreenFader::FadeOut(std::int32_t, std::int32_t nFrames)
{
    m_nState = 3;
    ++m_nFadeOutCount;
    m_nLastFrames = nFrames;
}

ScreenFader& GetScreenFader()
{
    static ScreenFader s_fader;
    return s_fader;
}
