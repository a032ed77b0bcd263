#pragma once
// pending: the city tests of the uprising rules. They are whole here (they
// only read the world); the uprising rules' own build keeps one copy.

class CCityData;

// An army unit of force 51 (independent), respectively of a force 46..50
// (rebels), not marked for annihilation, stands on a hex whose area
// belongs to the city.
bool CityHasIndependentArmyUnit(const CCityData& city);
bool CityHasRebelArmyUnit(const CCityData& city);
