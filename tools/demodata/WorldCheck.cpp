#include "tools/demodata/WorldCheck.h"

#include "game/data/world/GorvData.h"

#include <cstdarg>
#include <cstdio>

namespace demodata {

namespace {

// A city object (id 1..51) or gate object (52..61) marks every hex of its
// foothold's hex list, not only the hex it stands on.
bool IsFootholdHexOf(const CObjectData& object, const CHexData& hex)
{
    const CGorvData* const pRoot = GetGorvData();
    if (!pRoot) return false;
    const int nObjectId = object.GetId();
    CFootholdData* pFoothold = nullptr;
    if (nObjectId >= 1 && nObjectId <= record_ids::kMaxCity)
        pFoothold = pRoot->GetCity(nObjectId);
    else if (nObjectId > record_ids::kMaxCity && nObjectId <= record_ids::kMaxFootholdId)
        pFoothold = pRoot->GetGate(nObjectId - record_ids::kMaxCity);
    if (!IsValidRecord(pFoothold)) return false;
    for (const CHexData* const pListed : pFoothold->GetHexList()) {
        if (pListed == &hex) return true;
    }
    return false;
}

class CChecker {
public:
    CChecker(const CGorvData& root, EHexOwners eHexOwners) : m_root(root), m_eHexOwners(eHexOwners) {}

    std::vector<std::string> Run()
    {
        if (!m_root.GetWorldState() || !m_root.GetHex(0)) {
            Report("world: the root's pools are not built");
            return std::move(m_problems);
        }
        CheckPersons();
        CheckForces();
        CheckDistricts();
        CheckCities();
        CheckGates();
        CheckAreas();
        CheckHexes();
        CheckItems();
        CheckWorldState();
        return std::move(m_problems);
    }

private:
    // Records a finding: "what id: text".
    [[gnu::format(printf, 2, 3)]] void Report(const char* pszFormat, ...)
    {
        char szText[256];
        va_list args;
        va_start(args, pszFormat);
        std::vsnprintf(szText, sizeof(szText), pszFormat, args);
        va_end(args);
        m_problems.emplace_back(szText);
    }

    bool IsValidPersonId(int nPersonId) const { return IsValidRecord(m_root.FindPerson(nPersonId)); }

    // The foothold of a foothold id when that foothold carries the id and is
    // valid; null otherwise.
    const CFootholdData* ValidFoothold(int nFootholdId) const
    {
        if (nFootholdId < 1 || nFootholdId > record_ids::kMaxFootholdId) return nullptr;
        const CFootholdData* const pFoothold = m_root.FindFoothold(nFootholdId);
        return IsValidRecord(pFoothold) && pFoothold->GetFootholdId() == nFootholdId ? pFoothold : nullptr;
    }

    // The force of a district in use, 0 otherwise.
    int ForceOfDistrict(int nDistrictId) const
    {
        const CDistrictData* const pDistrict = m_root.GetDistrict(nDistrictId);
        return nDistrictId >= 1 && IsValidRecord(pDistrict) ? pDistrict->GetForceId() : 0;
    }

    bool IsValidPlace(const CPersonData& person) const
    {
        ELocationType type = ELocationType::None;
        int nIndex = 0;
        person.GetLocation(type, nIndex);
        switch (type) {
        case ELocationType::City:
            return IsValidRecord(m_root.GetCity(nIndex));
        case ELocationType::Gate:
            return IsValidRecord(m_root.GetGate(nIndex));
        case ELocationType::Area:
            return IsValidRecord(m_root.GetArea(nIndex));
        case ELocationType::ArmyUnit:
            return IsValidRecord(m_root.GetArmyUnit(nIndex));
        case ELocationType::None:
            break;
        }
        return false;
    }

