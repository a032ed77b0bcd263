#pragma once
// Where facilities may be built: the hex's side of the construction rules
// (CHexData::IsBuildableFor and CHexData::CollectBuildableFacilities are
// defined in FacilityBuilding.cpp) and the builder's side
// (FilterFacilitiesForPerson).

#include "engine/platform/memory/PtrList.h"

class CFacilityData;
class CPersonData;

// Clears out, then adds each valid facility of pIn (every facility 1..30
// when pIn is null) whose requirements the person meets; nothing for an
// invalid person.
void FilterFacilitiesForPerson(const CPersonData* pPerson, qlib::ptr_list<CFacilityData*>& out,
                               const qlib::ptr_list<CFacilityData*>* pIn);
