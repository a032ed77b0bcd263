#pragma once
// How every framework object comes into being. CreateFrameworkObject
// allocates the record, has the type make its instance, and, while the
// context keeps property tables (mode-word bit 30), lays out in the same
// allocation the record's PropertyTable: the type's instance properties
// from the type template table plus a copy of each record-held parameter
// (one the type does not declare, flags bit 31, or without a description),
// sorted by key. The parameter named 0x01ab8e7e, when record-held, names the
// object the new one depends on.
//
// Record layout with property tables, one block from allocator A: the
// ObjectRecord; the PropertyTable header; L keys; at the next 8-byte
// boundary L descriptor pointers; one ParameterDescriptor per record-held
// parameter; at the next 16-byte boundary (offset V) the record-held values,
// each aligned to its type, in parameter order. L is the type's instance
// property count plus the record-held parameter count.

#include "engine/framework/ParameterValues.h"
#include "engine/framework/TaskGraph.h" // kTaskGraphTypeHash

#include <cstdint>

namespace pelk {

class CFrameworkContext;
class CTask;
class IObjectTypeInfo;
struct ObjectRecord;
struct ParameterDescriptor;
struct PropertyTable;

inline constexpr std::uint32_t kRenderGraphTypeHash = 0x60985f9eu;

// The new object with one strong reference for the caller, or null when an
// allocation or the type's creation failed (nothing is left behind). With
// a source object the type's CreateInstanceWithSource makes the instance.
ObjectRecord* CreateFrameworkObject(CFrameworkContext* pContext, CTask* pTask, IObjectTypeInfo* pType,
                                    const CreationParameterList& params, ObjectRecord* pSource);
// An object whose type's first property is set to the value; null for a
// null type.
ObjectRecord* CreateObjectWithParameter(CFrameworkContext* pContext, CTask* pTask, std::uint32_t nValue,
                                        IObjectTypeInfo* pType);
// A task graph and a render graph over the graph resource of the hash; null
// while their types are not registered.
ObjectRecord* CreateTaskGraphObject(CFrameworkContext* pContext, CTask* pTask, std::uint32_t nResourceHash);
ObjectRecord* CreateRenderGraphObject(CFrameworkContext* pContext, CTask* pTask, std::uint32_t nResourceHash);

// Sorts the nCount pairs {key, descriptor} by unsigned key, stably (equal
// keys keep their order), writes them back and sets the table over the two
// arrays. Work areas: the stack up to 1024 pairs, else allocator B; the
// radix sort's buffer from the shared memory. Without those buffers the
// pairs are sorted in place, so the table is always searchable.
void BuildPropertyTable(PropertyTable& table, CFrameworkContext* pContext, std::uint32_t* pKeys,
                        ParameterDescriptor** ppDescriptors, std::uint32_t nCount);

// Takes the object named by the record-held parameter 0x01ab8e7e (one
// unsigned 32-bit element) as the record's dependency object, with one
// strong reference, releasing the one it had.
void SetDependencyFromParameters(CFrameworkContext* pContext, ObjectRecord* pRecord);

// The record without its instance and with its dependency list released:
// how a type's creation that refused leaves the record, and how its
// destruction ends.
void ClearRecordInstance(CFrameworkContext* pContext, ObjectRecord* pRecord);

// The value of a property of the record: for a record-held descriptor at
// the record plus its offset, otherwise at the instance plus its offset.
const void* GetParameterValueAddress(const ObjectRecord* pRecord, const ParameterDescriptor* pDescriptor);

} // namespace pelk
