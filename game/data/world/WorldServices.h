#pragma once
// Game services the world data calls, each behind one small function.

#include <cstddef>
#include <cstdint>
#include <vector>

// Asks the achievement book to check its person-count achievement again.
void RecheckPersonCountAchievement();

// Reads the experience data file "0000/experience_data.bin" (data file 2 of
// the data-file loader's table) whole; false when it cannot be read.
bool LoadExperienceDataFile(std::vector<std::uint8_t>& bytes);
