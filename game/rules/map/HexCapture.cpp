#include "game/rules/map/HexCapture.h"

#include "game/data/records/ArmyUnitData.h"
#include "game/data/records/FootholdData.h"
#include "game/data/records/MapData.h"
#include "game/data/world/GorvData.h"
#include "game/data/world/MapOverlayHooks.h"
#include "game/data/world/RelationIterators.h"
#include "game/rules/forces/ForceRelations.h"
#include "game/rules/map/HexGrid.h"
#include "game/services/environment/ShellHooks.h"

#include <algorithm>
#include <array>

namespace {

constexpr int kMaxForce = 51;
constexpr int kFirstSpecialForce = 46;

// 501 marks, bit a of word a / 32.
std::array<std::uint32_t, (record_ids::kMaxArea + 32) / 32> g_areaChangedMarks{};

bool IsMarkableArea(int nAreaId)
{
    return nAreaId >= 0 && nAreaId <= record_ids::kMaxArea;
}

bool IsFootholdTerrain(int nTerrainId)
{
    return nTerrainId >= kFirstFootholdTerrain && nTerrainId <= kLastFootholdTerrain;
}

// A taken city or gate hex: the area moves to the capturing side's city,
// the officer of that city's unit on the hex speaks, and the capture is
// recorded.
void CaptureFootholdHex(const CGorvData& root, const CHexData& hex, int nForceId, int nCityId, bool bRecord)
{
    CAreaData* const pArea = hex.GetArea();
    // The none area belongs to no city and is no capture.
    if (IsValidRecord(pArea)) {
        const CCityData* const pAreaCity = pArea->GetCity();
        const int nHolder = pAreaCity ? pAreaCity->GetForceId() : 0;
        if (nHolder != nForceId) pArea->SetCityId(std::min(nCityId, record_ids::kMaxCity));
    }
    const CCityData* const pCity = root.GetCity(nCityId);
    if (IsValidRecord(pCity)) {
        for (CArmyUnitData* const pUnit : CFootholdArmyUnitIterator::RangeOf(*pCity)) {
            if (pUnit->GetHexId() != hex.GetId()) continue;
            GetMapOverlay().SayArmyUnitLine(*pUnit, kCaptureLineKind, hex.GetAreaId(), pUnit->GetHexId());
            break;
        }
    }
    if (bRecord && IsValidRecord(pArea)) GetAreaCaptureRegister().Record(nForceId, pArea);
}

} // namespace

int ChangeFootholdOwnerWithEffect(CHexData* pHex, int nForceId, int nCityId, bool bShowEffect,
                                  bool bRecordCapture)
{
    const CGorvData* const pRoot = GetGorvData();
    // A force id beyond the forces would be stored as force 51, which holds
    // no ground: such a call changes nothing.
    if (!pRoot || !IsValidRecord(pHex) || nForceId < 0 || nForceId > kMaxForce) return 0;
    if (!IsHexPassable(pHex, false, nForceId, false) || pHex->GetForceId() == nForceId) return 0;

    const bool bFootholdCapture = nForceId >= 1 && nCityId >= 1 && nCityId <= record_ids::kMaxCity &&
                                  IsFootholdTerrain(pHex->GetTerrainId());
    if (bFootholdCapture) CaptureFootholdHex(*pRoot, *pHex, nForceId, nCityId, bRecordCapture);

    pHex->SetForceId(nForceId >= kFirstSpecialForce ? 0 : nForceId);

    IMapOverlay& overlay = GetMapOverlay();
    if (bShowEffect && IsValidRecord(pHex->GetForce())) overlay.ShowHexCapture(*pHex, nForceId, bFootholdCapture);
    if (GetTutorialStatus().m_bRunning) overlay.CountTutorialHexCapture();
    overlay.MarkTerritoryDirty();
    SetAreaChangedMark(pHex->GetAreaId());
    return 1;
}

// --- The register of captured areas ---

void CAreaCaptureRegister::Record(int nForceId, CAreaData* pArea)
{
    auto it = std::lower_bound(m_entries.begin(), m_entries.end(), nForceId,
                               [](const SEntry& entry, int nId) { return entry.m_nForceId < nId; });
    if (it == m_entries.end() || it->m_nForceId != nForceId) it = m_entries.insert(it, SEntry{nForceId, {}});
    it->m_areas.push_back(pArea);
}

