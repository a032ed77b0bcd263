#pragma once
// pending: object framework core and type registration. What the
// framework's behaviour-tree object types and nodes need of it, kept small:
//
//   - type infos registered under their type hash: the name, the base type
//     hashes, the property descriptor table (by property name hash: value
//     type in bits 24..27, location flag in bit 30, offset) and the create,
//     destroy and build-step operations of the type;
//   - typed object records acquired by name hash: the type info, the build
//     stage word, the instance, the bytes of the object itself and of its
//     parameter block, and a reference count;
//   - creation parameter lists: data blocks by property name hash.
//
// The real build keeps object records in the object and scene databases
// (ObjectDatabase.h) and resolves types through the context's type
// registry; here records live in one process-wide table beside it. The
// table has a lock of its own; any thread may call.

#include "engine/framework/ObjectDatabase.h"

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace pelk {

class CFrameworkContext;
class CObjectRecord;

// The Behavior category: the base type of objects that run as behaviours.
inline constexpr std::uint32_t kBehaviorCategoryHash = 0xb79204f9;

// Value types of a property descriptor.
enum EPropertyValueType : std::int32_t {
    kPropertyInt8 = 0,
    kPropertyUInt8 = 1,
    kPropertyInt16 = 2,
    kPropertyUInt16 = 3,
    kPropertyInt32 = 4,
    kPropertyUInt32 = 5,
    kPropertyFloat = 8,
    kPropertyDouble = 9,
    kPropertyDataBlock = 15,
};
inline constexpr std::uint32_t kPropertyInObjectFlag = 1u << 30;

struct SPropertyDescriptor {
    std::uint32_t m_nKey = 0;   // the property's name hash
    std::uint32_t m_nFlags = 0; // value type in bits 24..27, bit 30: inside the object itself
    std::uint32_t m_nOffset = 0;

    std::uint32_t GetValueType() const { return (m_nFlags >> 24) & 0xFu; }
    bool IsInObject() const { return (m_nFlags & kPropertyInObjectFlag) != 0; }
    static constexpr std::uint32_t MakeFlags(std::uint32_t nValueType, bool bInObject)
    {
        return ((nValueType & 0xFu) << 24) | (bInObject ? kPropertyInObjectFlag : 0u);
    }
};

// The creation parameters of an object: data blocks by property name hash.
class CCreationParameterList {
public:
    void SetDataBlock(std::uint32_t nKey, std::vector<std::uint8_t> data) { m_blocks[nKey] = std::move(data); }
    // Null when the list has no block of that key.
    const std::vector<std::uint8_t>* FindDataBlock(std::uint32_t nKey) const;

private:
    std::map<std::uint32_t, std::vector<std::uint8_t>> m_blocks;
};

struct STypeInfo {
    std::uint32_t m_nTypeHash = 0;
    std::string m_name;
    std::vector<std::uint32_t> m_baseHashes;
    std::vector<SPropertyDescriptor> m_properties;
    // Makes the record's instance from the creation parameters; false
    // fails the creation.
    bool (*m_pCreate)(CObjectRecord& record, const CCreationParameterList& params) = nullptr;
    void (*m_pDestroy)(CObjectRecord& record) = nullptr;
    // One build step; true when the object is built.
    bool (*m_pBuildStep)(CObjectRecord& record) = nullptr;
};

// The descriptor of the key in the table, or null.
const SPropertyDescriptor* FindEntryByKey(const std::vector<SPropertyDescriptor>& table, std::uint32_t nKey);

// Registers the type info under its hash (the caller keeps it alive until
// it unregisters it); false for a null info or a hash taken by another.
bool RegisterTypeInfo(std::uint32_t nHash, const STypeInfo* pInfo);
void UnregisterTypeInfo(std::uint32_t nHash);
const STypeInfo* LookupTypeInfoByHash(CFrameworkContext* pContext, std::uint32_t nHash);
// The type is the base type or derives from it through its base hashes
// (a chain of registered types that loops ends the search).
bool InheritsFromType(const STypeInfo* pInfo, std::uint32_t nBaseHash, CFrameworkContext* pContext);
bool InheritsFromBehavior(const STypeInfo* pInfo, CFrameworkContext* pContext);

// The instance of an object of the Behavior category: Run with the five
// words of a behaviour call answers whether the behaviour ran.
class IBehaviorInstance : public IObjectInstance {
public:
    virtual bool Run(void* pData, CObjectRecord* pFirst, CObjectRecord* pSecond, std::int32_t nInteger,
                     float fValue) = 0;
};

class CObjectRecord {
public:
    // The build-stage bit that marks an object as built.
    static constexpr std::uint32_t kBuiltStage = 1;

    CObjectRecord(std::uint32_t nNameHash, const STypeInfo* pType) : m_nNameHash(nNameHash), m_pType(pType) {}
    CObjectRecord(const CObjectRecord&) = delete;
    CObjectRecord& operator=(const CObjectRecord&) = delete;

    std::uint32_t GetNameHash() const { return m_nNameHash; }
    const STypeInfo* GetTypeInfo() const { return m_pType; }
    std::uint32_t GetBuildStages() const { return m_nBuildStages; }
    void MarkBuilt() { m_nBuildStages |= kBuiltStage; }
    bool IsBuilt() const { return (m_nBuildStages & kBuiltStage) != 0; }

    IObjectInstance* GetInstance() const { return m_pInstance.get(); }
    void SetInstance(std::unique_ptr<IObjectInstance> pInstance) { m_pInstance = std::move(pInstance); }
    std::unique_ptr<IObjectInstance> TakeInstance() { return std::move(m_pInstance); }

    // The bytes of the object itself and of its parameter block, which the
    // property descriptors address.
    std::vector<std::uint8_t>& ObjectBytes() { return m_objectBytes; }
    const std::vector<std::uint8_t>& ObjectBytes() const { return m_objectBytes; }
    std::vector<std::uint8_t>& ParameterBytes() { return m_parameterBytes; }
    const std::vector<std::uint8_t>& ParameterBytes() const { return m_parameterBytes; }

    std::int32_t GetReferenceCount() const { return m_nReferences; }

private:
    friend void AddObjectReference(CObjectRecord* pRecord);
    friend void ReleaseObjectReference(CObjectRecord* pRecord, CTask* pTask, CFrameworkContext* pContext);

    const std::uint32_t m_nNameHash;
    const STypeInfo* const m_pType;
    std::uint32_t m_nBuildStages = 0;
    std::unique_ptr<IObjectInstance> m_pInstance;
    std::vector<std::uint8_t> m_objectBytes;
    std::vector<std::uint8_t> m_parameterBytes;
    std::int32_t m_nReferences = 0;
};

// Creates an object of a registered type under a name hash: its create
// operation runs with the parameters (the object then holds one reference,
// its owner's). Null for an unknown type, a name hash taken, or a failed
// creation.
CObjectRecord* CreateObjectRecord(CFrameworkContext* pContext, std::uint32_t nNameHash, std::uint32_t nTypeHash,
                                  const CCreationParameterList& params);
// Drops the owner's reference; the last reference destroys the object (its
// type's destroy operation runs) and frees the name hash.
void DestroyObjectRecord(CObjectRecord* pRecord, CFrameworkContext* pContext);

// The object of a name hash with one more reference, or null. (The object
// database's AcquireObjectByNameHash, ObjectNameTree.h, gives slots of the
// real records; these stand-in records are reached by this name until the
// behaviour-tree object types are created as real records.)
CObjectRecord* AcquireObjectRecordByNameHash(CFrameworkContext* pContext, CTask* pTask, std::uint32_t nNameHash);
void ReleaseAcquiredObject(CObjectRecord* pRecord, CTask* pTask, CFrameworkContext* pContext);
void AddObjectReference(CObjectRecord* pRecord);
void ReleaseObjectReference(CObjectRecord* pRecord, CTask* pTask, CFrameworkContext* pContext);
// Runs the object's next build step (its type's); true when it is built.
bool StepObjectBuild(CObjectRecord* pRecord);

} // namespace pelk
