#include "game/data/world/WorldServices.h"

#include "game/services/data/DataFiles.h"
#include "game/services/environment/GameSystemData.h"

#include <array>
#include <atomic>
#include <cstring>
#include <mutex>

namespace {

// The experience tables are a few kilobytes; anything near this is no such
// file.
constexpr std::uint32_t kMaxExperienceFileSize = 0x1000000;

constexpr std::uint32_t kExperienceDataFileIndex = 2;

} // namespace

void RecheckPersonCountAchievement()
{
    AchievementBook::CheckPersonCount(GetSystemConfig(), true, true);
}

bool LoadExperienceDataFile(std::vector<std::uint8_t>& bytes)
{
    const void* pData = nullptr;
    std::uint32_t nSize = 0;
    if (!LoadDataFileByIndex(GetDataFileLoader(), kExperienceDataFileIndex, &pData, &nSize)) return false;
    if (nSize > kMaxExperienceFileSize) return false;
    // The scratch buffer is overwritten by the next load: keep a copy.
    const auto* const pBytes = static_cast<const std::uint8_t*>(pData);
    bytes.assign(pBytes, pBytes + nSize);
    return true;
}
