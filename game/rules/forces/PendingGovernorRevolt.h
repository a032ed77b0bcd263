#pragma once
// pending: the governor's revolt rule: a governor won over by an unattended
// home strategy may rise against his force and take his city for himself.
// The real rule rolls his loyalty and ambition and founds the new force.
// Stand-in: no revolt (false).

class CForceData;
class CPersonData;

bool RollGovernorRevolt(CForceData* pForce, CPersonData* pGovernor);
