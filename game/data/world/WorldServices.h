#pragma once
// The game services the world data calls that are not built yet, each behind
// one small function so that wiring the real service is a change in one
// place (WorldServices.cpp).

#include <cstddef>
#include <cstdint>
#include <vector>

// pending: the game's random seed of the random numbers service (RandomBelow,
// RollPercent and the global seed). The world state stores the seed in saves
// and restores it on load through these two.
std::int32_t GetGlobalRandomSeed();
void SetGlobalRandomSeed(std::int32_t nSeed);

// pending: the temporary text buffers of the random numbers and text service
// (TakeTempStringBuffer): 20 rotating buffers of 2048 bytes. A text built in
// one stays valid until 19 further buffers have been taken.
inline constexpr std::size_t kTextBufferSize = 2048;
char* TakeTextBuffer();

// pending: the achievement book of the game settings; asks it to check its
// person-count achievement again.
void RecheckPersonCountAchievement();

// pending: the data-file loader (data file 2 of its table). Reads the
// experience data file "0000/experience_data.bin" whole; false when it
// cannot be read.
bool LoadExperienceDataFile(std::vector<std::uint8_t>& bytes);
