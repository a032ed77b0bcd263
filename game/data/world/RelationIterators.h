#pragma once
// Relation iterators: the world keeps no per-owner collections (a district
// holds no list of its cities, a force none of its persons), so every "all
// records of one kind that belong to this owner" is answered by walking one
// world collection, a world list or a record pool, and letting through only
// the elements of the owner. Each iterator is built for one owner id (its
// key): its begin position already stands on the first matching element and
// each increment skips to the next one, so rules, AI and screens use them in
// ordinary loops:
//
//   for (CPersonData* pPerson : CDistrictPersonIterator::RangeOf(district, 0)) ...
//
// The hexes of an area are the one exception: the world keeps an index of
// them (AreaHexIndex.h), and their iterator reads it, yielding what the walk
// of the hex pool would.
//
// Elements come in the order of the walked list or pool. An owner id outside
// its kind's range (0, the none owner, included) yields nothing. The
// iterators read the world lists without the shared list lock: they are used
// on the main thread, the only one that changes the lists.

#include "game/data/records/CmdAction.h"
#include "game/data/world/GorvData.h"

#include <cstdint>
#include <iterator>
#include <utility>

// The common base: a single-pass input iterator over the record pointers of a
// walk, with the element filter left to each relation. TPosition is a node
// iterator of a world list or a slot of a pool's pointer table. Iterators
// copy by value; two are equal when they stand at the same position.
template <class TElement, class TPosition> class CFilterdDataIterator;

template <class TRecord, class TPosition> class CFilterdDataIterator<TRecord*, TPosition> {
public:
    using iterator_category = std::input_iterator_tag;
    using value_type = TRecord*;
    using difference_type = std::int64_t;
    using pointer = void;
    using reference = TRecord*;

    virtual ~CFilterdDataIterator() = default;

    // The element at the current position; not to be taken at the end.
    TRecord* operator*() const { return *m_current; }
    bool operator==(const CFilterdDataIterator& other) const { return m_current == other.m_current; }

    int GetKey() const { return m_nKey; }
    int GetFilterValue() const { return m_nFilterValue; }
    bool IsAtEnd() const { return m_current == m_end; }

protected:
    CFilterdDataIterator() = default;
    CFilterdDataIterator(const CFilterdDataIterator&) = default;
    CFilterdDataIterator& operator=(const CFilterdDataIterator&) = default;

    // The element filter: the element belongs to the owner of the key.
    virtual bool Accepts(const TRecord& element) const = 0;

    // Begin: stands on the first accepted element of [first, last), or at
    // last.
    void StartAt(TPosition first, TPosition last, int nKey, int nFilterValue)
    {
        m_current = first;
        m_end = last;
        m_nKey = nKey;
        m_nFilterValue = nFilterValue;
        SkipRejected();
    }
    // End: stands at last.
    void PlaceAtEnd(TPosition last, int nKey, int nFilterValue)
    {
        m_current = last;
        m_end = last;
        m_nKey = nKey;
        m_nFilterValue = nFilterValue;
    }
    void Step()
    {
        ++m_current;
        SkipRejected();
    }

private:
    // A slot of a pool that is not built holds no record; it is passed over.
    void SkipRejected()
    {
        for (; m_current != m_end; ++m_current) {
            const TRecord* const pElement = *m_current;
            if (pElement && Accepts(*pElement)) return;
        }
    }

    TPosition m_current{};
    TPosition m_end{};
    std::int32_t m_nKey = 0;
    std::int32_t m_nFilterValue = 0;
};

// A begin and an end iterator of one owner, for range loops.
template <class TIterator> class CRelationRange {
public:
    CRelationRange(TIterator first, TIterator last) : m_first(std::move(first)), m_last(std::move(last)) {}
    TIterator begin() const { return m_first; }
    TIterator end() const { return m_last; }

private:
    TIterator m_first;
    TIterator m_last;
};

