#pragma once
// pending: the search-for-money roll of the person rules: the gold an
// officer searching an area finds (his ability and the area's commerce
// decide). Stand-in: nothing is found (0).

class CAreaData;
class CPersonData;

int RollSearchForMoney(const CPersonData* pSearcher, const CAreaData* pArea);
