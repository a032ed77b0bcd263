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

    // The type info is one object for the whole process, and every context
    // registers it; the index lives in the memory of the context that built
    // it. Another context registering meanwhile uses that index (the
    // properties are the same) and neither rebuilds nor frees it; when the
    // building context unregisters, the index goes and look-ups search the
    // property list until a context builds it again.
    bool OnRegister(CFrameworkContext* pContext) override
    {
        if (m_pIndexContext != nullptr && m_pIndexContext != pContext) return true;
        if (!BuildPropertyIndex(m_index, this, pContext)) return false;
        m_pIndexContext = pContext;
        return true;
    }
    void OnUnregister(CFrameworkContext* pContext) override
    {
        if (pContext != m_pIndexContext) return;
        FreePropertyIndex(m_index, pContext);
        m_pIndexContext = nullptr;
    }
    bool FindProperty(std::uint32_t nNameHash, PropertyDescriptor& out) override
    {
        if (m_index.m_pBuffer == nullptr) return CListedObjectTypeInfo::FindProperty(nNameHash, out);
        return FindPropertyIndexed(m_index, this, nNameHash, out);
    }

    // Whether the index is built (between registration and its release).
    bool HasPropertyIndex() const { return m_index.m_pBuffer != nullptr; }

private:
    PropertyIndex m_index;
    CFrameworkContext* m_pIndexContext = nullptr; // the context whose memory holds the index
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
