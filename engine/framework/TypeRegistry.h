#pragma once
// The type registry of the framework context: filled once at start-up
// between BeginTypeRegistration and EndTypeRegistration, then frozen into a
// HashPagedTable of type-info pointers that any thread searches without
// locks. While the context keeps property tables, EndTypeRegistration also
// builds the type template table: per object type with instance
// properties, {descriptor count, first descriptor}.
//
// Registration runs on the start-up thread before any worker exists. It is
// refused once the run loop has started, and the registry cannot be
// reopened once it was begun. Every refusal is a false result with no other
// effect. Nothing may look a type up while registration is open.

#include "engine/framework/HashPagedTable.h"

#include <cstdint>

namespace pelk {

class CFrameworkContext;
class ITypeInfo;
struct ParameterDescriptor;

// A value of the type template table.
struct TypeTemplate {
    std::uint32_t m_nDescriptorCount = 0;
    ParameterDescriptor* m_pDescriptors = nullptr;
};
static_assert(sizeof(TypeTemplate) == 16);

// The registry's part of the framework context.
struct TypeRegistryState {
    HashPagedTable m_registry = MakeHashPagedTable(8); // type-info pointers
    void* m_pRegistryBuffer = nullptr;
    // While registration is open: capacity hashes, then capacity type-info
    // pointers, in registration order.
    std::uint32_t* m_pRegistrationArrays = nullptr;
    HashPagedTable m_templates = MakeHashPagedTable(16); // TypeTemplate values
    void* m_pTemplateBuffer = nullptr;
};

// Opens registration for up to nCapacity types: the table from allocator
// A, the registration arrays from allocator B.
bool BeginTypeRegistration(CFrameworkContext* pContext, std::uint32_t nCapacity);
// Registers a type info under a hash, calling its OnRegister. Refused when
// registration is not open, the registry is full, the hash is the filler
// key or taken, OnRegister fails, or the type has no base and is not the
// root type.
bool RegisterTypeInfo(CFrameworkContext* pContext, std::uint32_t nHash, ITypeInfo* pInfo);
// Builds the registry (and the template table) and closes registration.
bool EndTypeRegistration(CFrameworkContext* pContext);
// Calls OnUnregister on every registered type in sorted-hash order and
// frees the registry and template table buffers; the context's end.
void ReleaseTypeRegistry(CFrameworkContext* pContext);

// The registered type info of the hash, or null.
ITypeInfo* FindTypeInfoByHash(CFrameworkContext* pContext, std::uint32_t nHash);
// The type's template, or null (an unknown type or one without instance
// properties, or no template table).
const TypeTemplate* FindTypeTemplate(CFrameworkContext* pContext, std::uint32_t nTypeHash);

// A base type of the type, at any depth, has the hash. A type does not
// inherit from itself.
bool InheritsFromTypeHash(ITypeInfo* pInfo, CFrameworkContext* pContext, std::uint32_t nHash);
bool DerivesFromObjectType(ITypeInfo* pInfo, CFrameworkContext* pContext);

// The property index of a type info that keeps one: its property hashes
// mapped to their EnumerateProperties indexes, in allocator A.
struct PropertyIndex {
    HashPagedTable m_table = MakeHashPagedTable(4);
    void* m_pBuffer = nullptr;
};
bool BuildPropertyIndex(PropertyIndex& index, ITypeInfo* pInfo, CFrameworkContext* pContext);
void FreePropertyIndex(PropertyIndex& index, CFrameworkContext* pContext);
bool FindPropertyIndexed(const PropertyIndex& index, ITypeInfo* pInfo, std::uint32_t nHash,
                         struct PropertyDescriptor& out);

} // namespace pelk
