#pragma once
// Registration of every type of the system, and the category types that form
// the inner nodes of the type tree.
//
// A type hash is the name hash of the type's path: "TypeInfo" for the root,
// otherwise the path of its first base, "::" and its own name. The keys are
// constants of the type infos; ComputeTypePathHash recomputes one at run time
// from the registry (after EndTypeRegistration), and yields 0 when a base on
// the path is not registered.
//
// RegisterAllTypeInfos registers, in one fixed order, the 106 categories of
// TypeCategoryList.h and after each category the concrete types that follow
// it; then the material-shader types. The concrete types come from registrar
// tables: the framework's own, plus those the layers above install with
// InstallTypeRegistrars (a lower layer cannot name their type infos). A
// registrar is a function owning one function-local static type info: built
// on its first call in the process under the language's thread-safe one-time
// guard (an exception leaves it unbuilt, the next call tries again) and
// destroyed at process exit; the registry only points to it. Registration
// stops at the first refusal and undoes nothing.
//
// Only the start-up thread registers types; the registrar tables are changed
// only on that thread too.

#include "engine/framework/TypeInfo.h"
#include "engine/framework/TypeRegistry.h"

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace pelk {

// The running state of a name hash taken in pieces.
struct TypePathHashState {
    std::uint32_t m_nHash = 0;
    std::uint32_t m_nLength = 0; // bytes taken in
    std::uint32_t m_nPower = 1;
};
void AppendNameHash(TypePathHashState& state, std::string_view text);

// Appends the type's path (its base 0's path, "::", its name) to the state;
// false when a base on the way is not registered or the bases circle.
bool AppendTypePathHash(ITypeInfo* pInfo, CFrameworkContext* pContext, TypePathHashState& state);
// The name hash of the type's path, or 0 when it cannot be computed.
std::uint32_t ComputeTypePathHash(ITypeInfo* pInfo, CFrameworkContext* pContext);

// A category type: a name, a description and up to two bases; it describes
// no instances and has no properties. A base argument of 0 is no base; the
// fourth argument is reserved (0). The name and description texts belong to
// the caller and live for the whole process.
template <std::uint32_t Hash, std::uint32_t Base0, std::uint32_t Base1, std::uint32_t Reserved>
class CNullTypeInfo : public ITypeInfo {
public:
    explicit CNullTypeInfo(const char* pszName, const char* pszDescription = nullptr)
        : m_pszName(pszName ? pszName : ""), m_pszDescription(pszDescription ? pszDescription : "")
    {
    }

    std::uint32_t EnumerateProperties(PropertyDescriptor*, std::uint32_t, std::uint32_t) override
    {
        return 0;
    }
    std::string& GetTypeName(std::string& out) override { return out = m_pszName; }
    std::uint32_t GetTypeHash() override { return Hash; }
    std::uint32_t GetBaseTypeCount() override { return Base0 == 0 ? 0u : (Base1 == 0 ? 1u : 2u); }
    std::uint32_t GetBaseTypeHash(std::uint32_t nIndex) override
    {
        if (nIndex >= GetBaseTypeCount()) return 0;
        return nIndex == 0 ? Base0 : Base1;
    }
    std::string& GetTypeDescription(std::string& out) override { return out = m_pszDescription; }
    bool IsNullType() override { return true; }

    const char* GetNameText() const { return m_pszName; }

private:
    const char* m_pszName;
    const char* m_pszDescription;
};

// A category type that also carries one pointer of the application's data
// (the application's "IDebugLogWriter" type carries its debug log writer).
template <std::uint32_t Hash, std::uint32_t Base0, std::uint32_t Base1, std::uint32_t Reserved>
class CUserDataNullTypeInfo : public CNullTypeInfo<Hash, Base0, Base1, Reserved> {
public:
    CUserDataNullTypeInfo(const char* pszName, void* pUserData, const char* pszDescription = nullptr)
        : CNullTypeInfo<Hash, Base0, Base1, Reserved>(pszName, pszDescription), m_pUserData(pUserData)
    {
    }
    void* GetUserData() const { return m_pUserData; }

private:
    void* m_pUserData;
};

// The category registrar of one category: builds its static type info from
// the name and description of its first call, and registers it.
template <std::uint32_t Hash, std::uint32_t Base0, std::uint32_t Base1>
bool RegisterCategoryType(CFrameworkContext* pContext, const char* pszName, const char* pszDescription)
{
    static CNullTypeInfo<Hash, Base0, Base1, 0> s_info(pszName, pszDescription);
    return RegisterTypeInfo(pContext, Hash, &s_info);
}

// One category of the registration order.
struct TypeCategory {
    const char* m_pszPath;
    const char* m_pszLabel; // the last component of the path: the name its registrar receives
    std::uint32_t m_nHash;
    std::uint32_t m_nBase0;
    std::uint32_t m_nBase1;
    std::uint32_t m_nConcreteCount; // concrete types registered after it
    bool (*m_pRegister)(CFrameworkContext*, const char*, const char*);
};
std::span<const TypeCategory> GetTypeCategories();
inline constexpr std::uint32_t kTypeCategoryCount = 106;
inline constexpr std::uint32_t kConcreteTypeCount = 1121;

// A concrete type's registrar, and its place: after the category of the
// hash, at the position among that category's concrete types. pszLabel is
// the name a labelled registrar receives (null for the others); pApplication
// is the application object RegisterAllTypeInfos was given.
struct TypeRegistrar {
    std::uint32_t m_nCategoryHash = 0;
    std::uint32_t m_nPosition = 0;
    bool (*m_pRegister)(CFrameworkContext* pContext, const char* pszLabel, void* pApplication) = nullptr;
    const char* m_pszLabel = nullptr;
};

// Adds a table of registrars (which must outlive its installation) for
// RegisterAllTypeInfos; false, adding nothing, when an entry names no
// category of the order or a position past the category's count. Installing
// a table twice keeps one.
bool InstallTypeRegistrars(std::span<const TypeRegistrar> registrars);
void RemoveTypeRegistrars(std::span<const TypeRegistrar> registrars);

// The material-shader types' registration, run last; with none installed
// there are none and the step succeeds.
using MaterialTypeRegistration = bool (*)(CFrameworkContext* pContext);
MaterialTypeRegistration SetMaterialTypeRegistration(MaterialTypeRegistration pRegistration);

// The framework's own concrete types (always taken by RegisterAllTypeInfos).
std::span<const TypeRegistrar> GetFrameworkTypeRegistrars();

// Registers every category and every concrete type in order, then the
// material-shader types. False at the first refusal (the types registered
// before it stay); the application object reaches only the registrar that
// asks for it.
bool RegisterAllTypeInfos(CFrameworkContext* pContext, void* pApplication);

} // namespace pelk
