#include "game/app/shell/SequenceCallbacks.h"

#include "engine/framework/FrameworkContext.h"
#include "engine/framework/ObjectNameTree.h"
#include "engine/framework/ObjectRecord.h"
#include "engine/platform/memory/MemoryAllocator.h"
#include "game/services/scene/GameSceneObjects.h"

#include <algorithm>
#include <cstddef>
#include <cstdio>
#include <cstring>
#include <new>
#include <utility>

namespace {

// The used counters and the key or button code each follows.
constexpr std::array<std::pair<std::uint8_t, std::uint8_t>, 12> kCounterCodes = {{
    {0, 21}, {1, 22}, {2, 23}, {3, 24}, {4, 1}, {5, 3}, {6, 2}, {7, 0},
    {20, 3}, {21, 2}, {22, 2}, {23, 0},
}};
constexpr std::uint8_t kDeviceCodeCount = 128;
constexpr std::int32_t kMaxMovieIndex = 20;

// The counter a sequence input code reads; -1 for none.
int CounterOfCode(std::int32_t nCode)
{
    if (nCode >= 100 && nCode <= 103) return nCode - 100;
    if (nCode >= 150 && nCode <= 153) return nCode - 150 + 4;
    if (nCode >= 1000 && nCode <= 1003) return nCode - 1000 + 20;
    return -1;
}

constexpr vexa::SAllocationTag kCommandAllocationTag{48, 0, 0};

// The reference-counted holder a command lives in: this header, then the
// command at the next place its alignment allows; freed through the
// allocator it came from.
struct SCommandHolder {
    std::atomic<std::uint32_t> m_nReferences{1};
    vexa::IMemoryAllocator* m_pAllocator = nullptr;
};
constexpr std::size_t kCommandOffset =
    (sizeof(SCommandHolder) + alignof(CCustomInputCommand) - 1) / alignof(CCustomInputCommand) *
    alignof(CCustomInputCommand);
constexpr std::size_t kHolderAlignment = std::max(alignof(SCommandHolder), alignof(CCustomInputCommand));

SCommandHolder* HolderOf(vexa::seq::ISequenceCommand* pCommand)
{
    auto* const pCustom = static_cast<CCustomInputCommand*>(pCommand);
    return reinterpret_cast<SCommandHolder*>(reinterpret_cast<std::byte*>(pCustom) - kCommandOffset);
}

} // namespace

bool CCustomInputCommand::CheckParameters()
{
    return m_pParameters && m_pParameters->m_nCount == 1 && m_pParameters->m_ppParameters &&
           m_pParameters->m_ppParameters[0];
}

bool CCustomInputCommand::ReadParameters()
{
    if (CheckParameters()) m_pParameters->m_ppParameters[0]->WriteValue(m_nInputCode);
    return true;
}

void CCustomInputCommand::Begin()
{
    m_nState = vexa::seq::kSequenceCommandWaiting;
}

void CCustomInputCommand::Update()
{
    const bool bPressed = m_pOwner && m_pOwner->IsInputActive(m_nInputCode, true);
    m_nState = bPressed ? vexa::seq::kSequenceCommandFinished : vexa::seq::kSequenceCommandWaiting;
}

void ReleaseSequenceCommand(vexa::seq::ISequenceCommand* pCommand)
{
    if (!pCommand) return;
    SCommandHolder* const pHolder = HolderOf(pCommand);
    if (pHolder->m_nReferences.fetch_sub(1, std::memory_order_acq_rel) != 1) return;
    vexa::IMemoryAllocator* const pAllocator = pHolder->m_pAllocator;
    static_cast<CCustomInputCommand*>(pCommand)->~CCustomInputCommand();
    pHolder->~SCommandHolder();
    pAllocator->Free(pHolder);
}

CCustomInputCommand* AllocateCustomInputCommand(vexa::IMemoryAllocator* pAllocator)
{
    if (!pAllocator) return nullptr;
    auto* const pBlock = static_cast<std::byte*>(pAllocator->AllocateAlignedZeroed(
        kCommandOffset + sizeof(CCustomInputCommand), kHolderAlignment, &kCommandAllocationTag));
    if (!pBlock) return nullptr;
    auto* const pHolder = new (pBlock) SCommandHolder;
    pHolder->m_pAllocator = pAllocator;
    return new (pBlock + kCommandOffset) CCustomInputCommand;
}

