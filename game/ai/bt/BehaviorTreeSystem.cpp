#include "game/ai/bt/BehaviorTreeSystem.h"

#include "engine/platform/context/EngineContext.h"
#include "engine/platform/context/EngineLock.h"

#include <atomic>
#include <cstdlib>

namespace vexa {

namespace {

std::atomic<bool> g_bBehaviorTreeSystemReady{false};

} // namespace

BehaviorTreeSystem::~BehaviorTreeSystem()
{
    Shutdown();
}

bool BehaviorTreeSystem::Init(const BehaviorTreeSystemSettings& settings)
{
    Shutdown();
    IMemoryAllocator* pAllocator = settings.m_pAllocator;
    if (!pAllocator) {
        const EngineContext* const pContext = GetEngineContext();
        pAllocator = pContext ? pContext->GetAllocator() : nullptr;
    }
    if (!pAllocator) return false;
    m_pAllocator = pAllocator;
    m_pLoadAllocator = settings.m_pLoadAllocator ? settings.m_pLoadAllocator : pAllocator;
    m_pTextAllocator = settings.m_pTextAllocator;

    if (settings.m_pLock) {
        AddRefLocked(settings.m_pLock);
        m_pLock = settings.m_pLock;
    } else {
        m_pLock = CreateLockObject(GetEngineContext());
    }
    if (!m_pLock) {
        Shutdown();
        return false;
    }

    m_pRandom = settings.m_pRandom;
    m_pEvaluateCondition = settings.m_pEvaluateCondition;
    m_pTrace = settings.m_pTrace;

    const bool bDefaultTable = settings.m_nClassCount < 1;
    const int nCount = bDefaultTable ? static_cast<int>(std::size(kDefaultBehaviorTreeClasses))
                                     : (settings.m_nClassCount > kMaxMemoryClassDescs ? kMaxMemoryClassDescs
                                                                                       : settings.m_nClassCount);
    const bool bReady = m_fixedAllocator.Initialize(bDefaultTable ? kDefaultBehaviorTreeClasses : settings.m_classes,
                                                    nCount, pAllocator, bDefaultTable || settings.m_bOverflow);
    m_bSystemLock = false;
    m_bTrace = settings.m_bTrace;
    if (!bReady) Shutdown();
    g_bBehaviorTreeSystemReady.store(bReady, std::memory_order_release);
    return bReady;
}

void BehaviorTreeSystem::Shutdown()
{
    if (m_pLock) ReleaseLocked(m_pLock);
    m_pLock = nullptr;
    m_fixedAllocator.Release();
    m_bSystemLock = false;
    m_pAllocator = nullptr;
    m_pLoadAllocator = nullptr;
    m_pTextAllocator = nullptr;
    m_pRandom = nullptr;
    m_pEvaluateCondition = nullptr;
    m_pTrace = nullptr;
    m_bTrace = false;
    g_bBehaviorTreeSystemReady.store(false, std::memory_order_release);
}

std::uint32_t BehaviorTreeSystem::Random()
{
    return m_pRandom ? m_pRandom(this) : static_cast<std::uint32_t>(std::rand());
}

bool BehaviorTreeSystem::EvaluateCondition(std::int32_t nConditionId, std::uint8_t nNegate,
                                           BehaviorTreeInstance* pInstance, void* pContext,
                                           const std::int32_t* pWords, std::int32_t nWordCount)
{
    return m_pEvaluateCondition && m_pEvaluateCondition(nConditionId, nNegate, pInstance, pContext, pWords, nWordCount);
}

BehaviorTreeSystem& GetBehaviorTreeAllocator()
{
    static BehaviorTreeSystem system;
    return system;
}

bool IsBehaviorTreeSystemReady()
{
    return g_bBehaviorTreeSystemReady.load(std::memory_order_acquire);
}

void* AllocateBehaviorTreeMemory(std::size_t nSize)
{
    return GetBehaviorTreeAllocator().GetFixedAllocator().Allocate(nSize, &kAllocationTagBehaviorTree);
}

void* AllocateBehaviorTreeAligned(std::size_t nSize, std::size_t nAlignment)
{
    return GetBehaviorTreeAllocator().GetFixedAllocator().AllocateAligned(nSize, nAlignment,
                                                                          &kAllocationTagBehaviorTree);
}

void* ReallocateBehaviorTreeMemory(void* pBlock, std::size_t nSize)
{
    return GetBehaviorTreeAllocator().GetFixedAllocator().Reallocate(pBlock, nSize, &kAllocationTagBehaviorTree);
}

void FreeBehaviorTreeMemory(void* pBlock)
{
    GetBehaviorTreeAllocator().GetFixedAllocator().Free(pBlock);
}

} // namespace vexa
