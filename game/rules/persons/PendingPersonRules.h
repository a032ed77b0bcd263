#pragma once
// pending: the person rules that the service, capture and annihilation
// rules call before their own work is built: moving a person home and the
// captured ruler; and the adviser's id for a district. Each says what
// the real rule will do and does the least the callers need.

class CDistrictData;
class CForceData;
class CPersonData;

// pending: a serving person whose home foothold is no longer his force's is
// released; one already on the foothold's hex is placed in it; any other is
// given a person-move order home (the command actions' move order). Until
// that order exists he is placed in his home foothold at once. A person
// without a valid force is released. 1 when he was placed or sent.
int SendPersonHome(CPersonData* pPerson, int nUnusedA, int nUnusedB);
// pending: the capture of a force's ruler, handled apart from the ordinary
// captive steps (the force's fate and the ruler's). Stand-in: nothing.
void HandleCapturedRuler(CPersonData* pRuler, CForceData* pCapturingForce);
// The id of the adviser who speaks for the district (CollectForcePersons
// with no list, Adviser.h).
int GetDistrictSpeakerId(const CDistrictData* pDistrict);
