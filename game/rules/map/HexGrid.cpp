#include "game/rules/map/HexGrid.h"

#include "game/data/records/ArmyUnitData.h"
#include "game/data/records/FootholdData.h"
#include "game/data/records/MapData.h"
#include "game/data/records/PersonData.h"
#include "game/rules/forces/ForceRelations.h"
#include "game/rules/lists/RecordListSorts.h"
#include "game/data/world/GorvData.h"
#include "game/data/world/MapOverlayHooks.h"
#include "game/data/world/RelationIterators.h"
#include "game/services/input/ViewUtilities.h"

#include <cmath>
#include <cstdlib>
#include <memory>

namespace {

constexpr int kNoHex = record_ids::kNoHex;
constexpr int kMaxHex = record_ids::kMaxHex;
constexpr int kFirstSpecialForce = 46;
constexpr int kLastSpecialForce = 50;
constexpr int kForce51 = 51;
// Facilities of this kind let armies pass the hexes of their objects.
constexpr int kPassableFacilityKind = 4;
// A burning hex costs this many per cent of its remaining time on top.
constexpr int kBurningCostPercent = 250;

// (column, row) steps of the directions 0..6, by parity (0 even, 1 odd).
constexpr int kStep[2][7][2] = {
    {{0, 0}, {-1, 0}, {0, -1}, {1, 0}, {-1, 1}, {0, 1}, {1, 1}},
    {{0, 0}, {-1, -1}, {0, -1}, {1, -1}, {-1, 0}, {0, 1}, {1, 0}},
};
// The legs of a ring walk, after the walk out in direction 4.
constexpr int kRingOutDirection = 4;
constexpr int kRingLegs[6] = {2, 3, 6, 5, 4, 1};
// Facing angles of the directions 0..6 in degrees.
constexpr float kFacingDegrees[7] = {0.0f, 240.0f, 180.0f, 120.0f, 300.0f, 0.0f, 60.0f};
constexpr float kRadiansPerDegree = 0.017453292f;

bool IsMapHexId(int nHexId)
{
    return nHexId >= 0 && nHexId <= kMaxHex;
}

bool IsOnMap(int nColumn, int nRow)
{
    return nColumn >= 0 && nColumn < kMapColumns && nRow >= 0 && nRow < kMapRows;
}

// The parity of a column, also left of the map (|column| mod 2; the low
// bit gives it for negative columns as well).
int ParityOf(int nColumn)
{
    return nColumn & 1;
}

// One step of a walk in the direction, by the parity of the current column.
void Step(int& nColumn, int& nRow, int nDirection)
{
    const int(&step)[2] = kStep[ParityOf(nColumn)][nDirection];
    nColumn += step[0];
    nRow += step[1];
}

// Writes ring i around (column, row) into the buffer from pOut on; the
// count written.
int WalkRing(int* pOut, int nCentreColumn, int nCentreRow, int nRing)
{
    int nColumn = nCentreColumn;
    int nRow = nCentreRow;
    for (int n = 0; n < nRing; ++n) Step(nColumn, nRow, kRingOutDirection);
    int nCount = 0;
    for (const int nDirection : kRingLegs) {
        for (int n = 0; n < nRing; ++n) {
            Step(nColumn, nRow, nDirection);
            if (IsOnMap(nColumn, nRow)) pOut[nCount++] = nRow * kMapColumns + nColumn;
        }
    }
    return nCount;
}

// The caller's buffer of walk ids: on the stack up to kHexRangeStackIds ids,
// else one heap block for the call.
class CRangeBuffer {
public:
    explicit CRangeBuffer(int nIds)
    {
        if (nIds > kHexRangeStackIds) {
            m_pHeap = std::make_unique<int[]>(static_cast<std::size_t>(nIds));
            m_pIds = m_pHeap.get();
        }
    }
    int* Get() { return m_pIds; }

private:
    int m_stack[kHexRangeStackIds];
    std::unique_ptr<int[]> m_pHeap;
    int* m_pIds = m_stack;
};

// Appends the record of every written id, in walk order.
int AppendHexes(const int* pIds, int nCount, qlib::ptr_list<CHexData*>& list)
{
    const CGorvData* const pRoot = GetGorvData();
    if (!pRoot) return 0;
    for (int n = 0; n < nCount; ++n) {
        CHexData* const pHex = pRoot->GetHex(pIds[n]);
        if (pIds[n] <= kMaxHex && IsValidRecord(pHex)) list.AppendToSharedList(pHex);
    }
    return static_cast<int>(list.Size());
}

void AppendLineHex(int nColumn, int nRow, qlib::ptr_list<CHexData*>& list)
{
    if (CHexData* const pHex = GetGorvData()->GetHex(nRow * kMapColumns + nColumn)) list.AppendToSharedList(pHex);
}

// Clears the list, then hands every hex within nRings of the centre, in
// range order, to take(root, hex); the size of the list after. Nothing
// without a world.
template <class T, class TTake>
int CollectFromHexesInRange(const CHexData* pCentre, int nRings, qlib::ptr_list<T*>& list, TTake take)
{
    list.ClearSharedList();
    const CGorvData* const pRoot = GetGorvData();
    if (!pRoot) return 0;
    qlib::ptr_list<CHexData*> hexes;
    CollectHexesInRange(pCentre, nRings, hexes);
    for (const CHexData* const pHex : hexes) take(*pRoot, *pHex);
    return static_cast<int>(list.Size());
}

} // namespace

