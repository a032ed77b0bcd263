#pragma once
// The script language's named types in the type tree: its enumeration
// types, its composition (struct) types and its intrinsic functions (the
// debug functions and the entry points the host calls). Each is a category
// type info with a fixed name (its qualified script name) under the Enum,
// Struct or Intrinsic category; it describes no instances.
//
// InstallScriptTypeRegistrars hands their registrars, and those of the
// graph-file resource types, the code objects, the animation-data types and
// the shader render-state types and the 564 host functions, to
// RegisterAllTypeInfos; the application's
// start-up installs them before it registers the types.

#include "engine/framework/TypeRegistration.h"

#include <cstdint>
#include <span>

namespace pelk {

inline constexpr std::uint32_t kScriptEnumCategoryHash = 0x4be86013u;
inline constexpr std::uint32_t kScriptStructCategoryHash = 0xc4e04527u;
inline constexpr std::uint32_t kScriptIntrinsicCategoryHash = 0xfe2742edu;

// One named script type of the tables: its fixed name and key.
struct ScriptNamedType {
    const char* m_pszName;
    std::uint32_t m_nHash;
    std::uint32_t m_nBase;
};
// The 34 named types in registration order (enumerations, compositions,
// intrinsic functions).
std::span<const ScriptNamedType> GetScriptNamedTypes();

// The registrars of this layer's types, at their places in the order.
std::span<const TypeRegistrar> GetScriptTypeRegistrars();
bool InstallScriptTypeRegistrars();
void RemoveScriptTypeRegistrars();

} // namespace pelk
