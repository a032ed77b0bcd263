#pragma once
// Type infos described by one row of a table: the name, the key, up to three
// bases and the place of the type in the registration order. The layers use
// them for the types whose behaviour their owning subsystem has not built
// yet: such a type answers its identity (and the properties its row lists)
// and refuses to make instances, so a scene, graph or loader that asks for it
// fails cleanly instead of finding no type at all.
//
// Every row gets a registrar of its own (RegisterListedType), which owns one
// function-local static type info built from the row on its first call, as
// every registrar does; MakeListedRegistrars turns a table of rows into the
// registrar table that InstallTypeRegistrars takes.

#include "engine/framework/ObjectRecord.h"
#include "engine/framework/ResourceTable.h"
#include "engine/framework/TypeInfo.h"
#include "engine/framework/TypeRegistration.h"
#include "engine/framework/TypeRegistry.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>

namespace pelk {

// One listed type.
struct ListedType {
    const char* m_pszName;
    std::uint32_t m_nKey;
    std::uint32_t m_anBases[3]; // base 0 is the parent in the type's path
    std::uint32_t m_nBaseCount;
    std::uint32_t m_nCategoryHash; // registered after this category ...
    std::uint32_t m_nPosition;     // ... at this place among its concrete types
    const PropertyDescriptor* m_pProperties = nullptr;
    std::uint32_t m_nPropertyCount = 0;
    bool m_bDirectRead = false; // resources: the payload is read from the entry's own stream
};

// Writes the row's properties nFirst, nFirst + 1, ... until nCount were
// written or the list ends; the number written.
std::uint32_t EnumerateListedProperties(const ListedType& row, PropertyDescriptor* pOut, std::uint32_t nCount,
                                        std::uint32_t nFirst);

// A creation that cannot build its instance leaves the record without one
// and gives its dependencies back; false.
bool RefuseObjectCreation(CFrameworkContext* pContext, ObjectRecord* pRecord);

// The identity of a listed type on top of any type-info interface.
template <class Interface> class CListedTypeInfo : public Interface {
public:
    explicit CListedTypeInfo(const ListedType& row) : m_row(row) {}

    std::uint32_t EnumerateProperties(PropertyDescriptor* pOut, std::uint32_t nCount,
                                      std::uint32_t nFirst) override
    {
        return EnumerateListedProperties(m_row, pOut, nCount, nFirst);
    }
    std::string& GetTypeName(std::string& out) override { return out = m_row.m_pszName; }
    std::uint32_t GetTypeHash() override { return m_row.m_nKey; }
    std::uint32_t GetBaseTypeCount() override { return m_row.m_nBaseCount; }
    std::uint32_t GetBaseTypeHash(std::uint32_t nIndex) override
    {
        return nIndex < m_row.m_nBaseCount && nIndex < 3 ? m_row.m_anBases[nIndex] : 0u;
    }

    const ListedType& GetRow() const { return m_row; }

private:
    const ListedType& m_row;
};

// An object type whose instances its owner does not build yet: creation is
// refused, a destruction finds nothing to release but the dependencies.
class CListedObjectTypeInfo : public CListedTypeInfo<IObjectTypeInfo> {
public:
    using CListedTypeInfo<IObjectTypeInfo>::CListedTypeInfo;

    bool CreateInstance(CTask*, CFrameworkContext* pContext, ObjectRecord* pRecord,
                        const CreationParameterList*) override
    {
        return RefuseObjectCreation(pContext, pRecord);
    }
    void DestroyInstance(CTask*, CFrameworkContext* pContext, ObjectRecord* pRecord) override
    {
        RefuseObjectCreation(pContext, pRecord);
    }
    bool QueryTypeFlag() override { return true; }
    std::uint32_t EnumerateInstanceProperties(ParameterDescriptor*, std::uint32_t, std::uint32_t) override
    {
        return 0;
    }
    bool BuildStep(CTask*, CFrameworkContext*, ObjectRecord*, std::uint32_t&, bool&) override { return true; }
    bool ExportParameters(void*, ObjectRecord*, std::uint32_t, CreationParameterList**) override
    {
        return false;
    }
};

// A resource type whose data its owner does not build yet: every load of it
// fails (null data), which the loader reports as a failed resource.
class CListedResourceTypeInfo : public CListedTypeInfo<IResourceTypeInfo> {
public:
    using CListedTypeInfo<IResourceTypeInfo>::CListedTypeInfo;

    void* CreateInstance(void*, vexa::IInputStream*, const CreationParameterList*) override
    {
        return nullptr;
    }
    void DestroyInstance(void*, void*) override {}
    bool QueryTypeFlag() override { return GetRow().m_bDirectRead; }
};

// The registrar of row Index of the table at pRows: its static type info of
// class Info is built from the row on the first call.
template <const ListedType* pRows, std::size_t Index, class Info>
bool RegisterListedType(CFrameworkContext* pContext, const char* /*pszLabel*/, void* /*pApplication*/)
{
    static Info s_info(pRows[Index]);
    return RegisterTypeInfo(pContext, pRows[Index].m_nKey, &s_info);
}

template <const ListedType* pRows, class Info, std::size_t... Index>
constexpr std::array<TypeRegistrar, sizeof...(Index)> MakeListedRegistrars(std::index_sequence<Index...>)
{
    return {{TypeRegistrar{pRows[Index].m_nCategoryHash, pRows[Index].m_nPosition,
                           &RegisterListedType<pRows, Index, Info>, nullptr}...}};
}

// One registrar per row of the N rows at pRows, in row order.
template <const ListedType* pRows, std::size_t N, class Info>
constexpr std::array<TypeRegistrar, N> MakeListedRegistrars()
{
    return MakeListedRegistrars<pRows, Info>(std::make_index_sequence<N>{});
}

template <const ListedType* pRows, class... Infos, std::size_t... Index>
constexpr std::array<TypeRegistrar, sizeof...(Index)> MakeListedRegistrarsEach(std::index_sequence<Index...>)
{
    return {{TypeRegistrar{pRows[Index].m_nCategoryHash, pRows[Index].m_nPosition,
                           &RegisterListedType<pRows, Index, Infos>, nullptr}...}};
}

// One registrar per row of the table at pRows, row i with a type info of the
// i-th class: for owners whose types each have a class of their own.
template <const ListedType* pRows, class... Infos> constexpr auto MakeListedRegistrarsEach()
{
    return MakeListedRegistrarsEach<pRows, Infos...>(std::index_sequence_for<Infos...>{});
}

// The registrar tables one after the other, as one table.
template <std::size_t... N>
constexpr std::array<TypeRegistrar, (N + ...)> JoinRegistrars(const std::array<TypeRegistrar, N>&... tables)
{
    std::array<TypeRegistrar, (N + ...)> all{};
    std::size_t nAt = 0;
    ((std::copy(tables.begin(), tables.end(), all.begin() + nAt), nAt += N), ...);
    return all;
}

} // namespace pelk