int GetHexRangeCapacity(int nRings)
{
    return nRings <= 0 ? 0 : 3 * nRings * (nRings + 1);
}

// --- Geometry ---

void SplitHexId(int nHexId, int& nColumn, int& nRow)
{
    nColumn = nHexId % kMapColumns;
    nRow = nHexId / kMapColumns;
}

namespace {

// A hex id's column and row.
struct SHexCell {
    int m_nColumn;
    int m_nRow;
};

SHexCell HexCellOf(int nHexId)
{
    SHexCell cell{};
    SplitHexId(nHexId, cell.m_nColumn, cell.m_nRow);
    return cell;
}

} // namespace

int GetNeighborHexId(int nHexId, int nDirection)
{
    if (!IsMapHexId(nHexId) || nDirection < 0 || nDirection > 6) return kNoHex;
    int nColumn = 0;
    int nRow = 0;
    SplitHexId(nHexId, nColumn, nRow);
    Step(nColumn, nRow, nDirection);
    return IsOnMap(nColumn, nRow) ? nRow * kMapColumns + nColumn : kNoHex;
}

CHexData* GetNeighborHex(int nHexId, int nDirection)
{
    const int nNeighbour = GetNeighborHexId(nHexId, nDirection);
    const CGorvData* const pRoot = GetGorvData();
    return nNeighbour <= kMaxHex && pRoot ? pRoot->GetHex(nNeighbour) : nullptr;
}

int GetNeighborDirection(int nHexA, int nHexB)
{
    for (int nDirection = 0; nDirection <= 6; ++nDirection) {
        if (GetNeighborHexId(nHexA, nDirection) == nHexB) return nDirection;
    }
    return 0;
}

bool IsAdjacentHex(int nHexA, int nHexB)
{
    const CGorvData* const pRoot = GetGorvData();
    if (!pRoot) return false;
    for (int nDirection = 1; nDirection <= 6; ++nDirection) {
        const int nNeighbour = GetNeighborHexId(nHexA, nDirection);
        if (nNeighbour > kMaxHex) continue;
        const CHexData* const pHex = pRoot->GetHex(nNeighbour);
        if (IsValidRecord(pHex) && pHex->GetId() == nHexB) return true;
    }
    return false;
}

int HexDistance(int nHexA, int nHexB)
{
    const auto [nColumnA, nRowA] = HexCellOf(nHexA);
    const auto [nColumnB, nRowB] = HexCellOf(nHexB);
    // Doubled vertical coordinates: an even column sits half a hex lower.
    const int nEvenA = nColumnA % 2 == 0 ? 1 : 0;
    const int nEvenB = nColumnB % 2 == 0 ? 1 : 0;
    const int nDx = std::abs(nColumnB - nColumnA);
    const int nDy = std::abs(2 * (nRowB - nRowA) + nEvenB - nEvenA);
    return nDy < nDx ? nDx : nDx + (nDy - nDx) / 2;
}

float GetDirectionYaw(int nDirection)
{
    if (nDirection < 1 || nDirection > 6) return 0.0f;
    return kFacingDegrees[nDirection] * kRadiansPerDegree;
}

