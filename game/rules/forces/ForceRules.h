#pragma once
// A force's policies: the level a force reaches in a policy row from the
// policies of its leaders, the value that level gives, the force limit and
// the formation bonus that come from them.
//
// A person's policy names up to eight rows; each row his policy names gains
// his policy skill in levels (at most 10). The leaders who count are the
// ruler, the designated person while the force's designation delay is 0,
// and every officer-group member whose delay word is 0.

#include "engine/platform/memory/PtrList.h"

#include <cstdint>

class CForceData;
class CForcePolicyData;
class CPersonData;

// The force limit of a force that is not valid or is a special force.
inline constexpr std::uint32_t kBaseForceLimit = 100;
// Policy rows the rules read.
inline constexpr int kPolicyRowForceLimit = 10;

// For each row of the person's policy (above 100: policy 0) that an entry
// names, the entry's level becomes min(level + the person's policy skill,
// 10).
void AddPolicyLevels(const CPersonData* pPerson, const qlib::ptr_list<CForcePolicyData*>& entries);
// Sets every entry's level to 0, then lets the force's counting leaders
// add theirs. Nothing for an invalid force.
void MarkLeaderPolicies(const CForceData* pForce, const qlib::ptr_list<CForcePolicyData*>& entries);
// The force's level 0..10 in a policy row; 0 for an invalid force.
int GetPolicyLevel(const CForceData* pForce, int nRow);
// The value of the force's level in a row 0..100 (above 100: record 0):
// the row's policy effect value for that level, 0 for level 0, an invalid
// force or an invalid effect record.
int GetPolicyValueByCount(const CForceData* pForce, int nRow);
// 100 for a force that is not valid or is a special force (46..51);
// otherwise 100 + the force's policy value of row 10.
std::uint32_t ComputeForceLimit(const CForceData* pForce);
