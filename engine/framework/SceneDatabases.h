#pragma once
// Scene databases: the named objects of a scene come from object database
// files ("_DOP", resource type ObjectDatabaseFile). Each entry of a file
// names one object by its name hash and either defines it (an instance
// entry, "IDOP": type hash and creation parameters) or refers to an entry of
// another file and overrides or adds some of its parameters (a reference
// entry, "RDOP"). A SceneDatabase object owns one such file and enters its
// names into the object name tree, one ObjectSlot per entry; unless the
// file is on-demand it also creates and builds every object at once.
//
// Object database file (little-endian, 32-bit words):
//   +0  magic "_DOP"            +4  version "0000"
//   +8  header size (>= 28; bytes after the first 28 are skipped)
//   +12 format number 10        +16 entry count
//   +20 name database key (0: none)
//   +24 file size, header included (signed, not negative)
// then the entries, each starting 4-byte aligned at the previous entry's
// start plus its size rounded up to a multiple of 4:
//   word 0 tag, word 1 not read, word 2 entry size, word 3 object name hash,
//   instance:  word 4 type hash, word 5 property count n, records from word 6
//   reference: word 4 file key, word 5 entry name hash, word 6 override
//              count n, records from word 7
// A property record is 12 bytes {type word, element count, name hash}; the
// n values follow the records packed in record order. Bits 0-3 of the type
// word are the value type; the word is shifted into bits 24-31 of the
// parameter's flags. Every entry is checked against the body when the file
// is loaded, so the resolution reads entries without further checks.
//
// The name database of a file gives per object name a name record: string
// 0 the object's name, then property k of an instance entry is string 2+k,
// of a reference entry string 3+k.
//
// The scene database stack lives in the context: the top record, the top
// before a pending push, and the state word's depth (bits 0-15), its lock
// (bit 17) and build-pending bit (bit 18). Lock order: bit 17, the name
// tree's lock, a name entry, a slot's link lock.

#include "engine/framework/FixedObjectTypeInfo.h"
#include "engine/framework/ObjectRecord.h"
#include "engine/framework/ParameterValues.h"
#include "engine/framework/HashPagedTable.h"
#include "engine/framework/TypeInfo.h"

#include <cstddef>
#include <cstdint>

namespace vexa {
class IInputStream;
}