    void CheckPersonLinks(const CPersonData& person, int nId)
    {
        for (int nSlot = 0; nSlot < CPersonData::kLikedSlots; ++nSlot) {
            for (const int nOther : {person.GetLikedPerson(nSlot), person.GetDislikedPerson(nSlot)}) {
                if (nOther == 0) continue;
                if (nOther == nId)
                    Report("person %d: relation slot %d names himself", nId, nSlot);
                else if (!IsValidPersonId(nOther))
                    Report("person %d: relation slot %d names no person (%d)", nId, nSlot, nOther);
            }
        }
        const int nPartner = person.GetPartner();
        if (nPartner != 0) {
            const CPersonData* const pPartner = m_root.FindPerson(nPartner);
            if (!IsValidRecord(pPartner))
                Report("person %d: partner %d is no person", nId, nPartner);
            else if (pPartner->GetPartner() != nId)
                Report("person %d: partner %d is not partnered back", nId, nPartner);
        }
        if (person.GetKinGroup() != 0 && !IsValidPersonId(person.GetKinGroup()))
            Report("person %d: kin group head %d is no person", nId, person.GetKinGroup());
    }

    void CheckPersonTables(const CPersonData& person, int nId)
    {
        for (int nSlot = 0; nSlot < CPersonData::kPersonalitySlots; ++nSlot) {
            const int nPersonality = person.GetPersonalityId(nSlot);
            if (nPersonality != 0 && !IsValidRecord(m_root.GetPersonality(nPersonality)))
                Report("person %d: personality %d is not in use", nId, nPersonality);
        }
        if (person.GetPostId() != 0 && !IsValidRecord(m_root.GetPost(person.GetPostId())))
            Report("person %d: post %d is not in use", nId, person.GetPostId());
        if (person.GetPolicyId() != 0 && !IsValidRecord(m_root.GetPolicy(person.GetPolicyId())))
            Report("person %d: policy %d is not in use", nId, person.GetPolicyId());
        const int nDoctrine = person.GetDoctrineIdByte();
        if (nDoctrine != 0 &&
            (nDoctrine > record_ids::kMaxDoctrine || !IsValidRecord(m_root.GetDoctrine(nDoctrine))))
            Report("person %d: doctrine %d is not in use", nId, nDoctrine);
        for (int n = 0; n < kAbilityCount; ++n) {
            if (person.GetAbility(n) > 100) Report("person %d: ability %d above 100", nId, n);
        }
    }

    void CheckServing(const CPersonData& person, int nId)
    {
        const int nDistrictId = person.GetDistrictId();
        const int nForceId = ForceOfDistrict(nDistrictId);
        if (nForceId == 0 || !IsValidRecord(m_root.GetForce(nForceId))) {
            Report("person %d: serves, but district %d is not in use by a force", nId, nDistrictId);
            return;
        }
        const CFootholdData* const pHome = ValidFoothold(person.GetHomeFootholdId());
        if (!pHome)
            Report("person %d: home foothold %d is not in use", nId, person.GetHomeFootholdId());
        else if (pHome->GetForceId() != nForceId || pHome->GetDistrictId() != nDistrictId)
            Report("person %d: home foothold %d is not of his district %d", nId, person.GetHomeFootholdId(),
                   nDistrictId);
        const CForceData* const pForce = m_root.GetForce(nForceId);
        const bool bRulesForce = pForce->GetRulerWord() == nId;
        if (person.GetStatus() == person_status::kRuler && !bRulesForce)
            Report("person %d: a ruler, but force %d is ruled by %d", nId, nForceId, pForce->GetRulerWord());
        if (person.GetStatus() != person_status::kRuler && bRulesForce)
            Report("person %d: rules force %d without the ruler status", nId, nForceId);
    }

    void CheckPersons()
    {
        for (int nPosition = 1; nPosition < 1451; ++nPosition) {
            const CPersonData* const pPerson = m_root.GetPersonAt(nPosition);
            if (!IsValidRecord(pPerson)) continue;
            const int nId = pPerson->GetPersonId();
            if (nId < 1 || nId > record_ids::kMaxPersonId) {
                Report("person record %d: person id %d out of range", nPosition, nId);
                continue;
            }
            if (m_root.FindPerson(nId) != pPerson)
                Report("person %d: the id table does not lead to record %d", nId, nPosition);
            if (pPerson->IsServing())
                CheckServing(*pPerson, nId);
            else if (pPerson->GetDistrictId() != 0)
                Report("person %d: status %d, but in district %d", nId, pPerson->GetStatus(),
                       pPerson->GetDistrictId());
            const bool bPlaced = pPerson->GetStatus() != person_status::kNotAppeared &&
                                 pPerson->GetStatus() != person_status::kOutOfPlay;
            if (bPlaced && !IsValidPlace(*pPerson))
                Report("person %d: location %d is no valid place", nId, pPerson->GetLocationCode());
            CheckPersonLinks(*pPerson, nId);
            CheckPersonTables(*pPerson, nId);
        }
    }

