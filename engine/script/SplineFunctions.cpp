#include "engine/script/SplineFunctions.h"

#include "engine/platform/math/EngineMath.h"
#include "engine/script/CurveOperands.h"

#include <cmath>
#include <cstring>

namespace pelk::script::math {

namespace {

using vexa::SQuaternion;
using vexa::SVector4;

float Length3(const SVector4& v) { return std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z); }
SVector4 Difference(const SVector4& a, const SVector4& b) { return {a.x - b.x, a.y - b.y, a.z - b.z, a.w - b.w}; }
// x, y, z over their length, w kept; a zero vector stays zero.
SVector4 Unit3(const SVector4& v)
{
    const float l = Length3(v);
    return l > 0.0f ? SVector4{v.x / l, v.y / l, v.z / l, v.w} : SVector4{0.0f, 0.0f, 0.0f, v.w};
}

// The points (copied, so outputs may overlap them), their segment lengths
// and tangents, in scratch memory of the arena for one call.
class SplineTables {
public:
    SplineTables(ScriptUserContext& context, const std::uint8_t* pPoints, std::int32_t n)
        : m_scratch(context, static_cast<std::uint64_t>(n) * (2 * sizeof(SVector4) + 4)), m_n(n)
    {
        if (!m_scratch.Get())
            return;
        m_pPoints = reinterpret_cast<SVector4*>(m_scratch.Get());
        m_pTangents = m_pPoints + n;
        m_pLengths = reinterpret_cast<float*>(m_pTangents + n);
        std::memcpy(m_pPoints, pPoints, static_cast<std::size_t>(n) * sizeof(SVector4));
        for (std::int32_t i = 0; i + 1 < n; ++i) {
            m_pLengths[i] = Length3(Difference(m_pPoints[i + 1], m_pPoints[i]));
            m_fTotal += m_pLengths[i];
        }
        BuildTangents();
    }

    bool Ready() const { return m_scratch.Get() != nullptr; }
    float Total() const { return m_fTotal; }
    std::int32_t Segments() const { return m_n - 1; }
    float Length(std::int32_t i) const { return m_pLengths[i]; }
    const SVector4& Point(std::int32_t i) const { return m_pPoints[i]; }
    const SVector4& Tangent(std::int32_t i) const { return m_pTangents[i]; }
    const SVector4& Last() const { return m_pPoints[m_n - 1]; }

    // Point and derivative of segment i (of positive length) at s.
    void Evaluate(std::int32_t i, float s, SVector4& point, SVector4& derivative) const
    {
        const float l = m_pLengths[i];
        const SVector4 &p = m_pPoints[i], &q = m_pPoints[i + 1], &ta = m_pTangents[i], &tb = m_pTangents[i + 1];
        const float a[4] = {l * ta.x, l * ta.y, l * ta.z, ta.w};
        const float b[4] = {l * tb.x, l * tb.y, l * tb.z, tb.w};
        const float pp[4] = {p.x, p.y, p.z, p.w}, qq[4] = {q.x, q.y, q.z, q.w};
        float out[4], d[4];
        for (int k = 0; k < 4; ++k) {
            const float r0 = 2.0f * pp[k] - 2.0f * qq[k] + a[k] + b[k];
            const float r1 = -3.0f * pp[k] + 3.0f * qq[k] - 2.0f * a[k] - b[k];
            out[k] = ((r0 * s + r1) * s + a[k]) * s + pp[k];
            d[k] = 3.0f * s * s * r0 + 2.0f * s * r1 + a[k];
        }
        point = {out[0], out[1], out[2], out[3]};
        derivative = {d[0], d[1], d[2], d[3]};
    }

private:
    void BuildTangents()
    {
        const std::int32_t n = m_n;
        SVector4* const t = m_pTangents;
        if (n == 1) {
            t[0] = {0.0f, 0.0f, 0.0f, 0.0f};
            return;
        }
        if (n == 2) {
            // A straight segment: both tangents the chord's direction.
            const SVector4 chord = Difference(m_pPoints[1], m_pPoints[0]);
            t[0] = t[1] = Unit3(chord);
            return;
        }
        for (std::int32_t i = 1; i + 1 < n; ++i) {
            const SVector4 ahead = Unit3(Difference(m_pPoints[i + 1], m_pPoints[i]));
            const SVector4 behind = Unit3(Difference(m_pPoints[i - 1], m_pPoints[i]));
            SVector4 d = Unit3({ahead.x - behind.x, ahead.y - behind.y, ahead.z - behind.z, 0.0f});
            // A point on its neighbour (or a turn straight back) has no
            // direction of its own: the previous tangent serves.
            if (Length3(d) == 0.0f && i > 1)
                d = t[i - 1];
            d.w = m_pPoints[i + 1].w - m_pPoints[i - 1].w;
            t[i] = d;
        }
        t[0] = EndTangent(m_pPoints[0], m_pPoints[1], m_pLengths[0], t[1]);
        t[n - 1] = EndTangent(m_pPoints[n - 2], m_pPoints[n - 1], m_pLengths[n - 2], t[n - 2]);
    }

    // (3 chord / length - neighbour's tangent) / 2; a zero-length end
    // segment takes the neighbour's direction.
    static SVector4 EndTangent(const SVector4& from, const SVector4& to, float l, const SVector4& neighbour)
    {
        const SVector4 chord = Difference(to, from);
        SVector4 out = neighbour;
        if (l > 0.0f) {
            out.x = (chord.x * 3.0f / l - neighbour.x) / 2.0f;
            out.y = (chord.y * 3.0f / l - neighbour.y) / 2.0f;
            out.z = (chord.z * 3.0f / l - neighbour.z) / 2.0f;
        }
        out.w = chord.w - neighbour.w;
        return out;
    }