float GetHeadingBetweenHexes(int nHexA, int nHexB)
{
    const IMapOverlay& overlay = GetMapOverlay();
    const vexa::SVector4 from = overlay.GetHexPositionWithHeight(nHexA);
    const vexa::SVector4 to = overlay.GetHexPositionWithHeight(nHexB);
    return GetHeadingAngle({to.x - from.x, to.y - from.y, to.z - from.z, 0.0f});
}

// --- Rings and ranges ---

int CollectRingHexIds(int* pBuffer, int nCentreHex, int nRings)
{
    if (!pBuffer || !IsMapHexId(nCentreHex) || nRings <= 0) return 0;
    int nColumn = 0;
    int nRow = 0;
    SplitHexId(nCentreHex, nColumn, nRow);
    int nCount = 0;
    for (int nRing = 1; nRing <= nRings; ++nRing) nCount += WalkRing(pBuffer + nCount, nColumn, nRow, nRing);
    return nCount;
}

int CollectOneRingHexIds(int* pBuffer, int nCentreHex, int nRing)
{
    if (!pBuffer || !IsMapHexId(nCentreHex) || nRing <= 0) return 0;
    int nColumn = 0;
    int nRow = 0;
    SplitHexId(nCentreHex, nColumn, nRow);
    return WalkRing(pBuffer, nColumn, nRow, nRing);
}

int CollectHexesInRange(const CHexData* pCentre, int nRings, qlib::ptr_list<CHexData*>& list)
{
    list.ClearSharedList();
    if (!IsValidRecord(pCentre) || nRings <= 0) return 0;
    if (nRings > kMaxHexRangeRings) nRings = kMaxHexRangeRings;
    CRangeBuffer buffer(GetHexRangeCapacity(nRings));
    const int nCount = CollectRingHexIds(buffer.Get(), pCentre->GetId(), nRings);
    return AppendHexes(buffer.Get(), nCount, list);
}

int CollectHexesInRange(int nCentreHex, int nRings, qlib::ptr_list<CHexData*>& list)
{
    const CGorvData* const pRoot = GetGorvData();
    if (!pRoot || !IsMapHexId(nCentreHex)) {
        list.ClearSharedList();
        return 0;
    }
    return CollectHexesInRange(pRoot->GetHex(nCentreHex), nRings, list);
}

int CollectHexRing(int nCentreHex, int nRing, qlib::ptr_list<CHexData*>& list)
{
    list.ClearSharedList();
    if (!IsMapHexId(nCentreHex) || nRing <= 0) return 0;
    if (nRing > kMaxHexRangeRings) nRing = kMaxHexRangeRings;
    const auto pIds = std::make_unique<int[]>(static_cast<std::size_t>(6 * nRing));
    const int nCount = CollectOneRingHexIds(pIds.get(), nCentreHex, nRing);
    return AppendHexes(pIds.get(), nCount, list);
}

bool IsHexIdInRange(int* pBuffer, int nCentreHex, int nRings, int nHexId)
{
    const int nCount = CollectRingHexIds(pBuffer, nCentreHex, nRings);
    for (int n = 0; n < nCount; ++n) {
        if (pBuffer[n] == nHexId) return true;
    }
    return false;
}

