#pragma once
// The Behavior category: the base type of framework objects that run as
// behaviours. The instance of an object whose type is the category or
// derives from it is an IBehaviorInstance (its record's instance pointer
// was made from an IBehaviorInstance pointer), so a caller that has checked
// the type may run it.

#include "engine/framework/ObjectRecord.h"
#include "engine/framework/TypeInfo.h"
#include "engine/framework/TypeRegistry.h"

#include <cstdint>

namespace pelk {

inline constexpr std::uint32_t kBehaviorTypeHash = 0xb79204f9u;

class IBehaviorInstance {
public:
    virtual ~IBehaviorInstance() = default;
    // Runs the behaviour with the five words of a behaviour call; whether
    // it ran.
    virtual bool Run(void* pData, ObjectRecord* pFirst, ObjectRecord* pSecond, std::int32_t nInteger,
                     float fValue) = 0;
};

// The type is the one of the hash or derives from it.
inline bool IsTypeOrDerived(ITypeInfo* pInfo, CFrameworkContext* pContext, std::uint32_t nHash)
{
    return pInfo && (pInfo->GetTypeHash() == nHash || InheritsFromTypeHash(pInfo, pContext, nHash));
}

// The type is the Behavior category or derives from it.
inline bool InheritsFromBehavior(ITypeInfo* pInfo, CFrameworkContext* pContext)
{
    return IsTypeOrDerived(pInfo, pContext, kBehaviorTypeHash);
}

// The behaviour instance of a record whose type is of the Behavior
// category, or null (no record, another type, no instance).
inline IBehaviorInstance* GetBehaviorInstance(ObjectRecord* pRecord, CFrameworkContext* pContext)
{
    if (!pRecord || !pRecord->m_pInstance || !InheritsFromBehavior(pRecord->m_pTypeInfo, pContext)) return nullptr;
    return static_cast<IBehaviorInstance*>(pRecord->m_pInstance);
}

} // namespace pelk
