#include "game/ai/script/AiScript.h"

#include "game/services/data/DataFiles.h"
#include "game/services/random/Random.h"
#include "host/ByteOrder.h"

#include <cmath>
#include <new>

namespace {

// Operands of operators 0 to 25; other operator codes take none and give 0.
constexpr std::array<std::int32_t, 26> kOperandCounts = {
    1, 2, 2, 2, 2, 2, 3, 2, 2, 2, 1, 2, 2, 2, 2, 2, 2, 2, 2, 0, 0, 1, 1, 2, 1, 2,
};

constexpr std::int32_t kOperatorMask = 0x3FFFFFFF;

std::int32_t Wrap(std::int64_t nValue)
{
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(static_cast<std::uint64_t>(nValue)));
}

} // namespace

ScriptThreadSlot& GetScriptThreadSlot()
{
    // Every thread has cells of its own, so threads never take each other's
    // arguments, however many of them evaluate.
    thread_local ScriptThreadSlot slot;
    return slot;
}

// ---- Elements ----

std::int32_t CSymbolElem::GetOperandCount() const
{
    if (m_nWord < 0) return 0;
    if ((m_nWord & kAiScriptOperatorBit) != 0) {
        const std::int32_t k = m_nWord & kOperatorMask;
        return k < static_cast<std::int32_t>(kOperandCounts.size()) ? kOperandCounts[static_cast<std::size_t>(k)] : 0;
    }
    return (m_nWord & kAiScriptArgumentBit) != 0 ? 1 : 0;
}

const CSymbolElem* CSymbolElem::GetOperand(std::int32_t nIndex) const
{
    const std::int32_t nOperandDepth = m_nDepth + 1;
    const CSymbolElem* pOperand = m_pNext;
    for (std::int32_t i = 0; pOperand && i < nIndex; ++i) {
        pOperand = pOperand->m_pNext;
        while (pOperand && pOperand->m_nDepth > nOperandDepth) pOperand = pOperand->m_pNext;
    }
    return pOperand && pOperand->m_nDepth == nOperandDepth ? pOperand : nullptr;
}

std::int32_t CSymbolElem::EvaluateOperand(std::int32_t nIndex, const ScriptThreadSlot& slot,
                                          const CScriptManager& manager, int nCallDepth) const
{
    const CSymbolElem* const pOperand = GetOperand(nIndex);
    return pOperand ? pOperand->Evaluate(slot, manager, nCallDepth) : INT_MIN;
}

std::int32_t CSymbolElem::Evaluate(const ScriptThreadSlot& slot, const CScriptManager& manager, int nCallDepth) const
{
    const std::int32_t nWord = m_nWord;
    if (nWord < 0) return nWord;
    const auto operand = [&](std::int32_t nIndex) { return EvaluateOperand(nIndex, slot, manager, nCallDepth); };
    if ((nWord & kAiScriptOperatorBit) == 0) {
        if ((nWord & kAiScriptArgumentBit) == 0) return nWord;
        const std::int32_t v = operand(0);
        return v >= 0 && v < kAiScriptArgumentCells ? slot.m_cells[static_cast<std::size_t>(v)].m_nValue : INT_MIN;
    }
    // Operands are evaluated only as each row says, in the order it says:
    // the random operators advance the global generator.
    switch (nWord & kOperatorMask) {
    case 0: return operand(0);
    case 1: {
        const std::int64_t a = operand(0);
        return Wrap(a + operand(1));
    }
    case 2: {
        const std::int64_t a = operand(0);
        return Wrap(a - operand(1));
    }
    case 3: {
        const std::int64_t a = operand(0);
        return Wrap(a * operand(1));
    }
    case 4: {
        const std::int32_t b = operand(1);
        if (b == 0) return 1;
        const std::int32_t a = operand(0);
        // INT_MIN / -1 traps on the processor; its wrapped value is INT_MIN.
        return a == INT_MIN && b == -1 ? INT_MIN : a / b;
    }
    case 5: {
        const std::int32_t b = operand(1);
        if (b == 0) return 0;
        const std::int32_t a = operand(0);
        return b == -1 ? 0 : a % b;
    }
    case 6: return operand(0) != 0 ? operand(1) : operand(2);
    case 7: return operand(0) != 0 && operand(1) != 0 ? 1 : 0;
    case 8: return operand(0) != 0 || operand(1) != 0 ? 1 : 0;
    case 9: {
        const std::int32_t a = operand(0);
        return a ^ operand(1);
    }
    case 10: return operand(0) == 0 ? 1 : 0;
    case 11: {
        const std::int32_t a = operand(0);
        return a == operand(1) ? 1 : 0;
    }
    case 12: {
        const std::int32_t a = operand(0);
        return a != operand(1) ? 1 : 0;
    }
    case 13: {
        const std::int32_t a = operand(0);
        return a > operand(1) ? 1 : 0;
    }
    case 14: {
        const std::int32_t a = operand(0);
        return a < operand(1) ? 1 : 0;
    }
    case 15: {
        const std::int32_t a = operand(0);
        return a >= operand(1) ? 1 : 0;
    }
    case 16: {
        const std::int32_t a = operand(0);
        return a <= operand(1) ? 1 : 0;
    }
    case 17: {
        const std::int32_t b = operand(1);
        const std::int32_t a = operand(0);
        return a > b ? a : b;
    }
    case 18: {
        const std::int32_t b = operand(1);
        const std::int32_t a = operand(0);
        return a < b ? a : b;
    }
    case 19: return INT_MIN;
    case 20: return 0;
    case 21: {
        const std::int32_t a = operand(0);
        // A script that calls itself would recurse without end.
        if (nCallDepth >= kMaxAiScriptCallDepth) return 0;
        return manager.EvaluateScript(a, slot, nCallDepth + 1);
    }
    case 22: return RandomBelow(operand(0));
    case 23: {
        const std::int32_t b = operand(1);
        return RandomBelowSeeded(operand(0), 1, b, 0, 0, 0);
    }
    case 24: {
        const std::int32_t a = operand(0);
        return a < 0 && a != INT_MIN ? -a : a;
    }
    case 25: {
        const std::int32_t b = operand(1);
        const std::int32_t a = operand(0);
        const double fPower = std::trunc(std::pow(static_cast<double>(a), static_cast<double>(b)));
        return fPower >= -2147483648.0 && fPower <= 2147483647.0 ? static_cast<std::int32_t>(fPower) : INT_MIN;
    }
    default: return 0;
    }
}

