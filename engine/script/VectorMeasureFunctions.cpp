#include "engine/script/VectorMeasureFunctions.h"

#include "engine/platform/math/VectorGeometry.h"
#include "engine/script/CurveKernels.h"
#include "engine/script/HostMathSupport.h"

#include <cmath>

namespace pelk::script::math {

namespace {

SVector4 ToVector(const Lanes& v) { return {v[0], v[1], v[2], v[3]}; }

float Dot3(const Lanes& a, const Lanes& b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }
float Dot4(const Lanes& a, const Lanes& b) { return Dot3(a, b) + a[3] * b[3]; }

// Pushes the decimals or booleans of one element.
class ResultPusher {
public:
    explicit ResultPusher(ScriptHostCall& call) : m_call(call) {}
    void Decimal(float x) { m_bOk = m_bOk && m_call.PushDecimalResult(x); }
    void Boolean(bool b) { m_bOk = m_bOk && m_call.PushBooleanResult(b); }
    bool Ok() const { return m_bOk; }

private:
    ScriptHostCall& m_call;
    bool m_bOk = true;
};

// The number of results of nCount elements with nPerElement each, or
// kHostCallFailed when the count is negative or the total does not fit the
// 16-bit result count.
std::uint16_t ResultCount(std::int32_t nCount, std::int32_t nPerElement)
{
    const std::int64_t nTotal = static_cast<std::int64_t>(nCount) * nPerElement;
    if (nTotal < 0 || nTotal >= kHostCallFailed)
        return kHostCallFailed;
    return static_cast<std::uint16_t>(nTotal);
}

// The measure loop: the sources read with the shape (all read directly, no
// strides), fn(sources, pusher) for every element.
template <int NSources, class Fn>
std::uint16_t RunMeasure(ScriptHostCall& call, std::string_view letters, std::int32_t nPerElement, Fn&& fn)
{
    OperandCursor cursor;
    ScriptUserContext* const pContext = BeginOperandCall(call, cursor);
    std::uint8_t* p[NSources] = {};
    if (!pContext || !ReadOperands(*pContext, letters, p))
        return kHostCallFailed;
    const std::uint16_t nResults = ResultCount(cursor.elementCount, nPerElement);
    if (nResults == kHostCallFailed)
        return kHostCallFailed;
    ResultPusher push(call);
    for (std::int32_t i = 0; i < cursor.elementCount && push.Ok(); ++i) {
        Lanes s[NSources];
        for (int m = 0; m < NSources; ++m)
            s[m] = LoadLanes(ElementAt(p[m], i, 1, 16));
        fn(s, push);
    }
    return push.Ok() ? nResults : kHostCallFailed;
}

template <class Test> std::uint16_t CompareAll(ScriptHostCall& call, Test test)
{
    return RunMeasure<2>(call, shape::VV, 1, [test](const Lanes (&s)[2], ResultPusher& push) {
        push.Boolean(test(s[0][0], s[1][0]) && test(s[0][1], s[1][1]) && test(s[0][2], s[1][2]) &&
                     test(s[0][3], s[1][3]));
    });
}

template <class Test> std::uint16_t CompareAny(ScriptHostCall& call, Test test)
{
    return RunMeasure<2>(call, shape::VV, 1, [test](const Lanes (&s)[2], ResultPusher& push) {
        push.Boolean(test(s[0][0], s[1][0]) || test(s[0][1], s[1][1]) || test(s[0][2], s[1][2]) ||
                     test(s[0][3], s[1][3]));
    });
}

template <class Test> std::uint16_t Classify(ScriptHostCall& call, Test test)
{
    return RunMeasure<1>(call, shape::V, 1,
                         [test](const Lanes (&s)[1], ResultPusher& push) { push.Boolean(test(ToVector(s[0]))); });
}

constexpr auto kEqual = [](float a, float b) { return a == b; };
constexpr auto kLess = [](float a, float b) { return a < b; };
constexpr auto kLessEqual = [](float a, float b) { return a <= b; };

} // namespace

std::uint16_t LengthOf(ScriptHostCall& call)
{
    return RunMeasure<1>(call, shape::V, 1, [](const Lanes (&s)[1], ResultPusher& push) {
        push.Decimal(std::sqrt(Dot3(s[0], s[0])));
    });
}

std::uint16_t LengthOfQuaternion(ScriptHostCall& call)
{
    return RunMeasure<1>(call, shape::V, 1, [](const Lanes (&s)[1], ResultPusher& push) {
        push.Decimal(std::sqrt(Dot4(s[0], s[0])));
    });
}

std::uint16_t LengthVecToVec(ScriptHostCall& call)
{
    return RunMeasure<2>(call, shape::VV, 1, [](const Lanes (&s)[2], ResultPusher& push) {
        const Lanes d{{s[1][0] - s[0][0], s[1][1] - s[0][1], s[1][2] - s[0][2], 0.0f}};
        push.Decimal(std::sqrt(Dot3(d, d)));
    });
}

std::uint16_t LengthOfArray(ScriptHostCall& call)
{
    OperandCursor cursor;
    ScriptUserContext* const pContext = BeginOperandCall(call, cursor);
    std::uint8_t* p[2] = {};
    if (!pContext || !ReadOperands(*pContext, shape::fV, p))
        return kHostCallFailed;
    for (std::int32_t i = 0; i < cursor.elementCount; ++i) {
        const Lanes s = LoadLanes(ElementAt(p[1], i, 1, 16));
        StoreFloat(ElementAt(p[0], i, 1, 4), std::sqrt(Dot3(s, s)));
    }
    return 0;
}

std::uint16_t LengthBetween(ScriptHostCall& call)
{
    return RunMeasure<3>(call, shape::VVV, 2, [](const Lanes (&s)[3], ResultPusher& push) {
        float t = 0.0f;
        const float fDistance = PointToLineDistance(t, ToVector(s[0]), ToVector(s[1]), ToVector(s[2]));
        push.Decimal(fDistance);
        push.Decimal(t);
    });
}

std::uint16_t VectorDot(ScriptHostCall& call)
{
    OperandCursor cursor;
    ScriptUserContext* const pContext = BeginOperandCall(call, cursor, -5);
    std::uint8_t* p[2] = {};
    if (!pContext || !ReadOperands(*pContext, shape::VV, p))
        return kHostCallFailed;
    const std::int32_t nArguments = call.GetArgumentCount();
    std::int32_t nFourLanes = 0;
    if (nArguments >= 6 && !IntegerArgument(*pContext, 5, nFourLanes))
        return kHostCallFailed;
    std::uint8_t* pOutput = nullptr;
    if (nArguments > 9) {
        cursor.nextArgument = 8;
        pOutput = ReadOperand(*pContext, 2);
        if (cursor.failed)
            return kHostCallFailed;
    }
    const std::uint16_t nResults = ResultCount(cursor.elementCount, 1);
    if (nResults == kHostCallFailed)
        return kHostCallFailed;
    const std::int32_t nStrideA = OperandStride(cursor, 1);
    const std::int32_t nStrideB = OperandStride(cursor, 2);
    ResultPusher push(call);
    for (std::int32_t i = 0; i < cursor.elementCount && push.Ok(); ++i) {
        const Lanes a = LoadLanes(ElementAt(p[0], i, nStrideA, 16));
        const Lanes b = LoadLanes(ElementAt(p[1], i, nStrideB, 16));
        const float fDot = nFourLanes != 0 ? Dot4(a, b) : Dot3(a, b);
        push.Decimal(fDot);
        if (pOutput)
            StoreFloat(ElementAt(pOutput, i, 1, 4), fDot);
    }
    return push.Ok() ? nResults : kHostCallFailed;
}

std::uint16_t VectorIntersectPlaneLine(ScriptHostCall& call)
{
    OperandCursor cursor;
    ScriptUserContext* const pContext = BeginOperandCall(call, cursor);
    std::uint8_t* p[4] = {};
    if (!pContext || !ReadOperands(*pContext, shape::vVVV, p))
        return kHostCallFailed;
    const std::uint16_t nResults = ResultCount(cursor.elementCount, 2);
    if (nResults == kHostCallFailed)
        return kHostCallFailed;
    ResultPusher push(call);
    for (std::int32_t i = 0; i < cursor.elementCount && push.Ok(); ++i) {
        const SVector4 plane = ToVector(LoadLanes(ElementAt(p[1], i, 1, 16)));
        const SVector4 start = ToVector(LoadLanes(ElementAt(p[2], i, 1, 16)));
        const SVector4 end = ToVector(LoadLanes(ElementAt(p[3], i, 1, 16)));
        SVector4 point{};
        float t = 0.0f;
        const bool bHit = IntersectLinePlane(point, t, plane, start, end);
        if (bHit)
            StoreLanes(ElementAt(p[0], i, 1, 16), Lanes{{point.x, point.y, point.z, point.w}});
        push.Boolean(bHit);
        push.Decimal(t);
    }
    return push.Ok() ? nResults : kHostCallFailed;
}

std::uint16_t VectorIsAllEqual(ScriptHostCall& call) { return CompareAll(call, kEqual); }
std::uint16_t VectorIsAnyEqual(ScriptHostCall& call) { return CompareAny(call, kEqual); }
std::uint16_t VectorIsAllLess(ScriptHostCall& call) { return CompareAll(call, kLess); }
std::uint16_t VectorIsAnyLess(ScriptHostCall& call) { return CompareAny(call, kLess); }
std::uint16_t VectorIsAllLessEqual(ScriptHostCall& call) { return CompareAll(call, kLessEqual); }
std::uint16_t VectorIsAnyLessEqual(ScriptHostCall& call) { return CompareAny(call, kLessEqual); }
std::uint16_t VectorIsAllNaN(ScriptHostCall& call) { return Classify(call, IsAllNaN4); }

std::uint16_t VectorIsAnyNaN(ScriptHostCall& call)
{
    return Classify(call, [](const SVector4& v) {
        return IsNaNBits(v.x) || IsNaNBits(v.y) || IsNaNBits(v.z) || IsNaNBits(v.w);
    });
}

std::uint16_t VectorIsAllInfinity(ScriptHostCall& call) { return Classify(call, IsAllInfinite4); }
std::uint16_t VectorIsAnyInfinity(ScriptHostCall& call) { return Classify(call, IsAnyInfinite4); }

std::uint16_t VectorIsAllNumeric(ScriptHostCall& call) { return Classify(call, vexa::VectorIsAllFinite); }

std::uint16_t VectorIsAnyNumeric(ScriptHostCall& call) { return Classify(call, IsAnyFinite4); }

} // namespace pelk::script::math
