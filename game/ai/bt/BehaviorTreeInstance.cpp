#include "game/ai/bt/BehaviorTreeInstance.h"

#include <cstdio>
#include <cstring>
#include <new>

namespace vexa {

namespace {

constexpr std::int32_t kFirstTextCapacity = 4;
// Bytes of the saved header every node adds to the state size.
constexpr std::uint32_t kNodeStateHeaderBytes = 8;

} // namespace

bool CBehaviorTreeText::Create(IMemoryAllocator* pAllocator)
{
    Free();
    if (!pAllocator) return false;
    char* const pszText = static_cast<char*>(pAllocator->AllocateZeroed(kFirstTextCapacity, &kAllocationTagBehaviorTree));
    if (!pszText) return false;
    m_pAllocator = pAllocator;
    m_pszText = pszText;
    m_nCapacity = kFirstTextCapacity;
    return true;
}

void CBehaviorTreeText::Free()
{
    if (m_pszText) m_pAllocator->Free(m_pszText);
    m_pszText = nullptr;
    m_nCapacity = 0;
    m_pAllocator = nullptr;
}

bool CBehaviorTreeText::Reserve(std::size_t nLength, std::size_t nAdded)
{
    if (!m_pszText) return false;
    if (nLength < static_cast<std::size_t>(m_nCapacity)) return true;
    const std::size_t nCapacity = 2 * (static_cast<std::size_t>(m_nCapacity) + nAdded + 1);
    if (nCapacity > INT32_MAX) return false;
    void* const pGrown = m_pAllocator->Reallocate(m_pszText, nCapacity, &kAllocationTagBehaviorTree);
    if (!pGrown) return false;
    m_pszText = static_cast<char*>(pGrown);
    m_nCapacity = static_cast<std::int32_t>(nCapacity);
    return true;
}

void CBehaviorTreeText::Set(const char* pszText)
{
    if (!m_pszText) return;
    m_pszText[0] = '\0';
    Append(pszText);
}

void CBehaviorTreeText::Append(const char* pszText)
{
    if (!m_pszText || !pszText) return;
    const std::size_t nOld = std::strlen(m_pszText);
    const std::size_t nAdded = std::strlen(pszText);
    if (!Reserve(nOld + nAdded, nAdded)) return;
    std::memcpy(m_pszText + nOld, pszText, nAdded + 1);
}

void CBehaviorTreeText::Clear()
{
    if (m_pszText) m_pszText[0] = '\0';
}

BehaviorTreeInstance::BehaviorTreeInstance(CBehaviorTreeRootNode* pRoot)
    : m_pRoot(pRoot), m_nTreeId(pRoot ? pRoot->GetTreeId() : 0)
{
}

BehaviorTreeInstance::~BehaviorTreeInstance()
{
    ReleaseRuntimeData();
}

bool BehaviorTreeInstance::Initialize()
{
    ReleaseRuntimeData();
    BehaviorTreeSystem& system = GetBehaviorTreeAllocator();
    if (!m_pRoot || !system.GetFixedAllocator().IsInitialized()) return false;
    const std::int32_t nNodes = m_pRoot->GetNodeCount();
    if (nNodes > 0) {
        m_ppTable = static_cast<S_BT_RUNTIME_DATA**>(
            AllocateBehaviorTreeMemory(sizeof(S_BT_RUNTIME_DATA*) * static_cast<std::size_t>(nNodes)));
        if (!m_ppTable) return false;
        for (std::int32_t i = 0; i < nNodes; ++i) m_ppTable[i] = nullptr;
        for (std::int32_t i = 0; i < nNodes; ++i) {
            const CBehaviorTreeNode* const pNode = m_pRoot->GetNode(i);
            const BehaviorTreeRuntimeDataCreator pCreate = pNode ? pNode->GetRuntimeDataCreator() : nullptr;
            if (!pCreate) continue;
            S_BT_RUNTIME_DATA* const pData = pCreate(&system.GetFixedAllocator());
            if (!pData) {
                ReleaseRuntimeData();
                return false;
            }
            pData->OnCreate();
            pData->Reset();
            m_ppTable[i] = pData;
        }
    }
    m_ppResume = static_cast<S_BT_RUNTIME_DATA**>(
        AllocateBehaviorTreeMemory(sizeof(S_BT_RUNTIME_DATA*) * kBehaviorTreeResumeDepth));
    if (!m_ppResume) {
        ReleaseRuntimeData();
        return false;
    }
    m_nResumeTop = -1;
    m_bResumeOverflow = false;
    m_pCached = nullptr;

    if (IMemoryAllocator* const pText = system.GetTextAllocator()) {
        m_pTraceAllocator = pText;
        void* const pMemory = pText->AllocateZeroed(sizeof(STraceEntry) * kBehaviorTreeTraceDepth, &kAllocationTagBehaviorTree);
        if (!pMemory) {
            ReleaseRuntimeData();
            return false;
        }
        m_pTrace = static_cast<STraceEntry*>(pMemory);
        for (std::int32_t i = 0; i < kBehaviorTreeTraceDepth; ++i) ::new (&m_pTrace[i]) STraceEntry{nullptr, {}};
        // A text without its first buffer reads as empty and ignores
        // writes, so a trace short of memory loses text, never the tick.
        for (std::int32_t i = 0; i < kBehaviorTreeTraceDepth; ++i) m_pTrace[i].m_text.Create(pText);
        m_outputText.Create(pText);
        m_pendingText.Create(pText);
        m_scratchText.Create(pText);
        m_nTraceDepth = 0;
    }
    return true;
}

void BehaviorTreeInstance::ReleaseRuntimeData()
{
    if (m_pTrace) {
        for (std::int32_t i = 0; i < kBehaviorTreeTraceDepth; ++i) m_pTrace[i].~STraceEntry();
        m_pTraceAllocator->Free(m_pTrace);
        m_pTrace = nullptr;
    }
    m_pTraceAllocator = nullptr;
    m_outputText.Free();
    m_pendingText.Free();
    m_scratchText.Free();
    m_nTraceDepth = 0;
    if (m_ppResume) FreeBehaviorTreeMemory(m_ppResume);
    m_ppResume = nullptr;
    m_nResumeTop = -1;
    m_pCached = nullptr;
    if (m_ppTable) {
        for (std::int32_t i = 0; i < m_pRoot->GetNodeCount(); ++i) {
            S_BT_RUNTIME_DATA* const pData = m_ppTable[i];
            if (!pData) continue;
            pData->OnRelease();
            delete pData;
        }
        FreeBehaviorTreeMemory(m_ppTable);
        m_ppTable = nullptr;
    }
}

void BehaviorTreeInstance::Reset()
{
    if (m_ppTable) {
        for (std::int32_t i = 0; i < m_pRoot->GetNodeCount(); ++i)
            if (m_ppTable[i]) m_ppTable[i]->Reset();
    }
    m_nResumeTop = -1;
    m_bResumeOverflow = false;
    m_pCached = nullptr;
}

void BehaviorTreeInstance::ClearBlackboard()
{
    if (m_pBlackboard) m_pBlackboard->Clear();
}

S_BT_RUNTIME_DATA* BehaviorTreeInstance::TakeRuntimeData(const CBehaviorTreeNode* pNode)
{
    // Every node's block is its own table entry; the cache and the resume
    // stack only record which blocks a node hands on to its next Execute or
    // to the next tick. A node is therefore given its own block, and that
    // block leaves the cache or the stack. On a well-ordered path it is the
    // cached block or the top of the stack, as the tick protocol has it. A
    // Parallel node with several Running composite children pushes their
    // blocks in child order, so they come back out of order: taking the
    // top there would hand a child another child's block.
    S_BT_RUNTIME_DATA* const pOwn = PeekRuntimeData(pNode);
    if (m_pCached) {
        const bool bCachedIsOwn = m_pCached == pOwn;
        m_pCached = nullptr;
        if (bCachedIsOwn) return pOwn;
    }
    if (!pOwn) return nullptr;
    for (std::int32_t i = m_nResumeTop; i >= 0; --i) {
        if (m_ppResume[i] != pOwn) continue;
        for (std::int32_t k = i; k < m_nResumeTop; ++k) m_ppResume[k] = m_ppResume[k + 1];
        --m_nResumeTop;
        break;
    }
    return pOwn;
}

S_BT_RUNTIME_DATA* BehaviorTreeInstance::PeekRuntimeData(const CBehaviorTreeNode* pNode) const
{
    // A node of another tree has no number here, and so no block.
    const std::int32_t nNumber = FindNodeNumber(pNode);
    return nNumber >= 0 && m_ppTable ? m_ppTable[nNumber] : nullptr;
}

void BehaviorTreeInstance::PushResumeData(S_BT_RUNTIME_DATA* pData)
{
    if (!m_ppResume || m_nResumeTop + 1 >= kBehaviorTreeResumeDepth) {
        m_bResumeOverflow = true;
        return;
    }
    m_ppResume[++m_nResumeTop] = pData;
}

std::int32_t BehaviorTreeInstance::FindNodeNumber(const CBehaviorTreeNode* pNode) const
{
    return m_pRoot ? m_pRoot->FindNodeNumber(pNode) : -1;
}

bool BehaviorTreeInstance::IsTracing() const
{
    const BehaviorTreeSystem& system = GetBehaviorTreeAllocator();
    return m_pTrace && system.IsTraceOn() && system.GetTraceCallback() && system.GetTextAllocator();
}

void BehaviorTreeInstance::BeginTraceEntry(S_BT_RUNTIME_DATA* pData)
{
    if (!IsTracing()) return;
    // Entries beyond the stack are counted but not kept, so that every
    // EndTraceEntry still meets its BeginTraceEntry.
    if (m_nTraceDepth < kBehaviorTreeTraceDepth) {
        m_pTrace[m_nTraceDepth].m_pData = pData;
        m_pTrace[m_nTraceDepth].m_text.Clear();
    }
    ++m_nTraceDepth;
}

S_BT_RUNTIME_DATA* BehaviorTreeInstance::EndTraceEntry()
{
    if (!IsTracing() || m_nTraceDepth <= 0) return nullptr;
    --m_nTraceDepth;
    if (m_nTraceDepth >= kBehaviorTreeTraceDepth) return nullptr;
    m_pTrace[m_nTraceDepth].m_text.Clear();
    return m_pTrace[m_nTraceDepth].m_pData;
}

void BehaviorTreeInstance::ClearTraceEntryText(const S_BT_RUNTIME_DATA* pData)
{
    if (!m_pTrace) return;
    const std::int32_t nDepth = m_nTraceDepth < kBehaviorTreeTraceDepth ? m_nTraceDepth : kBehaviorTreeTraceDepth;
    for (std::int32_t i = 0; i < nDepth; ++i) {
        if (m_pTrace[i].m_pData != pData) continue;
        m_pTrace[i].m_text.Clear();
        return;
    }
}

CBehaviorTreeText& BehaviorTreeInstance::FindTraceEntryText(const S_BT_RUNTIME_DATA* pData)
{
    if (m_pTrace) {
        const std::int32_t nDepth = m_nTraceDepth < kBehaviorTreeTraceDepth ? m_nTraceDepth : kBehaviorTreeTraceDepth;
        for (std::int32_t i = 0; i < nDepth; ++i)
            if (m_pTrace[i].m_pData == pData) return m_pTrace[i].m_text;
    }
    return m_scratchText;
}

void BehaviorTreeInstance::TraceChild(const S_BT_RUNTIME_DATA* pData, const CBehaviorTreeNode* pChild, void* pContext)
{
    if (!IsTracing()) return;
    CBehaviorTreeText& text = FindTraceEntryText(pData);
    // A condition decorator's entry collects its condition marks, so the
    // child's text is added to them.
    if (pData && pData->IsNameOnlyInTrace()) {
        text.Append(m_pendingText.Get());
    } else {
        text.Set(m_pendingText.Get());
    }
    m_pendingText.Clear();
    if (pChild && pChild->IsLeaf()) ReportLeafResult(pContext);
}

void BehaviorTreeInstance::ReportLeafResult(void* pContext)
{
    if (!IsTracing()) return;
    const BehaviorTreeTraceCallback pTrace = GetBehaviorTreeAllocator().GetTraceCallback();
    pTrace(pContext, BuildTracePath());
}

const char* BehaviorTreeInstance::BuildTracePath()
{
    if (!IsTracing()) return "";
    char szScratch[kBehaviorTreeTraceScratchBytes];
    std::snprintf(szScratch, sizeof szScratch, "[0x%x]", m_nTreeId);
    m_outputText.Set(szScratch);
    const auto appendQuoted = [this](const CBehaviorTreeText& text) {
        if (text.IsEmpty()) return;
        m_outputText.Append("\"");
        m_outputText.Append(text.Get());
        m_outputText.Append("\"");
    };
    appendQuoted(m_pendingText);
    const std::int32_t nDepth = m_nTraceDepth < kBehaviorTreeTraceDepth ? m_nTraceDepth : kBehaviorTreeTraceDepth;
    for (std::int32_t i = 0; i < nDepth; ++i) {
        const S_BT_RUNTIME_DATA* const pData = m_pTrace[i].m_pData;
        const CBehaviorTreeText& text = m_pTrace[i].m_text;
        if (pData && pData->IsNameOnlyInTrace()) {
            appendQuoted(text);
            continue;
        }
        const auto* const pComposite = static_cast<const SBTCompositeNodeRuntimeData*>(pData);
        if (pData && pData->IsLinkInTrace()) {
            std::snprintf(szScratch, sizeof szScratch, "[0x%x]", static_cast<const SBTLinkNodeRuntimeData*>(pData)->m_nLinkId);
        } else {
            std::snprintf(szScratch, sizeof szScratch, "%d", pComposite ? pComposite->m_nCurrent : -1);
        }
        m_outputText.Append("^S^");
        m_outputText.Append(szScratch);
        appendQuoted(text);
    }
    m_outputText.Append("^S^");
    return m_outputText.Get();
}

std::uint32_t BehaviorTreeInstance::GetStateSize() const
{
    if (!m_pRoot) return 0;
    std::uint32_t nSize = 0;
    const std::int32_t nNodes = m_pRoot->GetNodeCount();
    for (std::int32_t i = 0; i < nNodes; ++i) {
        if (m_ppTable && m_ppTable[i]) nSize += m_ppTable[i]->GetSize();
        nSize += kNodeStateHeaderBytes;
    }
    return nSize;
}

bool BehaviorTreeInstance::WriteState(CBehaviorTreeStream& stream) const
{
    if (!m_pRoot || !m_ppTable) return m_pRoot != nullptr && m_pRoot->GetNodeCount() == 0;
    bool bWritten = true;
    for (std::int32_t i = 0; i < m_pRoot->GetNodeCount(); ++i)
        if (m_ppTable[i]) bWritten = m_ppTable[i]->Write(stream) && bWritten;
    return bWritten;
}

bool BehaviorTreeInstance::ReadState(CBehaviorTreeStream& stream)
{
    if (!m_pRoot || !m_ppTable) return m_pRoot != nullptr && m_pRoot->GetNodeCount() == 0;
    bool bRead = true;
    for (std::int32_t i = 0; i < m_pRoot->GetNodeCount(); ++i) {
        S_BT_RUNTIME_DATA* const pData = m_ppTable[i];
        if (!pData) continue;
        const CBehaviorTreeNode* const pNode = m_pRoot->GetNode(i);
        const std::int32_t nChildren =
            pNode && pNode->IsComposite() ? static_cast<const CBehaviorTreeCompositeNode*>(pNode)->GetChildCount() : 0;
        bRead = pData->Read(stream) && bRead;
        bRead = bRead && pData->FitsNode(nChildren);
    }
    if (!bRead) Reset();
    m_nResumeTop = -1;
    m_pCached = nullptr;
    return bRead;
}

BehaviorTreeInstance* CreateBehaviorTreeInstance(CBehaviorTreeRootNode* pRoot)
{
    if (!pRoot) return nullptr;
    BehaviorTreeInstance* const pInstance = new BehaviorTreeInstance(pRoot);
    if (!pInstance) return nullptr;
    if (!pInstance->Initialize()) {
        delete pInstance;
        return nullptr;
    }
    const BehaviorBlackboard& blackboardTemplate = pRoot->GetBlackboardTemplate();
    if (blackboardTemplate.IsInitialized()) {
        BehaviorBlackboard* const pBlackboard = new BehaviorBlackboard;
        if (!pBlackboard || !blackboardTemplate.CopyTo(*pBlackboard)) {
            delete pBlackboard;
            delete pInstance;
            return nullptr;
        }
        pInstance->SetBlackboard(pBlackboard);
    }
    return pInstance;
}

void DestroyBehaviorTreeInstance(CBehaviorTreeRootNode*, BehaviorTreeInstance* pInstance)
{
    if (!pInstance) return;
    if (BehaviorBlackboard* const pBlackboard = pInstance->GetBlackboard()) {
        pBlackboard->Release();
        delete pBlackboard;
        pInstance->SetBlackboard(nullptr);
    }
    pInstance->ReleaseRuntimeData();
    delete pInstance;
}

} // namespace vexa