int CollectHexesOnLine(int nHexA, int nHexB, qlib::ptr_list<CHexData*>& list)
{
    if (!GetGorvData() || !IsMapHexId(nHexA) || !IsMapHexId(nHexB)) return static_cast<int>(list.Size());
    const auto [nColumnA, nRowA] = HexCellOf(nHexA);
    const auto [nColumnB, nRowB] = HexCellOf(nHexB);
    if (nColumnA == nColumnB) {
        const int nFirst = nRowA < nRowB ? nRowA : nRowB;
        const int nLast = nRowA < nRowB ? nRowB : nRowA;
        for (int nRow = nFirst; nRow <= nLast; ++nRow) AppendLineHex(nColumnA, nRow, list);
        return static_cast<int>(list.Size());
    }
    // row = m x column + c, in single precision.
    const float fRun = static_cast<float>(nColumnB - nColumnA);
    const float fSlope = static_cast<float>(nRowB - nRowA) / fRun;
    const float fOffset = static_cast<float>(nColumnB * nRowA - nRowB * nColumnA) / fRun;
    const int nFirstColumn = nColumnA < nColumnB ? nColumnA : nColumnB;
    const int nLastColumn = nColumnA < nColumnB ? nColumnB : nColumnA;
    const float fFirstRow = fSlope * static_cast<float>(nFirstColumn) + fOffset;
    int nPrevious = static_cast<int>(std::lround(fFirstRow));
    AppendLineHex(nFirstColumn, nPrevious, list);
    for (int nColumn = nFirstColumn + 1; nColumn <= nLastColumn; ++nColumn) {
        const float fRow = fSlope * static_cast<float>(nColumn) + fOffset;
        const int nRow = static_cast<int>(fRow); // truncated towards zero
        if (fSlope >= 0.0f && nRow >= nPrevious) {
            const int nFrom = nRow - nPrevious >= 2 ? nPrevious + 1 : nPrevious;
            for (int r = nFrom; r <= nRow; ++r) AppendLineHex(nColumn, r, list);
        } else if (fSlope < 0.0f && nRow <= nPrevious) {
            const int nFrom = nPrevious - nRow >= 2 ? nPrevious - 1 : nPrevious;
            for (int r = nFrom; r >= nRow; --r) AppendLineHex(nColumn, r, list);
        }
        nPrevious = nRow;
    }
    return static_cast<int>(list.Size());
}

// --- Map queries ---

bool IsHexOccupiedByArmyUnit(const CHexData* pHex)
{
    if (!IsValidRecord(pHex)) return false;
    const int nUnit = pHex->GetArmyUnitIndex();
    return nUnit >= 1 && nUnit <= record_ids::kMaxArmyUnit;
}

CArmyUnitData* GetArmyUnitOnHex(const CHexData* pHex)
{
    const CGorvData* const pRoot = GetGorvData();
    if (!pRoot) return nullptr;
    const int nUnit = IsValidRecord(pHex) ? pHex->GetArmyUnitIndex() : 0;
    return pRoot->GetArmyUnit(nUnit >= 1 && nUnit <= record_ids::kMaxArmyUnit ? nUnit : 0);
}

bool IsHexPassable(const CHexData* pHex, bool bBlockOccupied, int nForceId, bool bIgnoreFacility)
{
    if (!IsValidRecord(pHex)) return false;
    const CTerrainData* const pTerrain = pHex->GetTerrain();
    if (!IsValidRecord(pTerrain) || pTerrain->GetMoveCost() == 0) return false;
    if (bBlockOccupied && IsHexOccupiedByArmyUnit(pHex)) return false;
    const CObjectData* const pObject = pHex->GetObject();
    if (!IsValidRecord(pObject)) return true;
    if (pObject->IsGateObject()) {
        // A gate is passed through its anchor hex only; its other hexes are
        // walls.
        return pObject->GetHexId() == pHex->GetId() && !IsForceHostileTo(nForceId, pHex->GetForceId());
    }
    if (bIgnoreFacility) return true;
    const CFacilityData* const pFacility = pObject->GetFacility();
    return !IsValidRecord(pFacility) || pFacility->GetKind() == kPassableFacilityKind;
}

bool IsHexPassableForForce(const CHexData* pHex, int nForceId)
{
    if (!IsValidRecord(pHex)) return false;
    const CTerrainData* const pTerrain = pHex->GetTerrain();
    if (!IsValidRecord(pTerrain) || pTerrain->GetMoveCost() == 0) return false;
    return nForceId == 0 || !IsForceHostileTo(nForceId, pHex->GetForceId());
}

int GetHexMoveCost(const CHexData* pHex)
{
    if (!IsValidRecord(pHex)) return 0;
    const CTerrainData* const pTerrain = pHex->GetTerrain();
    if (!IsValidRecord(pTerrain)) return 0;
    const int nBurning = pHex->GetConditionTime();
    return pTerrain->GetMoveCost() + (nBurning != 0 ? nBurning * kBurningCostPercent / 100 : 0);
}

