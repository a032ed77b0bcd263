#include "engine/script/VectorArrayFunctions.h"

#include "engine/framework/ParameterValues.h"
#include "engine/script/HostMathSupport.h"
#include "engine/script/ObjectParamFunctions.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <vector>

namespace pelk::script::math {

namespace {

// The w of the scale element of an SRT triple: all 32 bits set.
const float kAllBitsSet = std::bit_cast<float>(0xFFFFFFFFu);

constexpr Lanes kZero{{0.0f, 0.0f, 0.0f, 0.0f}};
constexpr Lanes kOne{{1.0f, 1.0f, 1.0f, 1.0f}};
constexpr Lanes kUnitX{{1.0f, 0.0f, 0.0f, 0.0f}};
constexpr Lanes kUnitY{{0.0f, 1.0f, 0.0f, 0.0f}};
constexpr Lanes kUnitZ{{0.0f, 0.0f, 1.0f, 0.0f}};
constexpr Lanes kUnitW{{0.0f, 0.0f, 0.0f, 1.0f}};

constexpr std::uint32_t kComponentBits = 4;

// Creates a vector array of the count (none for a count of 0 or less) and
// pushes its handle; the elements, null for an empty array. False when the
// count does not fit the descriptor's 24 bits, the arena has no room or the
// result cannot be pushed: the call fails then and nothing is written.
bool CreateVectorArray(ScriptUserContext& context, ScriptHostCall& call, std::int32_t nCount, std::uint8_t*& out)
{
    out = nullptr;
    if (nCount > static_cast<std::int32_t>(kArrayCountMask))
        return false;
    const std::uint32_t n = nCount > 0 ? static_cast<std::uint32_t>(nCount) : 0u;
    const std::int32_t nHandle = CreateScriptArrayHandle(context, MakeArrayDescriptor(kElementVector, n));
    const ScriptArrayHeader* const pHeader = nHandle != 0 ? ResolveArrayHandle(context, nHandle) : nullptr;
    if (!pHeader || !call.PushIntegerResult(nHandle))
        return false;
    out = static_cast<std::uint8_t*>(pHeader->data);
    return true;
}

std::uint16_t CreateConstantArray(ScriptHostCall& call, const Lanes& value)
{
    OperandCursor cursor;
    ScriptUserContext* const pContext = BeginOperandCall(call, cursor);
    std::uint8_t* p = nullptr;
    if (!pContext || !CreateVectorArray(*pContext, call, cursor.elementCount, p))
        return kHostCallFailed;
    for (std::int32_t i = 0; i < cursor.elementCount; ++i)
        StoreLanes(ElementAt(p, i, 1, 16), value);
    return 1;
}

std::uint16_t FillConstant(ScriptHostCall& call, const Lanes& value)
{
    OperandCursor cursor;
    ScriptUserContext* const pContext = BeginOperandCall(call, cursor);
    std::uint8_t* p[1] = {};
    if (!pContext || !ReadOperands(*pContext, "v", p))
        return kHostCallFailed;
    for (std::int32_t i = 0; i < cursor.elementCount; ++i)
        StoreLanes(ElementAt(p[0], i, 1, 16), value);
    return 0;
}

// Copies the repeated pattern, after the callback head: n (argument 0)
// repetitions of m (argument 1) vectors into the destination at arguments
// 2-3. The pattern is in pPattern (at most nMaxPattern vectors), or read
// from arguments 4-5 when null.
std::uint16_t FillPattern(ScriptUserContext* pContext, OperandCursor& cursor, const Lanes* pPattern,
                          std::int32_t nMaxPattern)
{
    std::int32_t m = 0;
    if (!pContext || !IntegerArgument(*pContext, 1, m))
        return kHostCallFailed;
    const std::int32_t n = cursor.elementCount;
    const std::int64_t nTotal = n > 0 && m > 0 ? static_cast<std::int64_t>(n) * m : 0;
    if (nTotal > INT32_MAX || (nMaxPattern > 0 && m > nMaxPattern))
        return kHostCallFailed;
    cursor.nextArgument = 2;
    cursor.elementCount = static_cast<std::int32_t>(nTotal);
    std::uint8_t* const pDestination = ReadOperand(*pContext, 0);
    if (cursor.failed)
        return kHostCallFailed;
    std::vector<Lanes> pattern(nTotal > 0 ? static_cast<std::size_t>(m) : 0u);
    if (pPattern) {
        for (std::size_t j = 0; j < pattern.size(); ++j)
            pattern[j] = pPattern[j];
    } else {
        cursor.elementCount = nTotal > 0 ? m : 0;
        std::uint8_t* p[1] = {};
        if (!ReadOperands(*pContext, shape::V, p))
            return kHostCallFailed;
        for (std::size_t j = 0; j < pattern.size(); ++j)
            pattern[j] = LoadLanes(ElementAt(p[0], static_cast<std::int32_t>(j), 1, 16));
    }
    for (std::int64_t k = 0; k < nTotal; ++k)
        StoreLanes(ElementAt(pDestination, static_cast<std::int32_t>(k), 1, 16), pattern[static_cast<std::size_t>(k % m)]);
    return 0;
}

template <bool KeepW> std::uint16_t Copy(ScriptHostCall& call)
{
    OperandCursor cursor;
    ScriptUserContext* const pContext = BeginOperandCall(call, cursor, 4);
    std::uint8_t* p[2] = {};
    if (!pContext || !ReadOperands(*pContext, shape::vV, p))
        return kHostCallFailed;
    const std::int32_t n = cursor.elementCount;
    if (n <= 0)
        return 0;
    const std::int32_t nStrideD = OperandStride(cursor, 1);
    const std::int32_t nStrideS = OperandStride(cursor, 2);
    if (!KeepW && nStrideD == 1 && nStrideS == 1) {
        std::memmove(p[0], p[1], static_cast<std::size_t>(n) * 16);
        return 0;
    }
    // Every source first, so that overlapping ranges take the values from
    // before the copy.
    std::vector<Lanes> sources(static_cast<std::size_t>(n));
    for (std::int32_t i = 0; i < n; ++i)
        sources[static_cast<std::size_t>(i)] = LoadLanes(ElementAt(p[1], i, nStrideS, 16));
    for (std::int32_t i = 0; i < n; ++i) {
        std::uint8_t* const pDestination = ElementAt(p[0], i, nStrideD, 16);
        Lanes d = sources[static_cast<std::size_t>(i)];
        if (KeepW)
            d[3] = LoadLanes(pDestination)[3];
        StoreLanes(pDestination, d);
    }
    return 0;
}


// A vector operand addressed by blocks: the array's elements, the operand's
// first vector and the array's vector count. Blocks come from script lists,
// so every block is checked against the whole array before anything is
// written.
struct BlockOperand {
    std::uint8_t* data = nullptr;
    std::int64_t first = 0;
    std::int64_t vectors = 0;

