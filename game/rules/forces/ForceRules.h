#pragma once
// pending: the rules for forces that the force record reads, in the form the
// world data needs until the game rules are built: the force's stock limit
// and its policy count values. (The force colours are ForceRelations.h.)

#include <cstdint>

class CForceData;

// The base stock limit the rules give a force.
inline constexpr std::uint32_t kBaseForceLimit = 100;

// The value of the policy table row for the number of policies the force
// has adopted (at most 10); 0 when none.
int GetPolicyValueByCount(const CForceData* pForce, int nRow);
// The force-dependent stock limit: the base for a force that is not valid
// or is a special force (46..51), else scaled by the force's policy value
// of row 10.
std::uint32_t ComputeForceLimit(const CForceData* pForce);
