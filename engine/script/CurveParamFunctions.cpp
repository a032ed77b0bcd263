#include "engine/script/CurveParamFunctions.h"

#include "engine/framework/FunctionCurves.h"
#include "engine/framework/ObjectNameTree.h"
#include "engine/framework/ObjectRecord.h"
#include "engine/framework/ParameterValues.h"
#include "engine/framework/TypeInfo.h"
#include "engine/platform/math/EngineMath.h"
#include "engine/platform/math/MatrixBuilders.h"
#include "engine/platform/math/VectorGeometry.h"
#include "engine/script/ObjectParamFunctions.h"
#include "engine/script/ScriptThread.h"

#include <cmath>
#include <cstring>
#include <limits>

namespace pelk::script {

double UnitSelector(std::int32_t nSelector, double v)
{
    if (nSelector < 0)
        return v * 0.0174532925222;
    switch (nSelector) {
    case 0: return v;
    case 1: return v * 100.0;
    case 2: return v * 100000.0;
    default: return v;
    }
}

} // namespace pelk::script

namespace pelk::base {

using namespace pelk::script;

namespace {

// The value of the curve named by the hash at x; false, with nothing
// evaluated, when the name is unknown, its slot has no live object, or the
// object is not a built FCurve (any other instance is no curve to
// evaluate). The lookup is given back before the return.
bool CurveValue(const ScriptUserContext& context, std::int32_t nNameHash, double x, double& out)
{
    CFrameworkContext* const pFramework = context.FrameworkContext;
    if (!pFramework)
        return false;
    ObjectSlot* const pSlot = AcquireObjectByNameHash(pFramework, nullptr, static_cast<std::uint32_t>(nNameHash));
    if (!pSlot)
        return false;
    ObjectRecord* const pObject = GetSlotObject(pSlot);
    const bool bUsable = pObject && pObject->m_pInstance && pObject->m_pTypeInfo &&
                         pObject->m_pTypeInfo->GetTypeHash() == kFCurveTypeHash;
    if (bUsable)
        out = EvaluateFCurve(static_cast<CFCurve*>(static_cast<IPlayerInterface*>(pObject->m_pInstance)), x);
    ReleaseAcquiredObject(pSlot, nullptr, pFramework);
    return bUsable;
}

bool Decimal(const HostArguments& args, std::uint32_t n, float& out)
{
    return n < args.Count() && GetScriptDecimal(args[n], out);
}

bool ResolveAddress(const HostArguments& args, ObjectParamAddress& out)
{
    std::int32_t nHandle = 0, nElement = 0, nName = 0;
    return args.Integer(0, nHandle) && args.Integer(1, nElement) && args.Integer(2, nName) &&
           ResolveObjectParam(args.Context(), nHandle, nElement, nName, true, out);
}

// floor(v + 0.5) kept to its low 32 bits; a value no 64-bit integer holds
// gives 0 (the low half of the lowest 64-bit integer).
std::int32_t RoundToInteger(double v)
{
    const double r = std::floor(v + 0.5);
    if (!(r >= -9223372036854775808.0 && r < 9223372036854775808.0))
        return 0;
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(static_cast<std::uint64_t>(static_cast<std::int64_t>(r))));
}

// The four functions writing one curve per group: groups start after the
// address, the clamp flags (bClamp) and the factor (bInterpolate); a
// clamping group carries its minimum and maximum after the selector.
std::uint16_t WriteCurveGroups(ScriptHostCall& call, bool bClamp, bool bInterpolate)
{
    HostArguments args(call);
    if (!args.Valid())
        return kHostCallFailed;
    ObjectParamAddress address;
    if (!ResolveAddress(args, address))
        return 0;
    std::uint32_t k = 3;
    std::int32_t nFlags = 0;
    float t = 0.0f;
    if (bClamp && !args.Integer(k++, nFlags))
        return 0;
    if (bInterpolate && !Decimal(args, k++, t))
        return 0;
    const std::uint32_t nGroup = bClamp ? 6 : 4;
    for (; k + nGroup <= args.Count(); k += nGroup) {
        std::uint32_t n = 0;
        std::int32_t nName = 0, nSelector = 0;
        float x = 0.0f;
        if (!ReadParamIndex(args[k], address, n) || !args.Integer(k + 1, nName) || !Decimal(args, k + 2, x) ||
            !args.Integer(k + 3, nSelector))
            break;
        double v = 0.0;
        if (!CurveValue(args.Context(), nName, x, v))
            continue;
        v = UnitSelector(nSelector, v);
        if (bClamp) {
            const ScriptArgument& minimum = args[k + 4];
            const ScriptArgument& maximum = args[k + 5];
            double lo = 0.0, hi = 0.0;
            std::int32_t nLo = 0, nHi = 0;
            float fLo = 0.0f, fHi = 0.0f;
            if (minimum.kind == kValueInteger) {
                if (!GetScriptInteger(minimum, nLo) || !GetScriptInteger(maximum, nHi))
                    break;
                lo = nLo;
                hi = nHi;
            } else if (minimum.kind == kValueDecimal) {
                if (!GetScriptDecimal(minimum, fLo) || !GetScriptDecimal(maximum, fHi))
                    break;
                lo = fLo;
                hi = fHi;
            } else if (minimum.kind != kValueBoolean) {  // a boolean minimum: no clamping
                break;
            }
            const std::int32_t nGroupFlags = minimum.kind == kValueBoolean ? 0 : nFlags;
            if ((nGroupFlags & 1) != 0 && v < lo)
                v = lo;
            if ((nGroupFlags & 2) != 0 && v > hi)
                v = hi;
        }
        if (bInterpolate) {
            double c = 0.0;
            if (!ReadParamAsDouble(address, n, c))
                continue;
            v = c + (v - c) * static_cast<double>(t);
        }
        StoreParamDouble(address, n, v);
    }
    return 0;
}

// The rotation of the three angle curves as a unit quaternion: the angles
// in degrees (0 for a curve that cannot be used) make Z(c) X(b') Y(a'),
// with b' = b and a' = a - pi when flipped, else b' = -b and a' = a.
vexa::SQuaternion CurveRotation(const ScriptUserContext& context, const std::int32_t (&names)[3], float x,
                                bool bFlip)
{
    float angles[3] = {};
    for (int j = 0; j < 3; ++j) {
        double v = 0.0;
        if (CurveValue(context, names[j], x, v))
            angles[j] = static_cast<float>(v * 0.0174532925222);
    }
    float a = angles[0], b = angles[1];
    const float c = angles[2];
    if (bFlip)
        a -= 3.1415927f;
    else
        b = -b;
    vexa::SMatrix44 m = vexa::SMatrix44::Identity();
    vexa::RotateMatrixAroundZ(m, m, c);
    vexa::RotateMatrixAroundX(m, m, b);
    vexa::RotateMatrixAroundY(m, m, a);
    vexa::SQuaternion q;
    vexa::MakeQuaternionFromMatrix(q, m);
    vexa::NormalizeQuaternion(q, q);
    return q;
}

std::uint16_t WriteCurveRotation(ScriptHostCall& call, bool bInterpolate)
{
    HostArguments args(call);
    const std::uint32_t nArguments = bInterpolate ? 10 : 9;
    if (!args.Valid() || args.Count() < nArguments)
        return kHostCallFailed;
    ObjectParamAddress address;
    std::int32_t nIndex = 0;
    if (!ResolveAddress(args, address) || !args.Integer(3, nIndex) || nIndex < 0 ||
        static_cast<std::uint64_t>(nIndex) + 3 >= address.count)
        return 0;
    // Only float and double elements hold a quaternion: another type
    // would blend values never read, so nothing is stored.
    if (address.valueType != kValueFloat && address.valueType != kValueDouble)
        return 0;
    const std::uint32_t nFirst = bInterpolate ? 5 : 4;
    float t = 0.0f, x = 0.0f;
    std::int32_t names[3] = {};
    bool bFlip = false;
    if ((bInterpolate && !Decimal(args, 4, t)) || !args.Integer(nFirst, names[0]) ||
        !args.Integer(nFirst + 1, names[1]) || !args.Integer(nFirst + 2, names[2]) || !Decimal(args, nFirst + 3, x) ||
        !GetScriptBoolean(args[nFirst + 4], bFlip))
        return 0;

    vexa::SQuaternion q = CurveRotation(args.Context(), names, x, bFlip);
    const auto n = static_cast<std::uint32_t>(nIndex);
    if (bInterpolate) {
        float p[4] = {};
        for (std::uint32_t j = 0; j < 4; ++j) {
            double v = 0.0;
            ReadParamAsDouble(address, n + j, v);
            p[j] = static_cast<float>(v);
        }
        vexa::SlerpQuaternion(q, {p[0], p[1], p[2], p[3]}, q, t);
    }
    const float values[4] = {q.x, q.y, q.z, q.w};
    for (std::uint32_t j = 0; j < 4; ++j)
        StoreParamDouble(address, n + j, values[j]);
    return 0;
}

} // namespace

