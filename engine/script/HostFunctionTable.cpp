#include "engine/script/HostFunctionTable.h"

#include "engine/script/HostFunctionList.h"

#include <array>

// The concrete class of every row, in its class namespace.
#define GORV_HOST_FUNCTION_CLASS(root, ns, Class, name, signature, hash, callback)                          \
    namespace pelk::root::hf_typeinfo::ns {                                                                \
    GORV_SCRIPT_HOST_FUNCTION(Class, name, signature, hash, ::pelk::ResolveHostCallback<hash>(callback))     \
    }

GORV_HOST_FUNCTIONS_AFTER_HOST_FUNCTION_CATEGORY(GORV_HOST_FUNCTION_CLASS)
GORV_HOST_FUNCTIONS_AFTER_INTRINSIC_TYPES(GORV_HOST_FUNCTION_CLASS)
GORV_HOST_FUNCTIONS_AFTER_TIMELINE_TYPES(GORV_HOST_FUNCTION_CLASS)

#undef GORV_HOST_FUNCTION_CLASS

namespace pelk {
namespace {

constexpr std::uint32_t kIntrinsicCategoryHash = 0xfe2742edu;
constexpr std::uint32_t kTimelineCategoryHash = 0x39b33628u;
// The ten script intrinsic types come before the host functions of their
// category, the "Script" object type before those of "Timeline".
constexpr std::uint32_t kFirstAfterIntrinsicTypes = 10;
constexpr std::uint32_t kFirstAfterTimelineTypes = 1;

using Registrar = bool (*)(CFrameworkContext*, const char*, void*);

#define GORV_HOST_FUNCTION_REGISTRAR(root, ns, Class, name, signature, hash, callback)                      \
    &RegisterHostFunctionType<::pelk::root::hf_typeinfo::ns::Class>,

constexpr Registrar kAfterHostFunctionCategory[] = {
    GORV_HOST_FUNCTIONS_AFTER_HOST_FUNCTION_CATEGORY(GORV_HOST_FUNCTION_REGISTRAR)};
constexpr Registrar kAfterIntrinsicTypes[] = {
    GORV_HOST_FUNCTIONS_AFTER_INTRINSIC_TYPES(GORV_HOST_FUNCTION_REGISTRAR)};
constexpr Registrar kAfterTimelineTypes[] = {GORV_HOST_FUNCTIONS_AFTER_TIMELINE_TYPES(GORV_HOST_FUNCTION_REGISTRAR)};

#undef GORV_HOST_FUNCTION_REGISTRAR

static_assert(std::size(kAfterHostFunctionCategory) == 498);
static_assert(std::size(kAfterIntrinsicTypes) == 64);
static_assert(std::size(kAfterTimelineTypes) == 2);
static_assert(std::size(kAfterHostFunctionCategory) + std::size(kAfterIntrinsicTypes) +
                  std::size(kAfterTimelineTypes) ==
              kHostFunctionCount);

constexpr std::array<TypeRegistrar, kHostFunctionCount> kRegistrars = [] {
    std::array<TypeRegistrar, kHostFunctionCount> out{};
    std::size_t n = 0;
    const auto place = [&](std::uint32_t nCategory, std::uint32_t nFirst, std::span<const Registrar> run) {
        for (std::size_t i = 0; i < run.size(); ++i)
            out[n++] = TypeRegistrar{nCategory, nFirst + static_cast<std::uint32_t>(i), run[i], nullptr};
    };
    place(kHostFunctionCategoryHash, 0, kAfterHostFunctionCategory);
    place(kIntrinsicCategoryHash, kFirstAfterIntrinsicTypes, kAfterIntrinsicTypes);
    place(kTimelineCategoryHash, kFirstAfterTimelineTypes, kAfterTimelineTypes);
    return out;
}();

template <class TypeInfo>
internal::CScriptHostFunctionDefinitionTypeInfo& DefinitionOf()
{
    return HostFunctionTypeInfoOf<TypeInfo>();
}

#define GORV_HOST_FUNCTION_ENTRY(root, ns, Class, name, signature, hash, callback)                          \
    HostFunctionEntry{name,                                                                                \
                      signature,                                                                           \
                      hash,                                                                                \
                      "pelk::" #root "::hf_typeinfo::" #ns "::" #Class,                                     \
                      IsPendingHostCallback(callback),                                                     \
                      &DefinitionOf<::pelk::root::hf_typeinfo::ns::Class>},

const HostFunctionEntry kEntries[] = {
    GORV_HOST_FUNCTIONS_AFTER_HOST_FUNCTION_CATEGORY(GORV_HOST_FUNCTION_ENTRY)
    GORV_HOST_FUNCTIONS_AFTER_INTRINSIC_TYPES(GORV_HOST_FUNCTION_ENTRY)
    GORV_HOST_FUNCTIONS_AFTER_TIMELINE_TYPES(GORV_HOST_FUNCTION_ENTRY)};

#undef GORV_HOST_FUNCTION_ENTRY

static_assert(std::size(kEntries) == kHostFunctionCount);

} // namespace

std::span<const HostFunctionEntry> GetHostFunctionEntries()
{
    return kEntries;
}

const HostFunctionEntry* FindHostFunctionEntry(std::string_view qualifiedName)
{
    for (const HostFunctionEntry& entry : kEntries) {
        if (qualifiedName == entry.m_pszQualifiedName) return &entry;
    }
    return nullptr;
}

std::span<const TypeRegistrar> GetHostFunctionRegistrars()
{
    return kRegistrars;
}

bool InstallHostFunctionRegistrars()
{
    return InstallTypeRegistrars(kRegistrars);
}

void RemoveHostFunctionRegistrars()
{
    RemoveTypeRegistrars(kRegistrars);
}

} // namespace pelk
