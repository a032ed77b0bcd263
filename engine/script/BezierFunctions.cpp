#include "engine/script/BezierFunctions.h"

#include "engine/script/CurveKernels.h"
#include "engine/script/CurveOperands.h"
#include "engine/script/HostMathSupport.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace pelk::script::math {

namespace {

float ClampParameter(float t) { return ClampToRange(t, 0.0f, 1.0f); }

// The shape vF (destination vectors, parameters) followed by NPoints fixed
// control points; fn(t, points) gives the sample at the clamped parameter.
// The control points are read again for every sample, so a destination
// that overlaps them sees the forward loop's values.
template <int NPoints, class Fn> std::uint16_t SampleCurve(ScriptHostCall& call, Fn&& fn)
{
    OperandCursor cursor;
    ScriptUserContext* const pContext = BeginOperandCall(call, cursor);
    std::uint8_t* p[2] = {};
    std::uint8_t* q[NPoints] = {};
    if (!pContext || !ReadOperands(*pContext, shape::vF, p))
        return kHostCallFailed;
    const std::string_view letters = std::string_view(shape::VVVVV).substr(0, NPoints);
    if (!ReadFixedOperands(*pContext, cursor, letters, q, 1))
        return kHostCallFailed;
    for (std::int32_t i = 0; i < cursor.elementCount; ++i) {
        Lanes points[NPoints];
        for (int k = 0; k < NPoints; ++k)
            points[k] = LoadLanes(q[k]);
        const float t = ClampParameter(LoadFloat(ElementAt(p[1], i, 1, 4)));
        StoreLanes(ElementAt(p[0], i, 1, 16), fn(t, points));
    }
    return 0;
}

SVector4 ToVector(const Lanes& l) { return {l[0], l[1], l[2], l[3]}; }
Lanes ToLanes(const SVector4& v) { return {{v.x, v.y, v.z, v.w}}; }

} // namespace

std::uint16_t Bezier3(ScriptHostCall& call)
{
    return SampleCurve<3>(call, [](float t, const Lanes (&p)[3]) {
        const float u = 1.0f - t;
        const float a = u * u, b = 2.0f * t * u, c = t * t;
        Lanes d;
        for (int l = 0; l < 4; ++l)
            d[l] = a * p[0][l] + b * p[1][l] + c * p[2][l];
        return d;
    });
}

std::uint16_t Bezier3LikeCustomCurve(ScriptHostCall& call)
{
    return SampleCurve<3>(call, [](float t, const Lanes (&p)[3]) {
        const float u = 1.0f - t;
        const float b = 4.0f * t * u;
        Lanes d;
        for (int l = 0; l < 3; ++l)
            d[l] = u * p[0][l] + b * (p[1][l] - (p[0][l] * 0.5f + p[2][l] * 0.5f)) + t * p[2][l];
        d[3] = u * p[0][3] + b * p[1][3] + t * p[2][3];
        return d;
    });
}

std::uint16_t Bezier5(ScriptHostCall& call)
{
    return SampleCurve<5>(call, [](float t, const Lanes (&p)[5]) {
        if (t >= 1.0f)
            return p[4];
        if (t <= 0.0f)
            return p[0];
        const float u = 1.0f - t;
        const float w[5] = {std::pow(u, 4.0f), 4.0f * t * std::pow(u, 3.0f), 6.0f * std::pow(t, 2.0f) * std::pow(u, 2.0f),
                            4.0f * std::pow(t, 3.0f) * u, std::pow(t, 4.0f)};
        Lanes d;
        for (int l = 0; l < 4; ++l)
            d[l] = w[0] * p[0][l] + w[1] * p[1][l] + w[2] * p[2][l] + w[3] * p[3][l] + w[4] * p[4][l];
        return d;
    });
}

std::uint16_t VectorCatmullRom(ScriptHostCall& call)
{
    return RunVectorBatch<4, 1>(call, shape::vVVVV, [](Lanes& d, const Lanes (&s)[4], const float (&t)[1]) {
        SVector4 out;
        CatmullRomPoint(out, ToVector(s[0]), ToVector(s[1]), ToVector(s[2]), ToVector(s[3]), t[0]);
        d = ToLanes(out);
    });
}

std::uint16_t VectorHermite(ScriptHostCall& call)
{
    return RunVectorBatch<4, 1>(call, shape::vVVVV, [](Lanes& d, const Lanes (&s)[4], const float (&t)[1]) {
        SVector4 out;
        HermitePoint(out, ToVector(s[0]), ToVector(s[1]), ToVector(s[2]), ToVector(s[3]), t[0]);
        d = ToLanes(out);
    });
}

