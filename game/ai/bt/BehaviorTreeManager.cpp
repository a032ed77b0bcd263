#include "game/ai/bt/BehaviorTreeManager.h"

#include "engine/platform/context/EngineLock.h"
#include "engine/platform/streams/Stream.h"
#include "game/ai/bt/BehaviorTreeEngineNodes.h"
#include "game/ai/bt/BehaviorTreeInstance.h"
#include "host/ByteOrder.h"

#include <array>
#include <cstring>

namespace vexa {

namespace {

constexpr std::size_t kContainerHeaderBytes = 32;
constexpr std::size_t kSectionCountOffset = 16;
constexpr std::size_t kFormatBlockBytes = 24;
constexpr std::size_t kFormatVersionOffset = 4;
constexpr std::uint32_t kMinimumFormatVersion = 0x30303030; // the word of "0000"
constexpr std::size_t kSectionHeaderBytes = 16;
constexpr std::size_t kTreeHeaderBytes = 20; // the 16-byte header and the node count
constexpr std::size_t kTreeIdOffset = 8;
constexpr std::size_t kNodeCountOffset = 16;
constexpr std::size_t kNodeRecordBytes = 20;

constexpr std::uint32_t kNodeFlagGame = 1;
constexpr std::uint32_t kNodeFlagLabelled = 2;

bool HasMagic(const std::uint8_t* pBytes, const char (&szMagic)[5])
{
    return std::memcmp(pBytes, szMagic, 4) == 0;
}

bool ReadExactly(IInputStream& stream, void* pBuffer, std::uint64_t nCount)
{
    return nCount == 0 || stream.Read(pBuffer, 0, nCount) == nCount;
}

// Holds the system lock for one load or unload.
class CSystemLockGuard : public EngineLockGuard {
public:
    CSystemLockGuard() : EngineLockGuard(GetBehaviorTreeAllocator().GetSystemLock()) {}
};

// The elements of a condition list that the record declares (p3's low byte
// taken as signed; none for 0 and below).
std::int32_t DeclaredConditionCount(const std::int32_t* pWords, std::int32_t nCount)
{
    if (nCount <= 3) return 0;
    const std::int32_t nDeclared = static_cast<std::int8_t>(pWords[3] & 0xff);
    return nDeclared > 0 ? nDeclared : 0;
}

// The roots one container loaded, in the load allocator.
class CLoadedRoots {
public:
    CLoadedRoots() : m_pAllocator(GetBehaviorTreeAllocator().GetLoadAllocator()) {}
    ~CLoadedRoots()
    {
        if (m_ppRoots) m_pAllocator->Free(m_ppRoots);
    }
    CLoadedRoots(const CLoadedRoots&) = delete;
    CLoadedRoots& operator=(const CLoadedRoots&) = delete;