    void CheckForces()
    {
        for (int f = 1; f <= record_ids::kMaxForce; ++f) {
            const CForceData* const pForce = m_root.GetForce(f);
            if (!IsValidRecord(pForce)) continue;
            const CPersonData* const pRuler = m_root.FindPerson(pForce->GetRulerWord());
            if (!IsValidRecord(pRuler) || pRuler->GetStatus() != person_status::kRuler ||
                pRuler->GetForceId() != f)
                Report("force %d: ruler %d is not a ruler of the force", f, pForce->GetRulerWord());
            const int nStrategist = pForce->GetStrategist();
            if (nStrategist != 0) {
                const CPersonData* const pStrategist = m_root.FindPerson(nStrategist);
                if (!IsValidRecord(pStrategist) || pStrategist->GetForceId() != f)
                    Report("force %d: strategist %d does not serve it", f, nStrategist);
            }
            if (!IsValidRecord(m_root.GetRank(pForce->GetRankId())))
                Report("force %d: rank %d is not in use", f, pForce->GetRankId());
            if (!IsValidRecord(m_root.GetKingdom(pForce->GetKingdomId())))
                Report("force %d: kingdom %d is not in use", f, pForce->GetKingdomId());
            for (int g = 0; g < CForceData::kGroupCount; ++g) {
                for (int s = 0; s < CForceData::kGroupSlots; ++s) {
                    const int nMember = pForce->GetGroupPerson(g, s);
                    const CPersonData* const pMember = nMember != 0 ? m_root.FindPerson(nMember) : nullptr;
                    if (nMember != 0 && (!IsValidRecord(pMember) || pMember->GetForceId() != f))
                        Report("force %d: group %d member %d does not serve it", f, g, nMember);
                }
            }
            int nMainDistricts = 0;
            for (int d = 1; d <= record_ids::kMaxDistrict; ++d) {
                const CDistrictData* const pDistrict = m_root.GetDistrict(d);
                if (IsValidRecord(pDistrict) && pDistrict->GetForceId() == f && pDistrict->GetKind() == 1)
                    ++nMainDistricts;
            }
            if (nMainDistricts != 1) Report("force %d: %d main districts", f, nMainDistricts);
        }
    }

    void CheckDistricts()
    {
        for (int d = 1; d <= record_ids::kMaxDistrict; ++d) {
            const CDistrictData* const pDistrict = m_root.GetDistrict(d);
            if (!IsValidRecord(pDistrict)) continue;
            if (!IsValidRecord(m_root.GetForce(pDistrict->GetForceId())))
                Report("district %d: force %d is not in use", d, pDistrict->GetForceId());
            const CPersonData* const pHead = m_root.FindPerson(pDistrict->GetHead());
            if (!IsValidRecord(pHead) || pHead->GetDistrictId() != d)
                Report("district %d: head %d is not of the district", d, pDistrict->GetHead());
        }
    }

