#pragma once
// pending: the rules for forces that the force record reads, in the form the
// world data needs until the game rules are built: the force's stock limit,
// its policy count values, and the display colour of a force.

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
// The force's ARGB display colour from its colour index (at most 61); no
// force or an index above 61 gives the colour of index 61. With variant 1
// the special forces 46..51 use 61 and the alpha is scaled to 30 percent.
std::uint32_t GetForceColor(const CForceData* pForce, int nVariant);