// What every relation iterator shares: the begin and end builders by key or
// by owner record, and the increment. A relation TSelf gives
//   static constexpr int kMaxKey;                 the owner ids 1..kMaxKey
//   static std::pair<TPosition, TPosition> Walk(); the walked collection
//   static int KeyOf(const TOwner&);              the owner's id
//   bool Accepts(const TRecord&) const override;  the element filter
// The filter value matters to the person iterators only.
template <class TSelf, class TRecord, class TPosition>
class CRelationIterator : public CFilterdDataIterator<TRecord*, TPosition> {
public:
    static TSelf Begin(int nKey, int nFilterValue = 0)
    {
        const auto [first, last] = TSelf::Walk();
        TSelf iterator;
        // An owner outside the range owns nothing: the walk is over at once.
        if (nKey >= 1 && nKey <= TSelf::kMaxKey)
            iterator.StartAt(first, last, nKey, nFilterValue);
        else
            iterator.PlaceAtEnd(last, nKey, nFilterValue);
        return iterator;
    }
    static TSelf End(int nKey, int nFilterValue = 0)
    {
        TSelf iterator;
        iterator.PlaceAtEnd(TSelf::Walk().second, nKey, nFilterValue);
        return iterator;
    }
    template <class TOwner> static TSelf BeginAt(const TOwner& owner, int nFilterValue = 0)
    {
        return Begin(TSelf::KeyOf(owner), nFilterValue);
    }
    template <class TOwner> static TSelf EndAt(const TOwner& owner, int nFilterValue = 0)
    {
        return End(TSelf::KeyOf(owner), nFilterValue);
    }
    template <class TOwner> static CRelationRange<TSelf> RangeOf(const TOwner& owner, int nFilterValue = 0)
    {
        return {BeginAt(owner, nFilterValue), EndAt(owner, nFilterValue)};
    }
    static CRelationRange<TSelf> RangeOfKey(int nKey, int nFilterValue = 0)
    {
        return {Begin(nKey, nFilterValue), End(nKey, nFilterValue)};
    }

    TSelf& operator++()
    {
        this->Step();
        return static_cast<TSelf&>(*this);
    }
    TSelf operator++(int)
    {
        TSelf old = static_cast<TSelf&>(*this);
        this->Step();
        return old;
    }
};

// Positions of the two kinds of walk.
template <class TRecord> using ListPosition = typename qlib::ptr_list<TRecord*>::iterator;
template <class TRecord> using PoolPosition = TRecord* const*;

// Ranges of owner ids.
namespace relation_keys {
inline constexpr int kMaxArea = record_ids::kMaxArea;
inline constexpr int kMaxCity = record_ids::kMaxCity;
inline constexpr int kMaxForce = record_ids::kMaxForce;
inline constexpr int kMaxDistrict = record_ids::kMaxDistrict;
inline constexpr int kMaxFoothold = record_ids::kMaxFootholdId;
inline constexpr int kMaxPerson = record_ids::kMaxPersonId;
} // namespace relation_keys

// The hexes of an area, in ascending hex ids: the hexes a walk of the whole
// hex pool (hex 0 to 48399) would let through, in the same order, read from
// the world's area-hex index (AreaHexIndex.h) instead. Its interface is the
// relation iterators' own. A hex whose area changes during a walk counts as
// it would in the pool walk: each step goes on to the next hex id above the
// current one that is of the area at that moment (the iterator finds its
// place again by hex id when the index has changed since its last step).
class CAreaHexIterator {
public:
    using iterator_category = std::input_iterator_tag;
    using value_type = CHexData*;
    using difference_type = std::int64_t;
    using pointer = void;
    using reference = CHexData*;

    static constexpr int kMaxKey = relation_keys::kMaxArea;

    static CAreaHexIterator Begin(int nKey, int nFilterValue = 0);
    static CAreaHexIterator End(int nKey, int nFilterValue = 0);
    static CAreaHexIterator BeginAt(const CAreaData& area, int nFilterValue = 0)
    {
        return Begin(KeyOf(area), nFilterValue);
    }
    static CAreaHexIterator EndAt(const CAreaData& area, int nFilterValue = 0)
    {
        return End(KeyOf(area), nFilterValue);
    }
    static CRelationRange<CAreaHexIterator> RangeOf(const CAreaData& area, int nFilterValue = 0)
    {
        return {BeginAt(area, nFilterValue), EndAt(area, nFilterValue)};
    }
    static CRelationRange<CAreaHexIterator> RangeOfKey(int nKey, int nFilterValue = 0)
    {
        return {Begin(nKey, nFilterValue), End(nKey, nFilterValue)};
    }
    static int KeyOf(const CAreaData& area) { return area.GetId(); }

