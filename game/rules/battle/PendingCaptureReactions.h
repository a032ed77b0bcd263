#pragma once
// pending: the reactions to a city changing hands (the emperor's city and
// the persons and forces who regard him). The real rule decides whether
// the new owner takes the emperor in and how the forces and persons who
// regard him react. Stand-in: nothing reacts.

class CCityData;
class CForceData;

void RunCityCaptureReactions(CCityData* pCity, CForceData* pOldForce);
