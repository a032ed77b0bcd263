#include "game/data/world/RelationIterators.h"

#include "game/rules/orders/CmdActionRegistry.h"

#include <algorithm>

namespace {

// The walk of a world list of the root; an empty walk without a root.
template <class TRecord, class TGetList>
std::pair<ListPosition<TRecord>, ListPosition<TRecord>> WalkList(TGetList getList)
{
    CGorvData* const pRoot = GetGorvData();
    if (!pRoot) return {};
    const qlib::ptr_list<TRecord*>* const pList = getList(*pRoot);
    return {pList->begin(), pList->end()};
}

// The walk of a pool's pointer table, record 0 included; an empty walk
// without a root.
template <class TRecord> std::pair<PoolPosition<TRecord>, PoolPosition<TRecord>> WalkPool()
{
    const CGorvData* const pRoot = GetGorvData();
    if (!pRoot) return {};
    const auto& table = pRoot->GetPoolTable<TRecord>();
    return {table.data(), table.data() + table.size()};
}

} // namespace

// Hexes of an area.

namespace {

bool g_bAreaHexPoolWalk = false;

} // namespace

void CAreaHexIterator::SetPoolWalkForReference(bool bPoolWalk)
{
    g_bAreaHexPoolWalk = bPoolWalk;
}

CAreaHexIterator CAreaHexIterator::Begin(int nKey, int nFilterValue)
{
    CAreaHexIterator iterator = End(nKey, nFilterValue);
    const CGorvData* const pRoot = GetGorvData();
    // An area outside the range owns nothing: the walk is over at once.
    if (!pRoot || nKey < 1 || nKey > kMaxKey) return iterator;
    iterator.m_pHexes = pRoot->GetPoolTable<CHexData>().data();
    iterator.m_pIndex = g_bAreaHexPoolWalk ? nullptr : &pRoot->GetAreaHexIndex();
    iterator.SeekFrom(0);
    return iterator;
}

CAreaHexIterator CAreaHexIterator::End(int nKey, int nFilterValue)
{
    CAreaHexIterator iterator;
    iterator.m_nKey = nKey;
    iterator.m_nFilterValue = nFilterValue;
    return iterator;
}

void CAreaHexIterator::SeekFrom(int nFirstHex)
{
    if (!m_pIndex) {
        // The pool walk: a slot of a pool that is not built holds no record.
        for (m_nHex = nFirstHex; m_nHex != kEndPosition; ++m_nHex) {
            const CHexData* const pHex = m_pHexes[m_nHex];
            if (pHex && pHex->GetAreaId() == m_nKey) return;
        }
        return;
    }
    const CAreaHexIndex::HexList& hexes = m_pIndex->HexesOf(m_nKey);
    m_pLastEntry = hexes.data() + hexes.size();
    m_pEntry = std::lower_bound(hexes.data(), m_pLastEntry, nFirstHex);
    m_nHex = m_pEntry != m_pLastEntry ? *m_pEntry : kEndPosition;
    m_nGeneration = m_pIndex->GetGeneration();
}

// Areas.

std::pair<ListPosition<CAreaData>, ListPosition<CAreaData>> CCityAreaIterator::Walk()
{
    return WalkList<CAreaData>([](CGorvData& root) { return &root.GetAreaList(); });
}

bool CCityAreaIterator::Accepts(const CAreaData& area) const
{
    return area.GetCityId() == GetKey();
}

std::pair<ListPosition<CAreaData>, ListPosition<CAreaData>> CForceAreaIterator::Walk()
{
    return CCityAreaIterator::Walk();
}

bool CForceAreaIterator::Accepts(const CAreaData& area) const
{
    return area.GetForceId() == GetKey();
}

// Army units.

std::pair<ListPosition<CArmyUnitData>, ListPosition<CArmyUnitData>> CDistrictArmyUnitIterator::Walk()
{
    return WalkList<CArmyUnitData>([](CGorvData& root) { return &root.GetArmyUnitList(); });
}