    // The hex at the current position; not to be taken at the end.
    CHexData* operator*() const { return m_pHexes[m_nHex]; }
    // Equal when both stand on the same hex, or both at the end.
    bool operator==(const CAreaHexIterator& other) const { return m_nHex == other.m_nHex; }
    CAreaHexIterator& operator++()
    {
        Step();
        return *this;
    }
    CAreaHexIterator operator++(int)
    {
        CAreaHexIterator old = *this;
        Step();
        return old;
    }

    int GetKey() const { return m_nKey; }
    int GetFilterValue() const { return m_nFilterValue; }
    bool IsAtEnd() const { return m_nHex == kEndPosition; }

    // For tests and benchmarks only: while set, the walks of every iterator
    // begun afterwards test each hex of the pool instead of reading the
    // index; the reference the index is checked and measured against.
    static void SetPoolWalkForReference(bool bPoolWalk);
    // The pool walk for the life of the scope.
    class CPoolWalkScope {
    public:
        CPoolWalkScope() { SetPoolWalkForReference(true); }
        ~CPoolWalkScope() { SetPoolWalkForReference(false); }
        CPoolWalkScope(const CPoolWalkScope&) = delete;
        CPoolWalkScope& operator=(const CPoolWalkScope&) = delete;
    };

private:
    // The position after the last hex.
    static constexpr int kEndPosition = record_ids::kMaxHex + 1;

    // The next hex: the next entry of the area's list while the index is as
    // the last step left it, else a search from the hex after this one.
    void Step()
    {
        if (m_pIndex && m_nHex != kEndPosition && m_pIndex->GetGeneration() == m_nGeneration) {
            ++m_pEntry;
            m_nHex = m_pEntry != m_pLastEntry ? *m_pEntry : kEndPosition;
            return;
        }
        if (m_nHex != kEndPosition) SeekFrom(m_nHex + 1);
    }
    // Stands on the first hex of the area from nFirstHex on, or at the end.
    void SeekFrom(int nFirstHex);

    const CAreaHexIndex* m_pIndex = nullptr; // null: the pool walk
    CHexData* const* m_pHexes = nullptr;     // the hex pool's pointer table
    int m_nHex = kEndPosition;
    // The current entry of the area's list and the end of that list, good
    // while the index is at m_nGeneration (a change may move the list, so
    // they are not read once it has changed).
    const std::uint16_t* m_pEntry = nullptr;
    const std::uint16_t* m_pLastEntry = nullptr;
    std::uint32_t m_nGeneration = 0;
    std::int32_t m_nKey = 0;
    std::int32_t m_nFilterValue = 0;
};

// The areas a city holds now (their current city), in area-list order.
class CCityAreaIterator final
    : public CRelationIterator<CCityAreaIterator, CAreaData, ListPosition<CAreaData>> {
public:
    static constexpr int kMaxKey = relation_keys::kMaxCity;
    static std::pair<ListPosition<CAreaData>, ListPosition<CAreaData>> Walk();
    static int KeyOf(const CCityData& city) { return city.GetId(); }

private:
    bool Accepts(const CAreaData& area) const override;
};

// The areas whose centre hex a force owns, in area-list order.
class CForceAreaIterator final
    : public CRelationIterator<CForceAreaIterator, CAreaData, ListPosition<CAreaData>> {
public:
    static constexpr int kMaxKey = relation_keys::kMaxForce;
    static std::pair<ListPosition<CAreaData>, ListPosition<CAreaData>> Walk();
    static int KeyOf(const CForceData& force) { return force.GetId(); }

private:
    bool Accepts(const CAreaData& area) const override;
};

// The army units whose leader serves in a district, in army-unit-list order;
// units marked for annihilation are passed over here and in the two below.
class CDistrictArmyUnitIterator final
    : public CRelationIterator<CDistrictArmyUnitIterator, CArmyUnitData, ListPosition<CArmyUnitData>> {
public:
    static constexpr int kMaxKey = relation_keys::kMaxDistrict;
    static std::pair<ListPosition<CArmyUnitData>, ListPosition<CArmyUnitData>> Walk();
    static int KeyOf(const CDistrictData& district) { return district.GetId(); }

private:
    bool Accepts(const CArmyUnitData& unit) const override;
};

