#pragma once
// A foothold changing hands: handed to a district (and so to the district's
// force) with everything that follows on the map and in the world data,
// made ownerless, its army units re-based, the hexes of its area claimed
// ring by ring, and the hex owner changes a silent step recorded replayed
// on the map. Captures, army units entering an ownerless foothold of their
// own, a surrender, event actions and commands all end here.
//
// The order of effects is fixed: the foothold and its hexes first, then its
// values and persons' places, the districts' review, the army units, the
// area hexes, and last the districts' targets. (CFootholdData::AssignToDistrict
// and CArmyUnitData::RebaseAfterFootholdLoss are declared with their
// records.)

#include <map>

class CDistrictData;
class CFootholdData;
class CForceData;
class CPersonData;

namespace foothold_transfer {
// The terrain of a gate's hex: an area whose centre lies on it is a gate's
// area.
inline constexpr int kGateTerrain = 17;
inline constexpr int kFullRings = 3;
inline constexpr int kRings = 2;
inline constexpr int kMaxAreaRings = 3;
// A second stock below this is raised to it when an officer takes the
// foothold over.
inline constexpr int kTakeOverSecondStock = 10000;
} // namespace foothold_transfer

// Hands the foothold to district nDistrictId (ids above 51: district 0,
// which leaves it ownerless) with the officer who takes it over (may be
// null). bFullRings claims 3 rings around it instead of 2; bKeepDistricts
// and bSkipReview each leave the old district unreviewed and its army units
// where they are (bKeepDistricts also names the old force to the capture
// reactions; bSkipReview is handed to the assignment, as is bMovePersons).
// 1, or 0 with nothing changed when the foothold or its map object is not
// valid.
int TransferFootholdToDistrict(CFootholdData* pFoothold, int nDistrictId, CPersonData* pPerson,
                               bool bFullRings, bool bKeepDistricts, bool bSkipReview, bool bMovePersons);

// Makes an owned foothold ownerless: captives go back to their forces, the
// garrison and governor go, the hexes of its areas and around it lose their
// owner; with bReviewDistrict the old district is reviewed. 1, or 0 for a
// foothold that is not valid or already ownerless.
int AbandonFoothold(CFootholdData* pFoothold, bool bReviewDistrict);

// Gives the force the hexes within nRings rings of the centre (each ring
// pass revisits the inner hexes) that lie in the centre's area, belong to
// another owner and may be held (passable terrain, no army unit on them, no
// object but a passable facility or a gate's own hex of a force not hostile
// to the claimer). Every hex met stops burning.
void ClaimHexesInArea(int nCentreHexId, int nForceId, int nRings);

// The rings claimed around each area that goes with a city taken by the
// district: min(3, (10 - the grade of the force's rank) / 9 + max(0, a -
// 42)^2 / 1400), a the effective charm (ability 4) of the district's head;
// 1 when the district or the force is not valid.
int ComputeAreaClaimRings(const CDistrictData* pDistrict, const CForceData* pForce);

// The best city of the district for a new home: its cities other than the
// excluded foothold, nearest by the hex route from the excluded foothold,
// then by the lower id; 0 when the district is not active or has no city
// to offer.
int ChooseDistrictCityForBase(const CDistrictData* pDistrict, const CFootholdData* pExcluded);

// The hex owner changes a silent step recorded (the territory spread of the
// areas): hex id to force id, replayed in hex order. The step that fills it
// empties it first. A process-wide object used on the world's thread only.
class CHexOwnerRecord {
public:
    void Record(int nHexId, int nForceId) { m_owners[nHexId] = nForceId; }
    const std::map<int, int>& GetEntries() const { return m_owners; }
    void Clear() { m_owners.clear(); }

private:
    std::map<int, int> m_owners;
};
CHexOwnerRecord& GetHexOwnerRecord();

// Presents every recorded owner change on the map: the hex is made
// ownerless, then changes hands to its recorded force with the effect.
// Always 1.
int ReplayRecordedHexOwners();
