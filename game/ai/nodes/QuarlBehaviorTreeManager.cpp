#include "game/ai/nodes/QuarlBehaviorTreeManager.h"

#include "engine/platform/streams/MemoryStream.h"
#include "game/ai/bt/BehaviorTreeInstance.h"
#include "game/ai/lists/HeapList.h"
#include "game/ai/nodes/GameNodeClassTable.h"
#include "game/ai/nodes/QuarlLeafNode.h"
#include "game/services/data/DataFiles.h"
#include "host/ByteOrder.h"

#include <algorithm>
#include <array>
#include <cstring>

vexa::CBehaviorTreeNode* CQuarlBehaviorTreeManager::CreateNamedNode(std::uint32_t nTypeHash,
                                                                    const std::int32_t* pWords, std::int32_t nCount,
                                                                    const char* pszLabel)
{
    vexa::CBehaviorTreeNode* const pNode = CreateNode(nTypeHash, pWords, nCount);
    if (pNode && nTypeHash != kLoopListElementNodeHash && pNode->IsLeaf())
        static_cast<CQuarlLeafNode*>(pNode)->SetLabel(pszLabel);
    return pNode;
}

vexa::CBehaviorTreeNode* CQuarlBehaviorTreeManager::CreateNode(std::uint32_t nTypeHash, const std::int32_t* pWords,
                                                               std::int32_t nCount)
{
    const QuarlNodeCreator pCreate = FindCreator(nTypeHash);
    if (!pCreate) return nullptr;
    // Every class may read all 128 words without looking at the count: it
    // gets a block of 128 whose words from the count on are zero, never the
    // words of whatever the caller's buffer held before.
    std::array<std::int32_t, vexa::kMaxBehaviorTreeNodeWords> block{};
    const std::int32_t nKept = pWords ? std::clamp(nCount, 0, vexa::kMaxBehaviorTreeNodeWords) : 0;
    std::copy_n(pWords ? pWords : block.data(), nKept, block.begin());
    vexa::CBehaviorTreeNode* const pNode = pCreate(block.data(), nKept);
    if (pNode) pNode->SetTypeHash(nTypeHash);
    return pNode;
}

void CQuarlBehaviorTreeManager::DestroyNode(vexa::CBehaviorTreeNode** ppNode)
{
    if (!ppNode) return;
    delete *ppNode;
    *ppNode = nullptr;
}

bool CQuarlBehaviorTreeManager::RegisterNodeClass(std::uint32_t nTypeHash, QuarlNodeCreator pCreate)
{
    if (!pCreate) return false;
    for (int i = 0; i < m_nClassCount; ++i) {
        if (m_classes[i].m_nTypeHash != nTypeHash) continue;
        m_classes[i].m_pCreate = pCreate;
        return true;
    }
    if (m_nClassCount == kMaxNodeClasses) return false;
    m_classes[m_nClassCount++] = {nTypeHash, pCreate};
    return true;
}

QuarlNodeCreator CQuarlBehaviorTreeManager::FindCreator(std::uint32_t nTypeHash) const
{
    for (int i = 0; i < m_nClassCount; ++i)
        if (m_classes[i].m_nTypeHash == nTypeHash) return m_classes[i].m_pCreate;
    return nullptr;
}

// Every id of the factory's table, under the creator of its class (the
// pending node for a class not built yet).
void RegisterGameNodeClasses(CQuarlBehaviorTreeManager& manager)
{
    for (const SGameNodeClass& entry : GetGameNodeClasses())
        manager.RegisterNodeClass(entry.m_nTypeId, entry.m_pCreate);
}

namespace {

constexpr std::size_t kTreeFileHeaderBytes = 16;
constexpr std::size_t kVersionOffset = 4;
constexpr std::uint32_t kStampedVersion = 2;

// The agent type of each slot's shared instance, in the order of release;
// the troops slot has none.
struct SSharedSlot {
    int m_nSlot;
    int m_nAgentType;
};
constexpr SSharedSlot kSharedSlots[] = {
    {CQuarlBehaviorTreeManager::kForceTreeSlot, 4},
    {CQuarlBehaviorTreeManager::kDistrictTreeSlot, 3},
    {CQuarlBehaviorTreeManager::kArmyUnitTreeSlot, 1},
};

bool IsSlot(int nSlot)
{
    return nSlot >= 0 && nSlot < CQuarlBehaviorTreeManager::kTreeSlotCount;
}

} // namespace