// The army units whose leader's home is a foothold.
class CFootholdArmyUnitIterator final
    : public CRelationIterator<CFootholdArmyUnitIterator, CArmyUnitData, ListPosition<CArmyUnitData>> {
public:
    static constexpr int kMaxKey = relation_keys::kMaxFoothold;
    static std::pair<ListPosition<CArmyUnitData>, ListPosition<CArmyUnitData>> Walk();
    static int KeyOf(const CFootholdData& foothold) { return foothold.GetFootholdId(); }

private:
    bool Accepts(const CArmyUnitData& unit) const override;
};

// The army units of a force (through their leader's district).
class CForceArmyUnitIterator final
    : public CRelationIterator<CForceArmyUnitIterator, CArmyUnitData, ListPosition<CArmyUnitData>> {
public:
    static constexpr int kMaxKey = relation_keys::kMaxForce;
    static std::pair<ListPosition<CArmyUnitData>, ListPosition<CArmyUnitData>> Walk();
    static int KeyOf(const CForceData& force) { return force.GetId(); }

private:
    bool Accepts(const CArmyUnitData& unit) const override;
};

// The cities of a district: the city pool, city 0 to 51.
class CDistrictCityIterator final
    : public CRelationIterator<CDistrictCityIterator, CCityData, PoolPosition<CCityData>> {
public:
    static constexpr int kMaxKey = relation_keys::kMaxDistrict;
    static std::pair<PoolPosition<CCityData>, PoolPosition<CCityData>> Walk();
    static int KeyOf(const CDistrictData& district) { return district.GetId(); }

private:
    bool Accepts(const CCityData& city) const override;
};

// The cities of a force: the city pool, city 0 to 51.
class CForceCityIterator final
    : public CRelationIterator<CForceCityIterator, CCityData, PoolPosition<CCityData>> {
public:
    static constexpr int kMaxKey = relation_keys::kMaxForce;
    static std::pair<PoolPosition<CCityData>, PoolPosition<CCityData>> Walk();
    static int KeyOf(const CForceData& force) { return force.GetId(); }

private:
    bool Accepts(const CCityData& city) const override;
};

// The footholds of a district, in foothold-list order; a gate counts by its
// derived district (its city's, when that city is of the gate's force).
class CDistrictFootholdIterator final
    : public CRelationIterator<CDistrictFootholdIterator, CFootholdData, ListPosition<CFootholdData>> {
public:
    static constexpr int kMaxKey = relation_keys::kMaxDistrict;
    static std::pair<ListPosition<CFootholdData>, ListPosition<CFootholdData>> Walk();
    static int KeyOf(const CDistrictData& district) { return district.GetId(); }

private:
    bool Accepts(const CFootholdData& foothold) const override;
};

// The footholds a force holds, in foothold-list order.
class CForceFootholdIterator final
    : public CRelationIterator<CForceFootholdIterator, CFootholdData, ListPosition<CFootholdData>> {
public:
    static constexpr int kMaxKey = relation_keys::kMaxForce;
    static std::pair<ListPosition<CFootholdData>, ListPosition<CFootholdData>> Walk();
    static int KeyOf(const CForceData& force) { return force.GetId(); }

private:
    bool Accepts(const CFootholdData& foothold) const override;
};

// The districts of a force, in district-list order.
class CForceDistrictIterator final
    : public CRelationIterator<CForceDistrictIterator, CDistrictData, ListPosition<CDistrictData>> {
public:
    static constexpr int kMaxKey = relation_keys::kMaxForce;
    static std::pair<ListPosition<CDistrictData>, ListPosition<CDistrictData>> Walk();
    static int KeyOf(const CForceData& force) { return force.GetId(); }

private:
    bool Accepts(const CDistrictData& district) const override;
};

