#include "engine/script/HostCallFrame.h"

#include "engine/framework/Containers.h"
#include "engine/framework/ObjectCreation.h"
#include "engine/framework/ObjectRecord.h"
#include "engine/framework/ParameterValues.h"
#include "engine/framework/TypeInfo.h"
#include "engine/script/ScriptThread.h"

#include <algorithm>
#include <cstring>
#include <new>

namespace pelk::script {

namespace {

constexpr std::uint64_t kHeaderSize = sizeof(ScriptArrayHeader);

// The offset from Base at which Base + offset is a multiple of the
// alignment.
std::uint64_t AlignedOffset(const ScriptUserContext& context, std::uint64_t nOffset, std::uint64_t nAlignment)
{
    const std::uintptr_t address = reinterpret_cast<std::uintptr_t>(context.Base) + nOffset;
    const std::uintptr_t aligned = (address + nAlignment - 1) & ~static_cast<std::uintptr_t>(nAlignment - 1);
    return nOffset + (aligned - address);
}

// One operand's geometry: bytes per index unit, bytes one processed element
// spans, bytes one stride step advances.
struct OperandShape {
    std::uint32_t unit;
    std::uint32_t span;
    bool throughReadOperand;
};

bool ShapeOf(char letter, OperandShape& out)
{
    switch (letter) {
    case 'V': out = {16, 16, false}; return true;
    case 'v': out = {16, 16, true}; return true;
    case 'F': out = {4, 4, false}; return true;
    case 'f': out = {4, 4, true}; return true;
    case 'M': out = {16, 64, false}; return true;
    case 'm': out = {16, 64, true}; return true;
    default: return false;
    }
}

std::uint8_t* Fail(OperandCursor& cursor)
{
    cursor.failed = true;
    return nullptr;
}

bool ArgumentInteger(const ScriptUserContext& context, const OperandCursor& cursor, std::int32_t nPosition,
                     std::int32_t& out)
{
    if (nPosition < 0 || nPosition >= static_cast<std::int32_t>(context.CurrentCall->GetArgumentCount()))
        return false;
    return GetScriptInteger(cursor.arguments[nPosition], out);
}

// Reads one operand with the given geometry; null when a check fails, and
// null without failing when the element count processes nothing.
std::uint8_t* ReadOneOperand(ScriptUserContext& context, const OperandShape& operand)
{
    OperandCursor* const pCursor = context.CurrentCursor;
    if (!pCursor || !context.CurrentCall)
        return nullptr;
    OperandCursor& cursor = *pCursor;
    if (cursor.failed)
        return nullptr;
    const std::int32_t nOrdinal = cursor.nextOperand++;
    if (nOrdinal > kMaxOperands)
        return Fail(cursor);
    std::int32_t nHandle = 0;
    std::int32_t nIndex = 0;
    if (!ArgumentInteger(context, cursor, cursor.nextArgument++, nHandle) ||
        !ArgumentInteger(context, cursor, cursor.nextArgument++, nIndex))
        return Fail(cursor);
    std::int32_t nStride = 1;
    const std::int32_t k = cursor.strideDistance;
    if (k != 0 && (k > 0 || !operand.throughReadOperand)) {
        const std::int32_t nAt = nOrdinal + (k < 0 ? -k : k);
        if (nAt < static_cast<std::int32_t>(context.CurrentCall->GetArgumentCount()) &&
            !GetScriptInteger(cursor.arguments[nAt], nStride))
            return Fail(cursor);
    }
    if (k != 0)
        cursor.strides[nOrdinal] = nStride;
    if (cursor.elementCount <= 0)
        return nullptr;

    const ScriptArrayHeader* const pHeader = ResolveArrayHandle(context, nHandle);
    if (!pHeader || !pHeader->data)
        return Fail(cursor);
    // The bytes the call will touch, from the lowest to the highest element.
    const std::int64_t nStep = static_cast<std::int64_t>(nStride) * operand.span;
    const std::int64_t nFirst = static_cast<std::int64_t>(nIndex) * operand.unit;
    const std::int64_t nWalk = static_cast<std::int64_t>(cursor.elementCount - 1) * nStep;
    const std::int64_t nLow = nFirst + std::min<std::int64_t>(0, nWalk);
    const std::int64_t nHigh = nFirst + std::max<std::int64_t>(0, nWalk) + operand.span;
    const std::int64_t nBytes = static_cast<std::int64_t>(GetArrayElementCount(pHeader->descriptor)) *
                                GetArrayElementSize(GetArrayElementType(pHeader->descriptor));
    if (nLow < 0 || nHigh > nBytes)
        return Fail(cursor);
    return static_cast<std::uint8_t*>(pHeader->data) + nFirst;
}

ScriptUserContext* BeginCall(ScriptHostCall& call, OperandCursor& cursor)
{
    cursor = OperandCursor{};
    ScriptUserContext* const pContext = static_cast<ScriptUserContext*>(call.GetUserContext());
    if (!pContext || !pContext->ArgumentBuffer)
        return nullptr;
    const std::uint16_t nArguments = call.GetArgumentCount();
    if (nArguments > pContext->MaxArguments)
        return nullptr;
    if (!call.PopArguments({pContext->ArgumentBuffer, nArguments}))
        return nullptr;
    pContext->CurrentCall = &call;
    pContext->CurrentCursor = &cursor;
    cursor.arguments = pContext->ArgumentBuffer;
    return pContext;
}

} // namespace

std::uint32_t GetArrayElementSize(std::uint32_t nType)
{
    switch (nType) {
    case kElementObject:
    case kElementValue: return 8;
    case kElementVector: return 16;
    case kElementFloat: return 4;
    default: return 0;
    }
}

// Every element type is aligned to its own size.
std::uint32_t GetArrayElementAlignment(std::uint32_t nType)
{
    return GetArrayElementSize(nType);
}

void InitScriptUserContext(ScriptUserContext& context, std::uint8_t* pBase, std::uint64_t nCapacity)
{
    context = ScriptUserContext{};
    context.Base = pBase;
    context.Capacity = nCapacity;
}

void* AllocateFromArena(ScriptUserContext& context, std::uint64_t nSize, std::uint64_t nAlignment)
{
    if (nAlignment == 0 || (nAlignment & (nAlignment - 1)) != 0)
        return nullptr;
    const std::uint64_t nStart = AlignedOffset(context, context.Used, nAlignment);
    if (nStart > context.Capacity || nSize > context.Capacity - nStart)
        return nullptr;
    context.Used = nStart + nSize;
    return context.Base + nStart;
}

bool ReserveArgumentBuffer(ScriptUserContext& context, std::uint8_t nMaxArguments)
{
    if (context.ArgumentBuffer)
        return false;
    void* const pBuffer = AllocateFromArena(context, std::uint64_t{nMaxArguments} * sizeof(ScriptArgument), 16);
    if (!pBuffer)
        return false;
    context.ArgumentBuffer = static_cast<ScriptArgument*>(pBuffer);
    for (std::uint8_t k = 0; k < nMaxArguments; ++k)
        new (&context.ArgumentBuffer[k]) ScriptArgument{};
    context.MaxArguments = nMaxArguments;
    return true;
}

ScriptUserContext* BeginOperandCall(ScriptHostCall& call, OperandCursor& cursor, std::int32_t nStrideDistance)
{
    ScriptUserContext* const pContext = BeginCall(call, cursor);
    if (!pContext)
        return nullptr;
    cursor.strideDistance = nStrideDistance;
    if (call.GetArgumentCount() == 0 || !GetScriptInteger(cursor.arguments[0], cursor.elementCount))
        return nullptr;
    return pContext;
}

ScriptUserContext* BeginHostCall(ScriptHostCall& call, OperandCursor& cursor)
{
    return BeginCall(call, cursor);
}

std::uint8_t* ReadOperand(ScriptUserContext& context, int nKind)
{
    OperandShape operand{};
    ShapeOf(nKind == 2 ? 'f' : 'v', operand);
    return ReadOneOperand(context, operand);
}

bool ReadOperands(ScriptUserContext& context, std::string_view letters, std::span<std::uint8_t*> out)
{
    if (!context.CurrentCursor || out.size() < letters.size())
        return false;
    for (std::size_t k = 0; k < letters.size(); ++k) {
        OperandShape operand{};
        if (!ShapeOf(letters[k], operand))
            return false;
        out[k] = ReadOneOperand(context, operand);
        if (context.CurrentCursor->failed)
            return false;
    }
    return true;
}

ScriptArrayHeader* ResolveArrayHandle(const ScriptUserContext& context, std::int64_t nHandle)
{
    if (nHandle < 0 || static_cast<std::uint64_t>(nHandle) >= context.Used)
        return nullptr;
    const std::uint8_t* const pAt = context.Base + nHandle;
    for (ScriptArrayHeader* p = context.LastArray; p; p = p->link) {
        if (reinterpret_cast<const std::uint8_t*>(p) == pAt)
            return p;
    }
    return nullptr;
}

ScriptArrayHeader* CreateScriptArray(ScriptUserContext& context, const ScriptArraySource& source, bool bZeroFill)
{
    const std::uint32_t nType = GetArrayElementType(source.descriptor);
    const std::uint64_t nElementSize = GetArrayElementSize(nType);
    if (nElementSize == 0)
        return nullptr;
    const std::uint64_t nUsedBefore = context.Used;
    ScriptArrayHeader* pHeader = nullptr;
    void* pData = source.data;
    if (pData) {
        pHeader = static_cast<ScriptArrayHeader*>(AllocateFromArena(context, kHeaderSize, 8));
    } else {
        const std::uint64_t nRoom = GetArrayElementCount(source.descriptor) * nElementSize;
        if (GetArrayElementAlignment(nType) <= 8) {
            pHeader = static_cast<ScriptArrayHeader*>(AllocateFromArena(context, kHeaderSize + nRoom, 8));
            pData = pHeader ? reinterpret_cast<std::uint8_t*>(pHeader) + kHeaderSize : nullptr;
        } else {
            pData = AllocateFromArena(context, nRoom + kHeaderSize, 16);
            pHeader = pData ? reinterpret_cast<ScriptArrayHeader*>(static_cast<std::uint8_t*>(pData) + nRoom)
                            : nullptr;
        }
        if (pHeader && bZeroFill)
            std::memset(pData, 0, nRoom);
    }
    if (!pHeader) {
        context.Used = nUsedBefore;
        return nullptr;
    }
    pHeader->data = pData;
    pHeader->descriptor = source.descriptor;
    pHeader->unused = 0;
    pHeader->link = context.LastArray;
    context.LastArray = pHeader;
    return pHeader;
}

std::int32_t CreateScriptArrayHandle(ScriptUserContext& context, ScriptArrayDescriptor nDescriptor)
{
    const ScriptArrayHeader* const pHeader = CreateScriptArray(context, {nullptr, nDescriptor}, false);
    return pHeader ? GetArrayHandle(context, pHeader) : 0;
}

ScriptScratch::ScriptScratch(ScriptUserContext& context, std::uint64_t nSize) : m_context(context)
{
    m_nBefore = context.Used;
    m_pMemory = static_cast<std::uint8_t*>(AllocateFromArena(context, nSize, 16));
    m_nAfter = context.Used;
}

ScriptScratch::~ScriptScratch()
{
    if (m_pMemory && m_context.Used == m_nAfter)
        m_context.Used = m_nBefore;
}

// ---- Variable-length arguments and object arrays ------------------------------------

HostArguments::HostArguments(ScriptHostCall& call)
{
    ScriptUserContext* const pContext = static_cast<ScriptUserContext*>(call.GetUserContext());
    if (!pContext)
        return;
    m_nCount = call.GetArgumentCount();
    if (m_nCount <= kLocalArguments) {
        m_pArguments = m_local;
    } else {
        m_heap.resize(m_nCount);
        m_pArguments = m_heap.data();
    }
    if (!call.PopArguments({m_pArguments, m_nCount}))
        return;
    pContext->CurrentCall = &call;
    m_pContext = pContext;
}

bool HoldObjectForRun(ScriptUserContext& context, ObjectRecord* pObject)
{
    if (!pObject)
        return true;
    auto* const pNode = static_cast<ScriptHeldObject*>(AllocateFromArena(context, sizeof(ScriptHeldObject), 8));
    if (!pNode)
        return false;
    AddObjectReference(pObject);
    *pNode = ScriptHeldObject{pObject, context.HeldObjects};
    context.HeldObjects = pNode;
    return true;
}

void ReleaseRunObjects(ScriptUserContext& context, CTask* pTask)
{
    ScriptHeldObject* p = context.HeldObjects;
    context.HeldObjects = nullptr;
    for (; p; p = p->next)
        ReleaseObjectReference(p->object, pTask, context.FrameworkContext);
}

ScriptArrayHeader* CreateObjectArrayView(ScriptUserContext& context, IListContainer* pContainer,
                                         std::uint32_t nFirst, ObjectRecord** pEntries, std::uint32_t nCount)
{
    const std::uint64_t nUsedBefore = context.Used;
    auto* const pRecord =
        static_cast<ObjectArrayViewRecord*>(AllocateFromArena(context, sizeof(ObjectArrayViewRecord), 8));
    if (!pRecord)
        return nullptr;
    *pRecord = ObjectArrayViewRecord{pContainer, nFirst, 0};
    // The header follows the record directly: both are 8-byte aligned and
    // the record is a multiple of 8 bytes.
    ScriptArrayHeader* const pHeader = CreateScriptArray(
        context, {pEntries, MakeArrayDescriptor(kElementObject, nCount) | kArrayViewFlag}, false);
    if (!pHeader || reinterpret_cast<std::uint8_t*>(pHeader) != reinterpret_cast<std::uint8_t*>(pRecord + 1)) {
        context.Used = nUsedBefore;
        if (pHeader)
            context.LastArray = pHeader->link;
        return nullptr;
    }
    return pHeader;
}

ScriptArrayHeader* ResolveObjectArray(const ScriptUserContext& context, std::int64_t nHandle)
{
    ScriptArrayHeader* const pHeader = ResolveArrayHandle(context, nHandle);
    if (!pHeader || GetArrayElementType(pHeader->descriptor) != kElementObject)
        return nullptr;
    if ((pHeader->descriptor & kArrayViewFlag) != 0) {
        // A view stays usable while the container still holds its entries
        // where the view was made: growth moves the storage, and removals
        // leave the view's tail pointing at entries that are gone.
        const auto* const pRecord = reinterpret_cast<const ObjectArrayViewRecord*>(pHeader) - 1;
        const std::uint32_t nCount = GetArrayElementCount(pHeader->descriptor);
        ObjectArrayRef range;
        pRecord->container->GetRange(range, pRecord->first, nCount, false);
        if (range.m_ppObjects != pHeader->data || range.GetCount() < nCount)
            return nullptr;
    }
    return pHeader;
}

bool GetObjectArrayElement(const ScriptUserContext& context, std::int64_t nHandle, std::int64_t nIndex,
                           ObjectRecord*& out)
{
    const ScriptArrayHeader* const pHeader = ResolveObjectArray(context, nHandle);
    if (!pHeader || !pHeader->data || nIndex < 0 || nIndex >= GetArrayElementCount(pHeader->descriptor))
        return false;
    out = static_cast<ObjectRecord* const*>(pHeader->data)[nIndex];
    return true;
}

// ---- Object parameters -------------------------------------------------------------

namespace {

std::uint8_t* ParamElement(const ObjectRecord* pObject, const ObjectParamDescriptor& descriptor, std::uint32_t n,
                           std::uint32_t nAccessSize)
{
    if (!pObject)
        return nullptr;
    const std::uint64_t nBytes = GetParameterValueBytes(descriptor.m_nFlags);
    if ((std::uint64_t{n} + 1) * nAccessSize > nBytes)
        return nullptr;
    const void* const pValue = GetParameterValueAddress(pObject, &descriptor);
    if (!pValue)
        return nullptr;
    return const_cast<std::uint8_t*>(static_cast<const std::uint8_t*>(pValue)) + std::uint64_t{n} * nAccessSize;
}

template <class T> bool ReadParam(const ObjectRecord* pObject, const ObjectParamDescriptor& descriptor, std::uint32_t n,
                                  T& out)
{
    const std::uint8_t* const p = ParamElement(pObject, descriptor, n, sizeof(T));
    if (!p)
        return false;
    std::memcpy(&out, p, sizeof(T));
    return true;
}

template <class T> bool WriteParam(ObjectRecord* pObject, const ObjectParamDescriptor& descriptor, std::uint32_t n,
                                   const T& value)
{
    std::uint8_t* const p = ParamElement(pObject, descriptor, n, sizeof(T));
    if (!p)
        return false;
    std::memcpy(p, &value, sizeof(T));
    return true;
}

} // namespace

bool ReadObjectParamInt(const ObjectRecord* pObject, const ObjectParamDescriptor& descriptor, std::uint32_t n,
                        std::int32_t& out)
{
    return ReadParam(pObject, descriptor, n, out);
}

bool ReadObjectParamInt32(const ObjectRecord* pObject, const ObjectParamDescriptor& descriptor, std::uint32_t n,
                          std::int32_t& out)
{
    return ReadParam(pObject, descriptor, n, out);
}

bool GetObjectParamSlot(const ObjectRecord* pObject, const ObjectParamDescriptor& descriptor, std::uint32_t n,
                        std::uint64_t& out)
{
    return ReadParam(pObject, descriptor, n, out);
}

std::uint8_t* GetObjectParamVectorAddress(ObjectRecord* pObject, const ObjectParamDescriptor& descriptor,
                                          std::uint32_t n)
{
    return ParamElement(pObject, descriptor, n, 16);
}

std::uint8_t* GetObjectParamMatrixAddress(ObjectRecord* pObject, const ObjectParamDescriptor& descriptor,
                                          std::uint32_t n)
{
    return ParamElement(pObject, descriptor, n, 64);
}

bool WriteObjectParamInt(ObjectRecord* pObject, const ObjectParamDescriptor& descriptor, std::uint32_t n,
                         std::int32_t value)
{
    return WriteParam(pObject, descriptor, n, value);
}

bool WriteObjectParamFloat(ObjectRecord* pObject, const ObjectParamDescriptor& descriptor, std::uint32_t n,
                           float value)
{
    return WriteParam(pObject, descriptor, n, value);
}

bool WriteObjectParamDouble(ObjectRecord* pObject, const ObjectParamDescriptor& descriptor, std::uint32_t n,
                            double value)
{
    return WriteParam(pObject, descriptor, n, value);
}

bool WriteObjectParamVector(ObjectRecord* pObject, const ObjectParamDescriptor& descriptor, std::uint32_t n,
                            const float (&value)[4])
{
    return WriteParam(pObject, descriptor, n, value);
}

bool WriteObjectParamMatrix(ObjectRecord* pObject, const ObjectParamDescriptor& descriptor, std::uint32_t n,
                            const float (&value)[16])
{
    return WriteParam(pObject, descriptor, n, value);
}

} // namespace pelk::script