    ScriptScratch m_scratch;
    std::int32_t m_n = 0;
    SVector4* m_pPoints = nullptr;
    SVector4* m_pTangents = nullptr;
    float* m_pLengths = nullptr;
    float m_fTotal = 0.0f;
};

float ClampParameter(float t) { return ClampToRange(t, 0.0f, 1.0f); }

// The x axis turned by q.
SVector4 AxisX(const SQuaternion& q)
{
    return {1.0f - 2.0f * q.y * q.y - 2.0f * q.z * q.z, 2.0f * q.x * q.y + 2.0f * q.w * q.z,
            2.0f * q.x * q.z - 2.0f * q.w * q.y, 0.0f};
}

// q turned further by the smallest turn taking a onto the direction d;
// a direction without length leaves q alone.
SQuaternion TurnTowards(const SQuaternion& q, const SVector4& a, const SVector4& d)
{
    const SVector4 unit = Unit3(d);
    if (Length3(unit) == 0.0f)
        return q;
    SQuaternion arc, out;
    vexa::MakeQuaternionFromTwoVectors(arc, a, {unit.x, unit.y, unit.z, 0.0f});
    vexa::MultiplyQuaternions(out, arc, q);
    return out;
}

std::uint16_t SampleWithRotation(ScriptHostCall& call, bool bConstrained)
{
    OperandCursor cursor;
    ScriptUserContext* const pContext = BeginOperandCall(call, cursor);
    FramedCurveOperands o;
    if (!pContext || !ReadFramedCurveOperands(*pContext, cursor, o))
        return kHostCallFailed;
    float fLength = 0.0f, fBlend = 0.0f;
    if (bConstrained && (!DecimalArgument(*pContext, 14, fLength) || !DecimalArgument(*pContext, 15, fBlend)))
        return kHostCallFailed;
    const std::int32_t m = cursor.elementCount;
    if (m <= 0)
        return 0;
    if (o.pointCount <= 0)
        return kHostCallFailed;
    SplineTables tables(*pContext, o.points, o.pointCount);
    if (!tables.Ready())
        return kHostCallFailed;
    const Lanes startLanes = LoadLanes(o.start);
    const SQuaternion start{startLanes[0], startLanes[1], startLanes[2], startLanes[3]};
    const float fTotal = tables.Total();
    const float fReach =
        bConstrained ? (ClampParameter(fLength / fTotal) * fBlend + (1.0f - fBlend)) * fTotal : fTotal;
    for (std::int32_t j = 0; j < m; ++j) {
        const float fDistance = ClampParameter(LoadFloat(ElementAt(o.parameters, j, 1, 4))) * fReach;
        SQuaternion q = start;
        SVector4 position = tables.Last();
        float fAfter = 0.0f;
        for (std::int32_t i = 0; i < tables.Segments(); ++i) {
            const SVector4 a = AxisX(q);
            const float l = tables.Length(i);
            fAfter += l;
            if (l > 0.0f && fDistance <= fAfter) {
                SVector4 derivative;
                tables.Evaluate(i, (fDistance - (fAfter - l)) / l, position, derivative);
                q = TurnTowards(q, a, derivative);
                break;
            }
            q = TurnTowards(q, a, tables.Tangent(i + 1));
        }
        StoreLanes(ElementAt(o.positions, j, 1, 16), {{position.x, position.y, position.z, position.w}});
        StoreLanes(ElementAt(o.rotations, j, 1, 16), {{q.x, q.y, q.z, q.w}});
    }
    return 0;
}

} // namespace

std::uint16_t RoundedNonuniformSpline(ScriptHostCall& call)
{
    OperandCursor cursor;
    ScriptUserContext* const pContext = BeginOperandCall(call, cursor);
    std::uint8_t* p[2] = {};
    std::int32_t n = 0;
    if (!pContext || !ReadOperands(*pContext, shape::vF, p) || !IntegerArgument(*pContext, 5, n))
        return kHostCallFailed;
    cursor.nextArgument = 6;
    std::uint8_t* pPoints[1] = {};
    if (!ReadFixedOperands(*pContext, cursor, shape::V, pPoints, n))
        return kHostCallFailed;
    if (cursor.elementCount <= 0)
        return 0;
    if (n <= 0)
        return kHostCallFailed;
    SplineTables tables(*pContext, pPoints[0], n);
    if (!tables.Ready())
        return kHostCallFailed;
    for (std::int32_t j = 0; j < cursor.elementCount; ++j) {
        const float fDistance = ClampParameter(LoadFloat(ElementAt(p[1], j, 1, 4))) * tables.Total();
        SVector4 position = tables.Last();
        float fBefore = 0.0f;
        for (std::int32_t i = 0; i < tables.Segments(); ++i) {
            const float l = tables.Length(i);
            if (l > 0.0f && fBefore + l > fDistance) {
                SVector4 derivative;
                tables.Evaluate(i, (fDistance - fBefore) / l, position, derivative);
                break;
            }
            fBefore += l;
        }
        StoreLanes(ElementAt(p[0], j, 1, 16), {{position.x, position.y, position.z, position.w}});
    }
    return 0;
}

std::uint16_t RoundedNonuniformSplineWithRotation(ScriptHostCall& call) { return SampleWithRotation(call, false); }

std::uint16_t RoundedNonuniformSplineLengthConstraintWithRotation(ScriptHostCall& call)
{
    return SampleWithRotation(call, true);
}

} // namespace pelk::script::math