// ---- Scripts ----

std::int32_t CSymboScript::Evaluate(const ScriptThreadSlot& slot) const
{
    return Evaluate(slot, GetScriptManager(), 0);
}

std::int32_t CSymboScript::Evaluate(const ScriptThreadSlot& slot, const CScriptManager& manager, int nCallDepth) const
{
    return IsEmpty() ? 0 : m_root.Evaluate(slot, manager, nCallDepth);
}

// ---- Manager ----

bool CScriptManager::Init(std::int32_t nScripts, std::int32_t nElements, vexa::IMemoryAllocator* pAllocator)
{
    Release();
    if (!pAllocator || nScripts < 0 || nElements < 0) return false;
    static constexpr vexa::SAllocationTag kTag{};
    void* const pScripts = pAllocator->Allocate(sizeof(CSymboScript) * static_cast<std::size_t>(nScripts) + 1, &kTag);
    void* const pPool = pAllocator->Allocate(sizeof(SPoolElem) * static_cast<std::size_t>(nElements) + 1, &kTag);
    if (!pScripts || !pPool) {
        if (pScripts) pAllocator->Free(pScripts);
        if (pPool) pAllocator->Free(pPool);
        return false;
    }
    m_pAllocator = pAllocator;
    m_pScripts = static_cast<CSymboScript*>(pScripts);
    for (std::int32_t i = 0; i < nScripts; ++i) ::new (&m_pScripts[i]) CSymboScript;
    m_nUsed = nScripts;
    m_nCapacity = nScripts;
    m_pPool = static_cast<SPoolElem*>(pPool);
    m_nPoolCapacity = nElements;
    m_pFree = nullptr;
    for (std::int32_t i = nElements - 1; i >= 0; --i) {
        SPoolElem* const pElem = ::new (&m_pPool[i]) SPoolElem{};
        pElem->m_pNext = m_pFree;
        m_pFree = pElem;
    }
    m_pInUseHead = nullptr;
    m_pInUseTail = nullptr;
    m_nInUse = 0;
    return true;
}

void CScriptManager::Release()
{
    if (!m_pAllocator) return;
    for (std::int32_t i = 0; i < m_nCapacity; ++i) GiveBack(m_pScripts[i]);
    for (std::int32_t i = 0; i < m_nCapacity; ++i) m_pScripts[i].~CSymboScript();
    m_pAllocator->Free(m_pScripts);
    m_pAllocator->Free(m_pPool);
    m_pAllocator = nullptr;
    m_pScripts = nullptr;
    m_nUsed = 0;
    m_nCapacity = 0;
    m_pPool = nullptr;
    m_nPoolCapacity = 0;
    m_pFree = nullptr;
    m_pInUseHead = nullptr;
    m_pInUseTail = nullptr;
    m_nInUse = 0;
}

bool CScriptManager::Load(const char* pszFileName, std::uint32_t nEntry)
{
    if (!m_pScripts) return false;
    const void* pData = nullptr;
    std::uint32_t nSize = 0;
    if (!GetDataFileEntry(pszFileName, nEntry, &pData, &nSize)) return false;
    return LoadWords(pData, nSize);
}

