#include "game/ai/BehaviorTreeInstance.h"

#include "game/services/baselib/GameAllocation.h"
#include "host/ByteOrder.h"

#include <array>

namespace {

constexpr std::uint32_t kNodeHeaderBytes = 8;

} // namespace

std::uint32_t BehaviorTreeInstance::GetRuntimeStateSize() const
{
    std::uint32_t nSize = 0;
    for (const NodeState& state : m_nodes)
        nSize += static_cast<std::uint32_t>(state.size()) + kNodeHeaderBytes;
    return nSize;
}

bool BehaviorTreeInstance::LoadRuntimeState(vexa::CMemoryInputStream& input)
{
    if (!HasTree()) return false;
    bool bLoaded = true;
    for (std::size_t i = 0; i < m_nodes.size(); ++i) {
        std::array<std::uint8_t, kNodeHeaderBytes> header{};
        if (input.Read(header.data(), 0, header.size()) != header.size()) return false;
        NodeState& state = m_nodes[i];
        if (host::LoadU32Le(header.data()) != i || host::LoadU32Le(header.data() + 4) != state.size()) return false;
        bLoaded = input.Read(state.data(), 0, state.size()) == state.size() && bLoaded;
    }
    return bLoaded;
}

bool BehaviorTreeInstance::SaveRuntimeState(vexa::CMemoryOutputStream& output) const
{
    if (!HasTree()) return false;
    bool bSaved = true;
    for (std::size_t i = 0; i < m_nodes.size(); ++i) {
        std::array<std::uint8_t, kNodeHeaderBytes> header{};
        host::StoreU32Le(header.data(), static_cast<std::uint32_t>(i));
        host::StoreU32Le(header.data() + 4, static_cast<std::uint32_t>(m_nodes[i].size()));
        bSaved = output.Write(header.data(), 0, header.size()) == header.size() && bSaved;
        bSaved = output.Write(m_nodes[i].data(), 0, m_nodes[i].size()) == m_nodes[i].size() && bSaved;
    }
    return bSaved;
}

BehaviorTreeInstance* CreateBehaviorTreeInstance(const BehaviorTreeRoot* pRoot)
{
    if (!pRoot) return nullptr;
    BehaviorTreeInstance* const pInstance = GameNew<BehaviorTreeInstance>();
    if (!pInstance) return nullptr;
    std::vector<BehaviorTreeInstance::NodeState> states;
    states.reserve(pRoot->m_nodeStateSizes.size());
    for (const std::uint32_t nSize : pRoot->m_nodeStateSizes) states.emplace_back(nSize, std::uint8_t{0});
    pInstance->SetNodeStates(std::move(states));
    return pInstance;
}

void DestroyBehaviorTreeInstance(BehaviorTreeInstance*& pInstance)
{
    GameDelete(pInstance);
    pInstance = nullptr;
}

void ReleaseHeapListEntries(BehaviorTreeInstance* pInstance, int nAgentType)
{
    if (!pInstance) return;
    pInstance->m_nHeapListEntries = 0;
    pInstance->m_nReleasedAgentType = nAgentType;
}