namespace pelk {

class CFrameworkContext;
class CTask;
struct ResourceNameRecord;
struct ResourceSlot;

inline constexpr std::uint32_t kObjectDatabaseFileTypeHash = 0x20a6a0bbu;
inline constexpr std::uint32_t kObjectDatabaseFlagHash = 0x05d92acc; // "Flag"
inline constexpr std::uint32_t kSceneDatabaseTypeHash = 0x1dc64b2fu;
inline constexpr std::uint32_t kSceneDatabaseFileHash = 0x0cd01e04u;   // "SceneDatabaseFileNameHash"
inline constexpr std::uint32_t kFindAlreadyCreatedHash = 0xe20dde08u; // "FindAlreadyCreatedObject"

inline constexpr std::uint32_t kObjectDatabaseMagic = 0x504f445fu;   // "_DOP"
inline constexpr std::uint32_t kObjectDatabaseVersion = 0x30303030u; // "0000"
inline constexpr std::uint32_t kObjectDatabaseFormat = 10;
inline constexpr std::uint32_t kObjectDatabaseHeaderBytes = 28;
inline constexpr std::uint32_t kInstanceEntryTag = 0x504f4449u;  // "IDOP"
inline constexpr std::uint32_t kReferenceEntryTag = 0x504f4452u; // "RDOP"

// SceneDatabaseState flags and lock word.
inline constexpr std::uint32_t kSceneOnDemand = 0x80000000u;
inline constexpr std::uint32_t kSceneFindAlreadyCreated = 0x40000000u;
inline constexpr std::uint32_t kSceneKeepFileLoaded = 0x20000000u;
inline constexpr std::uint32_t kSceneBuildWalkLock = 0x80000000u;
inline constexpr std::uint32_t kSceneSlotListLock = 0x40000000u;
inline constexpr std::uint32_t kSceneSlotsDestroying = 0x20000000u;
inline constexpr std::uint32_t kSceneSlotListChanged = 0x10000000u;

// The header words as read.
struct ObjectDatabaseHeader {
    std::uint32_t m_nMagic = 0;
    std::uint32_t m_nVersion = 0;
    std::uint32_t m_nHeaderSize = 0;
    std::uint32_t m_nFormat = 0;
    std::uint32_t m_nEntryCount = 0;
    std::uint32_t m_nNameDatabaseKey = 0;
    std::int32_t m_nFileSize = 0;
};

// The data of a loaded ObjectDatabaseFile: one 64-byte aligned block from
// allocator A holding this record, the table's pages and the body.
struct ObjectDatabase {
    std::uint32_t m_nFlags = 0; // bit 31: objects are created on demand ("Flag")
    ObjectDatabaseHeader m_header;
    HashPagedTable m_entries = MakeHashPagedTable(8); // object name hash -> entry address
    const std::uint8_t* m_pBody = nullptr;
    std::size_t m_nBodyBytes = 0;
};

// A resolution's working record; zero it (value-initialise) before the
// first use. Its held files stay held across resolutions of one caller
// (a cache) until ReleaseDefinitionFiles.
inline constexpr std::uint32_t kMaxDefinitionSteps = 8;
struct DefinitionReference {
    std::uint32_t m_nFileKey = 0;
    std::uint32_t m_nEntryHash = 0;
    ResourceSlot* m_pFile = nullptr;
    const std::uint8_t* m_pEntry = nullptr;
    const ResourceNameRecord* m_pNames = nullptr;
};
struct DefinitionResolver {
    std::uint32_t m_nReferences = 0;
    std::uint32_t m_nFiles = 0;
    std::uint32_t m_nTypeHash = 0;
    std::uint64_t m_nBufferBytes = 0; // the merged list's size: 16 + 32 per parameter
    const std::uint8_t* m_pStartEntry = nullptr;
    const ResourceNameRecord* m_pStartNames = nullptr;
    ResourceSlot* m_apFiles[kMaxDefinitionSteps] = {};
    DefinitionReference m_aReferences[kMaxDefinitionSteps] = {};
};

// ---- ObjectDatabaseFile ------------------------------------------------------

bool ReadObjectDatabaseHeader(ObjectDatabaseHeader& header, vexa::IInputStream& stream);
// The resource type's creation: the file read whole into one block. Null
// on a short header, skip or body, a wrong magic, version or format (unless
// the context's mode word has bit 27), a negative file size, an entry that
// does not lie inside the body or whose records and values overrun it, an
// unknown entry tag, or a name defined twice. pHolder's first member is
// the context.
void* LoadObjectDatabaseFile(void* pHolder, vexa::IInputStream* pStream, const CreationParameterList* pParams);
void FreeObjectDatabaseFile(void* pHolder, void* pData);
bool IsOnDemandDatabase(const ObjectDatabase* pDatabase);
IResourceTypeInfo& ObjectDatabaseFileTypeInfo();

// ---- Definitions -------------------------------------------------------------

// Follows the entry's references to the instance entry that ends the chain.
// False on an unknown tag, a file not in the table or not loaded, an entry
// missing from its file, or more than 8 references (every cycle ends so).
bool ResolveDefinitionChain(DefinitionResolver& resolver, CTask* pTask, CFrameworkContext* pContext,
                            const std::uint8_t* pEntry, const ResourceNameRecord* pNames);
// Writes the merged parameter list of a resolved chain at the start of the
// buffer (which holds resolver.m_nBufferBytes): the instance entry's
// properties, overridden and extended by each reference from the innermost
// outwards. Returns the list (empty when the buffer is too small).
CreationParameterList* MergeDefinitionParameters(const DefinitionResolver& resolver, CFrameworkContext* pContext,
                                                 void* pBuffer, std::size_t nBufferBytes, ITypeInfo* pType);
// The object of the entry with one strong reference, or null. The
// resolver's files stay held for the caller (ReleaseDefinitionFiles).
ObjectRecord* CreateObjectFromDefinition(CFrameworkContext* pContext, CTask* pTask, const std::uint8_t* pEntry,
                                         const ResourceNameRecord* pNames, DefinitionResolver& resolver,
                                         ObjectRecord* pSource);
void ReleaseDefinitionFiles(DefinitionResolver& resolver, CFrameworkContext* pContext);
// The object named h in the loaded file, or null. With a resolver the
// files it holds are the caller's to release; without one they are
// released here.
ObjectRecord* CreateObjectFromResource(CFrameworkContext* pContext, CTask* pTask, ResourceSlot* pFile,
                                       std::uint32_t nNameHash, DefinitionResolver* pResolver,
                                       ObjectRecord* pSource);
// The slot's object made from its owner's file and linked to the slot (the
// object name tree calls this); its creation reference is the caller's.
ObjectRecord* CreateSlotObject(SceneDatabaseState* pOwner, CTask* pTask, CFrameworkContext* pContext,
                               ObjectSlot* pSlot);

// ---- The SceneDatabase object type --------------------------------------------

class CSceneDatabaseTypeInfo final : public CFixedObjectTypeInfo {
public:
    CSceneDatabaseTypeInfo();
    std::uint32_t EnumerateProperties(PropertyDescriptor* pOut, std::uint32_t nCount, std::uint32_t nFirst) override;
    bool CreateInstance(CTask* pTask, CFrameworkContext* pContext, ObjectRecord* pRecord,
                        const CreationParameterList* pParams) override;
    void DestroyInstance(CTask* pTask, CFrameworkContext* pContext, ObjectRecord* pRecord) override;
    // Stage 0 enters the names (waiting for the file), stage 1 builds the
    // objects; a failure leaves the object without instance.
    bool BuildStep(CTask* pTask, CFrameworkContext* pContext, ObjectRecord* pRecord, std::uint32_t& nStage,
                   bool& bFailed) override;
};
CSceneDatabaseTypeInfo* GetSceneDatabaseTypeInfo();

// A scene database over the file of the key; flags value: bit 30 find
// already created, bit 29 keep the file loaded.
ObjectRecord* CreateSceneDatabaseObject(CFrameworkContext* pContext, CTask* pTask, std::uint32_t nFileKey,
                                        std::uint32_t nFlags);
// Builds every object of the slot list; false while one is still building
// (the walk starts again at the first slot next time).
bool BuildSceneDatabaseObjects(SceneDatabaseState* pState, CTask* pTask, CFrameworkContext* pContext,
                               bool& bFailed);
void DestroySceneDatabaseSlots(SceneDatabaseState* pState, CTask* pTask, CFrameworkContext* pContext);

void LockSceneDatabaseSlots(SceneDatabaseState* pState, CTask* pTask);
void UnlockSceneDatabaseSlotsChanged(SceneDatabaseState* pState);
std::uint32_t CountSceneDatabaseSlots(SceneDatabaseState* pState);
// Writes the name hashes of the slots after the first nSkip whose object
// is of (or derives from) the type (0: any), up to nMaximum. True when
// slots remain after the last one visited.
bool EnumerateSceneDatabaseNames(SceneDatabaseState* pState, std::uint32_t* pNames, std::uint32_t nMaximum,
                                 std::uint32_t nSkip, std::uint32_t nTypeHash, std::uint32_t* pVisited,
                                 std::uint32_t* pWritten, CFrameworkContext* pContext);
// The same over the pushed scene database of that file; false when none is.
bool ListSceneDatabaseObjectNames(CFrameworkContext* pContext, CTask* pTask, std::uint32_t nFileKey,
                                  std::uint32_t* pNames, std::uint32_t nMaximum, std::uint32_t nSkip,
                                  std::uint32_t nTypeHash, std::uint32_t* pVisited, std::uint32_t* pWritten);

// ---- The stack ---------------------------------------------------------------

// Waits for a pending build, then creates the scene database and pushes
// it with its build pending. False when it cannot be created.
bool PushSceneDatabaseObject(CFrameworkContext* pContext, CTask* pTask, std::uint32_t nFileKey, bool bFindAlreadyCreated,
                             bool bKeepFileLoaded);
// Pops the top; false on an empty stack.
bool PopSceneDatabase(CFrameworkContext* pContext, CTask* pTask);
// One step of the pushed scene database's build; true when no build is
// pending any more. A failed build is released and the stack restored.
bool StepPendingSceneDatabaseBuild(CFrameworkContext* pContext, CTask* pTask);

} // namespace pelk
