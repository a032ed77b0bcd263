#include "engine/framework/SceneDatabases.h"

#include "engine/framework/FrameworkContext.h"
#include "engine/framework/FrameworkStreams.h"
#include "engine/framework/LockWords.h"
#include "engine/framework/ObjectCreation.h"
#include "engine/framework/ObjectNameTree.h"
#include "engine/framework/ResourceFileTypes.h"
#include "engine/framework/ResourceNames.h"
#include "engine/framework/ResourceTable.h"
#include "engine/framework/TaskGraphObject.h" // kObjectSystemTypeHash
#include "engine/framework/TypeRegistry.h"
#include "engine/platform/memory/MemoryAllocator.h"
#include "engine/platform/streams/Stream.h"
#include "host/ByteOrder.h"

#include <cstring>
#include <new>

namespace pelk {
namespace {

using host::LoadU32Le;

constexpr vexa::SAllocationTag kFrameworkTag{vexa::kTagFramework, 0, 0};
constexpr std::size_t kPageBytes = 64;
// Merged parameter lists up to this size are built on the stack.
constexpr std::size_t kStackParameterBytes = 0x4000;
constexpr std::uint32_t kInstanceRecordsWord = 6;
constexpr std::uint32_t kReferenceRecordsWord = 7;
// A private flag of SceneDatabaseState: the state still holds its use of
// the file (dropped by the build of a database that does not keep it, or
// at destruction), so no path drops it twice or never.
constexpr std::uint32_t kSceneFileUseHeld = 0x00000001u;
// SceneDatabase build stages 0 and 1 to do, 2-7 done.
constexpr std::uint32_t kSceneDatabaseStagesDone = 0x0fc00000u;
// Flag bits of a merged parameter taken from the type word's bits 6 and 7.
constexpr std::uint32_t kParameterTakesNextFlags = 0x40000000u;
constexpr std::uint32_t kParameterUndeclared = 0x80000000u;

static_assert(sizeof(CreationParameter) == 32, "a merged parameter takes 32 bytes");
static_assert(sizeof(CreationParameterList) == 16, "the merged list header takes 16 bytes");

std::uint32_t Word(const std::uint8_t* pEntry, std::uint32_t nIndex)
{
    return LoadU32Le(pEntry + 4 * std::size_t{nIndex});
}

std::size_t RoundUp(std::size_t n, std::size_t nAlign)
{
    return (n + nAlign - 1) / nAlign * nAlign;
}

CFrameworkContext* HolderContext(void* pHolder)
{
    return pHolder ? *static_cast<CFrameworkContext**>(pHolder) : nullptr;
}

std::uint32_t RecordsWord(const std::uint8_t* pEntry)
{
    return Word(pEntry, 0) == kInstanceEntryTag ? kInstanceRecordsWord : kReferenceRecordsWord;
}

// Whether an entry of nSize bytes holds its tag words, its property records
// and their values.
bool IsEntrySound(const std::uint8_t* pEntry, std::uint64_t nSize)
{
    const std::uint32_t nTag = Word(pEntry, 0);
    if (nTag != kInstanceEntryTag && nTag != kReferenceEntryTag) return nSize >= 16; // refused when resolved
    const std::uint32_t nRecordsWord = RecordsWord(pEntry);
    if (nSize < 4u * nRecordsWord) return false;
    const std::uint64_t nCount = Word(pEntry, nRecordsWord - 1);
    std::uint64_t nUsed = 4u * nRecordsWord;
    if (nCount > (nSize - nUsed) / 12) return false;
    const std::uint8_t* const pRecords = pEntry + nUsed;
    nUsed += nCount * 12;
    for (std::uint64_t k = 0; k < nCount; ++k) {
        const std::uint32_t nElements = LoadU32Le(pRecords + 12 * k + 4);
        if (nElements > kElementCountMask) return false;
        const std::uint32_t nType = LoadU32Le(pRecords + 12 * k);
        nUsed += GetParameterValueBytes(MakeValueFlags(nType, nElements));
        if (nUsed > nSize) return false;
    }
    return true;
}

const std::uint8_t* FindDatabaseEntry(const ObjectDatabase* pDatabase, std::uint32_t nNameHash)
{
    if (!pDatabase) return nullptr;
    const void* const pValue = FindPagedValue(pDatabase->m_entries, nNameHash);
    return pValue ? *static_cast<const std::uint8_t* const*>(pValue) : nullptr;
}

const NameDatabase* NameDatabaseOf(CFrameworkContext* pContext, const ObjectDatabase* pDatabase)
{
    const std::uint32_t nKey = pDatabase->m_header.m_nNameDatabaseKey;
    if (nKey == 0) return nullptr;
    ResourceSlot* const pSlot = FindResourceSlot(pContext->Resources(), nKey);
    return pSlot ? static_cast<const NameDatabase*>(GetResourceData(pSlot, pContext)) : nullptr;
}

const ResourceNameRecord* NameRecordOf(const NameDatabase* pNames, std::uint32_t nKey)
{
    const ResourceNameRecord* const* ppRecord = pNames ? FindNameRecordByKey(pNames, nKey) : nullptr;
    return ppRecord ? *ppRecord : nullptr;
}

// The loaded database of a file slot; null while it is not loaded or when
// the slot holds another kind of resource.
const ObjectDatabase* LoadedDatabase(ResourceSlot* pSlot, CFrameworkContext* pContext)
{
    if (!pSlot || pSlot->m_nTypeHash != kObjectDatabaseFileTypeHash) return nullptr;
    return static_cast<const ObjectDatabase*>(GetResourceData(pSlot, pContext));
}

// The file of the key, held once by the resolver however often the chain
// visits it. Null when it is not in the table, is no object database file
// or would be a ninth file.
ResourceSlot* HoldDefinitionFile(DefinitionResolver& resolver, CFrameworkContext* pContext, std::uint32_t nKey)
{
    ResourceSlot* const pSlot = FindResourceSlot(pContext->Resources(), nKey);
    if (!pSlot || pSlot->m_nTypeHash != kObjectDatabaseFileTypeHash) return nullptr;
    for (std::uint32_t i = 0; i < resolver.m_nFiles; ++i)
        if (resolver.m_apFiles[i] == pSlot) return pSlot;
    if (resolver.m_nFiles == kMaxDefinitionSteps) return nullptr;
    AddResourceReference(pSlot, pContext);
    resolver.m_apFiles[resolver.m_nFiles++] = pSlot;
    return pSlot;
}

// The slot-list and stack bit locks: yielding with a task, spinning without.
std::uint32_t TakeBits(std::atomic<std::uint32_t>& word, std::uint32_t nMask, CTask* pTask)
{
    return pTask ? AcquireBitLockYielding(word, nMask, pTask) : AcquireBitLock(word, nMask);
}

SceneDatabaseState* StateOf(const ObjectRecord* pRecord)
{
    return pRecord ? static_cast<SceneDatabaseState*>(pRecord->m_pInstance) : nullptr;
}

std::uint32_t StackDepth(CFrameworkContext* pContext)
{
    return pContext->StateWord().load() & kContextStateSceneDepthMask;
}

void SetStackDepth(CFrameworkContext* pContext, std::uint32_t nDepth)
{
    std::atomic<std::uint32_t>& word = pContext->StateWord();
    std::uint32_t nWord = word.load();
    while (!word.compare_exchange_weak(nWord, (nWord & ~kContextStateSceneDepthMask) |
                                                  (nDepth & kContextStateSceneDepthMask))) {
    }
}

constexpr PropertyDescriptor kFlagProperty{0x01000001u, kObjectDatabaseFlagHash, "Flag", ""};
constexpr PropertyDescriptor kSceneDatabaseProperties[] = {
    {0x05000001u, kSceneDatabaseFileHash, "SceneDatabaseFileNameHash", ""},
    {0x05000001u, kFindAlreadyCreatedHash, "FindAlreadyCreatedObject", ""},
};
constexpr std::uint32_t kSceneDatabaseBases[] = {kObjectSystemTypeHash};

class CObjectDatabaseFileTypeInfo final : public IResourceTypeInfo {
public:
    std::uint32_t EnumerateProperties(PropertyDescriptor* pOut, std::uint32_t nCount, std::uint32_t nFirst) override
    {
        if (nFirst > 0 || nCount == 0 || !pOut) return 0;
        *pOut = kFlagProperty;
        return 1;
    }
    std::string& GetTypeName(std::string& out) override { return out = "ObjectDatabaseFile"; }
    std::uint32_t GetTypeHash() override { return kObjectDatabaseFileTypeHash; }
    std::uint32_t GetBaseTypeCount() override { return 1; }
    std::uint32_t GetBaseTypeHash(std::uint32_t nIndex) override { return nIndex == 0 ? kSystemResourceTypeHash : 0; }
    void* CreateInstance(void* pHolder, vexa::IInputStream* pStream, const CreationParameterList* pParams) override
    {
        return LoadObjectDatabaseFile(pHolder, pStream, pParams);
    }
    void DestroyInstance(void* pHolder, void* pData) override { FreeObjectDatabaseFile(pHolder, pData); }
    bool QueryTypeFlag() override { return false; }
};

} // namespace

// ---- ObjectDatabaseFile ------------------------------------------------------

bool ReadObjectDatabaseHeader(ObjectDatabaseHeader& header, vexa::IInputStream& stream)
{
    std::uint8_t bytes[kObjectDatabaseHeaderBytes];
    if (!ReadStreamExactly(stream, bytes, sizeof bytes)) return false;
    header.m_nMagic = LoadU32Le(bytes);
    header.m_nVersion = LoadU32Le(bytes + 4);
    header.m_nHeaderSize = LoadU32Le(bytes + 8);
    header.m_nFormat = LoadU32Le(bytes + 12);
    header.m_nEntryCount = LoadU32Le(bytes + 16);
    header.m_nNameDatabaseKey = LoadU32Le(bytes + 20);
    header.m_nFileSize = static_cast<std::int32_t>(LoadU32Le(bytes + 24));
    if (header.m_nHeaderSize > kObjectDatabaseHeaderBytes) {
        const std::uint64_t nExtra = header.m_nHeaderSize - kObjectDatabaseHeaderBytes;
        if (stream.Skip(nExtra) != nExtra) return false;
    }
    return true;
}

void* LoadObjectDatabaseFile(void* pHolder, vexa::IInputStream* pStream, const CreationParameterList* pParams)
{
    CFrameworkContext* const pContext = HolderContext(pHolder);
    vexa::IMemoryAllocator* const pAllocator = pContext ? pContext->GetAllocatorA() : nullptr;
    if (!pAllocator || !pStream) return nullptr;

    std::uint8_t nFlag = 1;
    if (pParams) {
        void* const destinations[] = {&nFlag};
        const std::uint32_t sizes[] = {1};
        ReadPropertyValues(&ObjectDatabaseFileTypeInfo(), destinations, sizes, 1, *pParams);
    }

    ObjectDatabaseHeader header;
    if (!ReadObjectDatabaseHeader(header, *pStream)) return nullptr;
    if ((pContext->ModeWord().load() & kContextModeSkipDatabaseHeaderCheck) == 0 &&
        (header.m_nMagic != kObjectDatabaseMagic || header.m_nFormat != kObjectDatabaseFormat ||
         header.m_nVersion != kObjectDatabaseVersion))
        return nullptr;
    // A header shorter than its fixed words or a file shorter than its
    // header would make the body size negative.
    const std::uint32_t nHeaderSize = header.m_nHeaderSize < kObjectDatabaseHeaderBytes ? kObjectDatabaseHeaderBytes
                                                                                        : header.m_nHeaderSize;
    if (header.m_nFileSize < 0 || static_cast<std::uint32_t>(header.m_nFileSize) < nHeaderSize) return nullptr;
    const std::size_t nBodyBytes = static_cast<std::uint32_t>(header.m_nFileSize) - nHeaderSize;
    // Every entry takes at least 16 bytes, so a count the body cannot hold
    // is refused before the table is sized for it.
    if (header.m_nEntryCount > nBodyBytes / 16) return nullptr;

    HashPagedTable table = MakeHashPagedTable(8);
    const std::size_t nRecordBytes = RoundUp(sizeof(ObjectDatabase), kPageBytes);
    const std::size_t nTableBytes = RoundUp(GetHashPagedTableSize(table, header.m_nEntryCount), kPageBytes);
    auto* const pBlock = static_cast<std::uint8_t*>(
        pAllocator->AllocateAligned(nRecordBytes + nTableBytes + nBodyBytes, kPageBytes, &kFrameworkTag));
    if (!pBlock) return nullptr;
    std::memset(pBlock, 0, nRecordBytes);
    auto* const pDatabase = new (pBlock) ObjectDatabase;
    std::uint8_t* const pBody = pBlock + nRecordBytes + nTableBytes;
    const auto fail = [&]() -> void* {
        pDatabase->~ObjectDatabase();
        pAllocator->Free(pBlock);
        return nullptr;
    };
    if (!ReadStreamExactly(*pStream, pBody, nBodyBytes)) return fail();

    pDatabase->m_nFlags = nFlag != 0 ? kSceneOnDemand : 0;
    pDatabase->m_header = header;
    pDatabase->m_pBody = pBody;
    pDatabase->m_nBodyBytes = nBodyBytes;
    HashPagedTable& entries = pDatabase->m_entries;
    InitHashPagedTable(entries, header.m_nEntryCount, pBlock + nRecordBytes, nTableBytes);
    std::size_t nOffset = 0;
    for (std::uint32_t i = 0; i < header.m_nEntryCount; ++i) {
        if (nBodyBytes - nOffset < 16) return fail();
        const std::uint8_t* const pEntry = pBody + nOffset;
        const std::uint32_t nSize = Word(pEntry, 2);
        if (nSize > nBodyBytes - nOffset || !IsEntrySound(pEntry, nSize)) return fail();
        if (!AddHashPagedTableKey(entries, Word(pEntry, 3))) return fail();
        nOffset += RoundUp(nSize, 4);
        if (nOffset > nBodyBytes) nOffset = nBodyBytes;
    }
    BuildHashPagedTableIndex(entries);
    for (std::uint32_t i = 0; i < header.m_nEntryCount; ++i) {
        // The table needs distinct keys: a name defined twice in one file
        // is refused.
        if (i > 0 && LookupImplicitTreeEntry(entries, i) == LookupImplicitTreeEntry(entries, i - 1)) return fail();
        std::memset(GetPagedValueAt(entries, i), 0, sizeof(const std::uint8_t*));
    }
    nOffset = 0;
    for (std::uint32_t i = 0; i < header.m_nEntryCount; ++i) {
        const std::uint8_t* const pEntry = pBody + nOffset;
        std::memcpy(FindPagedValue(entries, Word(pEntry, 3)), &pEntry, sizeof pEntry);
        nOffset += RoundUp(Word(pEntry, 2), 4);
    }
    return pDatabase;
}

void FreeObjectDatabaseFile(void* pHolder, void* pData)
{
    CFrameworkContext* const pContext = HolderContext(pHolder);
    if (!pData || !pContext || !pContext->GetAllocatorA()) return;
    auto* const pDatabase = static_cast<ObjectDatabase*>(pData);
    if (pDatabase->m_entries.m_pValuePages && pDatabase->m_entries.m_nCount != 0)
        std::memset(pDatabase->m_entries.m_pValuePages, 0,
                    std::size_t{pDatabase->m_entries.m_nCount} * sizeof(void*));
    pDatabase->~ObjectDatabase();
    pContext->GetAllocatorA()->Free(pData);
}

bool IsOnDemandDatabase(const ObjectDatabase* pDatabase)
{
    return (pDatabase->m_nFlags & kSceneOnDemand) != 0;
}

IResourceTypeInfo& ObjectDatabaseFileTypeInfo()
{
    static CObjectDatabaseFileTypeInfo s_info;
    return s_info;
}

// ---- Definitions -------------------------------------------------------------

bool ResolveDefinitionChain(DefinitionResolver& resolver, CTask* pTask, CFrameworkContext* pContext,
                            const std::uint8_t* pEntry, const ResourceNameRecord* pNames)
{
    // Each resolution records its own chain: only the held files carry over
    // from an earlier resolution, so no earlier chain's overrides are merged
    // into this object.
    resolver.m_nReferences = 0;
    std::uint64_t nOverrides = 0;
    const std::uint8_t* pCurrent = pEntry;
    for (;;) {
        if (!pCurrent) return false;
        const std::uint32_t nTag = Word(pCurrent, 0);
        if (nTag == kInstanceEntryTag) {
            resolver.m_pStartEntry = pEntry;
            resolver.m_pStartNames = pNames;
            resolver.m_nTypeHash = Word(pCurrent, 4);
            resolver.m_nBufferBytes = (nOverrides + Word(pCurrent, 5)) * sizeof(CreationParameter) +
                                      sizeof(CreationParameterList);
            return true;
        }
        if (nTag != kReferenceEntryTag) return false;
        // More than 8 references fails; this also ends every cycle.
        if (resolver.m_nReferences == kMaxDefinitionSteps) return false;
        const std::uint32_t nFileKey = Word(pCurrent, 4);
        const std::uint32_t nEntryHash = Word(pCurrent, 5);
        ResourceSlot* const pFile = HoldDefinitionFile(resolver, pContext, nFileKey);
        if (!pFile) return false;
        WaitForResourceData(pFile, pTask, pContext);
        const auto* const pDatabase = static_cast<const ObjectDatabase*>(GetResourceData(pFile, pContext));
        if (!pDatabase) return false; // GetResourceData woke the scheduler unless the run loop does
        const std::uint8_t* const pTarget = FindDatabaseEntry(pDatabase, nEntryHash);
        if (!pTarget) return false;
        const ResourceNameRecord* pTargetNames = nullptr;
        if (pContext->ModeWord().load() & kContextModeFetchOptionalNames)
            pTargetNames = NameRecordOf(NameDatabaseOf(pContext, pDatabase), nEntryHash);
        resolver.m_aReferences[resolver.m_nReferences++] = {nFileKey, nEntryHash, pFile, pTarget, pTargetNames};
        nOverrides += Word(pCurrent, 6);
        pCurrent = pTarget;
    }
}

CreationParameterList* MergeDefinitionParameters(const DefinitionResolver& resolver, CFrameworkContext* /*pContext*/,
                                                 void* pBuffer, std::size_t nBufferBytes, ITypeInfo* pType)
{
    auto* const pList = new (pBuffer) CreationParameterList;
    if (nBufferBytes < sizeof(CreationParameterList)) return pList;
    auto* const pEntries = reinterpret_cast<CreationParameter*>(static_cast<std::uint8_t*>(pBuffer) +
                                                                sizeof(CreationParameterList));
    const std::size_t nCapacity = (nBufferBytes - sizeof(CreationParameterList)) / sizeof(CreationParameter);
    pList->m_pEntries = pEntries;

    // Levels from the innermost definition outwards: the instance entry,
    // the references from the last but one to the first, the start entry.
    struct Level {
        const std::uint8_t* m_pEntry;
        const ResourceNameRecord* m_pNames;
    };
    Level levels[kMaxDefinitionSteps + 1];
    std::uint32_t nLevels = 0;
    for (std::uint32_t i = resolver.m_nReferences; i-- > 0;)
        levels[nLevels++] = {resolver.m_aReferences[i].m_pEntry, resolver.m_aReferences[i].m_pNames};
    levels[nLevels++] = {resolver.m_pStartEntry, resolver.m_pStartNames};

    std::uint32_t nCount = 0;
    for (std::uint32_t nLevel = 0; nLevel < nLevels; ++nLevel) {
        const std::uint8_t* const pEntry = levels[nLevel].m_pEntry;
        const std::uint32_t nRecordsWord = RecordsWord(pEntry);
        const std::uint32_t nProperties = Word(pEntry, nRecordsWord - 1);
        const std::uint8_t* const pRecords = pEntry + 4 * std::size_t{nRecordsWord};
        const std::uint8_t* pValue = pRecords + 12 * std::size_t{nProperties};
        const std::uint32_t nFirstName = nLevel == 0 ? 2 : 3;
        for (std::uint32_t k = 0; k < nProperties; ++k) {
            const std::uint32_t nTypeWord = LoadU32Le(pRecords + 12 * k);
            const std::uint32_t nElements = LoadU32Le(pRecords + 12 * k + 4);
            const std::uint32_t nHash = LoadU32Le(pRecords + 12 * k + 8);
            const std::uint32_t nFlags = (nTypeWord << 24) | nElements;
            const char* const pszName =
                levels[nLevel].m_pNames ? GetNameRecordString(levels[nLevel].m_pNames, nFirstName + k) : nullptr;
            const std::uint8_t* const pThisValue = pValue;
            pValue += GetParameterValueBytes(nFlags);

            CreationParameter* pMatch = nullptr;
            for (std::uint32_t i = 0; i < nCount && !pMatch; ++i)
                if (pEntries[i].m_nNameHash == nHash) pMatch = &pEntries[i];
            if (pMatch) {
                pMatch->m_pValue = pThisValue;
                if (pMatch->m_nFlags & kParameterTakesNextFlags) {
                    pMatch->m_nFlags = nFlags | kParameterUndeclared;
                    pMatch->m_pszDescription = nullptr;
                    if (!pMatch->m_pszName) pMatch->m_pszName = pszName;
                } else if (GetValueType(pMatch->m_nFlags) != GetValueType(nFlags) ||
                           GetElementCount(pMatch->m_nFlags) != nElements) {
                    // The value now points at this level's bytes, so the
                    // flags describe them: its count, and its value type
                    // where an override changes the type (keeping the old
                    // type would read the new bytes at the old size).
                    if (pMatch->m_nFlags & kParameterUndeclared) pMatch->m_pszDescription = nullptr;
                    pMatch->m_nFlags = MakeValueFlags(GetValueType(nFlags), nElements);
                }
                continue;
            }
            if (nCount == nCapacity) {
                pList->m_nCount = 0;
                return pList;
            }
            CreationParameter& added = pEntries[nCount++];
            PropertyDescriptor declared;
            if (pType && pType->FindProperty(nHash, declared)) {
                added.m_nFlags = nFlags;
                added.m_pszDescription = (declared.m_nFlags & 0x80000000u) ? nullptr : declared.m_pszSecondText;
            } else {
                added.m_nFlags = nFlags | kParameterUndeclared;
                added.m_pszDescription = nullptr;
            }
            added.m_nNameHash = nHash;
            added.m_pszName = pszName;
            added.m_pValue = pThisValue;
        }
    }
    pList->m_nCount = nCount;
    return pList;
}

ObjectRecord* CreateObjectFromDefinition(CFrameworkContext* pContext, CTask* pTask, const std::uint8_t* pEntry,
                                         const ResourceNameRecord* pNames, DefinitionResolver& resolver,
                                         ObjectRecord* pSource)
{
    if (!ResolveDefinitionChain(resolver, pTask, pContext, pEntry, pNames)) return nullptr;
    auto* const pType = dynamic_cast<IObjectTypeInfo*>(FindTypeInfoByHash(pContext, resolver.m_nTypeHash));
    if (!pType) return nullptr;
    const std::size_t nBytes = static_cast<std::size_t>(resolver.m_nBufferBytes);
    alignas(16) std::uint8_t stackBuffer[kStackParameterBytes];
    void* pBuffer = stackBuffer;
    vexa::IMemoryAllocator* const pScratch = pContext->GetAllocatorB();
    if (nBytes > kStackParameterBytes) {
        pBuffer = pScratch ? pScratch->AllocateAligned(nBytes, 16, &kFrameworkTag) : nullptr;
        if (!pBuffer) return nullptr;
    }
    const CreationParameterList* const pList = MergeDefinitionParameters(resolver, pContext, pBuffer, nBytes, pType);
    ObjectRecord* const pRecord = CreateFrameworkObject(pContext, pTask, pType, *pList, pSource);
    if (pBuffer != stackBuffer) pScratch->Free(pBuffer);
    return pRecord;
}

void ReleaseDefinitionFiles(DefinitionResolver& resolver, CFrameworkContext* pContext)
{
    for (std::uint32_t i = 0; i < resolver.m_nFiles; ++i) {
        ReleaseResourceReference(resolver.m_apFiles[i], pContext);
        resolver.m_apFiles[i] = nullptr;
    }
    for (DefinitionReference& reference : resolver.m_aReferences) reference = {};
    resolver.m_nFiles = 0;
    resolver.m_nReferences = 0;
}

ObjectRecord* CreateObjectFromResource(CFrameworkContext* pContext, CTask* pTask, ResourceSlot* pFile,
                                       std::uint32_t nNameHash, DefinitionResolver* pResolver,
                                       ObjectRecord* pSource)
{
    const ObjectDatabase* const pDatabase = LoadedDatabase(pFile, pContext);
    const std::uint8_t* const pEntry = FindDatabaseEntry(pDatabase, nNameHash);
    if (!pEntry) return nullptr;
    const ResourceNameRecord* pNames = nullptr;
    if (pContext->ModeWord().load() & kContextModeFetchOptionalNames)
        pNames = NameRecordOf(NameDatabaseOf(pContext, pDatabase), nNameHash);
    if (pResolver) return CreateObjectFromDefinition(pContext, pTask, pEntry, pNames, *pResolver, pSource);
    DefinitionResolver resolver;
    ObjectRecord* const pRecord = CreateObjectFromDefinition(pContext, pTask, pEntry, pNames, resolver, pSource);
    ReleaseDefinitionFiles(resolver, pContext);
    return pRecord;
}

ObjectRecord* CreateSlotObject(SceneDatabaseState* pOwner, CTask* pTask, CFrameworkContext* pContext,
                               ObjectSlot* pSlot)
{
    const ObjectDatabase* const pDatabase = LoadedDatabase(pOwner->m_pDatabaseFile, pContext);
    if (!pDatabase) return nullptr;
    const NameDatabase* const pNameDatabase = NameDatabaseOf(pContext, pDatabase);
    const std::uint8_t* const pEntry = FindDatabaseEntry(pDatabase, GetSlotNameHash(pSlot));
    if (!pEntry) return nullptr;
    const ResourceNameRecord* const pNames = NameRecordOf(pNameDatabase, Word(pEntry, 3));
    DefinitionResolver resolver;
    ObjectRecord* const pRecord = CreateObjectFromDefinition(pContext, pTask, pEntry, pNames, resolver, nullptr);
    ReleaseDefinitionFiles(resolver, pContext);
    if (pRecord) {
        LockObjectSlotList(pRecord, pTask);
        LinkSlotToObject(pRecord, pSlot);
        UnlockObjectSlotList(pRecord);
    }
    return pRecord;
}

// ---- The SceneDatabase object type --------------------------------------------

CSceneDatabaseTypeInfo::CSceneDatabaseTypeInfo()
    : CFixedObjectTypeInfo("SceneDatabase", kSceneDatabaseTypeHash, kSceneDatabaseBases, 1, nullptr)
{
}

std::uint32_t CSceneDatabaseTypeInfo::EnumerateProperties(PropertyDescriptor* pOut, std::uint32_t nCount,
                                                          std::uint32_t nFirst)
{
    std::uint32_t nWritten = 0;
    for (std::uint32_t i = nFirst; i < 2 && nWritten < nCount && pOut; ++i)
        pOut[nWritten++] = kSceneDatabaseProperties[i];
    return nWritten;
}

CSceneDatabaseTypeInfo* GetSceneDatabaseTypeInfo()
{
    static CSceneDatabaseTypeInfo s_info;
    return &s_info;
}

bool CSceneDatabaseTypeInfo::CreateInstance(CTask* pTask, CFrameworkContext* pContext, ObjectRecord* pRecord,
                                            const CreationParameterList* pParams)
{
    std::uint32_t nFileKey = 0;
    std::uint32_t nFlags = 0;
    if (pParams) {
        void* const destinations[] = {&nFileKey, &nFlags};
        const std::uint32_t sizes[] = {4, 4};
        ReadPropertyValues(this, destinations, sizes, 2, *pParams);
    }
    ResourceSlot* const pFile = FindResourceSlot(pContext->Resources(), nFileKey);
    vexa::IMemoryAllocator* const pAllocator = pContext->GetAllocatorA();
    if (!pFile || pFile->m_nTypeHash != kObjectDatabaseFileTypeHash || !pAllocator) return false;
    void* const pMemory = pAllocator->AllocateZeroed(sizeof(SceneDatabaseState), &kFrameworkTag);
    if (!pMemory) return false;
    auto* const pState = new (pMemory) SceneDatabaseState;
    // Whether the database is on-demand comes from its file alone.
    pState->m_nFlags = (nFlags & (kSceneFindAlreadyCreated | kSceneKeepFileLoaded)) | kSceneFileUseHeld;
    pState->m_pDatabaseFile = pFile;
    AddResourceReference(pFile, pContext);
    pRecord->m_pInstance = pState;
    std::uint32_t nWord = pRecord->m_nStateWord.load();
    while (!pRecord->m_nStateWord.compare_exchange_weak(nWord,
                                                        (nWord & ~kBuildStagesMask) | kSceneDatabaseStagesDone)) {
    }
    if (StepObjectBuild(pRecord, pTask, pContext)) return pRecord->m_pInstance != nullptr;
    return true;
}

void CSceneDatabaseTypeInfo::DestroyInstance(CTask* pTask, CFrameworkContext* pContext, ObjectRecord* pRecord)
{
    if (SceneDatabaseState* const pState = StateOf(pRecord)) {
        DestroySceneDatabaseSlots(pState, pTask, pContext);
        ResourceSlot* const pFile = (pState->m_nFlags & kSceneFileUseHeld) ? pState->m_pDatabaseFile : nullptr;
        pState->~SceneDatabaseState();
        pContext->GetAllocatorA()->Free(pState);
        if (pFile) ReleaseResourceReference(pFile, pContext);
    }
    pRecord->m_pInstance = nullptr;
    ReleaseResourceReferenceList(RecordDependencies(pRecord), pContext);
}

namespace {

// Stage 0: one slot per entry of the loaded file, then (unless on-demand)
// every object created. False while the file is not loaded.
bool EnterSceneDatabaseNames(SceneDatabaseState* pState, CTask* pTask, CFrameworkContext* pContext, bool& bFailed)
{
    const auto* const pDatabase =
        static_cast<const ObjectDatabase*>(GetResourceData(pState->m_pDatabaseFile, pContext));
    if (!pDatabase) {
        // A file that failed to load never comes: fail instead of waiting.
        if (pContext->Resources().m_nStateWord.load() & kResourceTableLoadFailed) bFailed = true;
        return false;
    }
    if (IsOnDemandDatabase(pDatabase)) pState->m_nFlags |= kSceneOnDemand;
    const NameDatabase* const pNameDatabase = NameDatabaseOf(pContext, pDatabase);
    const std::uint32_t nEntries = pDatabase->m_entries.m_nCount;

    LockSceneDatabaseSlots(pState, pTask);
    for (std::uint32_t j = 0; j < nEntries && !bFailed; ++j) {
        const std::uint8_t* pEntry = nullptr;
        std::memcpy(&pEntry, GetPagedValueAt(pDatabase->m_entries, j), sizeof pEntry);
        const std::uint32_t nHash = Word(pEntry, 3);
        const ResourceNameRecord* const pNames = NameRecordOf(pNameDatabase, nHash);
        const char* const pszName = pNames ? GetNameRecordString(pNames, 0) : nullptr;
        if ((pState->m_nFlags & kSceneFindAlreadyCreated) && nHash != 0) {
            AcquireReadSpinLock(pContext->NameTreeLock(), pTask);
            const bool bPresent = FindObjectName(pContext->NameTree(), nHash) != nullptr;
            ReleaseReadSpinLock(pContext->NameTreeLock());
            if (bPresent) continue;
        }
        if (!CreateObjectSlot(pState, pTask, pContext, nullptr, pszName, nHash)) bFailed = true;
    }
    ReleaseBitLock(pState->m_nLockWord, kSceneSlotListLock);

    if (!bFailed && !pState->IsOnDemand()) {
        for (ObjectSlot* pSlot = pState->m_pFirstSlot; pSlot && !bFailed; pSlot = pSlot->m_pNextOfOwner) {
            ObjectSlot* const pAcquired = AcquireObjectByNameHash(pContext, pTask, GetSlotNameHash(pSlot));
            if (!pAcquired) {
                bFailed = true;
                break;
            }
            ReleaseAcquiredObject(pAcquired, pTask, pContext);
        }
        if (!bFailed && (pState->m_nFlags & kSceneKeepFileLoaded) == 0) {
            pState->m_nFlags &= ~kSceneFileUseHeld;
            ReleaseResourceReference(pState->m_pDatabaseFile, pContext);
        }
    }
    return true;
}

} // namespace

bool CSceneDatabaseTypeInfo::BuildStep(CTask* pTask, CFrameworkContext* pContext, ObjectRecord* pRecord,
                                       std::uint32_t& nStage, bool& bFailed)
{
    SceneDatabaseState* const pState = StateOf(pRecord);
    if (!pState) {
        bFailed = true;
        return true;
    }
    if (nStage == 0) {
        if (!EnterSceneDatabaseNames(pState, pTask, pContext, bFailed)) return bFailed;
        if (bFailed) return true;
        nStage = 1;
    }
    if (nStage == 1 && BuildSceneDatabaseObjects(pState, pTask, pContext, bFailed)) nStage = 2;
    return nStage == 2 || bFailed;
}

ObjectRecord* CreateSceneDatabaseObject(CFrameworkContext* pContext, CTask* pTask, std::uint32_t nFileKey,
                                        std::uint32_t nFlags)
{
    auto* const pType = dynamic_cast<IObjectTypeInfo*>(FindTypeInfoByHash(pContext, kSceneDatabaseTypeHash));
    if (!pType) return nullptr;
    PropertyDescriptor descriptors[2];
    if (pType->EnumerateProperties(descriptors, 2, 0) != 2) return nullptr;
    const CreationParameter parameters[] = {
        {descriptors[0].m_nFlags, descriptors[0].m_nNameHash, descriptors[0].m_pszName,
         descriptors[0].m_pszSecondText, &nFileKey},
        {descriptors[1].m_nFlags, descriptors[1].m_nNameHash, descriptors[1].m_pszName,
         descriptors[1].m_pszSecondText, &nFlags},
    };
    const CreationParameterList list{2, parameters};
    return CreateFrameworkObject(pContext, pTask, pType, list, nullptr);
}

bool BuildSceneDatabaseObjects(SceneDatabaseState* pState, CTask* pTask, CFrameworkContext* pContext, bool& bFailed)
{
    if (pState->IsOnDemand()) return true;
    std::atomic<std::uint32_t>& lock = pState->m_nLockWord;
    AcquireBitLock(lock, kSceneSlotListLock | kSceneBuildWalkLock);
    ObjectSlot* pSlot = pState->m_pFirstSlot;
    ReleaseBitLock(lock, kSceneSlotListLock);
    const auto finish = [&](bool bResult) {
        ReleaseBitLock(lock, kSceneBuildWalkLock);
        return bResult;
    };
    while (pSlot) {
        ObjectRecord* const pObject = pSlot->m_pObject;
        if ((pContext->Resources().m_nStateWord.load() & kResourceTableLoadFailed) || !pObject) {
            bFailed = true;
            return finish(true);
        }
        if (!StepObjectBuild(pObject, pTask, pContext)) return finish(false);
        if (!pObject->m_pInstance) {
            bFailed = true;
            return finish(true);
        }
        // Names added while the walk ran set bit 28: start again.
        const std::uint32_t nWord = AcquireBitLock(lock, kSceneSlotListLock);
        if (nWord & kSceneSlotListChanged) {
            pSlot = pState->m_pFirstSlot;
            ReleaseBitLock(lock, kSceneSlotListChanged | kSceneSlotListLock);
        } else {
            pSlot = pSlot->m_pNextOfOwner;
            ReleaseBitLock(lock, kSceneSlotListLock);
        }
    }
    return finish(true);
}

void DestroySceneDatabaseSlots(SceneDatabaseState* pState, CTask* pTask, CFrameworkContext* pContext)
{
    AcquireBitLock(pState->m_nLockWord, kSceneSlotsDestroying | kSceneSlotListLock);
    for (ObjectSlot* pSlot = pState->m_pFirstSlot; pSlot;) {
        ObjectSlot* const pNext = pSlot->m_pNextOfOwner;
        DestroyObjectSlot(pSlot, pTask, pContext, false);
        pSlot = pNext;
    }
    pState->m_pFirstSlot = nullptr;
    if (pState->m_nStackSequence != 0) {
        pState->m_nStackSequence = 0;
        pState->m_pBelow = nullptr;
        pState->m_pSameLevel = nullptr;
    }
    ReleaseBitLock(pState->m_nLockWord, kSceneSlotsDestroying | kSceneSlotListLock);
}

void LockSceneDatabaseSlots(SceneDatabaseState* pState, CTask* pTask)
{
    TakeBits(pState->m_nLockWord, kSceneSlotListLock, pTask);
}

void UnlockSceneDatabaseSlotsChanged(SceneDatabaseState* pState)
{
    std::uint32_t nWord = pState->m_nLockWord.load();
    while (!pState->m_nLockWord.compare_exchange_weak(nWord, (nWord & ~kSceneSlotListLock) | kSceneSlotListChanged)) {
    }
}

std::uint32_t CountSceneDatabaseSlots(SceneDatabaseState* pState)
{
    AcquireBitLock(pState->m_nLockWord, kSceneSlotListLock);
    std::uint32_t nCount = 0;
    for (const ObjectSlot* pSlot = pState->m_pFirstSlot; pSlot; pSlot = pSlot->m_pNextOfOwner) ++nCount;
    ReleaseBitLock(pState->m_nLockWord, kSceneSlotListLock);
    return nCount;
}

bool EnumerateSceneDatabaseNames(SceneDatabaseState* pState, std::uint32_t* pNames, std::uint32_t nMaximum,
                                 std::uint32_t nSkip, std::uint32_t nTypeHash, std::uint32_t* pVisited,
                                 std::uint32_t* pWritten, CFrameworkContext* pContext)
{
    AcquireBitLock(pState->m_nLockWord, kSceneSlotListLock);
    const ObjectSlot* pSlot = pState->m_pFirstSlot;
    for (std::uint32_t i = 0; i < nSkip && pSlot; ++i) pSlot = pSlot->m_pNextOfOwner;
    std::uint32_t nVisited = 0;
    std::uint32_t nWritten = 0;
    while (nWritten < nMaximum && pSlot) {
        ++nVisited;
        const ObjectRecord* const pObject = GetSlotObject(pSlot);
        ITypeInfo* const pType = pObject ? pObject->m_pTypeInfo : nullptr;
        if (pType && (nTypeHash == 0 || InheritsFromTypeHash(pType, pContext, nTypeHash) ||
                      pType->GetTypeHash() == nTypeHash)) {
            if (pNames) pNames[nWritten] = GetSlotNameHash(pSlot);
            ++nWritten;
        }
        pSlot = pSlot->m_pNextOfOwner;
    }
    ReleaseBitLock(pState->m_nLockWord, kSceneSlotListLock);
    if (pVisited) *pVisited = nVisited;
    if (pWritten) *pWritten = nWritten;
    return pSlot != nullptr;
}

bool ListSceneDatabaseObjectNames(CFrameworkContext* pContext, CTask* pTask, std::uint32_t nFileKey,
                                  std::uint32_t* pNames, std::uint32_t nMaximum, std::uint32_t nSkip,
                                  std::uint32_t nTypeHash, std::uint32_t* pVisited, std::uint32_t* pWritten)
{
    std::atomic<std::uint32_t>& word = pContext->StateWord();
    TakeBits(word, kContextStateSceneDatabaseLock, pTask);
    bool bResult = false;
    bool bFound = false;
    for (ObjectRecord* pLevel = pContext->SceneDatabaseTop(); pLevel && !bFound;) {
        SceneDatabaseState* const pLevelState = StateOf(pLevel);
        for (ObjectRecord* pRecord = pLevel; pRecord && !bFound;) {
            SceneDatabaseState* const pState = StateOf(pRecord);
            if (!pState) break;
            if (PoolAddressToEntry(pContext->Resources(), pState->m_pDatabaseFile) == nFileKey) {
                bResult = EnumerateSceneDatabaseNames(pState, pNames, nMaximum, nSkip, nTypeHash, pVisited,
                                                      pWritten, pContext);
                bFound = true;
            }
            pRecord = pState->m_pSameLevel;
        }
        pLevel = pLevelState ? pLevelState->m_pBelow : nullptr;
    }
    ReleaseBitLock(word, kContextStateSceneDatabaseLock);
    return bResult;
}

// ---- The stack ---------------------------------------------------------------

bool PushSceneDatabaseObject(CFrameworkContext* pContext, CTask* pTask, std::uint32_t nFileKey,
                             bool bFindAlreadyCreated, bool bKeepFileLoaded)
{
    while (!StepPendingSceneDatabaseBuild(pContext, pTask)) RunPendingTaskOrYield(pTask);
    const std::uint32_t nFlags =
        (bFindAlreadyCreated ? kSceneFindAlreadyCreated : 0) | (bKeepFileLoaded ? kSceneKeepFileLoaded : 0);
    ObjectRecord* const pRecord = CreateSceneDatabaseObject(pContext, pTask, nFileKey, nFlags);
    if (!pRecord) return false;
    std::atomic<std::uint32_t>& word = pContext->StateWord();
    TakeBits(word, kContextStateSceneDatabaseLock | kContextStateSceneBuildPending, pTask);
    SceneDatabaseState* const pState = StateOf(pRecord);
    if (!pState) {
        ReleaseBitLock(word, kContextStateSceneDatabaseLock | kContextStateSceneBuildPending);
        ReleaseObjectThroughSlot(pRecord, pContext); // a failed creation holds nothing
        return false;
    }
    const std::uint32_t nDepth = (StackDepth(pContext) + 1) & kContextStateSceneDepthMask;
    SetStackDepth(pContext, nDepth);
    pState->m_nStackSequence = nDepth;
    pState->m_pBelow = pContext->SceneDatabaseTop();
    pContext->SceneDatabasePreviousTop() = pContext->SceneDatabaseTop();
    pContext->SceneDatabaseTop() = pRecord;
    ReleaseBitLock(word, kContextStateSceneDatabaseLock); // the build stays pending
    return true;
}

bool StepPendingSceneDatabaseBuild(CFrameworkContext* pContext, CTask* pTask)
{
    std::atomic<std::uint32_t>& word = pContext->StateWord();
    if ((word.load() & kContextStateSceneBuildPending) == 0) return true;
    TakeBits(word, kContextStateSceneDatabaseLock, pTask);
    ObjectRecord* const pTop = pContext->SceneDatabaseTop();
    if ((word.load() & kContextStateSceneBuildPending) && (!pTop || StepObjectBuild(pTop, pTask, pContext))) {
        if (pTop && !pTop->m_pInstance) {
            // The build failed: the previous top comes back.
            ReleaseObjectThroughSlot(pTop, pContext);
            ObjectRecord* const pRestored = pContext->SceneDatabasePreviousTop();
            pContext->SceneDatabaseTop() = pRestored;
            const SceneDatabaseState* const pRestoredState = StateOf(pRestored);
            const std::uint32_t nDepth = StackDepth(pContext);
            if (!pRestoredState || pRestoredState->m_nStackSequence != nDepth)
                SetStackDepth(pContext, nDepth - 1);
        }
        pContext->SceneDatabasePreviousTop() = nullptr;
        ReleaseBitLock(word, kContextStateSceneDatabaseLock | kContextStateSceneBuildPending);
        return true;
    }
    ReleaseBitLock(word, kContextStateSceneDatabaseLock);
    return false;
}

bool PopSceneDatabase(CFrameworkContext* pContext, CTask* pTask)
{
    std::atomic<std::uint32_t>& word = pContext->StateWord();
    TakeBits(word, kContextStateSceneDatabaseLock, pTask);
    const std::uint32_t nDepth = StackDepth(pContext);
    if (nDepth == 0) {
        ReleaseBitLock(word, kContextStateSceneDatabaseLock);
        return false;
    }
    SetStackDepth(pContext, nDepth - 1);
    ObjectRecord* const pTop = pContext->SceneDatabaseTop();
    SceneDatabaseState* const pState = StateOf(pTop);
    ObjectRecord* const pBelow = pState ? pState->m_pBelow : nullptr;
    if (pState && pState->m_nStackSequence == nDepth) {
        pState->m_nStackSequence = 0;
        pState->m_pBelow = nullptr;
        pState->m_pSameLevel = nullptr;
        ReleaseObjectThroughSlot(pTop, pContext);
    }
    pContext->SceneDatabaseTop() = pBelow;
    ReleaseBitLock(word, kContextStateSceneDatabaseLock);
    return true;
}

} // namespace pelk
