#pragma once
// Type infos: the statically allocated descriptions of every type of the
// system, registered in the framework context under the 32-bit name hash of
// the type's path. Operations are declared in the order of the type-info
// slot table; the defaults are the ones every type inherits.
//
//   ITypeInfo            name, hash, base type hashes and properties
//   IObjectTypeInfo      creates, builds and destroys framework objects
//   IResourceTypeInfo    creates resource data from a creation stream
//
// The registry only points to type infos; they live for the whole process.

#include <cstdint>
#include <string>

namespace vexa {
class IInputStream;
}

namespace pelk {

class CFrameworkContext;
class CTask;
struct CreationParameterList;
struct ObjectRecord;

// Bits of every property, parameter and file-record flags word.
inline constexpr std::uint32_t kElementCountMask = 0x00ffffffu;
inline constexpr std::uint32_t kValueTypeShift = 24;
inline constexpr std::uint32_t kValueTypeMask = 0x0f000000u;
// Set in a parameter descriptor whose value lies inside the record's own
// allocation (a record-held parameter) rather than in the instance.
inline constexpr std::uint32_t kParameterInRecord = 0x40000000u;
// Always set in a parameter descriptor: marks the offset form.
inline constexpr std::uint32_t kParameterOffsetForm = 0x80000000u;

// What EnumerateProperties writes for each declared property of a type.
struct PropertyDescriptor {
    std::uint32_t m_nFlags = 0;    // element count (0: each parameter gives it) and value type
    std::uint32_t m_nNameHash = 0; // ComputeNameHash of the bare name
    const char* m_pszName = nullptr;
    const char* m_pszSecondText = nullptr; // the empty text for every property of this system
};

// A property of a live object: its value lies at the record plus the
// offset (kParameterInRecord set) or at the instance plus the offset.
struct ParameterDescriptor {
    std::uint32_t m_nFlags = 0;
    std::uint32_t m_nNameHash = 0;
    const void* m_pNameWord = nullptr; // the name text, or the database entry's name string
    std::uint64_t m_nOffset = 0;
};

// The properties of one record: keys in ascending unsigned order, the
// descriptor of key i at place i.
struct PropertyTable {
    ParameterDescriptor** m_ppDescriptors = nullptr;
    std::uint32_t* m_pKeys = nullptr;
    std::uint32_t m_nCount = 0;
};

// The value slot of the key in a record's property table, or null. Below
// five keys a linear scan from the first; otherwise the middle key first,
// halving until fewer than five remain. Comparisons are unsigned.
ParameterDescriptor** FindEntryByKey(const PropertyTable& table, std::uint32_t nKey);

class ITypeInfo {
public:
    virtual ~ITypeInfo() = default;
    virtual bool OnRegister(CFrameworkContext* pContext);
    virtual void OnUnregister(CFrameworkContext* pContext);
    // Enumerates one descriptor at a time from index 0 until one matches
    // the hash (true, descriptor filled) or none is left (false).
    virtual bool FindProperty(std::uint32_t nNameHash, PropertyDescriptor& out);
    // Writes up to nCount descriptors from index nFirst; the number written.
    virtual std::uint32_t EnumerateProperties(PropertyDescriptor* pOut, std::uint32_t nCount,
                                              std::uint32_t nFirst) = 0;
    virtual std::string& GetTypeName(std::string& out) = 0;
    virtual std::uint32_t GetTypeHash() = 0;
    virtual std::uint32_t GetBaseTypeCount() = 0;
    virtual std::uint32_t GetBaseTypeHash(std::uint32_t nIndex) = 0;
    virtual std::string& GetTypeDescription(std::string& out);
    virtual bool IsNullType();
};

class IObjectTypeInfo : public ITypeInfo {
public:
    virtual bool CreateInstance(CTask* pTask, CFrameworkContext* pContext, ObjectRecord* pRecord,
                                const CreationParameterList* pParams) = 0;
    virtual void DestroyInstance(CTask* pTask, CFrameworkContext* pContext, ObjectRecord* pRecord) = 0;
    // A boolean query of the type that no framework operation asks.
    virtual bool QueryTypeFlag() = 0;
    virtual std::uint32_t EnumerateInstanceProperties(ParameterDescriptor* pOut, std::uint32_t nCount,
                                                      std::uint32_t nFirst) = 0;
    // One step of the staged build: nStage is the first unfinished stage
    // and may be advanced; bFailed set fails the object. True when the last
    // stage is finished.
    virtual bool BuildStep(CTask* pTask, CFrameworkContext* pContext, ObjectRecord* pRecord, std::uint32_t& nStage,
                           bool& bFailed) = 0;
    // Writes the object's current values for the key into the matching
    // entries (same name hash and value type) of the list; true when written.
    virtual bool ExportParameters(void* pUnused, ObjectRecord* pRecord, std::uint32_t nKeyHash,
                                  CreationParameterList** ppList) = 0;
    // CreateInstance; the source object is not used by default.
    virtual bool CreateInstanceWithSource(CTask* pTask, CFrameworkContext* pContext, ObjectRecord* pRecord,
                                          const CreationParameterList* pParams, ObjectRecord* pSource);
    // A new object of the same type from the live instance's values; null
    // for types that cannot copy themselves.
    virtual ObjectRecord* CopyObject();
};

class IResourceTypeInfo : public ITypeInfo {
public:
    // The resource's data made from the creation stream, or null. pHolder
    // is a holder whose first member is the framework context.
    virtual void* CreateInstance(void* pHolder, vexa::IInputStream* pStream,
                                 const CreationParameterList* pParams) = 0;
    virtual void DestroyInstance(void* pHolder, void* pData) = 0;
    virtual bool QueryTypeFlag();
};

} // namespace pelk
