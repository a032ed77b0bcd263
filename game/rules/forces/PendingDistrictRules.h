#pragma once
// pending: the district rules that move footholds between districts. The
// real transfer also claims the foothold's rings of hexes, moves its
// persons and governor, reviews the districts left behind and tells the
// player; it will replace this with the same declaration.

class CFootholdData;
class CPersonData;

// pending: hands the foothold to the district with its new holder (the
// leader who took it). Stand-in: the foothold's district becomes the
// district, and with bMovePersons every person whose home is the foothold
// takes the district; 1, or 0 (nothing changed) for a foothold that is not
// valid or a district outside 1..51.
int TransferFootholdToDistrict(CFootholdData* pFoothold, int nDistrictId, CPersonData* pLeader, bool bFullRings,
                                bool bKeepDistricts, bool bSkipReview, bool bMovePersons);
