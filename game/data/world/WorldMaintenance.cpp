#include "game/data/world/WorldMaintenance.h"

#include "game/data/world/GorvData.h"
#include "game/data/world/RelationIterators.h"
#include "game/data/world/WorldHooks.h"
#include "game/rules/forces/ForceServices.h"

#include <algorithm>
#include <span>

namespace {

// The hexes of the area that the given force holds.
int CountAreaHexesOfForce(int nAreaId, int nForceId)
{
    int nCount = 0;
    for (const CHexData* const pHex : CAreaHexIterator::RangeOfKey(nAreaId)) {
        if (pHex->GetForceId() == nForceId) ++nCount;
    }
    return nCount;
}

} // namespace

// --- The player's force ---

void CWorldData::SetPlayerFromPerson(const CPersonData* pPerson)
{
    if (!pPerson) return;
    SetPlayerForceId(std::clamp(pPerson->GetForceId(), 0, record_ids::kMaxForce));
    const CForceData* const pForce = pPerson->GetForce();
    SetAssignedSlotCountFromRank(this, pForce, IsValidRecord(pForce) ? pForce->GetRankId() : 0);
}

// --- Turn steps ---

int AdvanceGemLevels()
{
    const CGorvData* const pRoot = GetGorvData();
    if (!pRoot) return 1;
    for (int nId = 1; nId <= record_ids::kMaxGem; ++nId) {
        CGemData* const pGem = pRoot->GetGem(nId);
        if (!IsValidRecord(pGem)) continue;
        for (int nSlot = 0; nSlot < CGemData::kSlotCount; ++nSlot) pGem->RaiseSlotLevel(nSlot);
    }
    return 1;
}

int RefreshAreaHoldings()
{
    const CGorvData* const pRoot = GetGorvData();
    if (!pRoot) return 1;
    for (int nId = 1; nId <= record_ids::kMaxArea; ++nId) {
        CAreaData* const pArea = pRoot->GetArea(nId);
        if (!IsValidRecord(pArea)) continue;
        const int nForceId = pArea->GetForceId();
        pArea->SetWordB(CountAreaHexesOfForce(nId, nForceId));
        pArea->SetOwner(std::clamp(nForceId, 0, record_ids::kMaxForce));
    }
    const std::span<std::uint16_t> table = GetWorldPresentation().GetAreaHoldingTable();
    for (int nId = 1; nId <= record_ids::kMaxArea && static_cast<std::size_t>(nId) < table.size(); ++nId) {
        const CAreaData* const pArea = pRoot->GetArea(nId);
        if (IsValidRecord(pArea))
            table[static_cast<std::size_t>(nId)] = static_cast<std::uint16_t>(pArea->GetWordB());
    }
    return 1;
}

// --- Record links ---

void CRecordLinkMap::Register(IGameData* pRecord, IGameData** ppBackReference)
{
    if (!pRecord || !ppBackReference) return;
    m_links[pRecord] = ppBackReference;
}

bool CRecordLinkMap::Unregister(const IGameData* pRecord)
{
    const auto it = m_links.find(pRecord);
    if (it == m_links.end()) return false;
    *it->second = nullptr;
    m_links.erase(it);
    return true;
}

bool CRecordLinkMap::IsLinked(const IGameData* pRecord) const
{
    return m_links.contains(pRecord);
}

void CRecordLinkMap::Reset()
{
    for (const auto& [pRecord, ppBackReference] : m_links) *ppBackReference = nullptr;
    m_links.clear();
}

void UnregisterRecordLink(const IGameData* pRecord)
{
    CGorvData* const pRoot = GetGorvData();
    if (pRecord && pRoot) pRoot->GetRecordLinkMap().Unregister(pRecord);
}

void CallRecordClear(IGameData* pRecord)
{
    if (pRecord) pRecord->Clear();
}

void CallRecordAfterLoad(IGameData* pRecord)
{
    if (pRecord) pRecord->AfterLoad();
}