    bool Add(CBehaviorTreeRootNode* pRoot)
    {
        if (!m_pAllocator) return false;
        if (m_nCount == m_nRoom) {
            const std::size_t nRoom = m_nRoom == 0 ? 4 : m_nRoom * 2;
            void* const pGrown =
                m_pAllocator->Reallocate(m_ppRoots, sizeof(CBehaviorTreeRootNode*) * nRoom, &kAllocationTagBehaviorTree);
            if (!pGrown) return false;
            m_ppRoots = static_cast<CBehaviorTreeRootNode**>(pGrown);
            m_nRoom = nRoom;
        }
        m_ppRoots[m_nCount++] = pRoot;
        return true;
    }
    CBehaviorTreeRootNode* Last() const { return m_nCount > 0 ? m_ppRoots[m_nCount - 1] : nullptr; }
    void DropLast()
    {
        if (m_nCount > 0) --m_nCount;
    }

private:
    IMemoryAllocator* const m_pAllocator;
    CBehaviorTreeRootNode** m_ppRoots = nullptr;
    std::size_t m_nCount = 0;
    std::size_t m_nRoom = 0;
};

} // namespace

// ---- Family ----

CBehaviorTreeFamily::~CBehaviorTreeFamily()
{
    FreeBehaviorTreeMemory(m_ppRoots);
}

bool CBehaviorTreeFamily::AddTree(CBehaviorTreeRootNode* pRoot)
{
    if (m_nCount == m_nCapacity) {
        const std::uint64_t nRoom = m_nCapacity == 0 ? kBehaviorTreeFamilyTreeRoom : m_nCapacity * 2;
        void* const pGrown = ReallocateBehaviorTreeMemory(m_ppRoots, sizeof(CBehaviorTreeRootNode*) * nRoom);
        if (!pGrown) return false;
        m_ppRoots = static_cast<CBehaviorTreeRootNode**>(pGrown);
        m_nCapacity = nRoom;
    }
    m_ppRoots[m_nCount++] = pRoot;
    return true;
}

void CBehaviorTreeFamily::RemoveTree(const CBehaviorTreeRootNode* pRoot)
{
    for (std::uint64_t i = 0; i < m_nCount; ++i) {
        if (m_ppRoots[i] != pRoot) continue;
        for (std::uint64_t k = i + 1; k < m_nCount; ++k) m_ppRoots[k - 1] = m_ppRoots[k];
        --m_nCount;
        return;
    }
}

// ---- Manager ----

struct CBehaviorTreeManager::SFamilyList {
    std::uint64_t m_nCount;
    std::uint64_t m_nCapacity;
    CBehaviorTreeFamily** m_ppFamilies;
};

// One node record of the definition being loaded.
struct CBehaviorTreeManager::SLoadRecord {
    CBehaviorTreeNode* m_pNode;
    std::int32_t m_nParent;
    std::int32_t m_nCompositeDepth; // composites from the root down to this node
};

CBehaviorTreeManager::~CBehaviorTreeManager()
{
    if (!m_pFamilies) return;
    for (std::uint64_t i = 0; i < m_pFamilies->m_nCount; ++i) delete m_pFamilies->m_ppFamilies[i];
    if (m_pFamilies->m_ppFamilies) m_pFamilyRoomAllocator->Free(m_pFamilies->m_ppFamilies);
    FreeBehaviorTreeMemory(m_pFamilies);
    m_pFamilies = nullptr;
}

bool CBehaviorTreeManager::Init()
{
    if (m_pFamilies) return true;
    IMemoryAllocator* const pRoomAllocator = GetBehaviorTreeAllocator().GetDefaultAllocator();
    if (!pRoomAllocator) return false;
    auto* const pList = static_cast<SFamilyList*>(AllocateBehaviorTreeMemory(sizeof(SFamilyList)));
    if (!pList) return false;
    void* const pRoom =
        pRoomAllocator->Allocate(sizeof(CBehaviorTreeFamily*) * kBehaviorTreeFamilyRoom, &kAllocationTagBehaviorTree);
    if (!pRoom) {
        FreeBehaviorTreeMemory(pList);
        return false;
    }
    pList->m_nCount = 0;
    pList->m_nCapacity = kBehaviorTreeFamilyRoom;
    pList->m_ppFamilies = static_cast<CBehaviorTreeFamily**>(pRoom);
    m_pFamilies = pList;
    m_pFamilyRoomAllocator = pRoomAllocator;
    return true;
}

void CBehaviorTreeManager::Shutdown()
{
    if (!m_pFamilies) return;
    {
        const CSystemLockGuard guard;
        // Each unload gives up one use; a family goes with its last one.
        while (m_pFamilies->m_nCount > 0) {
            CBehaviorTreeFamily* const pFamily = m_pFamilies->m_ppFamilies[m_pFamilies->m_nCount - 1];
            CBehaviorTreeRootNode* const pRoot = pFamily->GetTree(0);
            if (pRoot) {
                UnloadLocked(pRoot);
            } else {
                RemoveFamily(pFamily);
                delete pFamily;
            }
        }
    }
    m_pFamilyRoomAllocator->Free(m_pFamilies->m_ppFamilies);
    FreeBehaviorTreeMemory(m_pFamilies);
    m_pFamilies = nullptr;
    m_pFamilyRoomAllocator = nullptr;
}

CBehaviorTreeNode* CBehaviorTreeManager::CreateNamedNode(std::uint32_t nTypeHash, const std::int32_t* pWords,
                                                         std::int32_t nCount, const char*)
{
    return CreateNode(nTypeHash, pWords, nCount);
}

std::uint64_t CBehaviorTreeManager::GetFamilyCount() const
{
    return m_pFamilies ? m_pFamilies->m_nCount : 0;
}

std::uint64_t CBehaviorTreeManager::GetFamilyCapacity() const
{
    return m_pFamilies ? m_pFamilies->m_nCapacity : 0;
}

const CBehaviorTreeFamily* CBehaviorTreeManager::FindFamily(std::uint32_t nTreeId) const
{
    return FindFamilyMutable(nTreeId);
}

CBehaviorTreeFamily* CBehaviorTreeManager::FindFamilyMutable(std::uint32_t nTreeId) const
{
    if (!m_pFamilies) return nullptr;
    for (std::uint64_t i = 0; i < m_pFamilies->m_nCount; ++i)
        if (m_pFamilies->m_ppFamilies[i]->GetTreeId() == nTreeId) return m_pFamilies->m_ppFamilies[i];
    return nullptr;
}

bool CBehaviorTreeManager::AddFamily(CBehaviorTreeFamily* pFamily)
{
    if (!m_pFamilies) return false;
    SFamilyList& list = *m_pFamilies;
    if (list.m_nCount == list.m_nCapacity) {
        const std::uint64_t nRoom = list.m_nCapacity + kBehaviorTreeFamilyGrowth;
        void* const pGrown = m_pFamilyRoomAllocator->Reallocate(
            list.m_ppFamilies, sizeof(CBehaviorTreeFamily*) * nRoom, &kAllocationTagBehaviorTree);
        if (!pGrown) return false;
        list.m_ppFamilies = static_cast<CBehaviorTreeFamily**>(pGrown);
        list.m_nCapacity = nRoom;
    }
    list.m_ppFamilies[list.m_nCount++] = pFamily;
    return true;
}

void CBehaviorTreeManager::RemoveFamily(CBehaviorTreeFamily* pFamily)
{
    if (!m_pFamilies) return;
    SFamilyList& list = *m_pFamilies;
    for (std::uint64_t i = 0; i < list.m_nCount; ++i) {
        if (list.m_ppFamilies[i] != pFamily) continue;
        for (std::uint64_t k = i + 1; k < list.m_nCount; ++k) list.m_ppFamilies[k - 1] = list.m_ppFamilies[k];
        --list.m_nCount;
        return;
    }
}

void CBehaviorTreeManager::DestroyDefinitionNode(CBehaviorTreeNode* pNode)
{
    if (!pNode) return;
    if (pNode->IsExternal() || pNode->IsLeaf()) {
        // A game composite's child array goes back before the node does.
        if (pNode->IsComposite()) static_cast<CBehaviorTreeCompositeNode*>(pNode)->ReleaseChildren();
        DestroyNode(&pNode);
        return;
    }
    delete pNode;
}

CBehaviorTreeRootNode* CBehaviorTreeManager::LoadBehaviorTree(IInputStream& stream, std::int32_t nKind)
{
    if (!m_pFamilies) return nullptr;
    const CSystemLockGuard guard;
    switch (nKind) {
    case kBehaviorTreeContainer: return LoadContainer(stream);
    case kBehaviorTreeBody: return LoadTreeBody(stream);
    default: return nullptr;
    }
}

void CBehaviorTreeManager::UnloadBehaviorTree(CBehaviorTreeRootNode* pRoot)
{
    if (!pRoot || !m_pFamilies) return;
    const CSystemLockGuard guard;
    UnloadLocked(pRoot);
}

void CBehaviorTreeManager::UnloadLocked(CBehaviorTreeRootNode* pRoot)
{
    auto* const pFamily = static_cast<CBehaviorTreeFamily*>(pRoot->GetFamily());
    if (!pFamily || FindFamilyMutable(pFamily->GetTreeId()) != pFamily) return;
    bool bKnown = false;
    for (std::uint64_t i = 0; i < pFamily->GetTreeCount() && !bKnown; ++i) bKnown = pFamily->GetTree(i) == pRoot;
    if (!bKnown) return;

    const bool bLastUse = pFamily->GetTreeCount() == 1;
    pFamily->RemoveTree(pRoot);
    if (bLastUse) {
        for (std::int32_t i = pRoot->GetNodeCount() - 1; i >= 1; --i) DestroyDefinitionNode(pRoot->GetNode(i));
        // The root's destructor frees its child array, node table, node
        // index and blackboard template.
        delete pRoot;
    }
    if (pFamily->GetTreeCount() == 0) {
        RemoveFamily(pFamily);
        delete pFamily;
    }
}

// Loads one tree body: reads every record before anything is attached, so a
// bad record anywhere leaves the graph unbuilt and is undone whole.
class CBehaviorTreeManager::CTreeBodyLoader {
public:
    CTreeBodyLoader(CBehaviorTreeManager& manager, IInputStream& stream)
        : m_manager(manager), m_stream(stream), m_pTemp(GetBehaviorTreeAllocator().GetLoadAllocator())
    {
    }
    ~CTreeBodyLoader()
    {
        if (m_pRecords) m_pTemp->Free(m_pRecords);
    }
    CTreeBodyLoader(const CTreeBodyLoader&) = delete;
    CTreeBodyLoader& operator=(const CTreeBodyLoader&) = delete;

