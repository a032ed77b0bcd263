#pragma once
// The scripts' rotation conversions and planes, pelk::math: Euler angles
// (radians or degrees, in any of six orders), axis-angle vectors (axis x,
// y, z, angle in radians in w; the axis need not be unit length),
// quaternions (x, y, z, w with w the scalar part; a (x) b applies b
// first), rotation matrices, composition of axis-angle rotations, and
// planes (a, b, c, d) for a x + b y + c z + d = 0. All are batch functions
// (argument 0 the count, destination first, one element per operand and
// index); operands are checked before anything is written and a bad one
// fails the call; a count of 0 or less writes nothing.
//
//   QuaternionCreateByEulerAngles, VectorEulerDegreesToQuaternion,
//   VectorEulerDegreesToAxisAngle                           "iiiii_"    d, angles
//   VectorEulerDegreesToQuaternionArbitraryOrder,
//   VectorEulerDegreesToAxisAngleArbitraryOrder             "iiiiii_"   d, angles, order 0-5
//     (an order outside 0-5 fails the call)
//   QuaternionCreateByRotationAxisAngle                     "iiiiid_"   d, axes, angle
//   QuaternionCreateByRotationAxisAngleVector,
//   VectorRotationAxisAngleFromQuaternion,
//   QuaternionCreateByLieVector, QuaternionCreateByRotationMatrix,
//   PlaneNormalize                                          "iiiii_"    d, s
//   QuaternionCreateByVectors, VectorRotationAxisAngleAdd,
//   VectorRotationAxisAngleSubtract, PlaneCreateByPointAndNormal
//                                                           "iiiiiii_"  d, a, b
//   VectorScaleAddAxisAngle                                 "iiiiiiid_" d, a, b, k
//   PlaneCreateByPoints                                     "iiiiiiiii_" d, a, b, c
//   PlaneDot                                                "iiiii_*"   a, b: pushes a . b per element
//   QuaternionCreateByRotationAxisSinCos                    "iiiiidd_"  d, axes, sine, cosine
//     (the half-angle from the full angle's cosine, negative for a negative sine)
//   VectorRotateAxisAngle                                   "iiiiiiid_" d, v, axes, angle (w from v)
//   AxisAndAngleDegreesToVectorRotationAxisAngle            "iiiiiii_"  d, axes, angles (floats, degrees)
//   VectorRotationAxisAngleToAxisAndAngleDegrees            "iiiiiii_"  axes (w kept), angles (floats), sources
//   VectorApplyAxisAngleVector                              "iiiiiii*_" d, axis-angles, vectors
//     [, their strides]: each vector rotated, w kept; a near-zero axis copies it
//   VectorAnglesFromRotationZYX                             "iiiii_"    angles (w kept), matrices (radians)
//   AxisAngleToEulerZYXDegrees                              "iiiii_"    angles in degrees (w 0), axis-angles
//   RotationToEuler                                         "iiiiii_"   angles in degrees (w kept), axis-angles,
//     order 0-5 naming the rotations as applied (X Y Z, X Z Y, Y X Z, Y Z X, Z X Y, Z Y X);
//     at the gimbal lock the first-applied angle is 0; another order leaves the element
//
// A near-zero axis (squared length within 1.1920929e-05) is the identity
// rotation; a quaternion whose half-angle sine lies within 0.0011920929
// gives the axis-angle (0, 0, 1, 0).

#include "engine/script/ScriptGlobals.h"

#include <cstdint>

namespace pelk::script::math {

std::uint16_t QuaternionCreateByEulerAngles(ScriptHostCall& call);
std::uint16_t VectorEulerDegreesToQuaternion(ScriptHostCall& call);
std::uint16_t VectorEulerDegreesToAxisAngle(ScriptHostCall& call);
std::uint16_t VectorEulerDegreesToQuaternionArbitraryOrder(ScriptHostCall& call);
std::uint16_t VectorEulerDegreesToAxisAngleArbitraryOrder(ScriptHostCall& call);
std::uint16_t QuaternionCreateByRotationAxisAngle(ScriptHostCall& call);
std::uint16_t QuaternionCreateByRotationAxisAngleVector(ScriptHostCall& call);
std::uint16_t QuaternionCreateByRotationMatrix(ScriptHostCall& call);
std::uint16_t QuaternionCreateByVectors(ScriptHostCall& call);
std::uint16_t QuaternionCreateByLieVector(ScriptHostCall& call);
std::uint16_t VectorRotationAxisAngleFromQuaternion(ScriptHostCall& call);
std::uint16_t VectorRotationAxisAngleAdd(ScriptHostCall& call);
std::uint16_t VectorRotationAxisAngleSubtract(ScriptHostCall& call);
std::uint16_t VectorScaleAddAxisAngle(ScriptHostCall& call);
std::uint16_t PlaneCreateByPointAndNormal(ScriptHostCall& call);
std::uint16_t PlaneCreateByPoints(ScriptHostCall& call);
std::uint16_t PlaneNormalize(ScriptHostCall& call);
std::uint16_t PlaneDot(ScriptHostCall& call);
std::uint16_t QuaternionCreateByRotationAxisSinCos(ScriptHostCall& call);
std::uint16_t VectorRotateAxisAngle(ScriptHostCall& call);
std::uint16_t AxisAndAngleDegreesToVectorRotationAxisAngle(ScriptHostCall& call);
std::uint16_t VectorRotationAxisAngleToAxisAndAngleDegrees(ScriptHostCall& call);
std::uint16_t VectorApplyAxisAngleVector(ScriptHostCall& call);
std::uint16_t VectorAnglesFromRotationZYX(ScriptHostCall& call);
std::uint16_t AxisAngleToEulerZYXDegrees(ScriptHostCall& call);
std::uint16_t RotationToEuler(ScriptHostCall& call);

} // namespace pelk::script::math
