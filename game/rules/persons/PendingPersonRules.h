#pragma once
// The adviser's id for a district, which several rules name as their
// speaker.

class CDistrictData;

// The id of the adviser who speaks for the district (CollectForcePersons
// with no list, Adviser.h).
int GetDistrictSpeakerId(const CDistrictData* pDistrict);