vexa::seq::ISequenceCommand*
CSequenceEngineCallbackDelegator::CreateCommand(std::uint32_t nId, vexa::IMemoryAllocator* pAllocator)
{
    if (nId != kCustomInputCommandId) return nullptr;
    return AllocateCustomInputCommand(pAllocator);
}

void CSequenceEngineCallbackDelegator::OnFrameBegin(pelk::CTask* pTask, pelk::CFrameworkContext* pContext, float)
{
    pelk::ObjectSlot* const pSlot =
        pContext ? pelk::AcquireObjectByNameHash(pContext, pTask, scenehash::kUserInterfaceManager) : nullptr;
    const pelk::ObjectRecord* const pObject = pSlot ? pelk::GetSlotObject(pSlot) : nullptr;
    UpdateInputCounters(pObject ? vexa::GetFirstInputDevice(pObject->m_pInstance) : nullptr);
    if (pSlot) pelk::ReleaseAcquiredObject(pSlot, pTask, pContext);
}

bool CSequenceEngineCallbackDelegator::QueryInput(pelk::CTask*, pelk::CFrameworkContext*, std::int32_t nCode,
                                                  std::int32_t nExact)
{
    return IsInputActive(nCode, nExact != 0);
}

vexa::seq::ISequenceCommand* CSequenceEngineCallbackDelegator::CreateCommand(pelk::CTask*,
                                                                            pelk::CFrameworkContext* pContext,
                                                                            std::uint32_t nId, std::uint32_t)
{
    return CreateCommand(nId, pContext ? pContext->GetAllocatorA() : nullptr);
}

void CSequenceEngineCallbackDelegator::UpdateInputCounters(const SSequenceInputDevice* pDevice)
{
    if (!pDevice || !pDevice->m_pStates) {
        m_anCounters.fill(0);
        return;
    }
    for (const auto& [nCounter, nCode] : kCounterCodes) {
        std::int16_t& nHold = m_anCounters[nCounter];
        if (pDevice->m_bActive && nCode < kDeviceCodeCount && pDevice->m_pStates[nCode] != 0) {
            if (nHold != kMaxHold) ++nHold;
        } else {
            nHold = 0;
        }
    }
}

bool CSequenceEngineCallbackDelegator::IsInputActive(std::int32_t nCode, bool bExact) const
{
    const int nCounter = CounterOfCode(nCode);
    if (!m_nEnabled || nCounter < 0) return false;
    const std::int16_t nHold = m_anCounters[static_cast<std::size_t>(nCounter)];
    return bExact ? nHold == 1 : nHold > 0;
}

void SetupSequenceStep(ISequenceStepTarget& target, bool bViewFlag)
{
    SSequenceStepSettings settings;
    if (!target.GetStepSettings(settings)) settings = SSequenceStepSettings{};
    settings.m_fStep = 1.0f / 30.0f;
    settings.m_nFlags |= kSequenceStepFlagHalfRate;
    if (bViewFlag)
        settings.m_nMask |= kSequenceStepMaskViewFlag;
    else
        settings.m_nMask &= ~kSequenceStepMaskViewFlag;
    target.SetStepSettings(settings);
}

SMovieSelection& GetMovieSelection()
{
    static SMovieSelection s_selection;
    return s_selection;
}

std::int32_t GetMoviePath(const SMovieSelection& selection, const char* (*pNameOf)(std::int32_t nIndex),
                          char (&path)[1024])
{
    const std::int32_t nIndex = selection.m_nMovieIndex;
    if (nIndex <= 0 || nIndex > kMaxMovieIndex || !pNameOf) return 0;
    const char* const pszName = pNameOf(nIndex);
    if (!pszName) return 0;
    // The movie folder beside the program, with this platform's separator.
    char buffer[1024];
    std::snprintf(buffer, sizeof(buffer), "./0003/%s.%s", pszName, "wmv");
    std::memcpy(path, buffer, sizeof(path));
    return 1;
}