    CBehaviorTreeRootNode* Load()
    {
        CBehaviorTreeRootNode* const pRoot = Build();
        if (!pRoot) Undo();
        return pRoot;
    }

private:
    CBehaviorTreeRootNode* Build();
    bool ReadRecord(std::int32_t nNumber);
    bool GrowRecords(std::int32_t nNeeded);
    void Undo();

    CBehaviorTreeManager& m_manager;
    IInputStream& m_stream;
    IMemoryAllocator* const m_pTemp;
    std::uint32_t m_nTreeId = 0;
    std::int32_t m_nNodeCount = 0;
    CBehaviorTreeFamily* m_pFamily = nullptr;
    CBehaviorTreeRootNode* m_pFirstRoot = nullptr; // set when the family existed: its nodes are reused
    CBehaviorTreeRootNode* m_pRoot = nullptr;
    bool m_bRootCounted = false; // the root is in the family's tree list for this load
    SLoadRecord* m_pRecords = nullptr;
    std::int32_t m_nRecordRoom = 0;
    std::int32_t m_nRecordCount = 0;
    std::array<std::int32_t, kMaxBehaviorTreeNodeWords> m_words{};
    std::array<char, kMaxBehaviorTreeLabelLength + 1> m_label{};
};

CBehaviorTreeRootNode* CBehaviorTreeManager::CTreeBodyLoader::Build()
{
    if (!m_pTemp) return nullptr;
    std::array<std::uint8_t, kTreeHeaderBytes> header{};
    if (!ReadExactly(m_stream, header.data(), header.size()) || !HasMagic(header.data(), "AWBT")) return nullptr;
    m_nTreeId = host::LoadU32Le(header.data() + kTreeIdOffset);
    m_nNodeCount = static_cast<std::int32_t>(host::LoadU32Le(header.data() + kNodeCountOffset));
    if (m_nNodeCount <= 0) return nullptr;

    m_pFamily = m_manager.FindFamilyMutable(m_nTreeId);
    if (m_pFamily) {
        // A later definition of the tree reuses the first one's nodes, so it
        // must describe the same nodes.
        m_pFirstRoot = m_pFamily->GetTree(0);
        if (!m_pFirstRoot || m_pFirstRoot->GetNodeCount() != m_nNodeCount) return nullptr;
    } else {
        m_pFamily = new CBehaviorTreeFamily(m_nTreeId);
        if (!m_pFamily) return nullptr;
        if (!m_manager.AddFamily(m_pFamily)) return nullptr;
    }

    for (std::int32_t i = 0; i < m_nNodeCount; ++i)
        if (!ReadRecord(i)) return nullptr;

    if (m_pFirstRoot) return m_pRoot;
    // Children are attached in record order; a full child array drops the
    // extra child.
    for (std::int32_t i = 1; i < m_nRecordCount; ++i) {
        const SLoadRecord& record = m_pRecords[i];
        if (record.m_nParent < 0) continue;
        static_cast<CBehaviorTreeCompositeNode*>(m_pRecords[record.m_nParent].m_pNode)->AttachChild(record.m_pNode);
    }
    // The node table is a copy of the records' nodes, in record order.
    CBehaviorTreeNode** const ppNodes = static_cast<CBehaviorTreeNode**>(
        m_pTemp->Allocate(sizeof(CBehaviorTreeNode*) * static_cast<std::size_t>(m_nNodeCount), &kAllocationTagBehaviorTree));
    if (!ppNodes) return nullptr;
    for (std::int32_t i = 0; i < m_nNodeCount; ++i) ppNodes[i] = m_pRecords[i].m_pNode;
    const bool bTable = m_pRoot->SetNodeTable(ppNodes, m_nNodeCount);
    m_pTemp->Free(ppNodes);
    return bTable ? m_pRoot : nullptr;
}

bool CBehaviorTreeManager::CTreeBodyLoader::GrowRecords(std::int32_t nNeeded)
{
    if (nNeeded <= m_nRecordRoom) return true;
    // The room follows the records actually read, so a node count larger
    // than the data fails on its short read, not on a huge allocation.
    std::int32_t nRoom = m_nRecordRoom == 0 ? 64 : m_nRecordRoom * 2;
    if (nRoom > m_nNodeCount) nRoom = m_nNodeCount;
    void* const pGrown =
        m_pTemp->Reallocate(m_pRecords, sizeof(SLoadRecord) * static_cast<std::size_t>(nRoom), &kAllocationTagBehaviorTree);
    if (!pGrown) return false;
    m_pRecords = static_cast<SLoadRecord*>(pGrown);
    m_nRecordRoom = nRoom;
    return true;
}

bool CBehaviorTreeManager::CTreeBodyLoader::ReadRecord(std::int32_t nNumber)
{
    std::array<std::uint8_t, kNodeRecordBytes> head{};
    if (!ReadExactly(m_stream, head.data(), head.size())) return false;
    const std::uint32_t nFlags = host::LoadU32Le(head.data());
    const std::uint32_t nTypeHash = host::LoadU32Le(head.data() + 4);
    const auto nParent = static_cast<std::int32_t>(host::LoadU32Le(head.data() + 8));
    const auto nChildCount = static_cast<std::int32_t>(host::LoadU32Le(head.data() + 12));
    const auto nWordCount = static_cast<std::int32_t>(host::LoadU32Le(head.data() + 16));
    if (nWordCount < 0 || nChildCount < 0 || nChildCount > m_nNodeCount) return false;
    // A parent must come before its child: that keeps the graph a tree.
    if (nParent >= nNumber) return false;

    const std::int32_t nKept = nWordCount < kMaxBehaviorTreeNodeWords ? nWordCount : kMaxBehaviorTreeNodeWords;
    std::array<std::uint8_t, 4 * kMaxBehaviorTreeNodeWords> wordBytes{};
    if (!ReadExactly(m_stream, wordBytes.data(), 4 * static_cast<std::uint64_t>(nKept))) return false;
    for (std::int32_t k = 0; k < nKept; ++k)
        m_words[static_cast<std::size_t>(k)] = static_cast<std::int32_t>(host::LoadU32Le(wordBytes.data() + 4 * k));
    const std::uint64_t nSkipped = 4 * static_cast<std::uint64_t>(nWordCount - nKept);
    if (nSkipped > 0 && m_stream.Skip(nSkipped) != nSkipped) return false;

    const bool bLabelled = (nFlags & kNodeFlagLabelled) != 0;
    m_label[0] = '\0';
    if (bLabelled) {
        std::array<std::uint8_t, 4> length{};
        if (!ReadExactly(m_stream, length.data(), length.size())) return false;
        const std::uint32_t nLength = host::LoadU32Le(length.data());
        if (nLength > kMaxBehaviorTreeLabelLength) return false;
        if (!ReadExactly(m_stream, m_label.data(), nLength)) return false;
        m_label[nLength] = '\0';
    }

    // Node 0 is the engine's root, and no other node is a root.
    const bool bGame = (nFlags & kNodeFlagGame) != 0;
    if ((nNumber == 0) != (nTypeHash == kBehaviorTreeRootHash)) return false;
    if (nNumber == 0 && bGame) return false;

    if (!GrowRecords(nNumber + 1)) return false;
    SLoadRecord& record = m_pRecords[nNumber];
    record = {nullptr, nParent < 0 ? -1 : nParent, 0};

    CBehaviorTreeNode* pNode = nullptr;
    if (m_pFirstRoot) {
        pNode = m_pFirstRoot->GetNode(nNumber);
        if (!pNode || pNode->GetTypeHash() != nTypeHash || pNode->IsExternal() != bGame) return false;
        record.m_pNode = pNode;
        m_nRecordCount = nNumber + 1;
    } else {
        const std::int32_t* const pWords = m_words.data();
        if (bGame) {
            pNode = bLabelled ? m_manager.CreateNamedNode(nTypeHash, pWords, nKept, m_label.data())
                              : m_manager.CreateNode(nTypeHash, pWords, nKept);
        } else {
            pNode = CreateEngineBehaviorTreeNode(nTypeHash, pWords, nKept);
        }
        if (!pNode) return false;
        // Kept at once, so a failure from here on destroys it.
        record.m_pNode = pNode;
        m_nRecordCount = nNumber + 1;
        pNode->SetTypeHash(nTypeHash);
        if (bGame) pNode->SetFlags(pNode->GetFlags() | kBehaviorTreeNodeExternal);
        if (pNode->IsComposite() && !static_cast<CBehaviorTreeCompositeNode*>(pNode)->SetChildCapacity(nChildCount))
            return false;
        // A condition list that does not fit the kept words, or an element of
        // more than 64 words, gives fewer elements than declared.
        if (!bGame && nTypeHash == kBehaviorTreeConditionDecoratorHash &&
            static_cast<const CBehaviorTreeConditionDecoratorNode*>(pNode)->GetElementCount() !=
                DeclaredConditionCount(pWords, nKept))
            return false;
    }

    if (nNumber == 0) {
        m_pRoot = static_cast<CBehaviorTreeRootNode*>(pNode);
        if (!m_pFirstRoot) {
            m_pRoot->SetTreeId(m_nTreeId);
            m_pRoot->SetFamily(m_pFamily);
        }
        if (!m_pFamily->AddTree(m_pRoot)) return false;
        m_bRootCounted = true;
    }

    std::int32_t nDepth = 0;
    if (record.m_nParent >= 0) {
        const SLoadRecord& parent = m_pRecords[record.m_nParent];
        // Only a node with a child array can hold children.
        if (!parent.m_pNode->IsComposite()) return false;
        nDepth = parent.m_nCompositeDepth;
    }
    record.m_nCompositeDepth = nDepth + (pNode->IsComposite() ? 1 : 0);
    // Every composite on a Running path pushes its block on the instance's
    // resume stack; a deeper path could never be resumed.
    return record.m_nCompositeDepth <= kBehaviorTreeResumeDepth;
}

void CBehaviorTreeManager::CTreeBodyLoader::Undo()
{
    if (m_pRoot && m_bRootCounted) m_pFamily->RemoveTree(m_pRoot);
    if (!m_pFirstRoot) {
        for (std::int32_t i = m_nRecordCount - 1; i >= 1; --i) m_manager.DestroyDefinitionNode(m_pRecords[i].m_pNode);
        if (m_nRecordCount > 0) delete m_pRecords[0].m_pNode;
    }
    if (m_pFamily && m_pFamily->GetTreeCount() == 0) {
        m_manager.RemoveFamily(m_pFamily);
        delete m_pFamily;
    }
    m_pFamily = nullptr;
    m_pRoot = nullptr;
    m_nRecordCount = 0;
}

CBehaviorTreeRootNode* CBehaviorTreeManager::LoadTreeBody(IInputStream& stream)
{
    CTreeBodyLoader loader(*this, stream);
    return loader.Load();
}

CBehaviorTreeRootNode* CBehaviorTreeManager::LoadContainer(IInputStream& stream)
{
    std::array<std::uint8_t, kContainerHeaderBytes> header{};
    if (!ReadExactly(stream, header.data(), header.size()) || !HasMagic(header.data(), "TB1V")) return nullptr;
    const std::uint32_t nSections = host::LoadU32Le(header.data() + kSectionCountOffset);
    std::array<std::uint8_t, kFormatBlockBytes> format{};
    if (!ReadExactly(stream, format.data(), format.size()) || !HasMagic(format.data(), "IZSG")) return nullptr;
    if (host::LoadU32Le(format.data() + kFormatVersionOffset) < kMinimumFormatVersion) return nullptr;

    BehaviorBlackboard blackboard;
    CLoadedRoots roots;
    bool bFailed = false;
    for (std::uint32_t s = 1; s < nSections && !bFailed; ++s) {
        std::array<std::uint8_t, kSectionHeaderBytes> section{};
        if (!ReadExactly(stream, section.data(), section.size())) {
            bFailed = true;
        } else if (HasMagic(section.data(), "IBBG")) {
            // A second blackboard section fails: the blackboard is loaded.
            bFailed = !blackboard.Load(stream);
        } else if (HasMagic(section.data(), "ITBG")) {
            CBehaviorTreeRootNode* const pRoot = LoadTreeBody(stream);
            if (!pRoot) {
                bFailed = true;
            } else if (!roots.Add(pRoot)) {
                UnloadLocked(pRoot);
                bFailed = true;
            }
        }
    }
    CBehaviorTreeRootNode* const pLast = roots.Last();
    if (!bFailed && !pLast) bFailed = true;
    if (!bFailed && blackboard.IsInitialized()) bFailed = !blackboard.CopyTo(pLast->GetBlackboardTemplate());
    blackboard.Release();
    if (!bFailed) return pLast;
    // A failed container leaves nothing behind: the trees it loaded before
    // the failure give their uses back.
    while (CBehaviorTreeRootNode* const pRoot = roots.Last()) {
        UnloadLocked(pRoot);
        roots.DropLast();
    }
    return nullptr;
}

} // namespace vexa
