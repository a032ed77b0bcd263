#include "game/map/GameSoundPlayer.h"

#include "game/events/EventCatalog.h"

#include <cmath>

#include <utility>

namespace {

GameSoundPlayer* g_pPlayer = nullptr;
CSE3DManager* g_pPositional = nullptr;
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

void PlaySoundEffect(GameSoundPlayer* pPlayer, int nSoundId, int nParameter)
{
    if (!pPlayer || nSoundId < 0) return;
    Tell({ESoundCall::SoundEffect, nSoundId, nParameter, 0, 0});
}

void StopChannelSounds(GameSoundPlayer* pPlayer)
{
    if (!pPlayer) return;
    Tell({ESoundCall::StopChannelSounds, 0, 0, 0, 0});
}

void StartMapSound(GameSoundPlayer* pPlayer)
{
    if (!pPlayer) return;
    Tell({ESoundCall::MapSound, 0, 0, 0, 0});
}

bool SelectSituationMusic(GameSoundPlayer*)
{
    return false;
}

void PlayForceMusic(GameSoundPlayer* pPlayer, bool bUseForce, int nResume, int nFadeMs)
{
    if (!pPlayer) return;
    Tell({ESoundCall::ForceMusic, bUseForce ? 1 : 0, nResume, nFadeMs, 0});
}

CSE3DManager* GetSE3DManager()
{
    return g_pPositional;
}

void SetSE3DManager(CSE3DManager* pManager)
{
    g_pPositional = pManager;
}

void PlaySoundEffectAtHex(CSE3DManager* pManager, std::int32_t nSoundId, std::int32_t nHexId)
{
    if (!pManager || IsEventSuppressionOn()) return;
    Tell({ESoundCall::PositionalAtHex, nSoundId, nHexId, 0, 0});
}

void PlaySoundEffectAtPosition(CSE3DManager* pManager, std::int32_t nSoundId, float fX, float fZ)
{
    if (!pManager || IsEventSuppressionOn()) return;
    Tell({ESoundCall::PositionalAtPosition, nSoundId, static_cast<std::int32_t>(std::lround(fX)),
          static_cast<std::int32_t>(std::lround(fZ)), 0});
}

void PlayLoopSoundAtHex(CSE3DManager* pManager, std::int32_t nSoundId, std::int32_t nHexId)
{
    if (!pManager || IsEventSuppressionOn()) return;
    Tell({ESoundCall::PositionalLoopAtHex, nSoundId, nHexId, 0, 0});
}