// The persons of an owner in person-list order, of the statuses the filter
// value lets through (CPersonData::MatchesStatusFilter): 0 serving, 1
// captive, 2 status 5, 3 status 8, 4 everyone, any other value no one.
class CDistrictPersonIterator final
    : public CRelationIterator<CDistrictPersonIterator, CPersonData, ListPosition<CPersonData>> {
public:
    static constexpr int kMaxKey = relation_keys::kMaxDistrict;
    static std::pair<ListPosition<CPersonData>, ListPosition<CPersonData>> Walk();
    static int KeyOf(const CDistrictData& district) { return district.GetId(); }

private:
    bool Accepts(const CPersonData& person) const override;
};

// By the person's home foothold.
class CFootholdPersonIterator final
    : public CRelationIterator<CFootholdPersonIterator, CPersonData, ListPosition<CPersonData>> {
public:
    static constexpr int kMaxKey = relation_keys::kMaxFoothold;
    static std::pair<ListPosition<CPersonData>, ListPosition<CPersonData>> Walk();
    static int KeyOf(const CFootholdData& foothold) { return foothold.GetFootholdId(); }

private:
    bool Accepts(const CPersonData& person) const override;
};

// By the force of the person's district.
class CForcePersonIterator final
    : public CRelationIterator<CForcePersonIterator, CPersonData, ListPosition<CPersonData>> {
public:
    static constexpr int kMaxKey = relation_keys::kMaxForce;
    static std::pair<ListPosition<CPersonData>, ListPosition<CPersonData>> Walk();
    static int KeyOf(const CForceData& force) { return force.GetId(); }

private:
    bool Accepts(const CPersonData& person) const override;
};

// The troops of a district: the troops pool, troops 0 to 500.
class CDistrictTroopsIterator final
    : public CRelationIterator<CDistrictTroopsIterator, CTroopsData, PoolPosition<CTroopsData>> {
public:
    static constexpr int kMaxKey = relation_keys::kMaxDistrict;
    static std::pair<PoolPosition<CTroopsData>, PoolPosition<CTroopsData>> Walk();
    static int KeyOf(const CDistrictData& district) { return district.GetId(); }

private:
    bool Accepts(const CTroopsData& troops) const override;
};

// The army units of a troops record, in army-unit list order, leaving out
// those marked for annihilation.
class CTroopsArmyUnitIterator final
    : public CRelationIterator<CTroopsArmyUnitIterator, CArmyUnitData, ListPosition<CArmyUnitData>> {
public:
    static constexpr int kMaxKey = record_ids::kMaxTroops;
    static std::pair<ListPosition<CArmyUnitData>, ListPosition<CArmyUnitData>> Walk();
    static int KeyOf(const CTroopsData& troops) { return troops.GetId(); }

private:
    bool Accepts(const CArmyUnitData& unit) const override;
};

// The running orders of a district, in the order book's active-list order.
class CDistrictCmdActionIterator final
    : public CRelationIterator<CDistrictCmdActionIterator, CCmdAction, ListPosition<CCmdAction>> {
public:
    static constexpr int kMaxKey = relation_keys::kMaxDistrict;
    static std::pair<ListPosition<CCmdAction>, ListPosition<CCmdAction>> Walk();
    static int KeyOf(const CDistrictData& district) { return district.GetId(); }

private:
    bool Accepts(const CCmdAction& action) const override;
};

// The items a person holds, in held-item-list order (keyed by person id).
class CPersonItemIterator final
    : public CRelationIterator<CPersonItemIterator, CItemData, ListPosition<CItemData>> {
public:
    static constexpr int kMaxKey = relation_keys::kMaxPerson;
    static std::pair<ListPosition<CItemData>, ListPosition<CItemData>> Walk();
    static int KeyOf(const CPersonData& person) { return person.GetPersonId(); }

private:
    bool Accepts(const CItemData& item) const override;
};

// Counts what an iterator range yields.
template <class TIterator> int CountRange(const CRelationRange<TIterator>& range)
{
    int nCount = 0;
    for (auto it = range.begin(); it != range.end(); ++it) ++nCount;
    return nCount;
}

// Empties the list and appends what the range yields, in walk order; the
// list size.
template <class TIterator, class TRecord>
int CollectRange(const CRelationRange<TIterator>& range, qlib::ptr_list<TRecord*>& list)
{
    list.ClearSharedList();
    for (TRecord* const pElement : range) list.AppendToSharedList(pElement);
    return static_cast<int>(list.Size());
}
