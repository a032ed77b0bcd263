#include "game/rules/orders/CmdActionRegistry.h"

#include "game/data/archive/WorldData.h"
#include "game/data/world/GorvData.h"
#include "game/data/world/RuleHooks.h"
#include "game/rules/orders/CmdActionKinds.h"
#include "game/services/archive/ArchiveStream.h"
#include "game/services/baselib/GameAllocation.h"

#include <vector>

namespace {

// The smallest stored action: its i32 kind.
constexpr std::uint32_t kMinStoredActionBytes = 4;

void TellMapActionIsGone(const CCmdAction& action)
{
    GetRulePresentation().RemoveCmdActionMarker(action.GetId());
}

} // namespace

CCmdActionRegistry::CCmdActionRegistry()
{
    m_freeLinks[0] = kEndOfChain;
    for (int i = 1; i < kCapacity; ++i) m_freeLinks[static_cast<std::size_t>(i)] = static_cast<std::uint16_t>(i - 1);
    m_nFreeHead = kCapacity - 1;
}

CCmdActionRegistry::~CCmdActionRegistry()
{
    Clear();
}

bool CCmdActionRegistry::Register(CCmdAction* pAction)
{
    if (!pAction || m_nFreeHead >= kCapacity) return false;
    if (!m_active.AppendToSharedList(pAction)) return false;
    const std::uint16_t nId = m_nFreeHead;
    m_nFreeHead = m_freeLinks[nId];
    m_idMap[nId] = pAction;
    pAction->SetId(nId);
    return true;
}

void CCmdActionRegistry::Retire(CCmdAction* pAction)
{
    if (!pAction) return;
    m_retired.AppendToSharedList(pAction);
    m_active.Remove(pAction);
}

void CCmdActionRegistry::RunDailyStep()
{
    m_pCurrent = nullptr;
    const CGorvData* const pRoot = GetGorvData();
    const CWorldData* const pWorld = pRoot ? pRoot->GetWorldState() : nullptr;
    if (!pWorld) return;
    const int nHour = pWorld->GetCurrentDate().m_nHour;
    if (nHour != kFirstRunHour && nHour != kSecondRunHour) return;
    // The next action is looked up after each run, so that actions
    // registered by a run are met only when their id lies after it, and
    // the walk never holds a position the run may have changed.
    for (auto it = m_idMap.begin(); it != m_idMap.end(); it = m_idMap.upper_bound(it->first)) {
        CCmdAction* const pAction = it->second;
        // An action that another one finished earlier in this walk (or
        // since the last sweep) has ended: its step must not act again.
        if (pAction->GetFinishedFlag() != 0) continue;
        m_pCurrent = pAction;
        pAction->RunDay();
    }
    m_pCurrent = nullptr;
    Sweep();
}

void CCmdActionRegistry::Sweep()
{
    // An action deleted here may not finish another; the list is taken
    // whole first all the same, so that nothing added meanwhile is lost.
    std::vector<CCmdAction*> retired(m_retired.begin(), m_retired.end());
    m_retired.ClearSharedList();
    for (CCmdAction* const pAction : retired) {
        const std::int32_t nId = pAction->GetId();
        const auto it = m_idMap.find(nId);
        if (it != m_idMap.end() && it->second == pAction) m_idMap.erase(it);
        if (nId >= 0 && nId < kCapacity) {
            m_freeLinks[static_cast<std::size_t>(nId)] = m_nFreeHead;
            m_nFreeHead = static_cast<std::uint16_t>(nId);
        }
        TellMapActionIsGone(*pAction);
        GameDelete(pAction);
    }
}

void CCmdActionRegistry::AfterLoad()
{
    for (const auto& entry : m_idMap) entry.second->AfterLoad();
    for (CCmdAction* const pAction : m_retired) pAction->AfterLoad();
}

void CCmdActionRegistry::Clear()
{
    for (qlib::ptr_list<CCmdAction*>* const pList : {&m_active, &m_retired}) {
        for (CCmdAction* const pAction : *pList) {
            TellMapActionIsGone(*pAction);
            GameDelete(pAction);
        }
        pList->ClearSharedList();
    }
    m_idMap.clear();
    m_pCurrent = nullptr;
}

CCmdAction* CCmdActionRegistry::Find(std::int32_t nId) const
{
    const auto it = m_idMap.find(nId);
    return it != m_idMap.end() ? it->second : nullptr;
}

int CCmdActionRegistry::GetFreeLink(int nId) const
{
    return nId >= 0 && nId < kCapacity ? m_freeLinks[static_cast<std::size_t>(nId)] : kEndOfChain;
}

