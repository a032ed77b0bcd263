#pragma once
// A reference-counted engine object that starts with one reference and
// records its destruction instead of freeing anything, for tests of code
// that adds and drops references to the objects it holds.

#include "engine/platform/context/Resource.h"

namespace testsupport {

class CCountedResource final : public vexa::CResource {
public:
    CCountedResource() { SetInitialRefCount(1); }
    // How many times the last reference went.
    int m_nDestroyed = 0;

protected:
    void Destroy() override { ++m_nDestroyed; }
};

} // namespace testsupport
