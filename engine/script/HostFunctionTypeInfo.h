#pragma once
// The type infos through which host functions are registered: one static
// type info per host function, of a class of its own, under a fixed type
// hash of its class (HostFunctionList.h holds the system's functions with
// their hashes; those are no hashes of their names).
// The registration carries what binding a script to the function needs: the
// qualified name scripts declare it under, its script name hash
// (HashStringCombine32 of that name), the signature and the callback.
//
// The family: pelk::ITypeInfo; the base CScriptHostFunctionDefinitionTypeInfo
// holding the fields and the shared operations; the template
// CScriptHostFunctionNullTypeInfo<Hash> answering the function's own type
// hash; and the concrete class of each function, which adds only its
// constructor. GORV_SCRIPT_HOST_FUNCTION declares one concrete class from a
// table row, and RegisterHostFunctionType is the registrar shape the
// registration tables take, so the whole family is table-driven.
//
// The type infos are function-local statics of their registrars: built once,
// never copied, read-only afterwards, so any thread may read them.

#include "engine/framework/TypeRegistration.h"
#include "engine/script/ScriptGlobals.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace pelk::script {
class ScriptThread;
}

namespace pelk {

// The "HostFunction" category, every host function's one base.
inline constexpr std::uint32_t kHostFunctionCategoryHash = 0xf0a9bf72u;
inline constexpr std::string_view kHostFunctionTypePath = "TypeInfo::Object::Script::HostFunction";

// The name hash of a host function's type path
// TypeInfo::Object::Script::HostFunction::<qualified name>: the key a type
// derived by the path rule would have. The system's host functions keep
// their fixed keys instead; this serves types declared outside that table.
constexpr std::uint32_t HostFunctionTypeHash(std::string_view qualifiedName)
{
    std::uint32_t nHash = 0;
    std::uint32_t nPower = 1;
    const auto take = [&](std::string_view text) {
        for (const char c : text) {
            nPower *= 31u;
            nHash += static_cast<std::uint32_t>(static_cast<std::int32_t>(static_cast<signed char>(c))) * nPower;
        }
    };
    take(kHostFunctionTypePath);
    take("::");
    take(qualifiedName);
    return nHash;
}

namespace internal {

class CScriptHostFunctionDefinitionTypeInfo : public ITypeInfo {
public:
    // The texts belong to the caller and live for the whole process; a null
    // description is the empty text.
    CScriptHostFunctionDefinitionTypeInfo(const char* pszQualifiedName, const char* pszSignature,
                                          script::ScriptHostCallback pCallback,
                                          const char* pszDescription = nullptr);
    ~CScriptHostFunctionDefinitionTypeInfo() override = default;
    CScriptHostFunctionDefinitionTypeInfo(const CScriptHostFunctionDefinitionTypeInfo&) = delete;
    CScriptHostFunctionDefinitionTypeInfo& operator=(const CScriptHostFunctionDefinitionTypeInfo&) = delete;

    // A host function has no properties.
    std::uint32_t EnumerateProperties(PropertyDescriptor*, std::uint32_t, std::uint32_t) override { return 0; }
    std::string& GetTypeName(std::string& out) override { return out = m_pszQualifiedName; }
    // The category's own hash; each function's template answers its own.
    std::uint32_t GetTypeHash() override { return kHostFunctionCategoryHash; }
    std::uint32_t GetBaseTypeCount() override { return 1; }
    std::uint32_t GetBaseTypeHash(std::uint32_t nIndex) override
    {
        return nIndex == 0 ? kHostFunctionCategoryHash : 0;
    }
    std::string& GetTypeDescription(std::string& out) override { return out = m_pszDescription; }
    // A host function describes no instances.
    bool IsNullType() override { return true; }

    const char* GetQualifiedName() const { return m_pszQualifiedName; }
    const char* GetSignature() const { return m_pszSignature; }
    std::uint32_t GetScriptNameHash() const { return m_nScriptNameHash; }
    script::ScriptHostCallback GetCallback() const { return m_pCallback; }

private:
    const char* m_pszQualifiedName;
    const char* m_pszSignature;
    std::uint32_t m_nScriptNameHash;
    script::ScriptHostCallback m_pCallback;
    std::uint64_t m_nFirstWord = 0;          // 0 at construction; no operation reads it
    const char* m_pszDescription;
    std::uint64_t m_nLastWord = ~0ull;       // all bits set at construction; no operation reads it
};

} // namespace internal

template <std::uint32_t Hash>
class CScriptHostFunctionNullTypeInfo : public internal::CScriptHostFunctionDefinitionTypeInfo {
public:
    using internal::CScriptHostFunctionDefinitionTypeInfo::CScriptHostFunctionDefinitionTypeInfo;
    std::uint32_t GetTypeHash() override { return Hash; }
};

// The one static instance of a host function's type info, built on first
// use under the language's thread-safe one-time guard.
template <class TypeInfo>
TypeInfo& HostFunctionTypeInfoOf()
{
    static TypeInfo s_info;
    return s_info;
}

// The registrar of one host function's type info: its static instance,
// registered under its own hash. A second call hands the same object to
// the registry, which refuses it as already registered.
template <class TypeInfo>
bool RegisterHostFunctionType(CFrameworkContext* pContext, const char* /*pszLabel*/, void* /*pApplication*/)
{
    TypeInfo& info = HostFunctionTypeInfoOf<TypeInfo>();
    return RegisterTypeInfo(pContext, info.GetTypeHash(), &info);
}

// The host-function definition behind a type info, or null when it is none.
internal::CScriptHostFunctionDefinitionTypeInfo* AsHostFunctionDefinition(ITypeInfo* pInfo);

// Binds the definition's callback to the thread's declaration of the
// function by its name and script name hash. True without effect when the
// type info is no host-function definition or has no callback; false when
// the thread's globals cannot take the function.
bool BindHostFunctionTypeInfo(ITypeInfo* pInfo, script::ScriptThread& thread);

} // namespace pelk

// Declares the concrete class C<Name> of one host function: the template of
// its type hash with a constructor giving the qualified name, the signature
// and the callback. Used inside the function's class namespace, for
// example pelk::script::hf_typeinfo::math.
#define GORV_SCRIPT_HOST_FUNCTION(Class, qualifiedName, signature, hash, callback)                         \
    class Class final : public ::pelk::CScriptHostFunctionNullTypeInfo<hash> {                             \
    public:                                                                                                \
        Class() : ::pelk::CScriptHostFunctionNullTypeInfo<hash>(qualifiedName, signature, callback) {}     \
    };