// Registry block:
//   1302 x u16 free links, u16 free head,
//   u32 active count, then per action its i32 kind and its state record,
//   u32 retired count, the same,
//   i32 end marker 0xCA1420.
// A loaded block is checked where the stored form could hand out an id
// twice or lose an action: every id must lie in 0..1301 and be held once,
// and a free chain that does not list exactly the unused ids is built
// again from them.
bool CCmdActionRegistry::SerializeState(ArchiveStream& stream)
{
    stream.SerializeArray(m_freeLinks); // 1302 x u16
    stream.Serialize(m_nFreeHead);      // u16
    bool bSound = true;
    if (stream.IsReading()) {
        bSound = ReadSection(m_active, stream) && ReadSection(m_retired, stream);
    } else {
        WriteSection(m_active, stream);
        WriteSection(m_retired, stream);
    }
    if (bSound) {
        std::int32_t nMarker = kEndMarker;
        stream.Serialize(nMarker);
        bSound = nMarker == kEndMarker;
    }
    if (stream.IsReading()) RebuildFreeChain();
    return bSound && stream.GetErrorCount() == 0;
}

void CCmdActionRegistry::WriteSection(const qlib::ptr_list<CCmdAction*>& list, ArchiveStream& stream)
{
    std::uint32_t nCount = static_cast<std::uint32_t>(list.Size());
    stream.Serialize(nCount);
    for (CCmdAction* const pAction : list) {
        std::int32_t nKind = pAction->GetKind();
        stream.Serialize(nKind);
        pAction->SerializeState(stream);
    }
}

bool CCmdActionRegistry::ReadSection(qlib::ptr_list<CCmdAction*>& list, ArchiveStream& stream)
{
    std::uint32_t nCount = 0;
    stream.Serialize(nCount);
    if (stream.GetErrorCount() != 0) return false;
    if (nCount > static_cast<std::uint32_t>(kCapacity) || nCount > stream.GetRemaining() / kMinStoredActionBytes) {
        stream.CountError();
        return false;
    }
    for (std::uint32_t i = 0; i < nCount; ++i) {
        std::int32_t nKind = 0;
        stream.Serialize(nKind);
        CCmdAction* const pAction = stream.GetErrorCount() == 0 ? CreateCmdAction(nKind) : nullptr;
        if (!pAction) {
            // A kind that cannot be rebuilt leaves its record unread (its
            // length is not stored), and nothing after it can be found.
            stream.CountError();
            return false;
        }
        // A record read only in part, an id outside the registry or one
        // already held is not kept; the actions before it are.
        const bool bRead = pAction->SerializeState(stream);
        const std::int32_t nId = pAction->GetId();
        if (!bRead || nId < 0 || nId >= kCapacity || m_idMap.count(nId) != 0 || !list.AppendToSharedList(pAction)) {
            GameDelete(pAction);
            stream.CountError();
            return false;
        }
        m_idMap[nId] = pAction;
    }
    return true;
}

void CCmdActionRegistry::RebuildFreeChain()
{
    std::array<bool, kCapacity> used{};
    for (const auto& entry : m_idMap) used[static_cast<std::size_t>(entry.first)] = true;
    int nUnused = 0;
    for (const bool bUsed : used) nUnused += bUsed ? 0 : 1;
    // The stored chain stays when it lists every unused id once and no
    // other.
    std::array<bool, kCapacity> seen{};
    int nListed = 0;
    bool bSound = true;
    for (int nId = m_nFreeHead; nId < kCapacity; nId = m_freeLinks[static_cast<std::size_t>(nId)]) {
        const auto n = static_cast<std::size_t>(nId);
        if (used[n] || seen[n]) {
            bSound = false;
            break;
        }
        seen[n] = true;
        ++nListed;
    }
    if (bSound && nListed == nUnused) return;
    // Highest free id first, as a fresh registry hands them out.
    std::uint16_t nHead = kEndOfChain;
    for (int nId = 0; nId < kCapacity; ++nId) {
        if (used[static_cast<std::size_t>(nId)]) continue;
        m_freeLinks[static_cast<std::size_t>(nId)] = nHead;
        nHead = static_cast<std::uint16_t>(nId);
    }
    m_nFreeHead = nHead;
}

bool SerializeCmdActions(CCmdActionRegistry& registry, ArchiveStream& stream)
{
    return registry.SerializeState(stream);
}

CCmdAction* CreateCmdAction(int nKind)
{
    switch (nKind) {
    case 1:
        return GameNew<CCmdActionMovePerson>();
    case 2:
        return GameNew<CCmdActionEmploy>();
    case 3:
        return GameNew<CCmdActionSearch>();
    case 4:
    case 5:
    case 6:
    case 7:
    case 8:
    case 9:
        return GameNew<CCmdActionDiplomacy>(nKind);
    case 10:
    case 11:
    case 12:
    case 13:
    case 14:
        return GameNew<CCmdActionStrategic>(nKind);
    case CCmdAction::kReturnKind:
        return GameNew<CCmdActionReturn>();
    case 16:
        return GameNew<CCmdActionDisappear>();
    default:
        return nullptr;
    }
}

CCmdAction* CreateAndRegisterCmdAction(int nKind)
{
    CCmdActionRegistry* const pRegistry = GetOrderRegistry();
    CCmdAction* const pAction = pRegistry ? CreateCmdAction(nKind) : nullptr;
    if (pAction && !pRegistry->Register(pAction)) {
        GameDelete(pAction);
        return nullptr;
    }
    return pAction;
}

CCmdActionRegistry* GetOrderRegistry()
{
    const CGorvData* const pRoot = GetGorvData();
    return pRoot ? pRoot->GetOrderRegistry() : nullptr;
}