bool CDistrictArmyUnitIterator::Accepts(const CArmyUnitData& unit) const
{
    return unit.GetLeaderDistrictId() == GetKey() && !IsMarkedForAnnihilation(&unit);
}

std::pair<ListPosition<CArmyUnitData>, ListPosition<CArmyUnitData>> CFootholdArmyUnitIterator::Walk()
{
    return CDistrictArmyUnitIterator::Walk();
}

bool CFootholdArmyUnitIterator::Accepts(const CArmyUnitData& unit) const
{
    return !IsMarkedForAnnihilation(&unit) && unit.GetHomeFootholdId() == GetKey();
}

std::pair<ListPosition<CArmyUnitData>, ListPosition<CArmyUnitData>> CForceArmyUnitIterator::Walk()
{
    return CDistrictArmyUnitIterator::Walk();
}

bool CForceArmyUnitIterator::Accepts(const CArmyUnitData& unit) const
{
    return unit.GetForceId() == GetKey() && !IsMarkedForAnnihilation(&unit);
}

// Cities and footholds.

std::pair<PoolPosition<CCityData>, PoolPosition<CCityData>> CDistrictCityIterator::Walk()
{
    return WalkPool<CCityData>();
}

bool CDistrictCityIterator::Accepts(const CCityData& city) const
{
    return city.GetDistrictId() == GetKey();
}

std::pair<PoolPosition<CCityData>, PoolPosition<CCityData>> CForceCityIterator::Walk()
{
    return WalkPool<CCityData>();
}

bool CForceCityIterator::Accepts(const CCityData& city) const
{
    return city.GetForceId() == GetKey();
}

std::pair<ListPosition<CFootholdData>, ListPosition<CFootholdData>> CDistrictFootholdIterator::Walk()
{
    return WalkList<CFootholdData>([](CGorvData& root) { return &root.GetFootholdList(); });
}

bool CDistrictFootholdIterator::Accepts(const CFootholdData& foothold) const
{
    return foothold.GetDistrictId() == GetKey();
}

std::pair<ListPosition<CFootholdData>, ListPosition<CFootholdData>> CForceFootholdIterator::Walk()
{
    return CDistrictFootholdIterator::Walk();
}

bool CForceFootholdIterator::Accepts(const CFootholdData& foothold) const
{
    return foothold.GetForceId() == GetKey();
}

// Districts.

std::pair<ListPosition<CDistrictData>, ListPosition<CDistrictData>> CForceDistrictIterator::Walk()
{
    return WalkList<CDistrictData>([](CGorvData& root) { return &root.GetDistrictList(); });
}

bool CForceDistrictIterator::Accepts(const CDistrictData& district) const
{
    return district.GetForceId() == GetKey();
}

// Persons.

namespace {

std::pair<ListPosition<CPersonData>, ListPosition<CPersonData>> WalkPersons()
{
    return WalkList<CPersonData>([](CGorvData& root) { return &root.GetPersonList(); });
}

} // namespace

std::pair<ListPosition<CPersonData>, ListPosition<CPersonData>> CDistrictPersonIterator::Walk()
{
    return WalkPersons();
}

bool CDistrictPersonIterator::Accepts(const CPersonData& person) const
{
    return person.GetDistrictId() == GetKey() && person.MatchesStatusFilter(GetFilterValue());
}

std::pair<ListPosition<CPersonData>, ListPosition<CPersonData>> CFootholdPersonIterator::Walk()
{
    return WalkPersons();
}

bool CFootholdPersonIterator::Accepts(const CPersonData& person) const
{
    return person.GetHomeFootholdId() == GetKey() && person.MatchesStatusFilter(GetFilterValue());
}

std::pair<ListPosition<CPersonData>, ListPosition<CPersonData>> CForcePersonIterator::Walk()
{
    return WalkPersons();
}

