#pragma once
// A framework context with the two malloc allocators the type registry
// uses (A for the registry, B for the registration arrays), for the tests of
// type registration. The registry is released when it goes.

#include "engine/framework/FrameworkContext.h"
#include "engine/framework/TypeRegistry.h"
#include "engine/platform/memory/MallocMemoryAllocator.h"

namespace testsupport {

struct CTypeRegistryContext {
    CTypeRegistryContext()
    {
        m_allocatorA.Init(1 << 22, 4);
        m_allocatorB.Init(1 << 22, 4);
        m_context.SetAllocators(&m_allocatorA, &m_allocatorB, nullptr, nullptr);
    }
    ~CTypeRegistryContext() { pelk::ReleaseTypeRegistry(&m_context); }
    CTypeRegistryContext(const CTypeRegistryContext&) = delete;
    CTypeRegistryContext& operator=(const CTypeRegistryContext&) = delete;

    std::uint32_t RegisteredCount() { return m_context.TypeRegistry().m_registry.m_nCount; }

    vexa::CMallocMemoryAllocator m_allocatorA;
    vexa::CMallocMemoryAllocator m_allocatorB;
    pelk::CFrameworkContext m_context{nullptr};
};

} // namespace testsupport