void CQuarlBehaviorTreeManager::Shutdown()
{
    ReleaseTrees();
    vexa::CBehaviorTreeManager::Shutdown();
}

int CQuarlBehaviorTreeManager::LoadTreeFile(const char* pszPath)
{
    ReleaseTrees();
    std::uint32_t nSize = 0;
    // The whole file lands in the shared scratch buffer; a file larger than
    // the buffer does not load.
    const std::uint8_t* const pImage = LoadFileToScratch(pszPath, &nSize);
    if (!pImage) return 0;
    return LoadTreeImage(pImage, nSize);
}

int CQuarlBehaviorTreeManager::LoadTreeImage(const std::uint8_t* pImage, std::size_t nSize)
{
    ReleaseTrees();
    if (!pImage || nSize < kTreeFileHeaderBytes || std::memcmp(pImage, "QBTP", 4) != 0) return 0;
    const std::uint32_t nVersion = host::LoadU32Le(pImage + kVersionOffset);
    const std::size_t nEntryBytes = nVersion < kStampedVersion ? 8 : 12;
    // The whole directory must lie inside the file.
    if (nSize - kTreeFileDirectoryOffset < nEntryBytes * kTreeSlotCount) return 0;
    m_nFileVersion = nVersion;

    for (int nSlot = 0; nSlot < kTreeSlotCount; ++nSlot) {
        const std::uint8_t* const pEntry =
            pImage + kTreeFileDirectoryOffset + nEntryBytes * static_cast<std::size_t>(nSlot);
        const std::uint32_t nOffset = host::LoadU32Le(pEntry);
        const std::uint32_t nLength = host::LoadU32Le(pEntry + 4);
        m_anStamps[nSlot] = nEntryBytes == 12 ? host::LoadU32Le(pEntry + 8) : 0;
        // An entry whose bytes do not lie inside the file is an empty slot,
        // like one of size 0: nothing is read outside the image.
        if (nLength == 0 || nOffset > nSize || nLength > nSize - nOffset) continue;
        vexa::CMemoryInputStream stream;
        if (!stream.Open(pImage, nOffset, nLength)) continue;
        m_pTrees[nSlot] = LoadBehaviorTree(stream, vexa::kBehaviorTreeContainer);
    }

    for (const SSharedSlot& shared : kSharedSlots)
        if (m_pTrees[shared.m_nSlot])
            m_pSharedInstances[shared.m_nSlot] = vexa::CreateBehaviorTreeInstance(m_pTrees[shared.m_nSlot]);
    return 1;
}

void CQuarlBehaviorTreeManager::ReleaseTrees()
{
    for (const SSharedSlot& shared : kSharedSlots) {
        vexa::BehaviorTreeInstance*& pInstance = m_pSharedInstances[shared.m_nSlot];
        if (!pInstance) continue;
        ReleaseHeapListEntries(*pInstance, shared.m_nAgentType);
        vexa::DestroyBehaviorTreeInstance(m_pTrees[shared.m_nSlot], pInstance);
        pInstance = nullptr;
    }
    for (vexa::CBehaviorTreeRootNode*& pRoot : m_pTrees) {
        if (pRoot) UnloadBehaviorTree(pRoot);
        pRoot = nullptr;
    }
    m_nFileVersion = 0;
    for (std::uint32_t& nStamp : m_anStamps) nStamp = 0;
}

vexa::CBehaviorTreeRootNode* CQuarlBehaviorTreeManager::GetTree(int nSlot) const
{
    return IsSlot(nSlot) ? m_pTrees[nSlot] : nullptr;
}

vexa::BehaviorTreeInstance* CQuarlBehaviorTreeManager::GetSharedInstance(int nSlot) const
{
    return IsSlot(nSlot) ? m_pSharedInstances[nSlot] : nullptr;
}

std::uint32_t CQuarlBehaviorTreeManager::GetTreeStamp(int nSlot) const
{
    return IsSlot(nSlot) ? m_anStamps[nSlot] : 0;
}