bool CForcePersonIterator::Accepts(const CPersonData& person) const
{
    return person.GetForceId() == GetKey() && person.MatchesStatusFilter(GetFilterValue());
}

// Troops and orders.

std::pair<PoolPosition<CTroopsData>, PoolPosition<CTroopsData>> CDistrictTroopsIterator::Walk()
{
    return WalkPool<CTroopsData>();
}

bool CDistrictTroopsIterator::Accepts(const CTroopsData& troops) const
{
    return troops.GetDistrictId() == GetKey();
}

std::pair<ListPosition<CArmyUnitData>, ListPosition<CArmyUnitData>> CTroopsArmyUnitIterator::Walk()
{
    return CDistrictArmyUnitIterator::Walk();
}

bool CTroopsArmyUnitIterator::Accepts(const CArmyUnitData& unit) const
{
    return unit.GetTroopsId() == GetKey() && !IsMarkedForAnnihilation(&unit);
}

std::pair<ListPosition<CCmdAction>, ListPosition<CCmdAction>> CDistrictCmdActionIterator::Walk()
{
    const CGorvData* const pRoot = GetGorvData();
    const CCmdActionRegistry* const pRegistry = pRoot ? pRoot->GetOrderRegistry() : nullptr;
    if (!pRegistry) return {};
    return {pRegistry->GetActiveList().begin(), pRegistry->GetActiveList().end()};
}

bool CDistrictCmdActionIterator::Accepts(const CCmdAction& action) const
{
    return action.GetDistrictId() == GetKey();
}

// Items.

std::pair<ListPosition<CItemData>, ListPosition<CItemData>> CPersonItemIterator::Walk()
{
    return WalkList<CItemData>([](CGorvData& root) { return &root.GetHeldItemList(); });
}

bool CPersonItemIterator::Accepts(const CItemData& item) const
{
    return item.GetHolderPerson() == GetKey();
}

// The owners' builders of their iterators.
void CAreaData::BeginHexes(CAreaHexIterator& iterator) const
{
    iterator = CAreaHexIterator::BeginAt(*this);
}

void CAreaData::EndHexes(CAreaHexIterator& iterator) const
{
    iterator = CAreaHexIterator::EndAt(*this);
}

void CCityData::BeginAreas(CCityAreaIterator& iterator) const
{
    iterator = CCityAreaIterator::BeginAt(*this);
}

void CCityData::EndAreas(CCityAreaIterator& iterator) const
{
    iterator = CCityAreaIterator::EndAt(*this);
}

void CForceData::BeginAreas(CForceAreaIterator& iterator) const
{
    iterator = CForceAreaIterator::BeginAt(*this);
}

void CForceData::EndAreas(CForceAreaIterator& iterator) const
{
    iterator = CForceAreaIterator::EndAt(*this);
}

void CForceData::BeginArmyUnits(CForceArmyUnitIterator& iterator) const
{
    iterator = CForceArmyUnitIterator::BeginAt(*this);
}

void CForceData::EndArmyUnits(CForceArmyUnitIterator& iterator) const
{
    iterator = CForceArmyUnitIterator::EndAt(*this);
}

void CForceData::BeginCities(CForceCityIterator& iterator) const
{
    iterator = CForceCityIterator::BeginAt(*this);
}

void CForceData::EndCities(CForceCityIterator& iterator) const
{
    iterator = CForceCityIterator::EndAt(*this);
}

void CForceData::BeginFootholds(CForceFootholdIterator& iterator) const
{
    iterator = CForceFootholdIterator::BeginAt(*this);
}

void CForceData::EndFootholds(CForceFootholdIterator& iterator) const
{
    iterator = CForceFootholdIterator::EndAt(*this);
}

void CForceData::BeginDistricts(CForceDistrictIterator& iterator) const
{
    iterator = CForceDistrictIterator::BeginAt(*this);
}

void CForceData::EndDistricts(CForceDistrictIterator& iterator) const
{
    iterator = CForceDistrictIterator::EndAt(*this);
}