    // What cities and gates share: the map object, the governor, neighbours.
    void CheckFoothold(const CFootholdData& foothold, const char* pszKind, int nId, int nFootholdId)
    {
        if (foothold.GetFootholdId() != nFootholdId)
            Report("%s %d: foothold id %d, not %d", pszKind, nId, foothold.GetFootholdId(), nFootholdId);
        const int nHexId = foothold.GetHexId();
        const CAreaData* const pArea = foothold.GetArea();
        if (!IsValidRecord(pArea) || pArea->GetCentreHexId() != nHexId)
            Report("%s %d: its object's hex %d is not the centre of a valid area", pszKind, nId, nHexId);
        if (nHexId <= record_ids::kMaxHex && m_root.GetHex(nHexId)->GetObjectId() != nFootholdId)
            Report("%s %d: hex %d does not carry its object", pszKind, nId, nHexId);
        const int nGovernor = foothold.GetGovernorId();
        if (nGovernor != 0) {
            const CPersonData* const pGovernor = m_root.FindPerson(nGovernor);
            if (!IsValidRecord(pGovernor) || !pGovernor->IsServing() ||
                pGovernor->GetForceId() != foothold.GetForceId())
                Report("%s %d: governor %d does not serve its force", pszKind, nId, nGovernor);
        }
        for (int nSlot = 0; nSlot < CFootholdData::kNeighbourCount; ++nSlot) {
            const int nOther = foothold.GetNeighbour(nSlot);
            if (nOther == 0) continue;
            const CFootholdData* const pOther = ValidFoothold(nOther);
            if (!pOther || nOther == nFootholdId)
                Report("%s %d: neighbour %d is not in use", pszKind, nId, nOther);
            else if (!pOther->HasNeighbourFoothold(nFootholdId))
                Report("%s %d: neighbour %d does not link back", pszKind, nId, nOther);
        }
    }

    void CheckCities()
    {
        for (int c = 1; c <= record_ids::kMaxCity; ++c) {
            const CCityData* const pCity = m_root.GetCity(c);
            if (!IsValidRecord(pCity)) continue;
            CheckFoothold(*pCity, "city", c, c);
            if (pCity->GetDistrictId() != 0 && ForceOfDistrict(pCity->GetDistrictId()) == 0)
                Report("city %d: district %d is not in use", c, pCity->GetDistrictId());
            const CStateData* const pState = m_root.GetState(pCity->GetStateId());
            if (!IsValidRecord(pState))
                Report("city %d: state %d is not in use", c, pCity->GetStateId());
            else if (!IsValidRecord(m_root.GetRegion(pState->GetRegionId())))
                Report("state %d: region %d is not in use", pCity->GetStateId(), pState->GetRegionId());
            const CAreaData* const pArea = pCity->GetArea();
            if (IsValidRecord(pArea) && pArea->GetCityId() != c)
                Report("city %d: stands in area %d of city %d", c, pArea->GetId(), pArea->GetCityId());
            if (m_eHexOwners == EHexOwners::Set && IsValidRecord(pArea) &&
                pArea->GetForceId() != pCity->GetForceId())
                Report("city %d: held by force %d, its hexes by force %d", c, pCity->GetForceId(),
                       pArea->GetForceId());
        }
    }

    void CheckGates()
    {
        for (int g = 1; g <= record_ids::kMaxGate; ++g) {
            const CGateData* const pGate = m_root.GetGate(g);
            if (!IsValidRecord(pGate)) continue;
            CheckFoothold(*pGate, "gate", g, g + record_ids::kGateFootholdIdOffset);
        }
    }

    void CheckAreas()
    {
        for (int a = 1; a <= record_ids::kMaxArea; ++a) {
            const CAreaData* const pArea = m_root.GetArea(a);
            if (!IsValidRecord(pArea)) continue;
            if (!IsValidRecord(m_root.GetCity(pArea->GetHomeCity())))
                Report("area %d: home city %d is not in use", a, pArea->GetHomeCity());
            if (pArea->GetCityId() != pArea->GetHomeCity())
                Report("area %d: city %d is not its home city %d", a, pArea->GetCityId(),
                       pArea->GetHomeCity());
            const int nCentre = pArea->GetCentreHexId();
            if (nCentre > record_ids::kMaxHex || m_root.GetHex(nCentre)->GetAreaId() != a)
                Report("area %d: centre hex %d lies outside it", a, nCentre);
            // The rebuild of a new game takes the centre hex from an area
            // whose centre cannot be entered.
            else if (m_root.GetHex(nCentre)->GetTerrainMoveCost() == 0)
                Report("area %d: centre hex %d is impassable", a, nCentre);
            for (int nSlot = 0; nSlot < CAreaData::kNeighbourCount; ++nSlot) {
                const int nOther = pArea->GetNeighbour(nSlot);
                if (nOther == 0) continue;
                const CAreaData* const pOther = m_root.GetArea(nOther);
                bool bBack = false;
                for (int k = 0; IsValidRecord(pOther) && k < CAreaData::kNeighbourCount; ++k)
                    bBack = bBack || pOther->GetNeighbour(k) == a;
                if (!IsValidRecord(pOther) || nOther == a)
                    Report("area %d: neighbour %d is not in use", a, nOther);
                else if (!bBack)
                    Report("area %d: neighbour %d does not link back", a, nOther);
            }
        }
    }