const std::vector<CAreaData*>& CAreaCaptureRegister::GetAreas(int nForceId) const
{
    static const std::vector<CAreaData*> s_none;
    for (const SEntry& entry : m_entries) {
        if (entry.m_nForceId == nForceId) return entry.m_areas;
    }
    return s_none;
}

std::vector<int> CAreaCaptureRegister::GetForces() const
{
    std::vector<int> forces;
    for (const SEntry& entry : m_entries) forces.push_back(entry.m_nForceId);
    return forces;
}

bool CAreaCaptureRegister::IsEmpty() const
{
    return m_entries.empty();
}

void CAreaCaptureRegister::Clear()
{
    m_entries.clear();
}

CAreaCaptureRegister& GetAreaCaptureRegister()
{
    static CAreaCaptureRegister s_register;
    return s_register;
}

// --- Area-changed marks ---

void SetAreaChangedMark(int nAreaId)
{
    if (IsMarkableArea(nAreaId)) g_areaChangedMarks[static_cast<std::size_t>(nAreaId / 32)] |= 1u << (nAreaId % 32);
}

bool IsAreaChangedMarkSet(int nAreaId)
{
    return IsMarkableArea(nAreaId) &&
           (g_areaChangedMarks[static_cast<std::size_t>(nAreaId / 32)] & (1u << (nAreaId % 32))) != 0;
}

void ClearAreaChangedMark(int nAreaId)
{
    if (IsMarkableArea(nAreaId))
        g_areaChangedMarks[static_cast<std::size_t>(nAreaId / 32)] &= ~(1u << (nAreaId % 32));
}

void ClearAllAreaChangedMarks()
{
    g_areaChangedMarks.fill(0);
}

int GetFlankHexes(int nHexId, int nDirection, int& nFirst, int& nSecond)
{
    // Directions 120 degrees to either side of each direction 1..6.
    static constexpr std::array<std::array<int, 2>, 6> kFlanks = {{{5, 3}, {4, 6}, {1, 5}, {6, 2}, {3, 1}, {2, 4}}};
    if (nDirection < 1 || nDirection > 6) return 0;
    const auto& flank = kFlanks[static_cast<std::size_t>(nDirection - 1)];
    nFirst = GetNeighborHexId(nHexId, flank[0]);
    nSecond = GetNeighborHexId(nHexId, flank[1]);
    return 1;
}

int CollectHexesSweptByStep(const CArmyUnitData* pUnit, const CHexData* pHex, int nDirection, bool bBlockOccupied,
                            qlib::ptr_list<CHexData*>& list)
{
    list.ClearSharedList();
    const CGorvData* const pRoot = GetGorvData();
    if (!pRoot || !IsValidRecord(pUnit) || !pHex) return 0;
    // The hex first, then the flanks and the outer flanks by the tier.
    std::array<int, 5> hexes{pHex->GetId(), record_ids::kNoHex, record_ids::kNoHex, record_ids::kNoHex,
                             record_ids::kNoHex};
    const int nTier = pUnit->GetFormationTier();
    if (nTier == 0 || nTier == 1) GetFlankHexes(pHex->GetId(), nDirection, hexes[1], hexes[2]);
    if (nTier == 1) {
        int nUnused = record_ids::kNoHex;
        if (hexes[1] <= record_ids::kMaxHex) GetFlankHexes(hexes[1], nDirection, hexes[3], nUnused);
        if (hexes[2] <= record_ids::kMaxHex) GetFlankHexes(hexes[2], nDirection, nUnused, hexes[4]);
    }
    const int nForce = pUnit->GetForceId();
    for (std::size_t n = 0; n < hexes.size(); ++n) {
        if (hexes[n] < 0 || hexes[n] > record_ids::kMaxHex) continue;
        CHexData* const pSwept = pRoot->GetHex(hexes[n]);
        if (!IsForceHostileTo(nForce, pSwept->GetForceId())) continue;
        if (IsHexPassable(pSwept, n != 0 && bBlockOccupied, nForce, false)) list.AppendToSharedList(pSwept);
    }
    return static_cast<int>(list.Size());
}