bool CScriptManager::LoadWords(const void* pData, std::size_t nSize)
{
    if (!m_pScripts || !pData) return false;
    const auto* const pBytes = static_cast<const std::uint8_t*>(pData);
    const std::size_t nWords = nSize / 4;
    std::size_t nAt = 0;
    // Every read is bounded by the entry: a record cut short ends the load.
    const auto read = [&](std::int32_t& nWord) {
        if (nAt >= nWords) return false;
        nWord = static_cast<std::int32_t>(host::LoadU32Le(pBytes + 4 * nAt++));
        return true;
    };
    std::array<std::int32_t, kMaxAiScriptWords> words{};
    for (;;) {
        std::int32_t nId = 0;
        if (!read(nId)) return false;
        if (nId == kAiScriptEndOfData) return true;
        if (nId < 0 || nId >= m_nCapacity) return false;
        std::int32_t nWord = 0;
        if (!read(nWord)) return false;
        if (nWord == kAiScriptEndWord) continue;
        std::int32_t nCount = 0;
        words[static_cast<std::size_t>(nCount++)] = nWord;
        // A script of exactly 80 words has no end word.
        while (nCount < kMaxAiScriptWords) {
            if (!read(nWord)) return false;
            if (nWord == kAiScriptEndWord) break;
            words[static_cast<std::size_t>(nCount++)] = nWord;
        }
        CSymboScript& script = m_pScripts[nId];
        GiveBack(script);
        if (!BuildScript(script, words.data(), nCount)) return false;
    }
}

CScriptManager::SPoolElem* CScriptManager::PoolElemOf(CSymbolElem* pElem)
{
    // The element is the first member of its pool element.
    return reinterpret_cast<SPoolElem*>(pElem);
}

bool CScriptManager::BuildScript(CSymboScript& script, const std::int32_t* pWords, std::int32_t nCount)
{
    {
        const std::lock_guard lock(m_poolMutex);
        if (m_nPoolCapacity - m_nInUse < nCount) return false;
        CSymbolElem* pPrevious = &script.m_root;
        for (std::int32_t i = 0; i < nCount; ++i) {
            SPoolElem* const pElem = m_pFree;
            m_pFree = pElem->m_pNext;
            pElem->m_pNext = nullptr;
            pElem->m_pPrev = m_pInUseTail;
            if (m_pInUseTail) m_pInUseTail->m_pNext = pElem;
            else m_pInUseHead = pElem;
            m_pInUseTail = pElem;
            ++m_nInUse;
            pElem->m_elem.m_nWord = pWords[i];
            pElem->m_elem.m_nDepth = -1;
            pElem->m_elem.m_pNext = nullptr;
            pPrevious->m_pNext = &pElem->m_elem;
            pPrevious = &pElem->m_elem;
        }
    }
    script.m_root.m_nWord = kAiScriptOperatorBit;
    script.m_root.m_nDepth = 0;
    AssignDepths(script.m_root);
    return true;
}

void CScriptManager::AssignDepths(CSymbolElem& elem)
{
    // Each operand's subtree gets its depths before the next operand is
    // looked up, so the walk past deeper elements finds it.
    const std::int32_t nOperandDepth = elem.m_nDepth + 1;
    CSymbolElem* pOperand = elem.m_pNext;
    for (std::int32_t i = 0; i < elem.GetOperandCount() && pOperand; ++i) {
        if (i > 0) {
            pOperand = pOperand->m_pNext;
            while (pOperand && pOperand->m_nDepth > nOperandDepth) pOperand = pOperand->m_pNext;
            if (!pOperand) break;
        }
        pOperand->m_nDepth = nOperandDepth;
        AssignDepths(*pOperand);
    }
}

void CScriptManager::GiveBack(CSymboScript& script)
{
    {
        const std::lock_guard lock(m_poolMutex);
        for (CSymbolElem* pElem = script.m_root.m_pNext; pElem;) {
            CSymbolElem* const pNext = pElem->m_pNext;
            SPoolElem* const pPoolElem = PoolElemOf(pElem);
            if (pPoolElem->m_pPrev) pPoolElem->m_pPrev->m_pNext = pPoolElem->m_pNext;
            else m_pInUseHead = pPoolElem->m_pNext;
            if (pPoolElem->m_pNext) pPoolElem->m_pNext->m_pPrev = pPoolElem->m_pPrev;
            else m_pInUseTail = pPoolElem->m_pPrev;
            pPoolElem->m_pPrev = nullptr;
            pPoolElem->m_pNext = m_pFree;
            m_pFree = pPoolElem;
            --m_nInUse;
            pElem = pNext;
        }
    }
    script.m_root.m_nWord = kAiScriptEmptyWord;
    script.m_root.m_nDepth = -1;
    script.m_root.m_pNext = nullptr;
}

std::int32_t CScriptManager::EvaluateScript(std::int32_t n, const ScriptThreadSlot& slot, int nCallDepth) const
{
    const CSymboScript* const pScript = GetScript(n);
    return pScript ? pScript->Evaluate(slot, *this, nCallDepth) : 0;
}

std::int32_t CScriptManager::GetFreeElementCount() const
{
    const std::lock_guard lock(m_poolMutex);
    return m_nPoolCapacity - m_nInUse;
}

std::int32_t CScriptManager::GetElementsInUse() const
{
    const std::lock_guard lock(m_poolMutex);
    return m_nInUse;
}

CScriptManager& GetScriptManager()
{
    static CScriptManager manager;
    return manager;
}
