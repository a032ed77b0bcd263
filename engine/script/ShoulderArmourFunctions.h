#pragma once
// The character rig's shoulder armour functions, pelk::math: a plate that
// hangs on an arm bone gives way when the next joint (the elbow) comes near
// its rim. A script builds a setting record once; every frame it measures,
// per side, the opening angle between the plate and the arm and the
// distances of four rim points from the elbow, then turns and shifts the
// plate by the setting's angle and offset vectors, weighted by how close
// the elbow is to each rim point. The two-sided forms take the second side
// mirrored: its frame's x and y axes negated, rim points 2 and 4 swapped,
// its offsets' y and its angles' x and z negated in the record.
//
// No element count: argument 0 is read and has no effect; every operand
// names one matrix, one record or one measure block. Nothing is pushed.
//
//   BuildShoulderArmorSettingInfo   "iiiiiiiiiiiiiiiiiiiii_"   record (18 vectors); P0 .. P4, R1 .. R4
//   BuildShoulderArmorSettingInfo2  "iiiiiiiiiiiiiiiiiiiiiii_" record (9 vectors); P0 .. P4, R1 .. R4;
//                                                              mirror record handle (0: none), index
//   PrepareShoulderArmor            "iiiiiiiiiiiiiiiiiddd_"    O1, X1, Y1, O2, X2, Y2; plate axes (3
//                                                              vectors); measures (11 floats); d1, d2, r
//   PrepareShoulderArmor2           "iiiiiiiiiiiddb_"          O, X, Y; axes; measures (6); d, r, mirrored
//   ControlShoulderArmor            "iiiiiiiiiiiiid_"          O1, X1, O2, X2; measures (11); record (18); g
//   ControlShoulderArmor2           10 arguments               O, X; measures (6); record (9); g
//
// Measures: 0 the reach radius; per side the opening angle in degrees and
// the four rim distances. ControlShoulderArmor2 is registered like
// ControlShoulderArmor but reads ten arguments; a call with any other
// number fails. A reach radius of 0 gives every rim point the weight 0.

#include "engine/script/ScriptThread.h"

#include <cstdint>

namespace pelk::script::math {

std::uint16_t BuildShoulderArmorSettingInfo(ScriptHostCall& call);
std::uint16_t BuildShoulderArmorSettingInfo2(ScriptHostCall& call);
std::uint16_t PrepareShoulderArmor(ScriptHostCall& call);
std::uint16_t PrepareShoulderArmor2(ScriptHostCall& call);
std::uint16_t ControlShoulderArmor(ScriptHostCall& call);
std::uint16_t ControlShoulderArmor2(ScriptHostCall& call);

} // namespace pelk::script::math
