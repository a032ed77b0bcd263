#include "game/ai/bt/FrameworkBehaviorNodes.h"

#include "engine/framework/Behavior.h"
#include "engine/framework/ObjectCreation.h"
#include "engine/framework/ObjectNameTree.h"
#include "engine/framework/ParameterValues.h"
#include "engine/framework/TypeInfo.h"
#include "game/ai/bt/BehaviorTreeInstance.h"
#include "host/ByteOrder.h"

#include <cmath>
#include <cstring>

namespace vexa {

namespace {

using pelk::ObjectRecord;
using pelk::ParameterDescriptor;

S_BT_RUNTIME_DATA* CreateStatusData(IMemoryAllocator*)
{
    return new SBTStatusNodeRuntimeData;
}

const SFrameworkTreeContext* ContextOf(const void* pContext)
{
    return static_cast<const SFrameworkTreeContext*>(pContext);
}

// Value types 0-5 (the integers up to 32 bits), float and double.
bool IsNumericType(std::int32_t nType)
{
    return (nType >= 0 && nType <= static_cast<std::int32_t>(pelk::kValueUInt32)) ||
           nType == static_cast<std::int32_t>(pelk::kValueFloat) ||
           nType == static_cast<std::int32_t>(pelk::kValueDouble);
}

bool IsFloatType(std::int32_t nType)
{
    return nType == static_cast<std::int32_t>(pelk::kValueFloat) ||
           nType == static_cast<std::int32_t>(pelk::kValueDouble);
}

// The record's descriptor of the property, or null (no property table, no
// such key).
const ParameterDescriptor* FindDescriptor(const ObjectRecord& object, std::uint32_t nKey)
{
    if (!object.m_pPropertyTable) return nullptr;
    ParameterDescriptor* const* const ppEntry = pelk::FindEntryByKey(*object.m_pPropertyTable, nKey);
    return ppEntry ? *ppEntry : nullptr;
}

// The bytes of element 0 of the property: null for a missing property,
// another value type, a value without elements, or a value whose place (the
// instance) is gone.
const std::uint8_t* PropertyBytes(const ObjectRecord& object, std::uint32_t nKey, std::uint32_t& nType)
{
    const ParameterDescriptor* const pEntry = FindDescriptor(object, nKey);
    if (!pEntry) return nullptr;
    nType = pelk::GetValueType(pEntry->m_nFlags);
    if (!IsNumericType(static_cast<std::int32_t>(nType)) || pelk::GetElementCount(pEntry->m_nFlags) == 0)
        return nullptr;
    return static_cast<const std::uint8_t*>(pelk::GetParameterValueAddress(&object, pEntry));
}

float FloatFromBits(std::uint32_t nBits)
{
    float fValue = 0.0f;
    std::memcpy(&fValue, &nBits, sizeof fValue);
    return fValue;
}

double DoubleAt(const std::uint8_t* p)
{
    const std::uint64_t nBits = host::LoadU64Le(p);
    double dValue = 0.0;
    std::memcpy(&dValue, &nBits, sizeof dValue);
    return dValue;
}

// A floating value truncated to an integer; NaN and values beyond 64 bits
// read as 0 rather than as whatever the conversion would give.
std::int64_t Truncate(double dValue)
{
    if (!std::isfinite(dValue) || std::fabs(dValue) >= 9.2e18) return 0;
    return static_cast<std::int64_t>(dValue);
}

} // namespace

// --- Property access and comparisons ---

std::int32_t framework_conditions::GetPropertyValueType(const ObjectRecord& object, std::uint32_t nKey)
{
    const ParameterDescriptor* const pEntry = FindDescriptor(object, nKey);
    return pEntry ? static_cast<std::int32_t>(pelk::GetValueType(pEntry->m_nFlags)) : -1;
}

std::int64_t framework_conditions::ReadIntegerProperty(const ObjectRecord& object, std::uint32_t nKey)
{
    std::uint32_t nType = 0;
    const std::uint8_t* const p = PropertyBytes(object, nKey, nType);
    if (!p) return 0;
    switch (nType) {
    case pelk::kValueInt8: return static_cast<std::int8_t>(p[0]);
    case pelk::kValueUInt8: return p[0];
    case pelk::kValueInt16: return static_cast<std::int16_t>(host::LoadU16Le(p));
    case pelk::kValueUInt16: return host::LoadU16Le(p);
    case pelk::kValueInt32: return static_cast<std::int32_t>(host::LoadU32Le(p));
    case pelk::kValueUInt32: return host::LoadU32Le(p);
    case pelk::kValueFloat: return Truncate(FloatFromBits(host::LoadU32Le(p)));
    case pelk::kValueDouble: return Truncate(DoubleAt(p));
    default: return 0;
    }
}

double framework_conditions::ReadFloatProperty(const ObjectRecord& object, std::uint32_t nKey)
{
    std::uint32_t nType = 0;
    const std::uint8_t* const p = PropertyBytes(object, nKey, nType);
    if (!p) return 0.0;
    if (nType == pelk::kValueFloat) return FloatFromBits(host::LoadU32Le(p));
    if (nType == pelk::kValueDouble) return DoubleAt(p);
    return static_cast<double>(ReadIntegerProperty(object, nKey));
}

bool framework_conditions::CompareIntegers(std::int64_t a, std::int64_t b, std::int32_t nKind)
{
    switch (nKind) {
    case 0: return a == b;
    case 1: return a != b;
    case 2: return a >= b;
    case 3: return a > b;
    case 4: return a < b;
    case 5: return a <= b;
    default: return false;
    }
}

bool framework_conditions::CompareFloats(double a, double b, std::int32_t nKind)
{
    // The ordered comparisons are false with a NaN as the operators are;
    // equality is false and inequality true.
    switch (nKind) {
    case 0: return a == b;
    case 1: return !(a == b);
    case 2: return a >= b;
    case 3: return a > b;
    case 4: return a < b;
    case 5: return a <= b;
    default: return false;
    }
}

namespace {

template <class T> bool InRange(T a, T lo, T hi, std::int32_t nKind)
{
    if (lo <= hi) {
        switch (nKind) {
        case 0: return lo <= a && a <= hi;
        case 1: return lo < a && a < hi;
        case 2: return lo <= a && a < hi;
        case 3: return lo < a && a <= hi;
        default: return false;
        }
    }
    switch (nKind) {
    case 0: return a >= lo || a <= hi;
    case 1: return a > lo || a < hi;
    case 2: return a >= lo || a < hi;
    case 3: return a > lo || a <= hi;
    default: return false;
    }
}

} // namespace

bool framework_conditions::InIntegerRange(std::int64_t a, std::int64_t lo, std::int64_t hi, std::int32_t nKind)
{
    return InRange(a, lo, hi, nKind);
}

bool framework_conditions::InFloatRange(double a, double lo, double hi, std::int32_t nKind)
{
    return InRange(a, lo, hi, nKind);
}

// --- Leaves ---

CFrameworkBehaviorCallLeafNode::~CFrameworkBehaviorCallLeafNode()
{
    // A tree unloaded without Detach still gives its reference back.
    Detach(m_pContext, nullptr);
}

void CFrameworkBehaviorCallLeafNode::Initialize(const std::int32_t* pWords, std::int32_t nCount)
{
    if (pWords && nCount >= 1) m_nNameHash = static_cast<std::uint32_t>(pWords[0]);
}

void CFrameworkBehaviorCallLeafNode::Attach(pelk::CFrameworkContext* pContext, pelk::CTask* pTask)
{
    pelk::ObjectSlot* const pSlot = pelk::AcquireObjectByNameHash(pContext, pTask, m_nNameHash);
    if (!pSlot) return;
    ObjectRecord* const pObject = pelk::GetSlotObject(pSlot);
    // A second Attach keeps the object already held.
    if (pObject && !m_pAttached && pelk::InheritsFromBehavior(pObject->m_pTypeInfo, pContext)) {
        pelk::AddObjectReference(pObject);
        m_pAttached = pObject;
        m_pContext = pContext;
    }
    pelk::ReleaseAcquiredObject(pSlot, pTask, pContext);
}

void CFrameworkBehaviorCallLeafNode::Detach(pelk::CFrameworkContext* pContext, pelk::CTask*)
{
    ObjectRecord* const pObject = m_pAttached;
    m_pAttached = nullptr;
    m_pContext = nullptr;
    if (pObject) pelk::ReleaseObjectThroughSlot(pObject, pContext);
}

bool CFrameworkBehaviorCallLeafNode::IsReady() const
{
    return !m_pAttached || m_pAttached->IsBuilt();
}

BehaviorTreeStatus CFrameworkBehaviorCallLeafNode::Execute(BehaviorTreeInstance*, void* pContext)
{
    // The type was checked when the object was attached: a Behavior
    // category instance is an IBehaviorInstance.
    if (!m_pAttached || !m_pAttached->m_pInstance) return kBehaviorTreeFailure;
    auto* const pBehavior = static_cast<pelk::IBehaviorInstance*>(m_pAttached->m_pInstance);
    const SFrameworkTreeContext* const pWords = ContextOf(pContext);
    const SFrameworkTreeContext empty;
    const SFrameworkTreeContext& words = pWords ? *pWords : empty;
    return pBehavior->Run(words.m_pData, words.m_pFirst, words.m_pSecond, words.m_nInteger, words.m_fValue)
               ? kBehaviorTreeSuccess
               : kBehaviorTreeFailure;
}

// --- The property-condition decorators ---

BehaviorTreeRuntimeDataCreator IPelkConditionDecoratorNode::GetRuntimeDataCreator() const
{
    return &CreateStatusData;
}

void IPelkConditionDecoratorNode::OnEnter(BehaviorTreeInstance* pInstance, void*)
{
    auto* const pData = pInstance ? static_cast<SBTStatusNodeRuntimeData*>(pInstance->TakeRuntimeData(this)) : nullptr;
    if (!pData) return;
    pData->m_nCurrent = 0;
    pData->m_nNext = 0;
}

void IPelkConditionDecoratorNode::OnExit(BehaviorTreeInstance* pInstance, void*)
{
    auto* const pData = pInstance ? static_cast<SBTStatusNodeRuntimeData*>(pInstance->TakeRuntimeData(this)) : nullptr;
    if (!pData) return;
    pData->m_nCurrent = -1;
    pData->m_nNext = -1;
}

void IPelkConditionDecoratorNode::Initialize(const std::int32_t* pWords, std::int32_t nCount)
{
    if (!pWords) return;
    if (nCount >= 1) m_nMode = pWords[0];
    if (nCount >= 2) m_nTest = pWords[1];
    if (nCount >= 3) m_nPropertyA = static_cast<std::uint32_t>(pWords[2]);
    if (nCount >= 4) m_nWordB = static_cast<std::uint32_t>(pWords[3]);
    if (nCount >= 5) m_nWordC = static_cast<std::uint32_t>(pWords[4]);
}

const ObjectRecord* IPelkConditionDecoratorNode::TestedObject(const void* pContext)
{
    const SFrameworkTreeContext* const pWords = ContextOf(pContext);
    return pWords ? pWords->m_pSecond : nullptr;
}

BehaviorTreeStatus IPelkConditionDecoratorNode::Execute(BehaviorTreeInstance* pInstance, void* pContext)
{
    if (GetChildCount() == 0 || !pInstance) return kBehaviorTreeFailure;
    auto* const pData = static_cast<SBTStatusNodeRuntimeData*>(pInstance->TakeRuntimeData(this));
    if (!pData || pData->IsIdle()) return kBehaviorTreeFailure;
    if (m_nMode < 0 || m_nMode > 2) return kBehaviorTreeNone;
    CBehaviorTreeNode* const pChild = GetChild(0);
    // Once and While run the child while the test holds, Until while it
    // does not.
    const auto allowsRun = [&] {
        const bool bTrue = Evaluate(pInstance, pContext);
        return m_nMode == 2 ? !bTrue : bTrue;
    };
    if (pData->m_nLastStatus != kBehaviorTreeRunning) {
        if (!allowsRun()) return m_nMode == 0 ? kBehaviorTreeFailure : kBehaviorTreeSuccess;
        pChild->OnEnter(pInstance, pContext);
    }
    const BehaviorTreeStatus nStatus = pChild->Execute(pInstance, pContext);
    pData->m_nLastStatus = nStatus;
    if (nStatus == kBehaviorTreeRunning) {
        pInstance->PushResumeData(pData);
        return kBehaviorTreeRunning;
    }
    pChild->OnExit(pInstance, pContext);
    pData->m_nCurrent = -1;
    pData->m_nNext = -1;
    if (m_nMode == 0 || !allowsRun()) return m_nMode == 0 ? nStatus : kBehaviorTreeSuccess;
    // Run again on the next tick, entering the child afresh.
    pData->m_nLastStatus = kBehaviorTreeNone;
    pData->m_nCurrent = 0;
    pData->m_nNext = 0;
    pInstance->PushResumeData(pData);
    return kBehaviorTreeRunning;
}

bool CIntegerConditionDecoratorNode::Evaluate(BehaviorTreeInstance*, void* pContext) const
{
    const ObjectRecord* const pObject = TestedObject(pContext);
    if (!pObject) return false;
    return framework_conditions::CompareIntegers(framework_conditions::ReadIntegerProperty(*pObject, m_nPropertyA),
                                                 static_cast<std::int32_t>(m_nWordB), m_nTest);
}

bool CFloatConditionDecoratorNode::Evaluate(BehaviorTreeInstance*, void* pContext) const
{
    const ObjectRecord* const pObject = TestedObject(pContext);
    if (!pObject) return false;
    return framework_conditions::CompareFloats(framework_conditions::ReadFloatProperty(*pObject, m_nPropertyA),
                                               FloatFromBits(m_nWordB), m_nTest);
}

bool CPropertyConditionDecoratorNode::Evaluate(BehaviorTreeInstance*, void* pContext) const
{
    const ObjectRecord* const pObject = TestedObject(pContext);
    if (!pObject) return false;
    const std::int32_t nTypeA = framework_conditions::GetPropertyValueType(*pObject, m_nPropertyA);
    const std::int32_t nTypeB = framework_conditions::GetPropertyValueType(*pObject, m_nWordB);
    if (!IsNumericType(nTypeA) || !IsNumericType(nTypeB)) return false;
    if (IsFloatType(nTypeA) || IsFloatType(nTypeB)) {
        return framework_conditions::CompareFloats(framework_conditions::ReadFloatProperty(*pObject, m_nPropertyA),
                                                   framework_conditions::ReadFloatProperty(*pObject, m_nWordB),
                                                   m_nTest);
    }
    return framework_conditions::CompareIntegers(framework_conditions::ReadIntegerProperty(*pObject, m_nPropertyA),
                                                 framework_conditions::ReadIntegerProperty(*pObject, m_nWordB),
                                                 m_nTest);
}

bool CIntegerRangeDecoratorNode::Evaluate(BehaviorTreeInstance*, void* pContext) const
{
    const ObjectRecord* const pObject = TestedObject(pContext);
    if (!pObject) return false;
    return framework_conditions::InIntegerRange(framework_conditions::ReadIntegerProperty(*pObject, m_nPropertyA),
                                                static_cast<std::int32_t>(m_nWordB),
                                                static_cast<std::int32_t>(m_nWordC), m_nTest);
}

bool CFloatRangeDecoratorNode::Evaluate(BehaviorTreeInstance*, void* pContext) const
{
    const ObjectRecord* const pObject = TestedObject(pContext);
    if (!pObject) return false;
    return framework_conditions::InFloatRange(framework_conditions::ReadFloatProperty(*pObject, m_nPropertyA),
                                              FloatFromBits(m_nWordB), FloatFromBits(m_nWordC), m_nTest);
}

bool CPropertyRangeDecoratorNode::Evaluate(BehaviorTreeInstance*, void* pContext) const
{
    const ObjectRecord* const pObject = TestedObject(pContext);
    if (!pObject) return false;
    const std::int32_t nTypeA = framework_conditions::GetPropertyValueType(*pObject, m_nPropertyA);
    const std::int32_t nTypeLow = framework_conditions::GetPropertyValueType(*pObject, m_nWordB);
    const std::int32_t nTypeHigh = framework_conditions::GetPropertyValueType(*pObject, m_nWordC);
    if (!IsNumericType(nTypeA) || !IsNumericType(nTypeLow) || !IsNumericType(nTypeHigh)) return false;
    if (IsFloatType(nTypeHigh) || IsFloatType(nTypeA) || IsFloatType(nTypeLow)) {
        return framework_conditions::InFloatRange(framework_conditions::ReadFloatProperty(*pObject, m_nPropertyA),
                                                  framework_conditions::ReadFloatProperty(*pObject, m_nWordB),
                                                  framework_conditions::ReadFloatProperty(*pObject, m_nWordC),
                                                  m_nTest);
    }
    return framework_conditions::InIntegerRange(framework_conditions::ReadIntegerProperty(*pObject, m_nPropertyA),
                                                framework_conditions::ReadIntegerProperty(*pObject, m_nWordB),
                                                framework_conditions::ReadIntegerProperty(*pObject, m_nWordC),
                                                m_nTest);
}

} // namespace vexa
