#include "engine/framework/ClockObjects.h"

#include "engine/framework/FrameworkContext.h"
#include "engine/framework/ObjectRecord.h"
#include "engine/framework/ParameterValues.h"
#include "engine/framework/ResourceTable.h"
#include "engine/framework/Tasks.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <new>

namespace pelk {

namespace {

constexpr vexa::SAllocationTag kClockObjectTag{0x3069, 0, 0};

constexpr PropertyDescriptor kFrameProperties[] = {
    {0x05000001u, kFramePerSecondHash, "FramePerSecond", ""},
};
constexpr PropertyDescriptor kParallelProperties[] = {
    {0x05000001u, kParallelUnitNumHash, "ParallelUnitNum", ""},
};
constexpr PropertyDescriptor k2DMapProperties[] = {
    {0x05000002u, kCellNumHash, "CellNum", ""},
    {0x05000002u, kCellUnitSizeHash, "CellUnitSize", ""},
    {0x08000002u, kLeftTopHash, "LeftTop", ""},
    {0x05000001u, k2DMapResourceHashHash, "VEXA2DMapResourceHash", ""},
    {0x08000000u, kXPointsHash, "XPoints", ""},
    {0x08000000u, kZPointsHash, "ZPoints", ""},
};
// Stages 1-7: the 2D type's one build stage is left to do at creation.
constexpr std::uint32_t kStagesAfterFirst = 0x0fe00000u;
const ParameterDescriptor kFrameInstanceProperties[] = {
    {0x85000001u, kFramePerSecondHash, "FramePerSecond", offsetof(CFrameClock, m_nFramePerSecond)},
    {0x87000003u, kClockCountHash, "ClockCount", offsetof(CFrameClock, m_anClockCount)},
    {0x88000003u, kDeltaTimeHash, "DeltaTime", offsetof(CFrameClock, m_afDeltaTime)},
    {0x88000003u, kDeltaTimeRealHash, "DeltaTimeReal", offsetof(CFrameClock, m_afDeltaTimeReal)},
};
const ParameterDescriptor kParallelInstanceProperties[] = {
    {0x85000001u, kParallelUnitNumHash, "ParallelUnitNum", 0},
};

template <class T, std::size_t N>
std::uint32_t CopyRange(const T (&table)[N], T* pOut, std::uint32_t nCount, std::uint32_t nFirst)
{
    std::uint32_t nWritten = 0;
    for (std::uint32_t i = nFirst; i < N && nWritten < nCount; ++i)
        pOut[nWritten++] = table[i];
    return nWritten;
}

// Creates a zeroed parameter instance and reads its one unsigned 32-bit
// creation property into the field pickValue names; every build stage is
// done at once.
template <class TInstance>
bool CreateParamInstance(ITypeInfo* pType, CFrameworkContext* pContext, ObjectRecord* pRecord,
                         const CreationParameterList* pParams, std::uint32_t* (*pickValue)(TInstance*))
{
    vexa::IMemoryAllocator* const pAllocator = pContext->GetAllocatorA();
    void* const pMemory = pAllocator != nullptr ? pAllocator->Allocate(sizeof(TInstance), &kClockObjectTag) : nullptr;
    if (pMemory == nullptr) {
        pRecord->m_pInstance = nullptr;
        ReleaseResourceReferenceList(RecordDependencies(pRecord), pContext);
        return false;
    }
    std::memset(pMemory, 0, sizeof(TInstance));
    auto* const pInstance = static_cast<TInstance*>(pMemory);
    if (pParams != nullptr) {
        void* const destinations[] = {pickValue(pInstance)};
        const std::uint32_t sizes[] = {4};
        ReadPropertyValues(pType, destinations, sizes, 1, *pParams);
    }
    pRecord->m_pInstance = pInstance;
    pRecord->m_nStateWord.fetch_or(kBuildStagesMask);
    return true;
}

// Writes the live value of an unsigned 32-bit property into the list's
// parameter of the same hash and type; false for any other hash, for a
// record without property table and for a list without that parameter.
bool ExportUInt32Property(ObjectRecord* pRecord, std::uint32_t nKeyHash, std::uint32_t nPropertyHash,
                          CreationParameterList** ppList)
{
    if (nKeyHash != nPropertyHash || pRecord == nullptr || pRecord->m_pPropertyTable == nullptr || ppList == nullptr ||
        *ppList == nullptr)
        return false;
    ParameterDescriptor** const ppEntry = FindEntryByKey(*pRecord->m_pPropertyTable, nKeyHash);
    if (ppEntry == nullptr || *ppEntry == nullptr)
        return false;
    const ParameterDescriptor& descriptor = **ppEntry;
    const auto* const pBase = (descriptor.m_nFlags & kParameterInRecord) != 0
                                  ? reinterpret_cast<const std::uint8_t*>(pRecord)
                                  : static_cast<const std::uint8_t*>(pRecord->m_pInstance);
    if (pBase == nullptr)
        return false;
    std::uint32_t nValue = 0;
    std::memcpy(&nValue, pBase + descriptor.m_nOffset, sizeof nValue);
    const CreationParameter* const pParameter = FindCreationParameter(**ppList, nKeyHash, kValueUInt32);
    if (pParameter == nullptr || pParameter->m_pValue == nullptr)
        return false;
    // The list's values belong to whoever built it for this export.
    std::memcpy(const_cast<void*>(pParameter->m_pValue), &nValue, sizeof nValue);
    return true;
}

} // namespace

void AdvanceFrameClock(CFrameClock& clock, std::int64_t nFrequency, const std::function<std::uint64_t()>& readCounter,
                       const float* pfImposedStep, bool bFixedStep, CTask* pTask)
{
    const std::uint32_t nFps = std::max<std::uint32_t>(clock.m_nFramePerSecond, 1);
    const std::uint64_t nFrequencyTicks = nFrequency > 0 ? static_cast<std::uint64_t>(nFrequency) : 1;
    const std::uint64_t nInterval = nFrequencyTicks / nFps;
    for (int i = 2; i > 0; --i) {
        clock.m_anClockCount[i] = clock.m_anClockCount[i - 1];
        clock.m_afDeltaTime[i] = clock.m_afDeltaTime[i - 1];
        clock.m_afDeltaTimeReal[i] = clock.m_afDeltaTimeReal[i - 1];
    }
    const std::uint64_t nPrevious = clock.m_anClockCount[1];
    const std::uint64_t nArrival = readCounter();
    std::uint64_t nNow = nArrival;
    // Only a counter that went back behind the last start skips the wait: a
    // coarse counter (milliseconds) reads the last start's tick again when
    // a frame's work took less than a tick, and that frame must be paced
    // too, or every other frame would run unpaced.
    while (nNow >= nPrevious && nNow - nPrevious < nInterval) {
        RunPendingTaskOrYield(pTask);
        nNow = readCounter();
    }
    const double dFrequency = static_cast<double>(nFrequencyTicks);
    clock.m_anClockCount[0] = nNow;
    clock.m_afDeltaTimeReal[0] = static_cast<float>(static_cast<double>(nArrival - nPrevious) / dFrequency);
    if (pfImposedStep != nullptr)
        clock.m_afDeltaTime[0] = *pfImposedStep;
    else if (bFixedStep)
        clock.m_afDeltaTime[0] = 1.0f / static_cast<float>(nFps);
    else
        clock.m_afDeltaTime[0] = static_cast<float>(static_cast<double>(nNow - nPrevious) / dFrequency);
}

std::uint8_t SampleByteGrid(C2DMapGrid& grid, float fX, float fZ)
{
    if (grid.m_pCells == nullptr || grid.m_nColumns == 0 || grid.m_nRows == 0)
        return 0;
    auto cellOf = [](float fOffset, std::uint32_t nUnit, std::uint32_t nCount) {
        // Truncate first, then divide as signed integers; a point far off
        // the grid saturates instead of overflowing.
        const float fLimit = static_cast<float>(std::numeric_limits<std::int32_t>::max() / 2);
        const auto nOffset = static_cast<std::int64_t>(std::clamp(fOffset, -fLimit, fLimit));
        const std::int64_t nCell = nUnit != 0 ? nOffset / static_cast<std::int64_t>(nUnit) : 0;
        const std::int64_t nLast = static_cast<std::int64_t>(nCount) - 1;
        if (nCell >= nLast)
            return nLast;
        return nCell <= 0 ? std::int64_t{0} : nCell;
    };
    const std::int64_t nColumn = cellOf(fX - grid.m_afOrigin[0], grid.m_nCellWidth, grid.m_nColumns);
    const std::int64_t nRow = cellOf(fZ - grid.m_afOrigin[1], grid.m_nCellDepth, grid.m_nRows);
    AcquireSpinLock(grid.m_lock);
    const std::uint8_t nValue = grid.m_pCells[nRow * grid.m_nColumns + nColumn];
    ReleaseSpinLock(grid.m_lock);
    return nValue;
}

std::int32_t FindCyclicKeySegment(const C2DMapGrid& grid, float fT, float fLow, float fHigh, std::uint32_t nFirst,
                                  std::uint32_t nCount, float& fFraction)
{
    if (grid.m_pKeys == nullptr || nCount == 0 ||
        static_cast<std::uint64_t>(nFirst) + nCount > static_cast<std::uint64_t>(grid.m_nXKeyCount) + grid.m_nZKeyCount)
        return -1;
    const float* const pKeys = grid.m_pKeys + nFirst;
    const float fPeriod = fHigh - fLow;
    float fPrevious = pKeys[nCount - 1] - fPeriod;
    for (std::uint32_t i = 0; i < nCount; ++i) {
        if (pKeys[i] > fT) {
            fFraction = pKeys[i] == fPrevious ? 1.0f : (fT - fPrevious) / (pKeys[i] - fPrevious);
            return static_cast<std::int32_t>(i);
        }
        fPrevious = pKeys[i];
    }
    const float fNext = pKeys[0] + fPeriod;
    fFraction = fNext == fPrevious ? 1.0f : (fT - fPrevious) / (fNext - fPrevious);
    return 0;
}

bool Create2DMapGrid(C2DMapGrid& grid, vexa::IMemoryAllocator* pAllocator, const float* pXKeys, std::uint32_t nXKeys,
                     const float* pZKeys, std::uint32_t nZKeys)
{
    auto nonDecreasing = [](const float* pKeys, std::uint32_t nCount) {
        float fPrevious = std::numeric_limits<float>::lowest();
        for (std::uint32_t i = 0; i < nCount; ++i) {
            if (pKeys[i] < fPrevious)
                return false;
            fPrevious = pKeys[i];
        }
        return true;
    };
    if (pAllocator == nullptr || !nonDecreasing(pXKeys, nXKeys) || !nonDecreasing(pZKeys, nZKeys))
        return false;
    const std::size_t nCells = static_cast<std::size_t>(grid.m_nColumns) * grid.m_nRows;
    std::uint8_t* const pCells =
        nCells != 0 ? static_cast<std::uint8_t*>(pAllocator->Allocate(nCells, &kClockObjectTag)) : nullptr;
    if (nCells != 0 && pCells == nullptr)
        return false;
    const std::size_t nKeys = static_cast<std::size_t>(nXKeys) + nZKeys;
    float* const pKeys = nKeys != 0 ? static_cast<float*>(pAllocator->Allocate(nKeys * sizeof(float), &kClockObjectTag))
                                    : nullptr;
    if (nKeys != 0 && pKeys == nullptr) {
        if (pCells != nullptr)
            pAllocator->Free(pCells);
        return false;
    }
    if (nXKeys != 0)
        std::memcpy(pKeys, pXKeys, nXKeys * sizeof(float));
    if (nZKeys != 0)
        std::memcpy(pKeys + nXKeys, pZKeys, nZKeys * sizeof(float));
    grid.m_pCells = pCells;
    grid.m_pKeys = pKeys;
    grid.m_nXKeyCount = nXKeys;
    grid.m_nZKeyCount = nZKeys;
    InitSpinLock(grid.m_lock);
    return true;
}

void Destroy2DMapGrid(C2DMapGrid& grid, vexa::IMemoryAllocator* pAllocator)
{
    if (grid.m_pCells != nullptr)
        pAllocator->Free(grid.m_pCells);
    if (grid.m_pKeys != nullptr)
        pAllocator->Free(grid.m_pKeys);
    grid.m_pCells = nullptr;
    grid.m_pKeys = nullptr;
    grid.m_nXKeyCount = 0;
    grid.m_nZKeyCount = 0;
}

bool Fill2DMapCells(C2DMapGrid& grid, const std::uint8_t* pData, std::size_t nBytes)
{
    const std::size_t nCells = static_cast<std::size_t>(grid.m_nColumns) * grid.m_nRows;
    if (pData == nullptr || nBytes != nCells || (nCells != 0 && grid.m_pCells == nullptr))
        return false;
    if (nCells != 0)
        std::memcpy(grid.m_pCells, pData, nCells);
    return true;
}

void CParamObjectTypeInfo::DestroyInstance(CTask*, CFrameworkContext* pContext, ObjectRecord* pRecord)
{
    if (pRecord->m_pInstance != nullptr && pContext->GetAllocatorA() != nullptr)
        pContext->GetAllocatorA()->Free(pRecord->m_pInstance);
    pRecord->m_pInstance = nullptr;
    ReleaseResourceReferenceList(RecordDependencies(pRecord), pContext);
}

std::uint32_t CFrameTypeInfo::EnumerateProperties(PropertyDescriptor* pOut, std::uint32_t nCount, std::uint32_t nFirst)
{
    return CopyRange(kFrameProperties, pOut, nCount, nFirst);
}

std::string& CFrameTypeInfo::GetTypeName(std::string& out)
{
    return out = "Frame";
}

bool CreateFrameInstance(CFrameworkContext* pContext, ObjectRecord* pRecord, const CreationParameterList* pParams)
{
    return CreateParamInstance<CFrameClock>(GetFrameObjectTypeInfo(), pContext, pRecord, pParams,
                                            [](CFrameClock* p) { return &p->m_nFramePerSecond; });
}

bool CreateParallelInstance(CFrameworkContext* pContext, ObjectRecord* pRecord, const CreationParameterList* pParams)
{
    return CreateParamInstance<CParallelParam>(GetParallelObjectTypeInfo(), pContext, pRecord, pParams,
                                               [](CParallelParam* p) { return &p->m_nParallelUnitNum; });
}

bool ExportFramePerSecond(ObjectRecord* pRecord, std::uint32_t nKeyHash, CreationParameterList** ppList)
{
    return ExportUInt32Property(pRecord, nKeyHash, kFramePerSecondHash, ppList);
}

bool ExportParallelUnitNum(ObjectRecord* pRecord, std::uint32_t nKeyHash, CreationParameterList** ppList)
{
    return ExportUInt32Property(pRecord, nKeyHash, kParallelUnitNumHash, ppList);
}

bool CFrameTypeInfo::CreateInstance(CTask*, CFrameworkContext* pContext, ObjectRecord* pRecord,
                                    const CreationParameterList* pParams)
{
    return CreateFrameInstance(pContext, pRecord, pParams);
}

std::uint32_t CFrameTypeInfo::EnumerateInstanceProperties(ParameterDescriptor* pOut, std::uint32_t nCount,
                                                          std::uint32_t nFirst)
{
    return CopyRange(kFrameInstanceProperties, pOut, nCount, nFirst);
}

bool CFrameTypeInfo::ExportParameters(void*, ObjectRecord* pRecord, std::uint32_t nKeyHash,
                                      CreationParameterList** ppList)
{
    return ExportFramePerSecond(pRecord, nKeyHash, ppList);
}

std::uint32_t CParallelTypeInfo::EnumerateProperties(PropertyDescriptor* pOut, std::uint32_t nCount,
                                                     std::uint32_t nFirst)
{
    return CopyRange(kParallelProperties, pOut, nCount, nFirst);
}

std::string& CParallelTypeInfo::GetTypeName(std::string& out)
{
    return out = "Parallel";
}

bool CParallelTypeInfo::CreateInstance(CTask*, CFrameworkContext* pContext, ObjectRecord* pRecord,
                                       const CreationParameterList* pParams)
{
    return CreateParallelInstance(pContext, pRecord, pParams);
}

std::uint32_t CParallelTypeInfo::EnumerateInstanceProperties(ParameterDescriptor* pOut, std::uint32_t nCount,
                                                             std::uint32_t nFirst)
{
    return CopyRange(kParallelInstanceProperties, pOut, nCount, nFirst);
}

bool CParallelTypeInfo::ExportParameters(void*, ObjectRecord* pRecord, std::uint32_t nKeyHash,
                                         CreationParameterList** ppList)
{
    return ExportParallelUnitNum(pRecord, nKeyHash, ppList);
}

namespace {

// The float keys of one list parameter (value type 8, any count).
const float* FindKeyList(const CreationParameterList* pParams, std::uint32_t nHash, std::uint32_t& nCount)
{
    const CreationParameter* const pParameter =
        pParams != nullptr ? FindCreationParameter(*pParams, nHash, kValueFloat) : nullptr;
    nCount = pParameter != nullptr && pParameter->m_pValue != nullptr ? GetElementCount(pParameter->m_nFlags) : 0;
    return nCount != 0 ? static_cast<const float*>(pParameter->m_pValue) : nullptr;
}

} // namespace

bool Create2DMapInstance(CFrameworkContext* pContext, ObjectRecord* pRecord, const CreationParameterList* pParams)
{
    auto fail = [&] {
        pRecord->m_pInstance = nullptr;
        ReleaseResourceReferenceList(RecordDependencies(pRecord), pContext);
        return false;
    };
    vexa::IMemoryAllocator* const pAllocator = pContext->GetAllocatorA();
    void* const pMemory = pAllocator != nullptr ? pAllocator->Allocate(sizeof(C2DMapGrid), &kClockObjectTag) : nullptr;
    if (pMemory == nullptr)
        return fail();
    auto* const pGrid = new (pMemory) C2DMapGrid{};
    std::uint32_t nResourceHash = 0;
    if (pParams != nullptr) {
        void* const destinations[] = {&pGrid->m_nColumns, &pGrid->m_nCellWidth, pGrid->m_afOrigin, &nResourceHash};
        const std::uint32_t sizes[] = {8, 8, 8, 4};
        ReadPropertyValues(Get2DMapObjectTypeInfo(), destinations, sizes, 4, *pParams);
    }
    auto discardGrid = [&] {
        pGrid->~C2DMapGrid();
        pAllocator->Free(pMemory);
    };
    ResourceSlot* pSlot = nullptr;
    if (nResourceHash != 0) {
        pSlot = FindResourceSlot(pContext->Resources(), nResourceHash);
        if (pSlot == nullptr) {
            discardGrid();
            return fail();
        }
        AddResourceReference(pSlot, pContext);
    }
    std::uint32_t nXKeys = 0;
    std::uint32_t nZKeys = 0;
    const float* const pXKeys = FindKeyList(pParams, kXPointsHash, nXKeys);
    const float* const pZKeys = FindKeyList(pParams, kZPointsHash, nZKeys);
    bool bMade = Create2DMapGrid(*pGrid, pAllocator, pXKeys, nXKeys, pZKeys, nZKeys);
    // A list that cannot take the slot would lose its use: fail instead.
    if (bMade && pSlot != nullptr && !AppendDependencies(RecordDependencies(pRecord), pContext, &pSlot, 1)) {
        Destroy2DMapGrid(*pGrid, pAllocator);
        bMade = false;
    }
    if (!bMade) {
        discardGrid();
        if (pSlot != nullptr)
            ReleaseResourceReference(pSlot, pContext);
        return fail();
    }
    pRecord->m_pInstance = pGrid;
    pRecord->m_nStateWord.fetch_or(kStagesAfterFirst);
    return true;
}

bool Build2DMapCells(CFrameworkContext* pContext, ObjectRecord* pRecord, std::uint32_t& nStage, bool& bFailed)
{
    auto* const pGrid = static_cast<C2DMapGrid*>(pRecord->m_pInstance);
    if (pGrid == nullptr) {
        bFailed = true;
        return true;
    }
    const DependencyList dependencies = RecordDependencies(pRecord);
    if (!AreDependenciesReady(dependencies, pContext))
        return false;
    if (ResourceSlot* const pSlot = GetFirstDependency(dependencies)) {
        const auto* const pData = static_cast<const C2DMapResourceData*>(GetResourceData(pSlot, pContext));
        if (pData == nullptr || pData->m_nBytes > std::numeric_limits<std::size_t>::max() ||
            !Fill2DMapCells(*pGrid, pData->m_pBytes, static_cast<std::size_t>(pData->m_nBytes))) {
            bFailed = true;
            return false;
        }
    }
    nStage = 1;
    return true;
}

void Destroy2DMapInstance(CFrameworkContext* pContext, ObjectRecord* pRecord)
{
    if (auto* const pGrid = static_cast<C2DMapGrid*>(pRecord->m_pInstance)) {
        vexa::IMemoryAllocator* const pAllocator = pContext->GetAllocatorA();
        Destroy2DMapGrid(*pGrid, pAllocator);
        pGrid->~C2DMapGrid();
        pAllocator->Free(pGrid);
    }
    pRecord->m_pInstance = nullptr;
    ReleaseResourceReferenceList(RecordDependencies(pRecord), pContext);
}

std::uint32_t C2DMapTypeInfo::EnumerateProperties(PropertyDescriptor* pOut, std::uint32_t nCount,
                                                  std::uint32_t nFirst)
{
    return CopyRange(k2DMapProperties, pOut, nCount, nFirst);
}

CFrameTypeInfo* GetFrameObjectTypeInfo()
{
    static CFrameTypeInfo s_info;
    return &s_info;
}

CParallelTypeInfo* GetParallelObjectTypeInfo()
{
    static CParallelTypeInfo s_info;
    return &s_info;
}

C2DMapTypeInfo* Get2DMapObjectTypeInfo()
{
    static C2DMapTypeInfo s_info;
    return &s_info;
}

} // namespace pelk
