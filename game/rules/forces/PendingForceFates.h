#pragma once
// pending: the fates of forces that the event scripts and the turn rules
// call: surrender, the new districts, independence, a person seizing a
// city and the coalition against a dominant force. Each stand-in changes
// nothing and answers as the rule does when it cannot act.

#include "engine/platform/memory/PtrList.h"

class CForceData;

// pending: sets the coalition against the target up under the leader with
// the members. Stand-in: nothing is set up; false.
bool FormCoalition(CForceData* pTarget, CForceData* pLeader, const qlib::ptr_list<CForceData*>& members);
