#pragma once
// Object types that look their properties up through an index by name hash
// instead of walking their list: the index (a paged hash table of 16 keys a
// page) is built from EnumerateProperties when the type is registered, from
// the context's allocator, and freed when it is unregistered. Registration
// is refused when the index memory cannot be had. The perspective and
// orthographic cameras and the parallel light are of this kind.

#include "engine/framework/ListedTypeInfos.h"
#include "engine/framework/TypeRegistry.h"

namespace pelk {

class CIndexedObjectTypeInfo : public CListedObjectTypeInfo {
public:
    using CListedObjectTypeInfo::CListedObjectTypeInfo;

    bool OnRegister(CFrameworkContext* pContext) override
    {
        return BuildPropertyIndex(m_index, this, pContext);
    }
    void OnUnregister(CFrameworkContext* pContext) override { FreePropertyIndex(m_index, pContext); }
    bool FindProperty(std::uint32_t nNameHash, PropertyDescriptor& out) override
    {
        return FindPropertyIndexed(m_index, this, nNameHash, out);
    }

    // Whether the index is built (between registration and its release).
    bool HasPropertyIndex() const { return m_index.m_pBuffer != nullptr; }

private:
    PropertyIndex m_index;
};

// pending: the camera and light classes list the properties of their
// generated parameter tables and build their instances; until then the
// indexed types answer their identity, index no properties and refuse to
// make instances.
class CPendingIndexedObjectTypeInfo final : public CIndexedObjectTypeInfo {
public:
    using CIndexedObjectTypeInfo::CIndexedObjectTypeInfo;
};

} // namespace pelk
