#include "game/data/world/WorldMaintenance.h"

#include "game/app/states/GameStateManager.h"
#include "game/data/world/GorvData.h"
#include "game/map/GameSoundPlayer.h"
#include "game/rules/forces/ForceServices.h"
#include "game/screens/eventview/EventMessageRecorder.h"
#include "game/screens/info/InfoDialogs.h"

#include <algorithm>

namespace {

constexpr int kMainMusicTrack = 1;
constexpr int kMainMusicFadeMs = 1000;
const char* const kMainGameStateName = "CGameState";

// pending: CAreaHexIterator. The hexes of an area are the hexes of the hex
// pool whose area id is the area's id (areas 1..500 only); this walk counts
// those the given force holds.
int CountAreaHexesOfForce(const CGorvData& root, int nAreaId, int nForceId)
{
    if (nAreaId < 1 || nAreaId > record_ids::kMaxArea) return 0;
    int nCount = 0;
    for (int nHex = 0; nHex <= record_ids::kMaxHex; ++nHex) {
        const CHexData* const pHex = root.GetHex(nHex);
        if (pHex && pHex->GetAreaId() == nAreaId && pHex->GetForceId() == nForceId) ++nCount;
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
        pArea->SetWordB(CountAreaHexesOfForce(*pRoot, nId, nForceId));
        pArea->SetOwner(std::clamp(nForceId, 0, record_ids::kMaxForce));
    }
    AreaHoldingArray& table = AreaHoldingTable();
    for (int nId = 1; nId <= record_ids::kMaxArea; ++nId) {
        const CAreaData* const pArea = pRoot->GetArea(nId);
        if (IsValidRecord(pArea)) table[static_cast<std::size_t>(nId)] = static_cast<std::uint16_t>(pArea->GetWordB());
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

CRecordLinkMap& GetRecordLinkMap()
{
    static CRecordLinkMap s_map;
    return s_map;
}

void ResetRecordLinkMap()
{
    GetRecordLinkMap().Reset();
}

void UnregisterRecordLink(const IGameData* pRecord)
{
    if (pRecord) GetRecordLinkMap().Unregister(pRecord);
}

// --- Screens ---

void ReturnToStrategyMap()
{
    CloseLayoutStack();
    if (CEventMessageRecorder* const pRecorder = GetEventMessageRecorder()) {
        pRecorder->ClearRecordedLines();
        ClearEventMessageRecorder();
    }
    if (CGameState* const pState = GetGameStateManager().find(kMainGameStateName)) pState->SetReturnFlag(1);
    PlayBgm(GetGameSoundPlayer(), kMainMusicTrack, 0, kMainMusicFadeMs, true);
}

void CallRecordClear(IGameData* pRecord)
{
    if (pRecord) pRecord->Clear();
}

void CallRecordAfterLoad(IGameData* pRecord)
{
    if (pRecord) pRecord->AfterLoad();
}