    // Vectors nStart to nStart + m - 1 counted from the operand's first.
    bool Holds(std::int64_t nStart, std::int32_t m) const
    {
        const std::int64_t nAt = first + nStart;
        return nAt >= 0 && nAt + m <= vectors;
    }
    std::uint8_t* Vector(std::int64_t n) const { return data + (first + n) * 16; }
};

// The operand at arguments n and n + 1; false when either is no integer or
// the handle names no array with elements.
bool ReadBlockOperand(const ScriptUserContext& context, std::int32_t n, BlockOperand& out)
{
    std::int32_t nHandle = 0;
    std::int32_t nIndex = 0;
    if (!IntegerArgument(context, n, nHandle) || !IntegerArgument(context, n + 1, nIndex))
        return false;
    const ScriptArrayHeader* const pHeader = ResolveArrayHandle(context, nHandle);
    if (!pHeader || !pHeader->data)
        return false;
    const std::uint64_t nBytes = std::uint64_t{GetArrayElementCount(pHeader->descriptor)} *
                                 GetArrayElementSize(GetArrayElementType(pHeader->descriptor));
    out = {static_cast<std::uint8_t*>(pHeader->data), nIndex, static_cast<std::int64_t>(nBytes / 16)};
    return true;
}

// Entry i of a list read as an integer or a boolean; false when it is
// absent or of another kind.
bool ListInteger(const ScriptCountedArray& list, std::int32_t i, std::int32_t& out)
{
    ScriptVariableRef element;
    return list.Element(i, element) && element.ReadInteger(out);
}
bool ListBoolean(const ScriptCountedArray& list, std::int32_t i, bool& out)
{
    ScriptVariableRef element;
    return list.Element(i, element) && element.ReadBoolean(out);
}

void CopyBlock(std::uint8_t* pTo, const std::uint8_t* pFrom, std::int32_t m)
{
    for (std::int32_t j = 0; j < m; ++j)
        StoreLanes(pTo + 16 * j, LoadLanes(pFrom + 16 * j));
}

// Block copies driven by lists: block (destination list)[i], or i without
// one, of d = block (source list)[i] of s, for i below the Count of the
// first list. Every entry and block is checked first.
std::uint16_t CopyIndexedBlocks(ScriptHostCall& call, bool bDestinationList)
{
    OperandCursor cursor;
    ScriptUserContext* const pContext = BeginOperandCall(call, cursor);
    if (!pContext)
        return kHostCallFailed;
    const std::int32_t m = cursor.elementCount;
    ScriptCountedArray lists[2];
    BlockOperand d;
    BlockOperand s;
    const std::int32_t nLists = bDestinationList ? 2 : 1;
    for (std::int32_t k = 0; k < nLists; ++k) {
        if (5 + k >= call.GetArgumentCount() || !ReadCountedArray(call, pContext->ArgumentBuffer[5 + k], lists[k]))
            return kHostCallFailed;
    }
    if (!ReadBlockOperand(*pContext, 1, d) || !ReadBlockOperand(*pContext, 3, s))
        return kHostCallFailed;
    if (m <= 0)
        return 0;
    const ScriptCountedArray& sources = lists[nLists - 1];
    std::vector<std::int32_t> blocks;
    for (std::int32_t i = 0; i < lists[0].Count; ++i) {
        std::int32_t kd = i;
        std::int32_t ks = 0;
        if ((bDestinationList && !ListInteger(lists[0], i, kd)) || !ListInteger(sources, i, ks) ||
            !d.Holds(std::int64_t{kd} * m, m) || !s.Holds(std::int64_t{ks} * m, m))
            return kHostCallFailed;
        blocks.push_back(kd);
        blocks.push_back(ks);
    }
    for (std::size_t k = 0; k < blocks.size(); k += 2)
        CopyBlock(d.Vector(std::int64_t{blocks[k]} * m), s.Vector(std::int64_t{blocks[k + 1]} * m), m);
    return 0;
}

// The component walk of VectorGetElements and VectorSetElements: n
// (argument 0), the operand (1-2) and the mask (3); visit(element, lane,
// k) for every component whose bit is set, x, y, z, w, and inside one
// component for the elements in ascending order, k counting the visits.
// False when the head, the operand or the mask does not check out, when
// the visits would be more than one call can report, or when a visit
// returns false.
template <class Visit> bool VisitComponents(ScriptHostCall& call, Visit&& visit)
{
    OperandCursor cursor;
    ScriptUserContext* const pContext = BeginOperandCall(call, cursor);
    std::uint8_t* p[1] = {};
    std::int32_t nMask = 0;
    if (!pContext || !ReadOperands(*pContext, shape::V, p) || !IntegerArgument(*pContext, 3, nMask))
        return false;
    const std::int64_t nPerComponent = cursor.elementCount > 0 ? cursor.elementCount : 0;
    if (nPerComponent * std::popcount(static_cast<std::uint32_t>(nMask) & 0xfu) >= kHostCallFailed)
        return false;
    std::int32_t k = 0;
    for (int c = 0; c < static_cast<int>(kComponentBits); ++c) {
        if ((nMask & (1 << c)) == 0)
            continue;
        for (std::int32_t i = 0; i < cursor.elementCount; ++i) {
            if (!visit(ElementAt(p[0], i, 1, 16), c, k++))
                return false;
        }
    }
    return true;
}
} // namespace

std::uint16_t RefVectorZero(ScriptHostCall& call) { return CreateConstantArray(call, kZero); }
std::uint16_t RefVectorOne(ScriptHostCall& call) { return CreateConstantArray(call, kOne); }
std::uint16_t RefVectorUnitX(ScriptHostCall& call) { return CreateConstantArray(call, kUnitX); }
std::uint16_t RefVectorUnitY(ScriptHostCall& call) { return CreateConstantArray(call, kUnitY); }
std::uint16_t RefVectorUnitZ(ScriptHostCall& call) { return CreateConstantArray(call, kUnitZ); }
std::uint16_t RefVectorUnitW(ScriptHostCall& call) { return CreateConstantArray(call, kUnitW); }

std::uint16_t RefVectorUnitSRT(ScriptHostCall& call)
{
    OperandCursor cursor;
    ScriptUserContext* const pContext = BeginOperandCall(call, cursor);
    std::uint8_t* p = nullptr;
    if (!pContext || !CreateVectorArray(*pContext, call, cursor.elementCount, p))
        return kHostCallFailed;
    const Lanes scale{{1.0f, 1.0f, 1.0f, kAllBitsSet}};
    for (std::int32_t i = 0; i < cursor.elementCount; ++i)
        StoreLanes(ElementAt(p, i, 1, 16), i % 3 == 0 ? scale : kUnitW);
    return 1;
}

std::uint16_t Vector4Array(ScriptHostCall& call)
{
    OperandCursor cursor;
    ScriptUserContext* const pContext = BeginOperandCall(call, cursor);
    std::uint8_t* p = nullptr;
    if (!pContext || !CreateVectorArray(*pContext, call, cursor.elementCount, p))
        return kHostCallFailed;
    Lanes value = kZero;
    const std::int32_t nArguments = call.GetArgumentCount();
    for (std::int32_t k = 1; k < nArguments && k <= 4; ++k) {
        std::int32_t nInteger = 0;
        float f = 0.0f;
        if (GetScriptInteger(pContext->ArgumentBuffer[k], nInteger))
            value[k - 1] = static_cast<float>(nInteger);
        else if (GetScriptDecimal(pContext->ArgumentBuffer[k], f))
            value[k - 1] = f;
    }
    for (std::int32_t i = 0; i < cursor.elementCount; ++i)
        StoreLanes(ElementAt(p, i, 1, 16), value);
    return 1;
}

std::uint16_t Vector4ArrayWithObjectParameter(ScriptHostCall& call)
{
    HostArguments args(call);
    std::int32_t nMost = 0;
    std::int32_t nHandle = 0;
    std::int32_t nIndex = 0;
    std::int32_t nNameHash = 0;
    std::int32_t nFirst = 0;
    bool bFlag = false;
    if (!args.Valid() || !args.Integer(0, nMost) || !args.Integer(1, nHandle) || !args.Integer(2, nIndex) ||
        !args.Integer(3, nNameHash) || !args.Integer(4, nFirst) || args.Count() < 6 ||
        !GetScriptBoolean(args[5], bFlag))
        return kHostCallFailed;
    ScriptUserContext& context = args.Context();
    ObjectParamAddress owner;
    if (!GetObjectArrayElement(context, nHandle, nIndex, owner.object))
        return kHostCallFailed;
    ObjectParamAddress address;
    const std::uint32_t nPerElement = [&]() -> std::uint32_t {
        if (!owner.object || nNameHash == 0 || !ResolveSiblingParam(owner, nNameHash, address))
            return 0;
        return address.valueType == kValueFloat4 ? 1 : address.valueType == kValueMatrix44 ? 4 : 0;
    }();
    // Both comparisons are unsigned, as the counts are: a negative first
    // element is past the end, a negative most count means all there is.
    const std::uint32_t nStart = std::min(static_cast<std::uint32_t>(nFirst), address.count);
    std::uint8_t* const pData = nPerElement != 0 ? ObjectParamElement(address, nStart) : nullptr;
    if (!pData)
        return call.PushIntegerResult(0) ? 1 : kHostCallFailed;
    const std::uint64_t nAvailable = std::uint64_t{nPerElement} * (address.count - nStart);
    std::uint64_t nCount = std::min<std::uint64_t>(static_cast<std::uint32_t>(nMost), nAvailable);
    // A matrix parameter of more than 4,194,303 elements would overflow the
    // descriptor's count: the view shows as many vectors as it can hold.
    nCount = std::min<std::uint64_t>(nCount, kArrayCountMask);
    ScriptArrayDescriptor nDescriptor = MakeArrayDescriptor(kElementVector, static_cast<std::uint32_t>(nCount));
    if (bFlag)
        nDescriptor |= kArrayViewFlag;
    ScriptArrayHeader* const pHeader = CreateScriptArray(context, {pData, nDescriptor}, false);
    if (!pHeader || !call.PushIntegerResult(GetArrayHandle(context, pHeader)))
        return kHostCallFailed;
    return 1;
}

std::uint16_t VectorZero(ScriptHostCall& call) { return FillConstant(call, kZero); }
std::uint16_t VectorUnitX(ScriptHostCall& call) { return FillConstant(call, kUnitX); }
std::uint16_t VectorUnitY(ScriptHostCall& call) { return FillConstant(call, kUnitY); }
std::uint16_t VectorUnitZ(ScriptHostCall& call) { return FillConstant(call, kUnitZ); }
std::uint16_t VectorUnitW(ScriptHostCall& call) { return FillConstant(call, kUnitW); }
std::uint16_t VectorZeroHomo(ScriptHostCall& call) { return FillConstant(call, kUnitW); }

std::uint16_t Vector4ArrayFill(ScriptHostCall& call)
{
    OperandCursor cursor;
    ScriptUserContext* const pContext = BeginOperandCall(call, cursor);
    return FillPattern(pContext, cursor, nullptr, 0);
}

std::uint16_t Vector4ArrayFillWithDecimal(ScriptHostCall& call)
{
    // The pattern's 16 floats come from arguments 4 to 19; a pattern of
    // more than four vectors would reach past them and fails the call.
    OperandCursor cursor;
    ScriptUserContext* const pContext = BeginOperandCall(call, cursor);
    if (!pContext)
        return kHostCallFailed;
    Lanes pattern[4] = {kZero, kZero, kZero, kZero};
    const std::int32_t nArguments = call.GetArgumentCount();
    for (std::int32_t k = 4; k < nArguments && k < 20; ++k) {
        float f = 0.0f;
        if (GetScriptDecimal(pContext->ArgumentBuffer[k], f))
            pattern[(k - 4) / 4][(k - 4) % 4] = f;
    }
    return FillPattern(pContext, cursor, pattern, 4);
}

std::uint16_t VectorCopy(ScriptHostCall& call) { return Copy<false>(call); }
std::uint16_t VectorCopyXYZ(ScriptHostCall& call) { return Copy<true>(call); }

std::uint16_t VectorCopyWithIndexArray(ScriptHostCall& call) { return CopyIndexedBlocks(call, false); }
std::uint16_t VectorCopyWith2IndexArray(ScriptHostCall& call) { return CopyIndexedBlocks(call, true); }

std::uint16_t VectorSelectWithBooleanArray(ScriptHostCall& call)
{
    OperandCursor cursor;
    ScriptUserContext* const pContext = BeginOperandCall(call, cursor);
    if (!pContext)
        return kHostCallFailed;
    const std::int32_t m = cursor.elementCount;
    // m, d (1-2), the list (3), a (4-5) with its stride (6), b (7-8) with
    // its stride (9); a stride that is not passed is 1.
    ScriptCountedArray list;
    BlockOperand d;
    BlockOperand a;
    BlockOperand b;
    std::int32_t nStrideA = 1;
    std::int32_t nStrideB = 1;
    const std::int32_t nArguments = call.GetArgumentCount();
    if (nArguments < 9 || !ReadCountedArray(call, pContext->ArgumentBuffer[3], list) ||
        !ReadBlockOperand(*pContext, 1, d) || !ReadBlockOperand(*pContext, 4, a) ||
        !ReadBlockOperand(*pContext, 7, b) || !IntegerArgument(*pContext, 6, nStrideA) ||
        (nArguments > 9 && !IntegerArgument(*pContext, 9, nStrideB)))
        return kHostCallFailed;
    if (m <= 0)
        return 0;
    std::vector<bool> choices;
    for (std::int32_t i = 0; i < list.Count; ++i) {
        bool bA = false;
        const std::int64_t nBlock = std::int64_t{i} * m;
        if (!ListBoolean(list, i, bA) || !d.Holds(nBlock, m) ||
            !(bA ? a.Holds(nBlock * nStrideA, m) : b.Holds(nBlock * nStrideB, m)))
            return kHostCallFailed;
        choices.push_back(bA);
    }
    for (std::int32_t i = 0; i < list.Count; ++i) {
        const std::int64_t nBlock = std::int64_t{i} * m;
        const bool bA = choices[static_cast<std::size_t>(i)];
        CopyBlock(d.Vector(nBlock), bA ? a.Vector(nBlock * nStrideA) : b.Vector(nBlock * nStrideB), m);
    }
    return 0;
}

std::uint16_t VectorSwap(ScriptHostCall& call)
{
    OperandCursor cursor;
    ScriptUserContext* const pContext = BeginOperandCall(call, cursor);
    std::uint8_t* p[2] = {};
    if (!pContext || !ReadOperands(*pContext, shape::VV, p))
        return kHostCallFailed;
    for (std::int32_t i = 0; i < cursor.elementCount; ++i) {
        std::uint8_t* const pA = ElementAt(p[0], i, 1, 16);
        std::uint8_t* const pB = ElementAt(p[1], i, 1, 16);
        const Lanes a = LoadLanes(pA);
        StoreLanes(pA, LoadLanes(pB));
        StoreLanes(pB, a);
    }
    return 0;
}

std::uint16_t VectorGetElements(ScriptHostCall& call)
{
    std::uint32_t nPushed = 0;
    const bool bOk = VisitComponents(call, [&](std::uint8_t* pElement, int c, std::int32_t) {
        ++nPushed;
        return call.PushDecimalResult(LoadLanes(pElement)[c]);
    });
    return bOk ? static_cast<std::uint16_t>(nPushed) : kHostCallFailed;
}

std::uint16_t VectorSetElements(ScriptHostCall& call)
{
    const bool bOk = VisitComponents(call, [&](std::uint8_t* pElement, int c, std::int32_t nValue) {
        float f = 0.0f;
        const ScriptUserContext& context = *static_cast<ScriptUserContext*>(call.GetUserContext());
        if (DecimalArgument(context, 4 + nValue, f)) {
            Lanes d = LoadLanes(pElement);
            d[c] = f;
            StoreLanes(pElement, d);
        }
        return true;
    });
    return bOk ? 0 : kHostCallFailed;
}

std::uint16_t VectorToFloatXYZ(ScriptHostCall& call)
{
    OperandCursor cursor;
    ScriptUserContext* const pContext = BeginOperandCall(call, cursor);
    std::uint8_t* p[4] = {};
    if (!pContext || !ReadOperands(*pContext, shape::fffV, p))
        return kHostCallFailed;
    for (std::int32_t i = 0; i < cursor.elementCount; ++i) {
        const Lanes v = LoadLanes(ElementAt(p[3], i, 1, 16));
        for (int l = 0; l < 3; ++l)
            StoreFloat(ElementAt(p[l], i, 1, 4), v[l]);
    }
    return 0;
}

std::uint16_t Vector3DFromMatrix(ScriptHostCall& call)
{
    OperandCursor cursor;
    ScriptUserContext* const pContext = BeginOperandCall(call, cursor);
    std::uint8_t* p[5] = {};
    // The matrices are checked as 64-byte elements, their index counted in
    // vectors.
    if (!pContext || !ReadOperands(*pContext, "vvvvM", p))
        return kHostCallFailed;
    for (std::int32_t i = 0; i < cursor.elementCount; ++i) {
        Lanes rows[4];
        for (int r = 0; r < 4; ++r)
            rows[r] = LoadLanes(ElementAt(p[4], i, 1, 64) + 16 * r);
        for (int r = 0; r < 4; ++r) {
            rows[r][3] = r == 3 ? 1.0f : 0.0f;
            StoreLanes(ElementAt(p[r], i, 1, 16), rows[r]);
        }
    }
    return 0;
}

} // namespace pelk::script::math
