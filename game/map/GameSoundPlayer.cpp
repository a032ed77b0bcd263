#include "game/map/GameSoundPlayer.h"

namespace {

GameSoundPlayer* g_pPlayer = nullptr;
int g_nPersonSoundAnswer = 0;

std::vector<SSoundCall>& Calls()
{
    static std::vector<SSoundCall> s_calls;
    return s_calls;
}

} // namespace

GameSoundPlayer* GetGameSoundPlayer()
{
    return g_pPlayer;
}

void SetGameSoundPlayer(GameSoundPlayer* pPlayer)
{
    g_pPlayer = pPlayer;
}

int PlayPersonVoice(GameSoundPlayer* pPlayer, int nVoiceKind, int nPersonId, int nFlag)
{
    if (!pPlayer) return 0;
    Calls().push_back({ESoundCall::PersonVoice, nVoiceKind, nPersonId, nFlag, 0});
    return g_nPersonSoundAnswer;
}

int PlayPersonSoundAtHex(GameSoundPlayer* pPlayer, int nSound, int nPersonId)
{
    if (!pPlayer) return 0;
    Calls().push_back({ESoundCall::PersonSoundAtHex, nSound, nPersonId, 0, 0});
    return g_nPersonSoundAnswer;
}

void PlayBgm(GameSoundPlayer* pPlayer, int nTrack, int nStartPosition, int nFadeMs, bool bFade)
{
    if (!pPlayer) return;
    Calls().push_back({ESoundCall::Bgm, nTrack, nStartPosition, nFadeMs, bFade ? 1 : 0});
    if (nTrack >= 0 && nTrack < kMusicTrackCount) pPlayer->m_nCurrentTrack = nTrack;
}

void SetMusicPaused(GameSoundPlayer* pPlayer, bool bPaused)
{
    if (!pPlayer) return;
    Calls().push_back({ESoundCall::MusicPaused, bPaused ? 1 : 0, 0, 0, 0});
    pPlayer->m_nPaused = bPaused ? 1 : 0;
}

const std::vector<SSoundCall>& GetSoundCalls()
{
    return Calls();
}

void ClearSoundCalls()
{
    Calls().clear();
}

void SetPersonSoundAnswerForTests(int nAnswer)
{
    g_nPersonSoundAnswer = nAnswer;
}
