#pragma once
// The scripts' 4x4 matrix functions, pelk::math. A matrix is 16 floats row
// by row, kept as four consecutive vectors of a vector array; vectors are
// row vectors (v' = v M), row 3 is the translation, and A B applies A
// first. Matrix operands step one whole matrix (64 bytes) per element, so
// a run of n matrices occupies 4n vectors and every one of them is checked
// before anything is written. Batch form: n, destination, sources...[,
// decimals]; source element i is read before destination element i is
// written. Nothing is pushed unless stated.
//
// Construction: MatrixIdentity, MatrixRotationX/Y/Z (angle), MatrixScreen
// (w, h, x, y, near, far, flags), MatrixOrthoRH and MatrixPerspectiveFovRH
// (four decimals, flags, divisor), MatrixLookAtRH (eye, target, up),
// RefMatrixIdentity (a new array of n
// identities; its handle is the one result).
// From vectors: MatrixRotationYX, MatrixRotationZYX (angles), MatrixRotation-
// Quaternion, MatrixRotationLieVector, MatrixScaling, MatrixTranslation,
// MatrixRotationAxisAngle (axis, angle), MatrixRotationAxisSinCos, Matrix-
// RotationDirUp, MatrixShadow (light, plane).
// Transforms from parts: MatrixTransQuaternion, MatrixTransQuaternionScale,
// MatrixTransRotZYX, MatrixTransRotZYXScale, MatrixTransRotationDirUp, the
// three ...Linear blends (t not clamped), MatrixTransAxisAngleScale and
// MatrixFromVector3D (with strides), MatrixSetVectors (mode 1 columns, else
// rows).
// Operations: MatrixCopy, MatrixTranspose, MatrixMultiply (B A of the
// operands A, B), MatrixMultiply3x3, MatrixRotateX/Y/Z (M R, every row),
// MatrixRotateYX, MatrixRotateZYX, MatrixLocalRotate... (R M on rows 0-2,
// w column reset), MatrixScale, MatrixTranslate, MatrixInverse (no
// determinant test), MatrixInverse3x3 and MatrixInverseAffine (a zero
// determinant leaves the destination), MatrixInverseRotationZYX, Matrix-
// InverseTransRotZYX, MatrixInverseTransRotZYXScale.
// To other values: MatrixDeterminant and MatrixIsOrthogonal (one result per
// matrix), MatrixExtractScale, MatrixGetVectors, MatrixToSRT (scale,
// rotation in one of three forms, translation; any destination may be left
// out with handle 0).

#include "engine/script/ScriptGlobals.h"

#include <cstdint>

namespace pelk::script::math {

std::uint16_t MatrixIdentity(ScriptHostCall& call);
std::uint16_t RefMatrixIdentity(ScriptHostCall& call);
std::uint16_t MatrixRotationX(ScriptHostCall& call);
std::uint16_t MatrixRotationY(ScriptHostCall& call);
std::uint16_t MatrixRotationZ(ScriptHostCall& call);
std::uint16_t MatrixScreen(ScriptHostCall& call);
std::uint16_t MatrixOrthoRH(ScriptHostCall& call);
std::uint16_t MatrixPerspectiveFovRH(ScriptHostCall& call);
std::uint16_t MatrixLookAtRH(ScriptHostCall& call);
std::uint16_t MatrixRotationYX(ScriptHostCall& call);
std::uint16_t MatrixRotationZYX(ScriptHostCall& call);
std::uint16_t MatrixRotationQuaternion(ScriptHostCall& call);
std::uint16_t MatrixRotationLieVector(ScriptHostCall& call);
std::uint16_t MatrixScaling(ScriptHostCall& call);
std::uint16_t MatrixTranslation(ScriptHostCall& call);
std::uint16_t MatrixRotationAxisAngle(ScriptHostCall& call);
std::uint16_t MatrixRotationAxisSinCos(ScriptHostCall& call);
std::uint16_t MatrixRotationDirUp(ScriptHostCall& call);
std::uint16_t MatrixShadow(ScriptHostCall& call);
std::uint16_t MatrixTransQuaternion(ScriptHostCall& call);
std::uint16_t MatrixTransQuaternionScale(ScriptHostCall& call);
std::uint16_t MatrixTransRotZYX(ScriptHostCall& call);
std::uint16_t MatrixTransRotZYXScale(ScriptHostCall& call);
std::uint16_t MatrixTransRotationDirUp(ScriptHostCall& call);
std::uint16_t MatrixTransQuaternionLinear(ScriptHostCall& call);
std::uint16_t MatrixTransQuaternionScaleLinear(ScriptHostCall& call);
std::uint16_t MatrixTransRotZYXScaleLinear(ScriptHostCall& call);
std::uint16_t MatrixTransAxisAngleScale(ScriptHostCall& call);
std::uint16_t MatrixFromVector3D(ScriptHostCall& call);
std::uint16_t MatrixSetVectors(ScriptHostCall& call);
std::uint16_t MatrixGetVectors(ScriptHostCall& call);
std::uint16_t MatrixCopy(ScriptHostCall& call);
std::uint16_t MatrixTranspose(ScriptHostCall& call);
std::uint16_t MatrixMultiply(ScriptHostCall& call);
std::uint16_t MatrixMultiply3x3(ScriptHostCall& call);
std::uint16_t MatrixRotateX(ScriptHostCall& call);
std::uint16_t MatrixRotateY(ScriptHostCall& call);
std::uint16_t MatrixRotateZ(ScriptHostCall& call);
std::uint16_t MatrixRotateYX(ScriptHostCall& call);
std::uint16_t MatrixRotateZYX(ScriptHostCall& call);
std::uint16_t MatrixLocalRotateXAngle(ScriptHostCall& call);
std::uint16_t MatrixLocalRotateXAngleDegree(ScriptHostCall& call);
std::uint16_t MatrixLocalRotateXSinCos(ScriptHostCall& call);
std::uint16_t MatrixLocalRotateYAngle(ScriptHostCall& call);
std::uint16_t MatrixLocalRotateYSinCos(ScriptHostCall& call);
std::uint16_t MatrixLocalRotateZAngle(ScriptHostCall& call);
std::uint16_t MatrixLocalRotateZSinCos(ScriptHostCall& call);
std::uint16_t MatrixScale(ScriptHostCall& call);
std::uint16_t MatrixTranslate(ScriptHostCall& call);
std::uint16_t MatrixInverse(ScriptHostCall& call);
std::uint16_t MatrixInverse3x3(ScriptHostCall& call);
std::uint16_t MatrixInverseAffine(ScriptHostCall& call);
std::uint16_t MatrixInverseRotationZYX(ScriptHostCall& call);
std::uint16_t MatrixInverseTransRotZYX(ScriptHostCall& call);
std::uint16_t MatrixInverseTransRotZYXScale(ScriptHostCall& call);
std::uint16_t MatrixDeterminant(ScriptHostCall& call);
std::uint16_t MatrixIsOrthogonal(ScriptHostCall& call);
std::uint16_t MatrixExtractScale(ScriptHostCall& call);
std::uint16_t MatrixToSRT(ScriptHostCall& call);

} // namespace pelk::script::math