std::uint16_t CalcFCurve(ScriptHostCall& call)
{
    HostArguments args(call);
    std::int32_t nName = 0, nSelector = 0;
    float x = 0.0f, fDefault = 0.0f;
    if (!args.Valid() || !args.Integer(0, nName) || !Decimal(args, 1, x) || !args.Integer(2, nSelector) ||
        !Decimal(args, 3, fDefault))
        return kHostCallFailed;
    double v = 0.0;
    const float fResult =
        CurveValue(args.Context(), nName, x, v) ? static_cast<float>(UnitSelector(nSelector, v)) : fDefault;
    return call.PushDecimalResult(fResult) ? 1 : kHostCallFailed;
}

std::uint16_t CalcFCurveI(ScriptHostCall& call)
{
    HostArguments args(call);
    std::int32_t nName = 0, x = 0, nSelector = 0, nDefault = 0;
    if (!args.Valid() || !args.Integer(0, nName) || !args.Integer(1, x) || !args.Integer(2, nSelector) ||
        !args.Integer(3, nDefault))
        return kHostCallFailed;
    double v = 0.0;
    const std::int32_t nResult =
        CurveValue(args.Context(), nName, x, v) ? RoundToInteger(UnitSelector(nSelector, v)) : nDefault;
    return call.PushIntegerResult(nResult) ? 1 : kHostCallFailed;
}

