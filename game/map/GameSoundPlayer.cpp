#include "game/map/GameSoundPlayer.h"

#include <utility>

namespace {

GameSoundPlayer* g_pPlayer = nullptr;
ISoundCallObserver* g_pObserver = nullptr;

int Tell(const SSoundCall& call)
{
    return g_pObserver ? g_pObserver->OnSoundCall(call) : 0;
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

ISoundCallObserver* SetSoundCallObserver(ISoundCallObserver* pObserver)
{
    return std::exchange(g_pObserver, pObserver);
}

int PlayPersonVoice(GameSoundPlayer* pPlayer, int nVoiceKind, int nPersonId, int nFlag)
{
    if (!pPlayer) return 0;
    return Tell({ESoundCall::PersonVoice, nVoiceKind, nPersonId, nFlag, 0});
}

int PlayPersonSoundAtHex(GameSoundPlayer* pPlayer, int nSound, int nPersonId)
{
    if (!pPlayer) return 0;
    return Tell({ESoundCall::PersonSoundAtHex, nSound, nPersonId, 0, 0});
}

void PlayBgm(GameSoundPlayer* pPlayer, int nTrack, int nStartPosition, int nFadeMs, bool bFade)
{
    if (!pPlayer) return;
    Tell({ESoundCall::Bgm, nTrack, nStartPosition, nFadeMs, bFade ? 1 : 0});
    if (nTrack >= 0 && nTrack < kMusicTrackCount) pPlayer->m_nCurrentTrack = nTrack;
}

void SetMusicPaused(GameSoundPlayer* pPlayer, bool bPaused)
{
    if (!pPlayer) return;
    Tell({ESoundCall::MusicPaused, bPaused ? 1 : 0, 0, 0, 0});
    pPlayer->m_nPaused = bPaused ? 1 : 0;
}
