#pragma once
// Small kernels that the curve and vector host functions share: Bernstein
// weights and moving frames along a Bezier curve, the Catmull-Rom and
// Hermite point formulas, the distance of a point from a line, the
// intersection of a line with a plane, and the classification of the four
// lanes of a vector. They work on plain vectors (x, y, z, w) and row-major
// matrices (row 3 the translation) and know nothing of script arguments.
// Everything is single precision.

#include "engine/platform/math/EngineMath.h"

#include <cstdint>

namespace pelk::script::math {

using vexa::SMatrix44;
using vexa::SQuaternion;
using vexa::SVector4;

// C(n, i) x^i (1 - x)^(n - i), the powers by powf; 0^0 counts as 1. The
// binomial coefficient is exact for every degree (it is formed without
// 32-bit factorials, which would overflow from degree 13 on).
float BernsteinWeight(std::uint32_t n, std::uint32_t i, float x);

// Writes k matrices, one per parameter value (clamped to [0, 1]): the point
// of the Bezier curve of the c control points in row 3 (w 1) and, in rows
// 0-2, the rotation of the start matrix carried along the curve by the
// shortest-arc rotation from each tangent to the next. The first direction
// is row 0 of the start matrix. Where the tangent has no length (a single
// control point, coinciding points) the direction is kept. False, writing
// nothing, when there is no control point.
bool EvaluateBezierFrames(SMatrix44* pOut, const float* pParameters, std::int32_t k, const SVector4* pPoints,
                          std::int32_t c, const SMatrix44& start);

// All four lanes; t is not clamped. V2 at t = 0, V3 at t = 1.
void CatmullRomPoint(SVector4& out, const SVector4& v1, const SVector4& v2, const SVector4& v3,
                     const SVector4& v4, float t);
// All four lanes; t is not clamped. P0 at t = 0, P1 at t = 1.
void HermitePoint(SVector4& out, const SVector4& p0, const SVector4& m0, const SVector4& p1, const SVector4& m1,
                  float t);

// The distance of r from the line through p and q (x, y, z); t receives the
// parameter of the nearest point, p + t (q - p). Equal p and q give NaN.
float PointToLineDistance(float& t, const SVector4& p, const SVector4& q, const SVector4& r);

// The plane (N, e) holds the points x with N . x + e = 0. t receives
// c = N . (q - p); when c lies within the parallel band the line counts as
// parallel and false is returned with the point untouched. Otherwise t
// receives the parameter of the intersection and the point p + t (q - p)
// with w 1.
bool IntersectLinePlane(SVector4& point, float& t, const SVector4& plane, const SVector4& p, const SVector4& q);

// Lane tests on the bit patterns, sign ignored, in the order x, y, z, w.
bool IsAllInfinite4(const SVector4& v);
bool IsAllNaN4(const SVector4& v);
bool IsAnyInfinite4(const SVector4& v);
bool IsAnyFinite4(const SVector4& v);

} // namespace pelk::script::math
