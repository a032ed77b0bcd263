#pragma once
// The two sound objects of the strategy map that are built here, the
// positional sound manager (CSE3DManager) and the game's sound player
// (GameSoundPlayer); the range of the music tracks; and the ordering of the
// map's effect lists. The strategy map presentation owns their use; only
// their initial state is fixed here, and the field names follow that use as
// far as it is known.

#include "engine/platform/memory/PtrList.h"

#include <array>
#include <cstdint>
#include <map>
#include <mutex>

class CSE3DManager {
public:
    static constexpr std::size_t kBlockSize = 64;

    // A block guarded by its try-lock mutex.
    struct SLockedBlock {
        std::array<std::uint8_t, kBlockSize> m_abyData{};
        std::mutex m_lock;
    };

    CSE3DManager() = default;
    // The maps are emptied last first, then the two mutexes go (the members'
    // reverse order).
    ~CSE3DManager() = default;
    CSE3DManager(const CSE3DManager&) = delete;
    CSE3DManager& operator=(const CSE3DManager&) = delete;

    std::uint32_t m_nFlags = 0;
    std::array<std::uint8_t, kBlockSize> m_abyArea{};
    std::array<SLockedBlock, 2> m_lockedBlocks;
    std::array<std::map<std::uint32_t, std::uint32_t>, 3> m_maps;
    std::int32_t m_nActiveId = -1;
    std::int32_t m_nActiveCount = 0;
};

// A request a voice channel keeps (20 bytes in the game's layout).
struct SSoundRequest {
    std::int32_t m_nSoundId = -1;
    std::int32_t m_nParameter = 0;
    std::int32_t m_nHandle = -1;
    std::uint64_t m_nStartTime = 0;
};

struct SVoiceChannel {
    std::int32_t m_nSoundId = -1;
    float m_fLevel = 1.0f;
    std::array<float, 3> m_afValues{};
    SSoundRequest m_request;
};

struct SVoiceTable {
    static constexpr std::size_t kChannelCount = 62;

    std::int32_t m_nVoiceCount = 8;
    std::int32_t m_nFrameRate = 60;
    std::int32_t m_nStepA = 1;
    std::int32_t m_nStepB = 1;
    float m_fVolumeA = 100.0f;
    float m_fVolumeB = 100.0f;
    float m_fScale = 1.0f;
    std::array<SVoiceChannel, kChannelCount> m_channels;
};

class GameSoundPlayer {
public:
    void* m_pSoundWorld = nullptr;
    void* m_pBank = nullptr;
    std::int32_t m_nState = 0;
    std::int32_t m_nEnabled = 1;
    std::array<std::int32_t, 3> m_anCurrentIds{-1, -1, -1};
    SVoiceTable m_voices;
    float m_fMusicVolume = 100.0f;
    float m_fEffectVolume = 100.0f;
    std::int32_t m_nMusicEnabled = 1;
    std::int64_t m_nFadeStep = 1;
    std::int32_t m_nCurrentTrack = -1;
    float m_fVoiceVolume = 100.0f;
    float m_fAmbientVolume = 100.0f;
    std::int32_t m_nPaused = 0;
};

inline constexpr std::int32_t kMusicTrackCount = 28;

// Tracks 0 to 27 exist.
bool IsValidMusicTrack(std::int32_t nTrack);

// pending: strategy map presentation. An effect of the map's effect lists:
// the lists are ordered by this priority and key.
struct MapEffectRecord {
    std::uint8_t m_nPriority = 0;
    std::uint32_t m_nKey = 0;
};

// Sorts the pointer list of handle nHandle, whose values are MapEffectRecord
// pointers, so that higher priorities come first and equal priorities go by
// ascending key (stable; null entries last). Head and tail follow.
void SortPoolListByPriority(qlib::shared_pointer_pool& pool, std::uint32_t nHandle);