void CForceData::BeginPersons(CForcePersonIterator& iterator, int nFilterValue) const
{
    iterator = CForcePersonIterator::BeginAt(*this, nFilterValue);
}

void CForceData::EndPersons(CForcePersonIterator& iterator, int nFilterValue) const
{
    iterator = CForcePersonIterator::EndAt(*this, nFilterValue);
}

CRelationRange<CForceCityIterator> CForceData::GetCityRange() const
{
    return CForceCityIterator::RangeOf(*this);
}

CRelationRange<CForcePersonIterator> CForceData::GetPersonRange(int nFilterValue) const
{
    return CForcePersonIterator::RangeOf(*this, nFilterValue);
}

void CDistrictData::BeginArmyUnits(CDistrictArmyUnitIterator& iterator) const
{
    iterator = CDistrictArmyUnitIterator::BeginAt(*this);
}

void CDistrictData::EndArmyUnits(CDistrictArmyUnitIterator& iterator) const
{
    iterator = CDistrictArmyUnitIterator::EndAt(*this);
}

void CDistrictData::BeginCities(CDistrictCityIterator& iterator) const
{
    iterator = CDistrictCityIterator::BeginAt(*this);
}

void CDistrictData::EndCities(CDistrictCityIterator& iterator) const
{
    iterator = CDistrictCityIterator::EndAt(*this);
}

void CDistrictData::BeginFootholds(CDistrictFootholdIterator& iterator) const
{
    iterator = CDistrictFootholdIterator::BeginAt(*this);
}

void CDistrictData::EndFootholds(CDistrictFootholdIterator& iterator) const
{
    iterator = CDistrictFootholdIterator::EndAt(*this);
}

void CDistrictData::BeginPersons(CDistrictPersonIterator& iterator, int nFilterValue) const
{
    iterator = CDistrictPersonIterator::BeginAt(*this, nFilterValue);
}

void CDistrictData::EndPersons(CDistrictPersonIterator& iterator, int nFilterValue) const
{
    iterator = CDistrictPersonIterator::EndAt(*this, nFilterValue);
}

void CDistrictData::BeginTroops(CDistrictTroopsIterator& iterator) const
{
    iterator = CDistrictTroopsIterator::BeginAt(*this);
}

void CDistrictData::EndTroops(CDistrictTroopsIterator& iterator) const
{
    iterator = CDistrictTroopsIterator::EndAt(*this);
}

void CDistrictData::BeginCmdActions(CDistrictCmdActionIterator& iterator) const
{
    iterator = CDistrictCmdActionIterator::BeginAt(*this);
}

void CDistrictData::EndCmdActions(CDistrictCmdActionIterator& iterator) const
{
    iterator = CDistrictCmdActionIterator::EndAt(*this);
}

CRelationRange<CDistrictPersonIterator> CDistrictData::GetPersonRange(int nFilterValue) const
{
    return CDistrictPersonIterator::RangeOf(*this, nFilterValue);
}

void CFootholdData::BeginArmyUnits(CFootholdArmyUnitIterator& iterator) const
{
    iterator = CFootholdArmyUnitIterator::BeginAt(*this);
}

void CFootholdData::EndArmyUnits(CFootholdArmyUnitIterator& iterator) const
{
    iterator = CFootholdArmyUnitIterator::EndAt(*this);
}

void CFootholdData::BeginPersons(CFootholdPersonIterator& iterator, int nFilterValue) const
{
    iterator = CFootholdPersonIterator::BeginAt(*this, nFilterValue);
}

void CFootholdData::EndPersons(CFootholdPersonIterator& iterator, int nFilterValue) const
{
    iterator = CFootholdPersonIterator::EndAt(*this, nFilterValue);
}

CRelationRange<CFootholdPersonIterator> CFootholdData::GetPersonRange(int nFilterValue) const
{
    return CFootholdPersonIterator::RangeOf(*this, nFilterValue);
}
