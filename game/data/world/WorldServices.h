#pragma once
// The game services the world data calls that are not built yet, each behind
// one small function so that wiring the real service is a change in one
// place (WorldServices.cpp).

#include <cstddef>
#include <cstdint>
#include <vector>

// pending: the achievement book of the game settings; asks it to check its
// person-count achievement again.
void RecheckPersonCountAchievement();

// Reads the experience data file "0000/experience_data.bin" (data file 2 of
// the data-file loader's table) whole; false when it cannot be read.
bool LoadExperienceDataFile(std::vector<std::uint8_t>& bytes);
