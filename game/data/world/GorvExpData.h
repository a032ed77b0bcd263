#pragma once
// The experience tables beside the world root: the 11 force levels (levels
// 0..10, each beginning at an experience threshold) and the 101 entries of
// the ability growth table. They come from the experience data file, a
// package of two indexed tables, and never change during play.

#include "engine/platform/memory/MemoryAllocator.h"
#include "game/data/records/PersonalityData.h"

#include <array>
#include <cstdint>
#include <span>

class CGorvExpData {
public:
    static constexpr int kLevelCount = 11;
    static constexpr int kGrowthCount = 101;
    static constexpr int kMaxLevel = kLevelCount - 1;
    // Added to a level's bonus byte to give its threshold value.
    static constexpr int kLevelValueBase = 30;

    CGorvExpData();
    virtual ~CGorvExpData();
    CGorvExpData(const CGorvExpData&) = delete;
    CGorvExpData& operator=(const CGorvExpData&) = delete;

    // Builds both tables from the game memory manager's data allocator;
    // false when they cannot be had.
    bool Build();

    // The level of a number of experience points: the last valid level
    // whose threshold is not above it, walking up from level 0.
    int GetLevelForExperience(std::uint32_t nExperience) const;
    // The group capacity of level n (above 10: level 0); 0 when that level's
    // entry is not valid.
    int GetLevelValue(int nLevel) const;
    // The level bonus of level n plus 30, under the same choice of entry; 0
    // (not 30) when the entry is not valid.
    int GetLevelThreshold(int nLevel) const;

    // Entry n of a table; null for an n out of range or an unbuilt table.
    CDoctrineExpData* GetLevel(int nLevel) const;
    CGrowthExpData* GetGrowth(int nValue) const;

    // Reads both tables from an image of the experience data file: a
    // package whose entry 0 holds the level table and entry 1 the growth
    // table, each in the indexed-table framing. False, with the tables as
    // far as they were read, when the image is not such a package or a
    // table cannot be read whole.
    bool LoadFromImage(std::span<const std::uint8_t> image);

private:
    CDoctrineExpData* m_pLevels = nullptr;
    CGrowthExpData* m_pGrowth = nullptr;
    std::array<CDoctrineExpData*, kLevelCount> m_levelTable{};
    std::array<CGrowthExpData*, kGrowthCount> m_growthTable{};
    vexa::IMemoryAllocator* m_pAllocator = nullptr;
};

// Validity of an experience entry: false for null.
bool IsValidExpRecord(const IExpData* pRecord);

// The process-wide holder, made after the world root and destroyed before
// it. Create does nothing when it exists and answers false when it cannot be
// built.
bool CreateExpData();
CGorvExpData* GetExpData();
void DestroyExpData();
// Reads the experience data file into the holder; false when there is no
// holder, the file cannot be read or is not a usable package (the tables
// then keep what they held).
bool LoadExpData();
