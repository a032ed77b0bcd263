#pragma once
// Small parameter objects shared by other objects and task nodes:
//
//   Frame     the frame clock (CFrameClock): counter readings and durations
//             of the last three frames and the target frame rate; the
//             frame-synchronisation node advances it once per graph pass
//             (AdvanceFrameClock), time-dependent nodes read it;
//   Parallel  the work division of list-processing nodes (CParallelParam);
//   2D        a grid of byte cells laid over the world's X-Z plane plus two
//             cyclic key lists (C2DMapGrid): lighting and camera code look
//             up the cell under a point and the key interval around a time.

#include "engine/framework/LockWords.h"
#include "engine/framework/TypeInfo.h"

#include <cstddef>
#include <cstdint>
#include <functional>

namespace vexa {
class IMemoryAllocator;
}

namespace pelk {

inline constexpr std::uint32_t kFrameTypeHash = 0x821ee447;
inline constexpr std::uint32_t kParallelTypeHash = 0xedda84f3;
inline constexpr std::uint32_t k2DMapTypeHash = 0x13696d79;
inline constexpr std::uint32_t kParamBaseTypeHash = 0x0a0f16ba; // "Param"
inline constexpr std::uint32_t kMapBaseTypeHash = 0xdca937cb;   // "Map"

inline constexpr std::uint32_t kFramePerSecondHash = 0xba590864;
inline constexpr std::uint32_t kParallelUnitNumHash = 0xd787b5a5;
inline constexpr std::uint32_t kClockCountHash = 0xd1980101;
inline constexpr std::uint32_t kDeltaTimeHash = 0x251f139b;
inline constexpr std::uint32_t kDeltaTimeRealHash = 0x88ad19dd;
inline constexpr std::uint32_t kCellNumHash = 0xf357b5dc;
inline constexpr std::uint32_t kCellUnitSizeHash = 0x2672fac7;
inline constexpr std::uint32_t kLeftTopHash = 0xf840ef92;
inline constexpr std::uint32_t k2DMapResourceHashHash = 0xb0b5b508;
inline constexpr std::uint32_t kXPointsHash = 0x642a6605;
inline constexpr std::uint32_t kZPointsHash = 0x642a6643;

// Element [0] is the current frame, [1] and [2] the two before.
struct CFrameClock {
    std::uint64_t m_anClockCount[3];  // counter readings at each frame's start
    float m_afDeltaTime[3];           // simulation step, seconds
    float m_afDeltaTimeReal[3];       // measured time from the previous start to the arrival
    std::uint32_t m_nFramePerSecond;  // target rate; 0 is read as 1
};
static_assert(offsetof(CFrameClock, m_afDeltaTime) == 24 && offsetof(CFrameClock, m_afDeltaTimeReal) == 36 &&
                  offsetof(CFrameClock, m_nFramePerSecond) == 48,
              "readers address the values by these offsets");

struct CParallelParam {
    std::uint32_t m_nParallelUnitNum; // most list elements per task; 0: no split
};

struct C2DMapGrid {
    float m_afOrigin[2] = {0.0f, 0.0f}; // world X and Z of the grid's corner ("LeftTop")
    std::uint32_t m_nColumns = 128;     // along X ("CellNum" 0)
    std::uint32_t m_nRows = 128;        // along Z ("CellNum" 1)
    std::uint32_t m_nCellWidth = 500;   // world units per cell along X ("CellUnitSize" 0)
    std::uint32_t m_nCellDepth = 500;   // along Z ("CellUnitSize" 1)
    std::uint32_t m_nXKeyCount = 0;
    std::uint32_t m_nZKeyCount = 0;
    std::uint8_t* m_pCells = nullptr;   // rows * columns bytes, row-major (row along Z)
    float* m_pKeys = nullptr;           // the X keys, then the Z keys
    LockWord m_lock{0};
};

// How the frame-synchronisation node advances the clock once per pass:
// shifts the histories, waits (helping the scheduler through the task, or
// yielding) until 1/fps has passed since the previous frame's start (no
// wait when the counter reads behind that start), then
// fills ClockCount[0], DeltaTimeReal[0] and DeltaTime[0]. pfImposedStep is a
// step imposed by the node's time source (null: none); bFixedStep takes
// 1/fps as the step. readCounter gives the counter, nFrequency its ticks
// per second.
void AdvanceFrameClock(CFrameClock& clock, std::int64_t nFrequency, const std::function<std::uint64_t()>& readCounter,
                       const float* pfImposedStep, bool bFixedStep, CTask* pTask);

// The cell byte under a world point; points off the grid take the nearest
// edge cell. A grid without cells gives 0.
std::uint8_t SampleByteGrid(C2DMapGrid& grid, float fX, float fZ);

// The key interval around t in the key list starting at nFirst with nCount
// keys, cyclic with period fHigh - fLow: the index of the first key above
// t (0 past the last key) and, in fraction, how far t lies from the key
// before it; -1 without keys.
std::int32_t FindCyclicKeySegment(const C2DMapGrid& grid, float fT, float fLow, float fHigh, std::uint32_t nFirst,
                                  std::uint32_t nCount, float& fFraction);

// Builds a grid's storage: cells (uninitialised) and the keys copied from
// the two lists. False, with nothing allocated, when memory is short or a
// key list goes down anywhere (equal neighbours are fine).
bool Create2DMapGrid(C2DMapGrid& grid, vexa::IMemoryAllocator* pAllocator, const float* pXKeys, std::uint32_t nXKeys,
                     const float* pZKeys, std::uint32_t nZKeys);
void Destroy2DMapGrid(C2DMapGrid& grid, vexa::IMemoryAllocator* pAllocator);
// Fills the cells from a map resource's bytes; false when the length is not
// exactly rows * columns.
bool Fill2DMapCells(C2DMapGrid& grid, const std::uint8_t* pData, std::size_t nBytes);

// Create a zeroed clock or work-division instance with the one creation
// property read, every build stage done. False, with no instance and the
// record's dependency list released, when memory runs out.
bool CreateFrameInstance(CFrameworkContext* pContext, ObjectRecord* pRecord, const CreationParameterList* pParams);
bool CreateParallelInstance(CFrameworkContext* pContext, ObjectRecord* pRecord, const CreationParameterList* pParams);
// Write the live FramePerSecond / ParallelUnitNum into the list's unsigned
// 32-bit parameter of that hash; false for any other hash, a record without
// property table or a list without that parameter.
bool ExportFramePerSecond(ObjectRecord* pRecord, std::uint32_t nKeyHash, CreationParameterList** ppList);
bool ExportParallelUnitNum(ObjectRecord* pRecord, std::uint32_t nKeyHash, CreationParameterList** ppList);

// The Frame and Parallel object types.
class CParamObjectTypeInfo : public IObjectTypeInfo {
public:
    std::uint32_t GetBaseTypeCount() override { return 1; }
    std::uint32_t GetBaseTypeHash(std::uint32_t nIndex) override { return nIndex == 0 ? kParamBaseTypeHash : 0; }
    void DestroyInstance(CTask* pTask, CFrameworkContext* pContext, ObjectRecord* pRecord) override;
    bool QueryTypeFlag() override { return false; }
    bool BuildStep(CTask*, CFrameworkContext*, ObjectRecord*, std::uint32_t&, bool&) override { return true; }
};

class CFrameTypeInfo final : public CParamObjectTypeInfo {
public:
    std::uint32_t EnumerateProperties(PropertyDescriptor* pOut, std::uint32_t nCount, std::uint32_t nFirst) override;
    std::string& GetTypeName(std::string& out) override;
    std::uint32_t GetTypeHash() override { return kFrameTypeHash; }
    bool CreateInstance(CTask* pTask, CFrameworkContext* pContext, ObjectRecord* pRecord,
                        const CreationParameterList* pParams) override;
    std::uint32_t EnumerateInstanceProperties(ParameterDescriptor* pOut, std::uint32_t nCount,
                                              std::uint32_t nFirst) override;
    bool ExportParameters(void* pUnused, ObjectRecord* pRecord, std::uint32_t nKeyHash,
                          CreationParameterList** ppList) override;
};

class CParallelTypeInfo final : public CParamObjectTypeInfo {
public:
    std::uint32_t EnumerateProperties(PropertyDescriptor* pOut, std::uint32_t nCount, std::uint32_t nFirst) override;
    std::string& GetTypeName(std::string& out) override;
    std::uint32_t GetTypeHash() override { return kParallelTypeHash; }
    bool CreateInstance(CTask* pTask, CFrameworkContext* pContext, ObjectRecord* pRecord,
                        const CreationParameterList* pParams) override;
    std::uint32_t EnumerateInstanceProperties(ParameterDescriptor* pOut, std::uint32_t nCount,
                                              std::uint32_t nFirst) override;
    bool ExportParameters(void* pUnused, ObjectRecord* pRecord, std::uint32_t nKeyHash,
                          CreationParameterList** ppList) override;
};

// The data of a map resource as the binary-file resource type keeps it:
// the bytes and their count.
struct C2DMapResourceData {
    const std::uint8_t* m_pBytes = nullptr;
    std::uint64_t m_nBytes = 0;
};

// Reads "CellNum", "CellUnitSize", "LeftTop" and "VEXA2DMapResourceHash"
// over the defaults, takes one use of the named map resource (kept in the
// record's dependency list), allocates the cells and copies "XPoints" and
// "ZPoints"; build stage 0 is left to do. False, with no instance and no
// use held, when the resource is not in the table, a key list goes down or
// memory runs out.
bool Create2DMapInstance(CFrameworkContext* pContext, ObjectRecord* pRecord, const CreationParameterList* pParams);
// Stage 0: waits for the map resource (false while it is not loaded), then
// copies its bytes into the cells. Without a resource the stage is done at
// once. Data that is missing or not exactly rows * columns bytes sets
// bFailed.
bool Build2DMapCells(CFrameworkContext* pContext, ObjectRecord* pRecord, std::uint32_t& nStage, bool& bFailed);
void Destroy2DMapInstance(CFrameworkContext* pContext, ObjectRecord* pRecord);

// The 2D object type.
class C2DMapTypeInfo final : public IObjectTypeInfo {
public:
    std::uint32_t EnumerateProperties(PropertyDescriptor* pOut, std::uint32_t nCount, std::uint32_t nFirst) override;
    std::string& GetTypeName(std::string& out) override { return out = "2D"; }
    std::uint32_t GetTypeHash() override { return k2DMapTypeHash; }
    std::uint32_t GetBaseTypeCount() override { return 1; }
    std::uint32_t GetBaseTypeHash(std::uint32_t nIndex) override { return nIndex == 0 ? kMapBaseTypeHash : 0; }
    bool CreateInstance(CTask*, CFrameworkContext* pContext, ObjectRecord* pRecord,
                        const CreationParameterList* pParams) override
    {
        return Create2DMapInstance(pContext, pRecord, pParams);
    }
    void DestroyInstance(CTask*, CFrameworkContext* pContext, ObjectRecord* pRecord) override
    {
        Destroy2DMapInstance(pContext, pRecord);
    }
    bool QueryTypeFlag() override { return false; }
    std::uint32_t EnumerateInstanceProperties(ParameterDescriptor*, std::uint32_t, std::uint32_t) override
    {
        return 0;
    }
    bool BuildStep(CTask*, CFrameworkContext* pContext, ObjectRecord* pRecord, std::uint32_t& nStage,
                   bool& bFailed) override
    {
        return Build2DMapCells(pContext, pRecord, nStage, bFailed);
    }
    bool ExportParameters(void*, ObjectRecord*, std::uint32_t, CreationParameterList**) override { return false; }
};

// The process-wide type infos of the three types.
CFrameTypeInfo* GetFrameObjectTypeInfo();
CParallelTypeInfo* GetParallelObjectTypeInfo();
C2DMapTypeInfo* Get2DMapObjectTypeInfo();

} // namespace pelk
