#pragma once
// The type infos of all host functions scripts call (HostFunctionList.h),
// their registrars at their places in the order of registration, and a
// description of each row for the code that walks them.
//
// InstallHostFunctionRegistrars hands the 564 registrars to
// RegisterAllTypeInfos: 498 after the "HostFunction" category, 64 after the
// ten script intrinsic types, and 2 after the "Timeline" category's "Script"
// object type. Each registrar owns its function's type info, a static built
// on first use (by the registrar or by the row's accessor, whichever comes
// first) and never changed after.

#include "engine/framework/TypeRegistration.h"
#include "engine/script/HostFunctionTypeInfo.h"

#include <cstdint>
#include <span>
#include <string_view>

namespace pelk {

inline constexpr std::uint32_t kHostFunctionCount = 564;
inline constexpr std::uint32_t kFrameworkHostFunctionCount = 339;

// One row of the table.
struct HostFunctionEntry {
    const char* m_pszQualifiedName;
    const char* m_pszSignature;
    std::uint32_t m_nTypeHash;
    const char* m_pszClassName; // the type info's class, fully qualified
    bool m_bPending;            // the callback is the pending stand-in
    // The row's type info (the same object its registrar registers).
    internal::CScriptHostFunctionDefinitionTypeInfo& (*m_pGetTypeInfo)();
};

// The rows in the order of registration.
std::span<const HostFunctionEntry> GetHostFunctionEntries();
// The row of a qualified name; null when there is none.
const HostFunctionEntry* FindHostFunctionEntry(std::string_view qualifiedName);

// The registrars at their places in the order of registration.
std::span<const TypeRegistrar> GetHostFunctionRegistrars();
bool InstallHostFunctionRegistrars();
void RemoveHostFunctionRegistrars();

} // namespace pelk