    void CheckHexes()
    {
        int nReported = 0;
        const auto report = [&](auto... args) {
            // One broken rule tends to break thousands of hexes: keep the first few.
            if (++nReported <= 20) Report(args...);
        };
        for (int h = 0; h <= record_ids::kMaxHex; ++h) {
            const CHexData* const pHex = m_root.GetHex(h);
            if (pHex->GetTerrainId() > record_ids::kMaxTerrain)
                report("hex %d: terrain %d out of range", h, pHex->GetTerrainId());
            const int nAreaId = pHex->GetAreaId();
            const CAreaData* const pArea = m_root.GetArea(nAreaId);
            if (m_eHexOwners == EHexOwners::NotYetSet) {
                if (pHex->GetForceId() != 0)
                    report("hex %d: owned by force %d before the owners are set", h, pHex->GetForceId());
            } else if (nAreaId == 0) {
                if (pHex->GetForceId() != 0)
                    report("hex %d: outside every area, owned by force %d", h, pHex->GetForceId());
            } else if (!IsValidRecord(pArea)) {
                report("hex %d: area %d is not in use", h, nAreaId);
            } else if (pHex->GetForceId() != pArea->GetForceId()) {
                report("hex %d: owned by force %d, its area %d by force %d", h, pHex->GetForceId(), nAreaId,
                       pArea->GetForceId());
            }
            const int nObjectId = pHex->GetObjectId();
            if (nObjectId != 0) {
                const CObjectData* const pObject = m_root.GetObject(nObjectId);
                if (!IsValidRecord(pObject) || (pObject->GetHexId() != h && !IsFootholdHexOf(*pObject, *pHex)))
                    report("hex %d: object %d does not stand on it", h, nObjectId);
            }
        }
        if (nReported > 20) Report("hexes: %d more findings", nReported - 20);
    }

    void CheckItems()
    {
        for (int i = 1; i <= record_ids::kMaxItem; ++i) {
            const CItemData* const pItem = m_root.GetItem(i);
            if (IsValidRecord(pItem) && !IsValidPersonId(pItem->GetHolderPerson()))
                Report("item %d: holder %d is no person", i, pItem->GetHolderPerson());
        }
    }

    void CheckWorldState()
    {
        const CWorldData* const pWorld = m_root.GetWorldState();
        if (!pWorld) {
            Report("world: no world state");
            return;
        }
        for (const GameDate& date : {pWorld->GetStartDate(), pWorld->GetCurrentDate()}) {
            if (date.m_nMonth < 1 || date.m_nMonth > 12 || date.m_nDay < 1 ||
                date.m_nDay > kGameDaysPerMonth || date.m_nHour < 0 || date.m_nHour >= kGameHoursPerDay)
                Report("world: date %d/%d/%d %d:00 is no date", date.m_nYear, date.m_nMonth, date.m_nDay,
                       date.m_nHour);
        }
        if (IsGameDateBefore(pWorld->GetCurrentDate(), pWorld->GetStartDate()))
            Report("world: current date before the start");
        const int nPlayer = pWorld->GetPlayerForceId();
        if (nPlayer != 0 && !IsValidRecord(m_root.GetForce(nPlayer)))
            Report("world: player force %d is not in use", nPlayer);
    }

    const CGorvData& m_root;
    const EHexOwners m_eHexOwners;
    std::vector<std::string> m_problems;
};

} // namespace

std::vector<std::string> CheckWorld(const CGorvData& root, EHexOwners eHexOwners)
{
    return CChecker(root, eHexOwners).Run();
}

} // namespace demodata
