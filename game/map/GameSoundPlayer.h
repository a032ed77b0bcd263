#pragma once
// pending: the sound operations of the strategy map presentation that the
// world data and the messages call: person voices and sounds, and the
// background music. The player object itself (GameSoundPlayer) is built with
// the map sound objects; until the presentation plays sound, these stand-ins
// keep the player's music state and tell every call to an observer, so that
// callers can be checked.

#include "game/services/scene/MapSoundObjects.h"

#include <cstdint>
#include <vector>

// The process's sound player while the map presentation has one, else null.
GameSoundPlayer* GetGameSoundPlayer();
void SetGameSoundPlayer(GameSoundPlayer* pPlayer);

// Plays a voice line of a person (voice kinds 10, 12 and 32 are used); true
// when a voice was started. The stand-in has no voices: without a player it
// answers 0, with one it answers what the observer answers (0 without one).
int PlayPersonVoice(GameSoundPlayer* pPlayer, int nVoiceKind, int nPersonId, int nFlag);
// Plays a sound at the map position of the person's hex; 0 when the person
// or the hex is not valid. The stand-in plays nothing and answers as
// PlayPersonVoice does.
int PlayPersonSoundAtHex(GameSoundPlayer* pPlayer, int nSound, int nPersonId);
// Switches the background music to a track, fading over nFadeMs. Nothing
// without a player.
void PlayBgm(GameSoundPlayer* pPlayer, int nTrack, int nStartPosition, int nFadeMs, bool bFade);
// Pauses or resumes the music. Nothing without a player.
void SetMusicPaused(GameSoundPlayer* pPlayer, bool bPaused);
// Plays sound effect nSoundId with a parameter (-1 plays nothing); stops
// every playing sound-effect channel. Nothing without a player.
void PlaySoundEffect(GameSoundPlayer* pPlayer, int nSoundId, int nParameter);
void StopChannelSounds(GameSoundPlayer* pPlayer);
// The map's sound at the start of a game: the ambience (sound effect 25,
// faded in over 1000 ms unless it runs already) kept active, and the map
// music of the season with 1000 ms fades. Nothing without a player.
void StartMapSound(GameSoundPlayer* pPlayer);
// The music of the situation: whether the player's force is out in the
// field, so that its own music plays (the caller passes the answer to
// PlayForceMusic). pending: the map music's situation test; the stand-in
// answers false (the general track).
bool SelectSituationMusic(GameSoundPlayer* pPlayer);
// Plays the force music: with bUseForce the track of the player ruler's
// doctrine, else the general track, faded over nFadeMs. pending: the
// track choice and the playing; the stand-in tells the observer. Nothing
// without a player.
void PlayForceMusic(GameSoundPlayer* pPlayer, bool bUseForce, int nResume, int nFadeMs);

// pending: the positional sound operations of the strategy map's sound
// manager (CSE3DManager), which play sound effects at map positions, heard
// by their distance and direction from the camera. Until the map's sound
// objects play sound, these stand-ins play nothing and tell every call to
// the observer below, as the player's do. Nothing without a manager, and
// nothing at all while the event catalogue's suppression flag is set (an
// event action runs a rule operation that must stay silent).

// The process's positional sound manager while the map presentation has
// one, else null.
CSE3DManager* GetSE3DManager();
void SetSE3DManager(CSE3DManager* pManager);

// Hex 48400 stands for no hex.
inline constexpr std::int32_t kNoSoundHex = 48400;
// A sound effect at the map position of a hex.
void PlaySoundEffectAtHex(CSE3DManager* pManager, std::int32_t nSoundId, std::int32_t nHexId);
// A sound effect at a map position (x and z on the ground plane).
void PlaySoundEffectAtPosition(CSE3DManager* pManager, std::int32_t nSoundId, float fX, float fZ);
// A sound effect that repeats at the hex until the map stops it.
void PlayLoopSoundAtHex(CSE3DManager* pManager, std::int32_t nSoundId, std::int32_t nHexId);

// A call above, as the observer is told it.
enum class ESoundCall : std::int32_t {
    PersonVoice,
    PersonSoundAtHex,
    Bgm,
    MusicPaused,
    PositionalAtHex,      // sound, hex
    PositionalAtPosition, // sound, x and z rounded to whole units
    PositionalLoopAtHex,  // sound, hex
    SoundEffect,          // sound, parameter
    StopChannelSounds,    //
    MapSound,             //
    ForceMusic,           // use-force flag, resume, fade milliseconds
};
struct SSoundCall {
    ESoundCall m_eKind = ESoundCall::Bgm;
    std::int32_t m_nA = 0; // voice kind, sound, track or paused flag
    std::int32_t m_nB = 0; // person id, start position
    std::int32_t m_nC = 0; // flag, fade milliseconds
    std::int32_t m_nD = 0; // fade flag
    bool operator==(const SSoundCall&) const = default;
};

// What the stand-ins above were asked to play while a player is set, for a
// caller that checks it: the game installs none; a test installs a recorder
// of its own and puts the previous observer back when it is done. Its
// answer is what a person voice or person sound call answers, so that
// callers can be checked on a started sound; other calls ignore it.
class ISoundCallObserver {
public:
    virtual int OnSoundCall(const SSoundCall& call) = 0;

protected:
    ~ISoundCallObserver() = default;
};
// Installs the observer (null: none); yields the one it replaces.
ISoundCallObserver* SetSoundCallObserver(ISoundCallObserver* pObserver);