std::uint16_t SetObjectParamWithFCurve(ScriptHostCall& call)
{
    return WriteCurveGroups(call, false, false);
}

std::uint16_t SetObjectParamClampWithFCurve(ScriptHostCall& call)
{
    return WriteCurveGroups(call, true, false);
}

std::uint16_t SetObjectParamInterpolateWithFCurve(ScriptHostCall& call)
{
    return WriteCurveGroups(call, false, true);
}

std::uint16_t SetObjectParamClampInterpolateWithFCurve(ScriptHostCall& call)
{
    return WriteCurveGroups(call, true, true);
}

std::uint16_t SetObjectParamVector4WithFCurve(ScriptHostCall& call)
{
    HostArguments args(call);
    if (!args.Valid())
        return kHostCallFailed;
    ObjectParamAddress address;
    if (!ResolveAddress(args, address))
        return 0;
    for (std::uint32_t k = 3; k + 6 <= args.Count(); k += 6) {
        std::uint32_t n = 0;
        std::int32_t names[4] = {};
        float x = 0.0f;
        if (!ReadParamIndex(args[k], address, n) || !args.Integer(k + 1, names[0]) ||
            !args.Integer(k + 2, names[1]) || !args.Integer(k + 3, names[2]) || !args.Integer(k + 4, names[3]) ||
            !Decimal(args, k + 5, x))
            break;
        float values[4] = {};
        int nUsable = 0;
        for (; nUsable < 4; ++nUsable) {
            double v = 0.0;
            if (!CurveValue(args.Context(), names[nUsable], x, v))
                break;
            values[nUsable] = static_cast<float>(v);
        }
        if (nUsable == 4 && address.valueType == kValueFloat4)
            std::memcpy(ObjectParamElement(address, n), values, sizeof values);
    }
    return 0;
}

std::uint16_t SetObjectRotationParamWithFCurve(ScriptHostCall& call)
{
    return WriteCurveRotation(call, false);
}

std::uint16_t SetObjectRotationParamInterpolateWithFCurve(ScriptHostCall& call)
{
    return WriteCurveRotation(call, true);
}

} // namespace pelk::base
