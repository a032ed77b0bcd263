#pragma once
// pending: the person rules that the service, capture and annihilation
// rules call before their own work is built: the captured ruler; and the
// adviser's id for a district. Each says what the real rule will do and
// does the least the callers need.

class CDistrictData;
class CForceData;
class CPersonData;

// pending: the capture of a force's ruler, handled apart from the ordinary
// captive steps (the force's fate and the ruler's). Stand-in: nothing.
void HandleCapturedRuler(CPersonData* pRuler, CForceData* pCapturingForce);
// The id of the adviser who speaks for the district (CollectForcePersons
// with no list, Adviser.h).
int GetDistrictSpeakerId(const CDistrictData* pDistrict);
