#pragma once
// A holder for one open registry key, with 32-bit value access. Every call
// returns the registry's error number (0 on success) and leaves the held key
// as it was when it fails. The key is closed with the holder.

#include "host/Registry.h"

#include <cstdint>
#include <string_view>

class RegistryKey {
public:
    RegistryKey() = default;
    ~RegistryKey();
    RegistryKey(const RegistryKey&) = delete;
    RegistryKey& operator=(const RegistryKey&) = delete;

    // Opens an existing key below the parent; on success the key held before
    // is closed and the new one kept.
    host::RegResult Open(host::RegKey parent, std::string_view subKey, std::uint32_t nAccess);
    // Opens the key, making it first when it does not exist. The disposition
    // (created or opened) is stored when asked for, also on failure (0 then).
    host::RegResult Create(host::RegKey parent, std::string_view subKey, std::uint32_t nAccess,
                           std::uint32_t* pDisposition);

    host::RegKey Get() const { return m_key; }
    bool IsEmpty() const { return m_key == 0; }
    // Closes the held key, if any.
    void Close();

    // A 32-bit value: 13 when the value exists with another type.
    host::RegResult ReadDword(std::string_view name, std::uint32_t* pValue) const;
    host::RegResult WriteDword(std::string_view name, std::uint32_t nValue) const;

private:
    void Keep(host::RegKey key);

    host::RegKey m_key = 0;
};
