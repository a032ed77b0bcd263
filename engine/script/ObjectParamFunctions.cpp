#include "engine/script/ObjectParamFunctions.h"

#include "engine/framework/ObjectCreation.h"
#include "engine/framework/ObjectRecord.h"
#include "engine/framework/ParameterValues.h"
#include "engine/framework/TypeInfo.h"
#include "engine/script/ScriptThread.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

namespace pelk::script {

namespace {

// Truncation toward zero as the processor does it: a value outside the
// target range, or not a number, gives the lowest value of the range.
std::int64_t TruncateToInt64(double v)
{
    if (!(v >= -9223372036854775808.0 && v < 9223372036854775808.0))
        return std::numeric_limits<std::int64_t>::min();
    return static_cast<std::int64_t>(v);
}

std::int32_t TruncateToInt32(double v)
{
    if (!(v > -2147483649.0 && v < 2147483648.0))
        return std::numeric_limits<std::int32_t>::min();
    return static_cast<std::int32_t>(v);
}

template <class T> void Store(std::uint8_t* p, T value) { std::memcpy(p, &value, sizeof(T)); }
template <class T> T Load(const std::uint8_t* p)
{
    T value;
    std::memcpy(&value, p, sizeof(T));
    return value;
}

// The integer bits a value stores into an integer element of the code.
bool IntegerBits(std::uint32_t nType, const ScriptArgument& value, std::int64_t& out)
{
    std::int32_t i = 0;
    bool b = false;
    float d = 0;
    if (GetScriptInteger(value, i)) {
        out = i;
    } else if (GetScriptBoolean(value, b)) {
        out = b ? 1 : 0;
    } else if (GetScriptDecimal(value, d)) {
        out = nType == kValueInt32 ? TruncateToInt32(d) : TruncateToInt64(d);
    } else {
        return false;
    }
    return true;
}

bool NumberOf(const ScriptArgument& value, double& out)
{
    std::int32_t i = 0;
    bool b = false;
    float d = 0;
    if (GetScriptInteger(value, i))
        out = i;
    else if (GetScriptBoolean(value, b))
        out = b ? 1.0 : 0.0;
    else if (GetScriptDecimal(value, d))
        out = d;
    else
        return false;
    return true;
}

ScriptArgument IntegerValue(std::int32_t v)
{
    return ScriptArgument{kValueInteger, static_cast<std::uint32_t>(v)};
}

ScriptArgument DecimalValue(float v)
{
    std::uint32_t bits = 0;
    std::memcpy(&bits, &v, sizeof bits);
    return ScriptArgument{kValueDecimal, bits};
}

} // namespace

bool ResolveSiblingParam(const ObjectParamAddress& owner, std::int32_t nNameHash, ObjectParamAddress& out)
{
    ObjectRecord* const pObject = owner.object;
    if (nNameHash == 0 || !pObject || !pObject->m_pInstance || !pObject->m_pPropertyTable)
        return false;
    ParameterDescriptor** const ppEntry =
        FindEntryByKey(*pObject->m_pPropertyTable, static_cast<std::uint32_t>(nNameHash));
    if (!ppEntry || !*ppEntry)
        return false;
    out.object = pObject;
    out.descriptor = *ppEntry;
    out.count = GetElementCount(out.descriptor->m_nFlags);
    out.valueType = GetValueType(out.descriptor->m_nFlags);
    return true;
}

bool ResolveObjectParam(const ScriptUserContext& context, std::int32_t nHandle, std::int32_t nElement,
                        std::int32_t nNameHash, bool bRequireElements, ObjectParamAddress& out)
{
    ObjectParamAddress owner;
    if (nNameHash == 0 || !GetObjectArrayElement(context, nHandle, nElement, owner.object))
        return false;
    if (!ResolveSiblingParam(owner, nNameHash, out))
        return false;
    return !bRequireElements || out.count >= 1;
}

std::uint8_t* ObjectParamElement(const ObjectParamAddress& address, std::uint32_t n)
{
    const void* const p = GetParameterValueAddress(address.object, address.descriptor);
    if (!p)
        return nullptr;
    return const_cast<std::uint8_t*>(static_cast<const std::uint8_t*>(p)) +
           std::uint64_t{n} * GetParameterValueSize(address.descriptor->m_nFlags);
}

bool ReadParamIndex(const ScriptArgument& argument, const ObjectParamAddress& address, std::uint32_t& out)
{
    std::int32_t n = 0;
    if (!GetScriptInteger(argument, n) || n < 0 || static_cast<std::uint32_t>(n) >= address.count)
        return false;
    out = static_cast<std::uint32_t>(n);
    return true;
}

bool IsScalarParamType(std::uint32_t nValueType)
{
    return nValueType <= kValueUInt32 || nValueType == kValueFloat || nValueType == kValueDouble;
}

bool ReadParamAsDouble(const ObjectParamAddress& address, std::uint32_t n, double& out)
{
    const std::uint8_t* const p = ObjectParamElement(address, n);
    if (!p)
        return false;
    switch (address.valueType) {
    case kValueInt8: out = Load<std::int8_t>(p); return true;
    case kValueUInt8: out = Load<std::uint8_t>(p); return true;
    case kValueInt16: out = Load<std::int16_t>(p); return true;
    case kValueUInt16: out = Load<std::uint16_t>(p); return true;
    case kValueInt32: out = Load<std::int32_t>(p); return true;
    case kValueUInt32: out = Load<std::uint32_t>(p); return true;
    case kValueFloat: out = Load<float>(p); return true;
    case kValueDouble: out = Load<double>(p); return true;
    default: return false;
    }
}

bool StoreParamValue(const ObjectParamAddress& address, std::uint32_t n, const ScriptArgument& value)
{
    if (value.kind != kValueInteger && value.kind != kValueBoolean && value.kind != kValueDecimal)
        return false;
    if (!IsScalarParamType(address.valueType))
        return true;
    std::uint8_t* const p = ObjectParamElement(address, n);
    if (!p)
        return true;
    if (address.valueType == kValueFloat || address.valueType == kValueDouble) {
        double v = 0;
        NumberOf(value, v);
        // An integer converts straight to the element's type; a decimal is
        // a float already.
        std::int32_t i = 0;
        if (address.valueType == kValueFloat)
            Store<float>(p, GetScriptInteger(value, i) ? static_cast<float>(i) : static_cast<float>(v));
        else
            Store<double>(p, v);
        return true;
    }
    std::int64_t bits = 0;
    IntegerBits(address.valueType, value, bits);
    switch (address.valueType) {
    case kValueInt8:
    case kValueUInt8: Store<std::uint8_t>(p, static_cast<std::uint8_t>(bits)); break;
    case kValueInt16:
    case kValueUInt16: Store<std::uint16_t>(p, static_cast<std::uint16_t>(bits)); break;
    default: Store<std::uint32_t>(p, static_cast<std::uint32_t>(bits)); break;
    }
    return true;
}

bool StoreParamDouble(const ObjectParamAddress& address, std::uint32_t n, double v)
{
    std::uint8_t* const p = IsScalarParamType(address.valueType) ? ObjectParamElement(address, n) : nullptr;
    if (!p)
        return false;
    switch (address.valueType) {
    case kValueFloat: Store<float>(p, static_cast<float>(v)); break;
    case kValueDouble: Store<double>(p, v); break;
    case kValueInt8:
    case kValueInt16:
    case kValueInt32: {
        const std::uint32_t bits = static_cast<std::uint32_t>(TruncateToInt32(v));
        if (address.valueType == kValueInt8)
            Store<std::uint8_t>(p, static_cast<std::uint8_t>(bits));
        else if (address.valueType == kValueInt16)
            Store<std::uint16_t>(p, static_cast<std::uint16_t>(bits));
        else
            Store<std::uint32_t>(p, bits);
        break;
    }
    default: {
        const std::uint64_t bits = static_cast<std::uint64_t>(TruncateToInt64(v));
        if (address.valueType == kValueUInt8)
            Store<std::uint8_t>(p, static_cast<std::uint8_t>(bits));
        else if (address.valueType == kValueUInt16)
            Store<std::uint16_t>(p, static_cast<std::uint16_t>(bits));
        else
            Store<std::uint32_t>(p, static_cast<std::uint32_t>(bits));
        break;
    }
    }
    return true;
}

bool ClampScriptValue(std::int32_t nFlags, const ScriptArgument& value, const ScriptArgument& minimum,
                      const ScriptArgument& maximum, ScriptArgument& out)
{
    std::int32_t i = 0;
    float d = 0;
    if (GetScriptInteger(value, i)) {
        std::int32_t lo = 0, hi = 0;
        if (!GetScriptInteger(minimum, lo) || !GetScriptInteger(maximum, hi))
            return false;
        if ((nFlags & 1) != 0 && i < lo)
            i = lo;
        if ((nFlags & 2) != 0 && i > hi)
            i = hi;
        out = IntegerValue(i);
        return true;
    }
    if (GetScriptDecimal(value, d)) {
        float lo = 0, hi = 0;
        if (!GetScriptDecimal(minimum, lo) || !GetScriptDecimal(maximum, hi))
            return false;
        if ((nFlags & 1) != 0 && d < lo)
            d = lo;
        if ((nFlags & 2) != 0 && d > hi)
            d = hi;
        out = DecimalValue(d);
        return true;
    }
    if (value.kind == kValueBoolean) {
        out = value;
        return true;
    }
    return false;
}

bool InterpolateParamValue(const ObjectParamAddress& address, std::uint32_t n, const ScriptArgument& target,
                           float t)
{
    if (target.kind == kValueBoolean) {
        if (t >= 0.5f)
            StoreParamValue(address, n, target);
        return true;
    }
    double goal = 0;
    if ((target.kind != kValueInteger && target.kind != kValueDecimal) || !NumberOf(target, goal))
        return false;
    double current = 0;
    if (!ReadParamAsDouble(address, n, current))
        return true;  // not a scalar parameter: nothing to write
    const double v = current + (goal - current) * static_cast<double>(t);
    if (target.kind == kValueInteger)
        return StoreParamValue(address, n, IntegerValue(TruncateToInt32(v)));
    return StoreParamValue(address, n, DecimalValue(static_cast<float>(v)));
}

} // namespace pelk::script

