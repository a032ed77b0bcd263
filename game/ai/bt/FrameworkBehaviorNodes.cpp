#include "game/ai/bt/FrameworkBehaviorNodes.h"

#include "game/ai/bt/BehaviorTreeInstance.h"
#include "host/ByteOrder.h"

#include <cmath>
#include <cstring>

namespace vexa {

namespace {

using pelk::CObjectRecord;
using pelk::SPropertyDescriptor;

S_BT_RUNTIME_DATA* CreateStatusData(IMemoryAllocator*)
{
    return new SBTStatusNodeRuntimeData;
}

const SFrameworkTreeContext* ContextOf(const void* pContext)
{
    return static_cast<const SFrameworkTreeContext*>(pContext);
}

bool IsNumericType(std::int32_t nType)
{
    return (nType >= pelk::kPropertyInt8 && nType <= pelk::kPropertyUInt32) || nType == pelk::kPropertyFloat ||
           nType == pelk::kPropertyDouble;
}

bool IsFloatType(std::int32_t nType)
{
    return nType == pelk::kPropertyFloat || nType == pelk::kPropertyDouble;
}

std::size_t WidthOf(std::uint32_t nType)
{
    switch (nType) {
    case pelk::kPropertyInt8:
    case pelk::kPropertyUInt8: return 1;
    case pelk::kPropertyInt16:
    case pelk::kPropertyUInt16: return 2;
    case pelk::kPropertyInt32:
    case pelk::kPropertyUInt32:
    case pelk::kPropertyFloat: return 4;
    case pelk::kPropertyDouble: return 8;
    default: return 0;
    }
}

// The bytes of element 0 of the property: null for a missing property,
// another value type, or bytes beyond the object's.
const std::uint8_t* PropertyBytes(const CObjectRecord& object, std::uint32_t nKey, std::uint32_t& nType)
{
    const pelk::STypeInfo* const pType = object.GetTypeInfo();
    if (!pType) return nullptr;
    const SPropertyDescriptor* const pEntry = pelk::FindEntryByKey(pType->m_properties, nKey);
    if (!pEntry) return nullptr;
    nType = pEntry->GetValueType();
    const std::size_t nWidth = WidthOf(nType);
    if (nWidth == 0) return nullptr;
    const std::vector<std::uint8_t>& bytes = pEntry->IsInObject() ? object.ObjectBytes() : object.ParameterBytes();
    if (pEntry->m_nOffset > bytes.size() || bytes.size() - pEntry->m_nOffset < nWidth) return nullptr;
    return bytes.data() + pEntry->m_nOffset;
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

std::int32_t framework_conditions::GetPropertyValueType(const CObjectRecord& object, std::uint32_t nKey)
{
    const pelk::STypeInfo* const pType = object.GetTypeInfo();
    const SPropertyDescriptor* const pEntry = pType ? pelk::FindEntryByKey(pType->m_properties, nKey) : nullptr;
    return pEntry ? static_cast<std::int32_t>(pEntry->GetValueType()) : -1;
}

std::int64_t framework_conditions::ReadIntegerProperty(const CObjectRecord& object, std::uint32_t nKey)
{
    std::uint32_t nType = 0;
    const std::uint8_t* const p = PropertyBytes(object, nKey, nType);
    if (!p) return 0;
    switch (nType) {
    case pelk::kPropertyInt8: return static_cast<std::int8_t>(p[0]);
    case pelk::kPropertyUInt8: return p[0];
    case pelk::kPropertyInt16: return static_cast<std::int16_t>(host::LoadU16Le(p));
    case pelk::kPropertyUInt16: return host::LoadU16Le(p);
    case pelk::kPropertyInt32: return static_cast<std::int32_t>(host::LoadU32Le(p));
    case pelk::kPropertyUInt32: return host::LoadU32Le(p);
    case pelk::kPropertyFloat: return Truncate(FloatFromBits(host::LoadU32Le(p)));
    case pelk::kPropertyDouble: return Truncate(DoubleAt(p));
    default: return 0;
    }
}

double framework_conditions::ReadFloatProperty(const CObjectRecord& object, std::uint32_t nKey)
{
    std::uint32_t nType = 0;
    const std::uint8_t* const p = PropertyBytes(object, nKey, nType);
    if (!p) return 0.0;
    if (nType == pelk::kPropertyFloat) return FloatFromBits(host::LoadU32Le(p));
    if (nType == pelk::kPropertyDouble) return DoubleAt(p);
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
    if (m_pAttached) pelk::ReleaseObjectReference(m_pAttached, nullptr, nullptr);
}

void CFrameworkBehaviorCallLeafNode::Initialize(const std::int32_t* pWords, std::int32_t nCount)
{
    if (pWords && nCount >= 1) m_nNameHash = static_cast<std::uint32_t>(pWords[0]);
}

void CFrameworkBehaviorCallLeafNode::Attach(pelk::CFrameworkContext* pContext, pelk::CTask* pTask)
{
    CObjectRecord* const pObject = pelk::AcquireObjectRecordByNameHash(pContext, pTask, m_nNameHash);
    if (!pObject) return;
    if (!m_pAttached && pelk::InheritsFromBehavior(pObject->GetTypeInfo(), pContext)) {
        pelk::AddObjectReference(pObject);
        m_pAttached = pObject;
    }
    pelk::ReleaseAcquiredObject(pObject, pTask, pContext);
}

void CFrameworkBehaviorCallLeafNode::Detach(pelk::CFrameworkContext* pContext, pelk::CTask* pTask)
{
    CObjectRecord* const pObject = m_pAttached;
    m_pAttached = nullptr;
    if (pObject) pelk::ReleaseObjectReference(pObject, pTask, pContext);
}

bool CFrameworkBehaviorCallLeafNode::IsReady() const
{
    return !m_pAttached || m_pAttached->IsBuilt();
}

BehaviorTreeStatus CFrameworkBehaviorCallLeafNode::Execute(BehaviorTreeInstance*, void* pContext)
{
    if (!m_pAttached) return kBehaviorTreeFailure;
    auto* const pBehavior = dynamic_cast<pelk::IBehaviorInstance*>(m_pAttached->GetInstance());
    if (!pBehavior) return kBehaviorTreeFailure;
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

const CObjectRecord* IPelkConditionDecoratorNode::TestedObject(const void* pContext)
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
    const CObjectRecord* const pObject = TestedObject(pContext);
    if (!pObject) return false;
    return framework_conditions::CompareIntegers(framework_conditions::ReadIntegerProperty(*pObject, m_nPropertyA),
                                                 static_cast<std::int32_t>(m_nWordB), m_nTest);
}

bool CFloatConditionDecoratorNode::Evaluate(BehaviorTreeInstance*, void* pContext) const
{
    const CObjectRecord* const pObject = TestedObject(pContext);
    if (!pObject) return false;
    return framework_conditions::CompareFloats(framework_conditions::ReadFloatProperty(*pObject, m_nPropertyA),
                                               FloatFromBits(m_nWordB), m_nTest);
}

bool CPropertyConditionDecoratorNode::Evaluate(BehaviorTreeInstance*, void* pContext) const
{
    const CObjectRecord* const pObject = TestedObject(pContext);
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
    const CObjectRecord* const pObject = TestedObject(pContext);
    if (!pObject) return false;
    return framework_conditions::InIntegerRange(framework_conditions::ReadIntegerProperty(*pObject, m_nPropertyA),
                                                static_cast<std::int32_t>(m_nWordB),
                                                static_cast<std::int32_t>(m_nWordC), m_nTest);
}

bool CFloatRangeDecoratorNode::Evaluate(BehaviorTreeInstance*, void* pContext) const
{
    const CObjectRecord* const pObject = TestedObject(pContext);
    if (!pObject) return false;
    return framework_conditions::InFloatRange(framework_conditions::ReadFloatProperty(*pObject, m_nPropertyA),
                                              FloatFromBits(m_nWordB), FloatFromBits(m_nWordC), m_nTest);
}

bool CPropertyRangeDecoratorNode::Evaluate(BehaviorTreeInstance*, void* pContext) const
{
    const CObjectRecord* const pObject = TestedObject(pContext);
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
