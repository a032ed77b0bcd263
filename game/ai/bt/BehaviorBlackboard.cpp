#include "game/ai/bt/BehaviorBlackboard.h"

#include "engine/platform/context/EngineContext.h"
#include "engine/platform/context/EngineLock.h"
#include "engine/platform/streams/Stream.h"
#include "host/ByteOrder.h"

#include <array>
#include <cstring>

namespace vexa {

namespace {

// Entries added at a time when the growth policy gives no room.
constexpr std::uint64_t kGrowthBlock = 64;

// Layout of a blackboard body in a definition file.
constexpr std::size_t kBodyHeadBytes = 76;
constexpr std::size_t kBodyVersionOffset = 48;
constexpr std::size_t kBodySettingsOffset = 68;
constexpr std::size_t kBodyCountOffset = 72;
constexpr std::size_t kEntryBytes = 32;
constexpr std::uint32_t kBodyVersion = 1;

} // namespace

std::uint32_t HashBlackboardKey(const char* pszName)
{
    std::uint32_t nHash = 0;
    std::uint32_t nFactor = 1;
    if (!pszName) return 0;
    for (const char* p = pszName; *p != '\0'; ++p) {
        nFactor *= 31u;
        nHash += static_cast<std::uint32_t>(static_cast<std::int32_t>(static_cast<signed char>(*p))) * nFactor;
    }
    return nHash;
}

BehaviorBlackboard::~BehaviorBlackboard()
{
    Release();
}

bool BehaviorBlackboard::Initialize(const BlackboardSettings& settings)
{
    Release();
    IMemoryAllocator* const pAllocator =
        settings.m_pAllocator ? settings.m_pAllocator : GetBehaviorTreeAllocator().GetDefaultAllocator();
    if (!pAllocator) return false;
    EngineLock* pLock = settings.m_pLock;
    if (pLock) {
        AddRefLocked(pLock);
    } else {
        pLock = CreateLockObject(GetEngineContext());
        if (!pLock) return false;
    }
    SEntryArray* const pEntries =
        static_cast<SEntryArray*>(pAllocator->AllocateZeroed(sizeof(SEntryArray), &kAllocationTagBehaviorTree));
    if (!pEntries) {
        ReleaseLocked(pLock);
        return false;
    }
    m_pLock = pLock;
    m_pAllocator = pAllocator;
    m_pEntries = pEntries;
    m_nUniqueKeys = settings.m_nUniqueKeys;
    m_nGrowthMode = settings.m_nGrowthMode;
    m_settings = settings;
    // Without room for the initial capacity the array starts empty and
    // grows on the first set.
    if (settings.m_nInitialCapacity > 0) GrowTo(static_cast<std::uint64_t>(settings.m_nInitialCapacity));
    return true;
}

void BehaviorBlackboard::Release()
{
    if (m_pEntries) {
        if (m_pEntries->m_pEntries) m_pAllocator->Free(m_pEntries->m_pEntries);
        m_pAllocator->Free(m_pEntries);
    }
    m_pEntries = nullptr;
    m_pAllocator = nullptr;
    if (m_pLock) ReleaseLocked(m_pLock);
    m_pLock = nullptr;
}

bool BehaviorBlackboard::GrowTo(std::uint64_t nCapacity)
{
    if (nCapacity > SIZE_MAX / sizeof(SBlackboardEntry)) return false;
    void* const pGrown = m_pAllocator->Reallocate(
        m_pEntries->m_pEntries, static_cast<std::size_t>(nCapacity * sizeof(SBlackboardEntry)), &kAllocationTagBehaviorTree);
    if (!pGrown) return false;
    m_pEntries->m_pEntries = static_cast<SBlackboardEntry*>(pGrown);
    m_pEntries->m_nCapacity = nCapacity;
    return true;
}

const SBlackboardEntry* BehaviorBlackboard::Find(std::uint32_t nKey, int nOccurrence) const
{
    if (!m_pEntries || nOccurrence < 0) return nullptr;
    int nSeen = 0;
    for (std::uint64_t i = 0; i < m_pEntries->m_nCount; ++i) {
        const SBlackboardEntry& entry = m_pEntries->m_pEntries[i];
        if (entry.m_nKey != nKey) continue;
        if (nSeen++ == nOccurrence) return &entry;
    }
    return nullptr;
}

bool BehaviorBlackboard::Store(const SBlackboardEntry& entry, bool bUnique, std::int32_t nGrowthMode)
{
    if (!m_pEntries) return false;
    SEntryArray& array = *m_pEntries;
    // An existing key is overwritten in place: that needs no room, so it
    // succeeds even in a full fixed-size array.
    if (bUnique) {
        for (std::uint64_t i = 0; i < array.m_nCount; ++i) {
            if (array.m_pEntries[i].m_nKey != entry.m_nKey) continue;
            array.m_pEntries[i] = entry;
            return true;
        }
    }
    if (array.m_nCount == array.m_nCapacity) {
        const std::uint64_t nCapacity = array.m_nCapacity;
        switch (nGrowthMode) {
        case kBlackboardGrowHalf:
            if (nCapacity + nCapacity / 2 > nCapacity && !GrowTo(nCapacity + nCapacity / 2)) return false;
            break;
        case kBlackboardGrowDouble:
            if (nCapacity * 2 > nCapacity && !GrowTo(nCapacity * 2)) return false;
            break;
        case kBlackboardGrowFixed:
            return false;
        default:
            break;
        }
    }
    if (array.m_nCount == array.m_nCapacity && !GrowTo(array.m_nCapacity + kGrowthBlock)) return false;
    array.m_pEntries[array.m_nCount++] = entry;
    return true;
}

bool BehaviorBlackboard::GetIntByHash(std::uint32_t nKey, std::int32_t& nOut, int nOccurrence) const
{
    const EngineLockGuard guard(m_pLock);
    const SBlackboardEntry* const pEntry = Find(nKey, nOccurrence);
    if (!pEntry || pEntry->m_eType != EBlackboardValueType::kInt) return false;
    nOut = pEntry->m_value.m_nInt;
    return true;
}

bool BehaviorBlackboard::GetIntByName(const char* pszName, std::int32_t& nOut, int nOccurrence) const
{
    const EngineLockGuard guard(m_pLock);
    return GetIntByHash(HashBlackboardKey(pszName), nOut, nOccurrence);
}

bool BehaviorBlackboard::GetPointerByHash(std::uint32_t nKey, void*& pOut, int nOccurrence) const
{
    const EngineLockGuard guard(m_pLock);
    const SBlackboardEntry* const pEntry = Find(nKey, nOccurrence);
    if (!pEntry || pEntry->m_eType != EBlackboardValueType::kPointer) return false;
    pOut = pEntry->m_value.m_pPointer;
    return true;
}

bool BehaviorBlackboard::GetPointerByName(const char* pszName, void*& pOut, int nOccurrence) const
{
    const EngineLockGuard guard(m_pLock);
    return GetPointerByHash(HashBlackboardKey(pszName), pOut, nOccurrence);
}

bool BehaviorBlackboard::GetFloatByHash(std::uint32_t nKey, float& fOut, int nOccurrence) const
{
    const EngineLockGuard guard(m_pLock);
    const SBlackboardEntry* const pEntry = Find(nKey, nOccurrence);
    if (!pEntry || pEntry->m_eType != EBlackboardValueType::kFloat) return false;
    fOut = pEntry->m_value.m_fFloat;
    return true;
}

bool BehaviorBlackboard::GetVectorByHash(std::uint32_t nKey, float (&afOut)[4], int nOccurrence) const
{
    const EngineLockGuard guard(m_pLock);
    const SBlackboardEntry* const pEntry = Find(nKey, nOccurrence);
    if (!pEntry || pEntry->m_eType != EBlackboardValueType::kVector) return false;
    std::memcpy(afOut, pEntry->m_value.m_afVector, sizeof afOut);
    return true;
}

bool BehaviorBlackboard::SetIntByHash(std::uint32_t nKey, std::int32_t nValue)
{
    const EngineLockGuard guard(m_pLock);
    SBlackboardEntry entry;
    entry.m_nKey = nKey;
    entry.m_value.m_nInt = nValue;
    entry.m_eType = EBlackboardValueType::kInt;
    return Store(entry, m_nUniqueKeys != 0, m_nGrowthMode);
}

bool BehaviorBlackboard::SetIntByName(const char* pszName, std::int32_t nValue)
{
    const EngineLockGuard guard(m_pLock);
    return SetIntByHash(HashBlackboardKey(pszName), nValue);
}

bool BehaviorBlackboard::SetPointerByHash(std::uint32_t nKey, void* pValue)
{
    const EngineLockGuard guard(m_pLock);
    SBlackboardEntry entry;
    entry.m_nKey = nKey;
    entry.m_value.m_pPointer = pValue;
    entry.m_eType = EBlackboardValueType::kPointer;
    return Store(entry, m_nUniqueKeys != 0, m_nGrowthMode);
}

bool BehaviorBlackboard::SetPointerByName(const char* pszName, void* pValue)
{
    const EngineLockGuard guard(m_pLock);
    return SetPointerByHash(HashBlackboardKey(pszName), pValue);
}

bool BehaviorBlackboard::SetFloatByHash(std::uint32_t nKey, float fValue)
{
    const EngineLockGuard guard(m_pLock);
    SBlackboardEntry entry;
    entry.m_nKey = nKey;
    entry.m_value.m_fFloat = fValue;
    entry.m_eType = EBlackboardValueType::kFloat;
    return Store(entry, m_nUniqueKeys != 0, m_nGrowthMode);
}

bool BehaviorBlackboard::SetVectorByHash(std::uint32_t nKey, const float (&afValue)[4])
{
    const EngineLockGuard guard(m_pLock);
    SBlackboardEntry entry;
    entry.m_nKey = nKey;
    std::memcpy(entry.m_value.m_afVector, afValue, sizeof afValue);
    entry.m_eType = EBlackboardValueType::kVector;
    return Store(entry, m_nUniqueKeys != 0, m_nGrowthMode);
}

bool BehaviorBlackboard::RemoveByHash(std::uint32_t nKey)
{
    if (!m_pEntries) return false;
    SEntryArray& array = *m_pEntries;
    std::uint64_t nKept = 0;
    for (std::uint64_t i = 0; i < array.m_nCount; ++i) {
        if (array.m_pEntries[i].m_nKey == nKey) continue;
        if (nKept != i) array.m_pEntries[nKept] = array.m_pEntries[i];
        ++nKept;
    }
    const bool bRemoved = nKept != array.m_nCount;
    array.m_nCount = nKept;
    return bRemoved;
}

bool BehaviorBlackboard::RemoveByName(const char* pszName)
{
    return RemoveByHash(HashBlackboardKey(pszName));
}

bool BehaviorBlackboard::CopyTo(BehaviorBlackboard& target) const
{
    if (!IsInitialized() || &target == this) return false;
    if (target.IsInitialized()) target.Release();
    if (!target.Initialize(m_settings)) return false;
    bool bCopied = true;
    for (std::uint64_t i = 0; i < m_pEntries->m_nCount; ++i) {
        const SBlackboardEntry& entry = m_pEntries->m_pEntries[i];
        switch (entry.m_eType) {
        case EBlackboardValueType::kVector:
            bCopied = target.SetVectorByHash(entry.m_nKey, entry.m_value.m_afVector) && bCopied;
            break;
        case EBlackboardValueType::kPointer:
            bCopied = target.SetPointerByHash(entry.m_nKey, entry.m_value.m_pPointer) && bCopied;
            break;
        case EBlackboardValueType::kInt:
            bCopied = target.SetIntByHash(entry.m_nKey, entry.m_value.m_nInt) && bCopied;
            break;
        case EBlackboardValueType::kFloat:
            bCopied = target.SetFloatByHash(entry.m_nKey, entry.m_value.m_fFloat) && bCopied;
            break;
        default:
            // An entry of unknown type keeps its place and stays unreadable.
            bCopied = target.Store(entry, target.m_nUniqueKeys != 0, target.m_nGrowthMode) && bCopied;
            break;
        }
    }
    return bCopied;
}

bool BehaviorBlackboard::Load(IInputStream& stream)
{
    if (IsInitialized()) return false;
    std::array<std::uint8_t, kBodyHeadBytes> head{};
    if (stream.Read(head.data(), 0, head.size()) != head.size()) return false;
    if (host::LoadU32Le(head.data() + kBodyVersionOffset) != kBodyVersion) return false;
    BlackboardSettings settings;
    settings.m_nUniqueKeys = head[kBodySettingsOffset] != 0 ? 1 : 0;
    // The file keeps the initial capacity in a signed byte; a negative one
    // reserves nothing.
    const std::int32_t nCapacity = static_cast<std::int8_t>(head[kBodySettingsOffset + 1]);
    settings.m_nInitialCapacity = nCapacity > 0 ? nCapacity : 0;
    settings.m_nGrowthMode = static_cast<std::int8_t>(head[kBodySettingsOffset + 2]);
    const std::uint32_t nCount = host::LoadU32Le(head.data() + kBodyCountOffset);
    if (!Initialize(settings)) return false;
    // Entries are read one at a time, so a count larger than the body
    // fails on the short read before anything is allocated for it.
    for (std::uint32_t i = 0; i < nCount; ++i) {
        std::array<std::uint8_t, kEntryBytes> bytes{};
        if (stream.Read(bytes.data(), 0, bytes.size()) != bytes.size()) {
            Release();
            return false;
        }
        SBlackboardEntry entry;
        entry.m_nKey = host::LoadU32Le(bytes.data() + 16);
        const std::uint32_t nType = host::LoadU32Le(bytes.data() + 20);
        entry.m_nReserved = static_cast<std::int32_t>(host::LoadU32Le(bytes.data() + 24));
        switch (nType) {
        case 0:
            for (int k = 0; k < 4; ++k) {
                const std::uint32_t nBits = host::LoadU32Le(bytes.data() + 4 * k);
                std::memcpy(&entry.m_value.m_afVector[k], &nBits, sizeof nBits);
            }
            entry.m_eType = EBlackboardValueType::kVector;
            break;
        case 1: {
            const std::uint64_t nBits = host::LoadU64Le(bytes.data());
            std::memcpy(&entry.m_value.m_pPointer, &nBits, sizeof entry.m_value.m_pPointer);
            entry.m_eType = EBlackboardValueType::kPointer;
            break;
        }
        case 2:
            entry.m_value.m_nInt = static_cast<std::int32_t>(host::LoadU32Le(bytes.data()));
            entry.m_eType = EBlackboardValueType::kInt;
            break;
        case 3: {
            const std::uint32_t nBits = host::LoadU32Le(bytes.data());
            std::memcpy(&entry.m_value.m_fFloat, &nBits, sizeof nBits);
            entry.m_eType = EBlackboardValueType::kFloat;
            break;
        }
        default:
            entry.m_eType = EBlackboardValueType::kNone;
            break;
        }
        // Loaded entries replace an entry of the same key whatever the
        // unique-keys flag says.
        if (!Store(entry, true, kBlackboardGrowHalf)) {
            Release();
            return false;
        }
    }
    return true;
}

void BehaviorBlackboard::Clear()
{
    if (m_pEntries) m_pEntries->m_nCount = 0;
}

std::uint64_t BehaviorBlackboard::GetCount() const
{
    return m_pEntries ? m_pEntries->m_nCount : 0;
}

std::uint64_t BehaviorBlackboard::GetCapacity() const
{
    return m_pEntries ? m_pEntries->m_nCapacity : 0;
}

const SBlackboardEntry* BehaviorBlackboard::GetEntry(std::uint64_t nIndex) const
{
    return m_pEntries && nIndex < m_pEntries->m_nCount ? &m_pEntries->m_pEntries[nIndex] : nullptr;
}

} // namespace vexa