std::uint16_t BuildLinearlyInterpolatedArray(ScriptHostCall& call)
{
    OperandCursor cursor;
    ScriptUserContext* const pContext = BeginHostCall(call, cursor);
    if (!pContext)
        return kHostCallFailed;
    // The count is registered as a decimal but meant as an integer: either
    // kind is taken, a decimal truncated.
    std::int32_t n = 0;
    float fCount = 0.0f;
    if (!IntegerArgument(*pContext, 2, n)) {
        if (!DecimalArgument(*pContext, 2, fCount))
            return kHostCallFailed;
        n = TruncateToInteger(fCount);
    }
    float a = 0.0f, b = 0.0f;
    if (!DecimalArgument(*pContext, 3, a) || !DecimalArgument(*pContext, 4, b))
        return kHostCallFailed;
    // The float operand is arguments 0-1, checked for n elements.
    cursor.nextArgument = 0;
    cursor.elementCount = n;
    std::uint8_t* p[1] = {};
    if (!ReadOperands(*pContext, shape::F, p))
        return kHostCallFailed;
    const float fSpan = static_cast<float>(n - 1);
    for (std::int32_t i = 0; i < n; ++i) {
        const float fValue = n == 1 ? a : static_cast<float>(i) / fSpan * (b - a) + a;
        StoreFloat(ElementAt(p[0], i, 1, 4), fValue);
    }
    return 0;
}

std::uint16_t ConstantSpeedBezier(ScriptHostCall& call)
{
    OperandCursor cursor;
    ScriptUserContext* const pContext = BeginOperandCall(call, cursor);
    FramedCurveOperands o;
    if (!pContext || !ReadFramedCurveOperands(*pContext, cursor, o))
        return kHostCallFailed;
    const std::int32_t c = o.pointCount;
    float fLength = 0.0f, fBlend = 0.0f;
    if (!DecimalArgument(*pContext, 14, fLength) || !DecimalArgument(*pContext, 15, fBlend))
        return kHostCallFailed;
    const std::int32_t m = cursor.elementCount;
    if (m <= 0)
        return 0;
    if (c <= 0)
        return kHostCallFailed;

    // Tables: a copy of the c control points, k frames (reused for the m
    // samples, k >= m), k parameters, k - 1 lengths and the m sample
    // parameters, so that outputs overlapping the inputs change nothing.
    const std::int64_t k = std::max<std::int64_t>(2 * static_cast<std::int64_t>(c), m);
    const std::uint64_t nBytes = static_cast<std::uint64_t>(c) * sizeof(SVector4) +
                                 static_cast<std::uint64_t>(k) * (sizeof(SMatrix44) + 8) +
                                 static_cast<std::uint64_t>(m) * 4;
    ScriptScratch scratch(*pContext, nBytes);
    if (!scratch.Get())
        return kHostCallFailed;
    auto* const pCopy = reinterpret_cast<SVector4*>(scratch.Get());
    auto* const pFrames = reinterpret_cast<SMatrix44*>(pCopy + c);
    auto* const pTable = reinterpret_cast<float*>(pFrames + k);
    float* const pLengths = pTable + k;
    float* const pSamples = pLengths + k;
    std::memcpy(pCopy, o.points, static_cast<std::size_t>(c) * sizeof(SVector4));
    const SVector4* const points = pCopy;

    for (std::int64_t j = 0; j < k; ++j)
        pTable[j] = k > 1 ? static_cast<float>(j) / static_cast<float>(k - 1) : 0.0f;
    if (!EvaluateBezierFrames(pFrames, pTable, static_cast<std::int32_t>(k), points, c, SMatrix44::Identity()))
        return kHostCallFailed;
    float fTotal = 0.0f;
    for (std::int64_t j = 0; j + 1 < k; ++j) {
        const SVector4 a = pFrames[j].Row(3), b = pFrames[j + 1].Row(3);
        const float dx = b.x - a.x, dy = b.y - a.y, dz = b.z - a.z;
        pLengths[j] = std::sqrt(dx * dx + dy * dy + dz * dz);
        fTotal += pLengths[j];
    }

    const float fReach = (1.0f - fBlend + fBlend * ClampParameter(fLength / fTotal)) * fTotal;
    for (std::int32_t i = 0; i < m; ++i) {
        const float fDistance = fReach * LoadFloat(ElementAt(o.parameters, i, 1, 4));
        // Past the last segment (or on NaN) the sample sits at the end.
        float fParameter = 1.0f;
        float fBefore = 0.0f;
        for (std::int64_t j = 0; j + 1 < k; ++j) {
            if (fBefore + pLengths[j] >= fDistance) {
                const float fPart = pLengths[j] > 0.0f ? (fDistance - fBefore) / pLengths[j] : 0.0f;
                fParameter = (static_cast<float>(j) + fPart) / static_cast<float>(k - 1);
                break;
            }
            fBefore += pLengths[j];
        }
        pSamples[i] = fParameter;
    }

    const SQuaternion start = [&] {
        const Lanes q = LoadLanes(o.start);
        return SQuaternion{q[0], q[1], q[2], q[3]};
    }();
    SMatrix44 startFrame;
    vexa::MakeMatrixFromQuaternionTranslation(startFrame, start, {0.0f, 0.0f, 0.0f, 1.0f});
    if (!EvaluateBezierFrames(pFrames, pSamples, m, points, c, startFrame))
        return kHostCallFailed;
    for (std::int32_t i = 0; i < m; ++i) {
        StoreLanes(ElementAt(o.positions, i, 1, 16), ToLanes(pFrames[i].Row(3)));
        SQuaternion q;
        vexa::MakeQuaternionFromMatrix(q, pFrames[i]);
        StoreLanes(ElementAt(o.rotations, i, 1, 16), {{q.x, q.y, q.z, q.w}});
    }
    return 0;
}

} // namespace pelk::script::math
