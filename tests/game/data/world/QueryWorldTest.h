#pragma once
// A small world for the query, proposal and maintenance tests: cities placed
// on the map through their map objects, forces holding them through
// districts, and persons entered into the person id table.

#include "game/data/world/GorvData.h"
#include "tests/game/data/WorldTestSupport.h"

namespace worldtest {

class CQueryWorldTest : public CWorldTest {
protected:
    // City nCity (foothold id nCity) on hex nHex, on the foothold list.
    CCityData& PlaceCity(int nCity, int nHex)
    {
        CObjectData& object = *Root().GetObject(nCity);
        object.SetHexId(nHex);
        object.SetFacilityId(1);
        Root().GetHex(nHex)->SetObjectId(nCity, true);
        CCityData& city = *Root().GetCity(nCity);
        city.SetFootholdId(nCity);
        city.SetCitySize(1);
        Root().BuildFootholdList();
        return city;
    }

    // Force nForce ruled by person nRuler through district nDistrict (the
    // district carries the force's id); the ruler's person record is made.
    CForceData& MakeForce(int nForce, int nDistrict, int nRuler, int nRulerRecord)
    {
        CForceData& force = *Root().GetForce(nForce);
        force.SetRuler(nRuler);
        CDistrictData& district = *Root().GetDistrict(nDistrict);
        district.SetForceId(nForce);
        district.SetKind(1);
        district.SetHead(nRuler);
        MakePerson(nRulerRecord, nRuler, person_status::kRuler, nDistrict);
        return force;
    }

    // Gives city nCity to the district (and so to the district's force).
    void GiveCity(int nCity, int nDistrict) { Root().GetCity(nCity)->SetDistrictId(nDistrict); }

    // Person record nRecord carrying id nPersonId, with a status and a
    // district, abilities of 50 each; the id table is rebuilt.
    CPersonData& MakePerson(int nRecord, int nPersonId, int nStatus, int nDistrict)
    {
        CPersonData& person = *Root().GetPersonAt(nRecord);
        person.SetPersonId(nPersonId);
        person.SetStatus(nStatus);
        person.SetDistrictId(nDistrict);
        for (int n = 0; n < 5; ++n) person.SetAbility(n, 50);
        Root().BuildPersonIdTable();
        return person;
    }
};

} // namespace worldtest
