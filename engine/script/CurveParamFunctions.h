#pragma once
// The host functions that evaluate key curves: framework FCurve objects
// found by the 32-bit hash of their name. CalcFCurve and CalcFCurveI
// return a curve's value to the script; the SetObject...WithFCurve
// functions write curve values into object parameters (addressed, checked
// and converted as the object parameter functions do), plainly, clamped,
// moved towards by a factor, as a vector of four curves, or as a rotation
// built from three angle curves.
//
// A curve reference is usable when the name is found, its slot has a live
// object and that object is an FCurve with its curve built; every lookup
// is given back before the function moves on. Curves are looked up
// without a task.
//
// Unit selector (an integer argument scaling a curve value in double):
// below 0 degrees to radians (0.0174532925222), 0 one, 1 a hundred, 2 a
// hundred thousand, above 2 the value unchanged.
//
// Arguments (groups repeat after the fixed ones; only whole groups count;
// a group argument of the wrong kind or an element index outside the
// parameter ends the loop, earlier groups stay written; a group whose
// curve cannot be used writes nothing and the next group follows):
//   CalcFCurve            hash, x, selector, default (decimal)   one decimal
//   CalcFCurveI           hash, x, selector, default (integers)  floor(v + 0.5)
//   SetObjectParamWithFCurve (also ...ForVariableLength)
//                         address; (index, hash, x, selector)...
//   SetObjectParamClampWithFCurve
//                         address, clamp flags; (index, hash, x, selector,
//                         minimum, maximum)...: integer bounds, decimal
//                         bounds, or a boolean minimum for no clamping
//   SetObjectParamInterpolateWithFCurve
//                         address, t; (index, hash, x, selector)...
//   SetObjectParamClampInterpolateWithFCurve
//                         address, clamp flags, t; groups of six as above
//   SetObjectParamVector4WithFCurve
//                         address; (index, hash x, y, z, w, x)... into a
//                         vector parameter when all four curves are usable
//   SetObjectRotationParamWithFCurve
//                         address, index, hashes a, b, c, x, flip
//   SetObjectRotationParamInterpolateWithFCurve
//                         address, index, t, hashes a, b, c, x, flip
// The rotation is Z(c) X(flip ? b : -b) Y(flip ? a - pi : a) of the angle
// curves in degrees (a missing curve gives angle 0), as a unit quaternion
// stored into four float or double elements; the interpolating form
// slerps from the four elements' current quaternion by t. The
// interpolating form is registered with nine argument letters but takes
// ten arguments: a call without the tenth fails.

#include "engine/script/ScriptGlobals.h"

#include <cstdint>

namespace pelk::script {

// The curve value v under the unit selector.
double UnitSelector(std::int32_t nSelector, double v);

} // namespace pelk::script

namespace pelk::base {

using pelk::script::ScriptHostCall;

std::uint16_t CalcFCurve(ScriptHostCall& call);
std::uint16_t CalcFCurveI(ScriptHostCall& call);
// Also the callback of SetObjectParamWithFCurveForVariableLength.
std::uint16_t SetObjectParamWithFCurve(ScriptHostCall& call);
std::uint16_t SetObjectParamClampWithFCurve(ScriptHostCall& call);
std::uint16_t SetObjectParamInterpolateWithFCurve(ScriptHostCall& call);
std::uint16_t SetObjectParamClampInterpolateWithFCurve(ScriptHostCall& call);
std::uint16_t SetObjectParamVector4WithFCurve(ScriptHostCall& call);
std::uint16_t SetObjectRotationParamWithFCurve(ScriptHostCall& call);
std::uint16_t SetObjectRotationParamInterpolateWithFCurve(ScriptHostCall& call);

} // namespace pelk::base
