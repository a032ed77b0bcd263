#pragma once
// A critical section that owns its operating-system section, made on demand
// from the global heap. Callers enter and leave the section itself (Get).

#include "host/Sync.h"

namespace baselib {

class CCriticalSection {
public:
    CCriticalSection() = default;
    virtual ~CCriticalSection();
    CCriticalSection(const CCriticalSection&) = delete;
    CCriticalSection& operator=(const CCriticalSection&) = delete;

    // Makes the section when there is none yet. False when the global heap
    // cannot supply it; the object then stays without a section.
    bool Create();
    // The section, or null before Create.
    host::CCriticalSection* Get() const { return m_pSection; }
    // Deletes the section, if any.
    void Destroy();

private:
    host::CCriticalSection* m_pSection = nullptr;
};

} // namespace baselib