namespace pelk::base {

using namespace pelk::script;

namespace {

// The arguments and the resolved address of one call: arguments 0 to 2.
struct ParamCall {
    explicit ParamCall(ScriptHostCall& call) : args(call) {}

    // False when the call has no run context (the call fails) or the
    // address fails its checks (nothing happens).
    bool Resolve(bool bRequireElements)
    {
        std::int32_t h = 0, e = 0, name = 0;
        return args.Valid() && args.Integer(0, h) && args.Integer(1, e) && args.Integer(2, name) &&
               ResolveObjectParam(args.Context(), h, e, name, bRequireElements, address);
    }
    std::uint16_t Neutral() const { return args.Valid() ? 0 : kHostCallFailed; }

    HostArguments args;
    ObjectParamAddress address;
};

std::uint16_t ReadParams(ScriptHostCall& call, bool bBoolForSigned8)
{
    ParamCall c(call);
    if (!c.Resolve(true))
        return c.Neutral();
    std::uint16_t nPushed = 0;
    for (std::uint32_t k = 3; k < c.args.Count(); ++k) {
        std::uint32_t n = 0;
        if (!ReadParamIndex(c.args[k], c.address, n))
            break;
        const std::uint8_t* const p = ObjectParamElement(c.address, n);
        switch (c.address.valueType) {
        case kValueInt8:
            if (bBoolForSigned8)
                call.PushBooleanResult(Load<std::int8_t>(p) != 0);
            else
                call.PushIntegerResult(Load<std::int8_t>(p));
            break;
        case kValueUInt8: call.PushIntegerResult(Load<std::uint8_t>(p)); break;
        case kValueInt16: call.PushIntegerResult(Load<std::int16_t>(p)); break;
        case kValueUInt16: call.PushIntegerResult(Load<std::uint16_t>(p)); break;
        case kValueInt32:
        case kValueUInt32: call.PushIntegerResult(Load<std::int32_t>(p)); break;
        case kValueFloat: call.PushDecimalResult(Load<float>(p)); break;
        case kValueDouble: call.PushDecimalResult(static_cast<float>(Load<double>(p))); break;
        default: return nPushed;  // 64-bit integers, vectors and matrices push nothing
        }
        ++nPushed;
    }
    return nPushed;
}

std::uint16_t StepParam(ScriptHostCall& call, int nDirection)
{
    ParamCall c(call);
    if (!c.Resolve(true))
        return c.Neutral();
    std::uint32_t n = 0;
    if (c.args.Count() < 4 || !ReadParamIndex(c.args[3], c.address, n))
        return 0;
    std::uint8_t* const p = ObjectParamElement(c.address, n);
    if (c.address.valueType == kValueInt32)
        Store<std::uint32_t>(p, Load<std::uint32_t>(p) + static_cast<std::uint32_t>(nDirection));
    else if (c.address.valueType == kValueFloat)
        Store<float>(p, Load<float>(p) + static_cast<float>(nDirection));
    return 0;
}

std::uint16_t CopyVectors(ScriptHostCall& call, bool bToScript)
{
    ParamCall c(call);
    if (!c.Resolve(true))
        return c.Neutral();
    const std::uint32_t nBytes = c.address.valueType == kValueFloat4      ? 16
                                 : c.address.valueType == kValueMatrix44 ? 64
                                                                          : 0;
    for (std::uint32_t k = 3; k + 3 <= c.args.Count(); k += 3) {
        std::uint32_t n = 0;
        if (!ReadParamIndex(c.args[k], c.address, n))
            break;
        if (nBytes == 0)
            continue;
        // The vector array and index come from the script too: the copy
        // must lie inside that array.
        std::int32_t nHandle = 0, nVector = 0;
        if (!c.args.Integer(k + 1, nHandle) || !c.args.Integer(k + 2, nVector) || nVector < 0)
            break;
        const ScriptArrayHeader* const pArray = ResolveArrayHandle(c.args.Context(), nHandle);
        if (!pArray || !pArray->data)
            break;
        const std::uint64_t nArrayBytes = std::uint64_t{GetArrayElementCount(pArray->descriptor)} *
                                          GetArrayElementSize(GetArrayElementType(pArray->descriptor));
        const std::uint64_t nOffset = std::uint64_t(nVector) * nBytes;
        if (nOffset + nBytes > nArrayBytes)
            break;
        std::uint8_t* const pVector = static_cast<std::uint8_t*>(pArray->data) + nOffset;
        std::uint8_t* const pElement = ObjectParamElement(c.address, n);
        if (bToScript)
            std::memcpy(pVector, pElement, nBytes);
        else
            std::memcpy(pElement, pVector, nBytes);
    }
    return 0;
}

} // namespace

std::uint16_t GetObjectParam(ScriptHostCall& call)
{
    return ReadParams(call, false);
}

std::uint16_t GetObjectParamBool(ScriptHostCall& call)
{
    return ReadParams(call, true);
}

std::uint16_t GetObjectParamArraySize(ScriptHostCall& call)
{
    ParamCall c(call);
    if (!c.Resolve(false))
        return c.Neutral();
    call.PushIntegerResult(static_cast<std::int32_t>(c.address.count));
    return 1;
}

// The fifth result is registered as a boolean; it carries the element
// count as an integer, as it always has.
std::uint16_t GetObjectParamTypeInfo(ScriptHostCall& call)
{
    ParamCall c(call);
    if (!c.Resolve(false))
        return c.Neutral();
    const std::uint32_t nFlags = c.address.descriptor->m_nFlags;
    call.PushIntegerResult(static_cast<std::int32_t>(c.address.count));
    call.PushIntegerResult(static_cast<std::int32_t>(GetParameterComponentCount(nFlags)));
    call.PushIntegerResult(static_cast<std::int32_t>(c.address.valueType));
    call.PushIntegerResult(static_cast<std::int32_t>(GetParameterScriptKind(nFlags)));
    call.PushIntegerResult(static_cast<std::int32_t>(c.address.count));
    return 5;
}

std::uint16_t GetObjectParamVector4Array(ScriptHostCall& call)
{
    return CopyVectors(call, true);
}

std::uint16_t SetObjectParamVector4Array(ScriptHostCall& call)
{
    return CopyVectors(call, false);
}

std::uint16_t SetObjectParam(ScriptHostCall& call)
{
    ParamCall c(call);
    if (!c.Resolve(true))
        return c.Neutral();
    for (std::uint32_t k = 3; k + 2 <= c.args.Count(); k += 2) {
        std::uint32_t n = 0;
        if (!ReadParamIndex(c.args[k], c.address, n) || !StoreParamValue(c.address, n, c.args[k + 1]))
            break;
    }
    return 0;
}

std::uint16_t SetObjectParamClamp(ScriptHostCall& call)
{
    ParamCall c(call);
    if (!c.Resolve(true))
        return c.Neutral();
    std::int32_t nFlags = 0;
    if (!c.args.Integer(3, nFlags))
        return 0;
    for (std::uint32_t k = 4; k + 4 <= c.args.Count(); k += 4) {
        std::uint32_t n = 0;
        ScriptArgument value;
        if (!ReadParamIndex(c.args[k], c.address, n) ||
            !ClampScriptValue(nFlags, c.args[k + 1], c.args[k + 2], c.args[k + 3], value) ||
            !StoreParamValue(c.address, n, value))
            break;
    }
    return 0;
}

std::uint16_t SetObjectParamInterpolate(ScriptHostCall& call)
{
    ParamCall c(call);
    if (!c.Resolve(true))
        return c.Neutral();
    float t = 0;
    if (c.args.Count() < 4 || !GetScriptDecimal(c.args[3], t))
        return 0;
    for (std::uint32_t k = 4; k + 2 <= c.args.Count(); k += 2) {
        std::uint32_t n = 0;
        if (!ReadParamIndex(c.args[k], c.address, n) || !InterpolateParamValue(c.address, n, c.args[k + 1], t))
            break;
    }
    return 0;
}

std::uint16_t SetObjectParamClampInterpolate(ScriptHostCall& call)
{
    ParamCall c(call);
    if (!c.Resolve(true))
        return c.Neutral();
    std::int32_t nFlags = 0;
    float t = 0;
    if (!c.args.Integer(3, nFlags) || c.args.Count() < 5 || !GetScriptDecimal(c.args[4], t))
        return 0;
    for (std::uint32_t k = 5; k + 4 <= c.args.Count(); k += 4) {
        std::uint32_t n = 0;
        ScriptArgument target;
        if (!ReadParamIndex(c.args[k], c.address, n) ||
            !ClampScriptValue(nFlags, c.args[k + 1], c.args[k + 2], c.args[k + 3], target) ||
            !InterpolateParamValue(c.address, n, target, t))
            break;
    }
    return 0;
}

std::uint16_t IncObjectParam(ScriptHostCall& call)
{
    return StepParam(call, 1);
}

std::uint16_t DecObjectParam(ScriptHostCall& call)
{
    return StepParam(call, -1);
}

std::uint16_t AddObjectParam(ScriptHostCall& call)
{
    ParamCall c(call);
    if (!c.Resolve(true))
        return c.Neutral();
    if (c.address.valueType != kValueInt32 && c.address.valueType != kValueFloat)
        return 0;
    for (std::uint32_t k = 3; k + 2 <= c.args.Count(); k += 2) {
        std::uint32_t n = 0;
        if (!ReadParamIndex(c.args[k], c.address, n))
            break;
        std::uint8_t* const p = ObjectParamElement(c.address, n);
        std::int32_t i = 0;
        float d = 0;
        if (c.address.valueType == kValueInt32 && GetScriptInteger(c.args[k + 1], i))
            Store<std::uint32_t>(p, Load<std::uint32_t>(p) + static_cast<std::uint32_t>(i));
        else if (c.address.valueType == kValueFloat && GetScriptDecimal(c.args[k + 1], d))
            Store<float>(p, Load<float>(p) + d);
        else
            break;
    }
    return 0;
}

std::uint16_t SetObjectParamContainsCheckResult(ScriptHostCall& call)
{
    ParamCall c(call);
    ObjectParamAddress result;
    std::int32_t nResultHash = 0;
    if (!c.Resolve(true) || !c.args.Integer(3, nResultHash) || !ResolveSiblingParam(c.address, nResultHash, result) ||
        result.count < 1)
        return c.Neutral();
    std::int32_t nContained = 0, nOther = 0;
    c.args.Integer(4, nContained);
    c.args.Integer(5, nOther);
    // Both parameters are taken as arrays of 32-bit integers, but never
    // beyond the bytes they own.
    const auto Int32Count = [](const ObjectParamAddress& a) {
        return static_cast<std::uint32_t>(
            std::min<std::size_t>(a.count, GetParameterValueBytes(a.descriptor->m_nFlags) / 4));
    };
    auto* const pResult = ObjectParamElement(result, 0);
    const std::uint32_t nResults = Int32Count(result);
    if (c.args.Count() == 6) {
        for (std::uint32_t i = 0; i < nResults; ++i)
            Store<std::int32_t>(pResult + 4 * i, nOther);
        return 0;
    }
    const auto* const pSource = ObjectParamElement(c.address, 0);
    const std::uint32_t nSources = std::min(Int32Count(c.address), nResults);
    for (std::uint32_t i = 0; i < nSources; ++i) {
        const std::int32_t v = Load<std::int32_t>(pSource + 4 * i);
        bool bContained = false;
        for (std::uint32_t k = 6; k < c.args.Count() && !bContained; ++k) {
            std::int32_t candidate = 0;
            GetScriptInteger(c.args[k], candidate);
            bContained = candidate == v;
        }
        Store<std::int32_t>(pResult + 4 * i, bContained ? nContained : nOther);
    }
    return 0;
}

} // namespace pelk::base