int CAreaData::CollectFreeHexes(qlib::ptr_list<CHexData*>& list) const
{
    list.ClearSharedList();
    if (!IsValidRecord(this)) return 0;
    for (CHexData* const pHex : CAreaHexIterator::RangeOf(*this)) {
        if (!IsHexPassable(pHex, true, 0, false)) continue;
        if (!pHex->IsTerrainPlaceable() || pHex->GetConditionTime() != 0) continue;
        if (IsValidRecord(pHex->GetObject()) || pHex->GetArmyUnitIndex() > 0) continue;
        list.AppendToSharedList(pHex);
    }
    return static_cast<int>(list.Size());
}

int CollectObjectsInRange(const CHexData* pCentre, int nRings, qlib::ptr_list<CObjectData*>& list)
{
    const auto take = [&list](const CGorvData& root, const CHexData& hex) {
        const int nObject = hex.GetObjectId();
        if (nObject >= 1 && nObject <= record_ids::kMaxObject) AppendUniqueRecord(root.GetObject(nObject), list);
    };
    return CollectFromHexesInRange(pCentre, nRings, list, take);
}

int CollectArmyUnitsInRange(const CHexData* pCentre, int nRings, qlib::ptr_list<CArmyUnitData*>& list)
{
    const auto take = [&list](const CGorvData& root, const CHexData& hex) {
        if (!IsHexOccupiedByArmyUnit(&hex)) return;
        CArmyUnitData* const pUnit = root.GetArmyUnit(hex.GetArmyUnitIndex());
        if (root.IsMarkedForAnnihilation(pUnit) || IsArmyUnitGarrisoned(pUnit)) return;
        list.AppendToSharedList(pUnit);
    };
    return CollectFromHexesInRange(pCentre, nRings, list, take);
}

// Around a unit no filter applies, but the unit itself is not listed (its
// hex is the centre).
int CArmyUnitData::CollectArmyUnitsInRange(int nRings, qlib::ptr_list<CArmyUnitData*>& list) const
{
    const auto take = [&list](const CGorvData& root, const CHexData& hex) {
        if (!IsHexOccupiedByArmyUnit(&hex)) return;
        CArmyUnitData* const pUnit = root.GetArmyUnit(hex.GetArmyUnitIndex());
        if (IsValidRecord(pUnit)) list.AppendToSharedList(pUnit);
    };
    const CGorvData* const pRoot = GetGorvData();
    return CollectFromHexesInRange(pRoot ? pRoot->GetHex(GetHexId()) : nullptr, nRings, list, take);
}

bool IsArmyUnitGarrisoned(const CArmyUnitData* pUnit)
{
    const CGorvData* const pRoot = GetGorvData();
    if (!pRoot || !pUnit || pRoot->IsMarkedForAnnihilation(pUnit)) return false;
    const int nForce = pUnit->GetForceId();
    if (nForce == kForce51 || (nForce >= kFirstSpecialForce && nForce <= kLastSpecialForce)) return false;
    const CFootholdData* const pHome = pUnit->FindHomeFoothold();
    if (!pHome) return false;
    // A foothold without a hex on the map keeps no unit inside, not even a
    // unit that stands nowhere either.
    const int nHomeHex = pHome->GetHexId();
    return nHomeHex <= kMaxHex && pUnit->GetHexId() == nHomeHex;
}

CFootholdData* CArmyUnitData::FindHomeFoothold() const
{
    const CGorvData* const pRoot = GetGorvData();
    if (!pRoot || !IsValidRecord(this)) return nullptr;
    const CPersonData* const pLeader = GetLeaderPerson();
    if (!IsValidRecord(pLeader)) return nullptr;
    CFootholdData* const pFoothold = pRoot->FindFoothold(pLeader->GetHomeFootholdId());
    return IsValidRecord(pFoothold) ? pFoothold : nullptr;
}

int CArmyUnitData::GetLeaderHomeHex() const
{
    const CGorvData* const pRoot = GetGorvData();
    if (!pRoot) return kNoHex;
    int nKind = 0;
    int nIndex = 0;
    GetLeaderHomeLocation(nKind, nIndex);
    const CFootholdData* pFoothold = nullptr;
    if (nKind == static_cast<int>(ELocationType::City))
        pFoothold = pRoot->GetCity(nIndex);
    else if (nKind == static_cast<int>(ELocationType::Gate))
        pFoothold = pRoot->GetGate(nIndex);
    if (!IsValidRecord(pFoothold)) return kNoHex;
    return pFoothold->GetHexId();
}
