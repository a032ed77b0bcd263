#include "game/rules/map/MapRules.h"

#include "game/data/records/ArmyUnitData.h"
#include "game/data/records/FootholdData.h"
#include "game/data/records/ForceData.h"
#include "game/data/records/MapData.h"
#include "game/data/records/PersonData.h"
#include "game/data/records/TroopsData.h"
#include "game/data/world/GorvData.h"
#include "game/services/data/DataFiles.h"
#include "host/ByteOrder.h"

#include <utility>
#include <vector>

namespace {
IMapRuleObserver* g_pObserver = nullptr;
const CTroopsData* g_pTroopsBeingDissolved = nullptr;

} // namespace

SFootholdCaps ComputeFootholdCaps(const CFootholdData* pFoothold)
{
    SFootholdCaps caps;
    if (!IsValidRecord(pFoothold)) return caps;
    if (pFoothold->GetDataType() != DataTypeCode::City || pFoothold->GetFootholdId() > record_ids::kMaxCity) {
        caps.m_nSoldiers = kGateSoldierCap;
        caps.m_nDurability = pFoothold->GetMaxDurability();
        return caps;
    }
    const int nSize = static_cast<const CCityData*>(pFoothold)->GetCitySize();
    caps.m_nGold = kCityGoldCapPerSize * nSize;
    caps.m_nFood = kCityGoldCapPerSize * nSize;
    caps.m_nSoldiers = kCitySoldierCapBase + kCitySoldierCapPerSize * nSize;
    caps.m_nDurability = kCityDurabilityBase + (nSize - 1) * kCityDurabilityPerSize;
    return caps;
}

bool IsForceFriendlyTo(const CForceData* pForce, const CForceData* pOther)
{
    return IsValidRecord(pForce) && pForce == pOther;
}

int CollectHexesInRange(int nCentreHex, int nRings, qlib::ptr_list<CHexData*>& list)
{
    list.ClearSharedList();
    CGorvData* const pRoot = GetGorvData();
    if (!pRoot || nCentreHex < 0 || nCentreHex > record_ids::kMaxHex || nRings <= 0) return 0;
    // Rings grow by the six neighbours of each hex of the last ring; the
    // neighbours of a hex depend on its column's parity.
    static constexpr int kEven[6][2] = {{0, -1}, {1, 0}, {1, 1}, {0, 1}, {-1, 1}, {-1, 0}};
    static constexpr int kOdd[6][2] = {{0, -1}, {1, -1}, {1, 0}, {0, 1}, {-1, 0}, {-1, -1}};
    std::vector<bool> seen(static_cast<std::size_t>(record_ids::kMaxHex) + 1, false);
    seen[static_cast<std::size_t>(nCentreHex)] = true;
    std::vector<int> ring{nCentreHex};
    for (int nRing = 0; nRing < nRings; ++nRing) {
        std::vector<int> next;
        for (const int nHex : ring) {
            const int nColumn = nHex % kMapColumns;
            const int nRow = nHex / kMapColumns;
            const auto& offsets = nColumn % 2 == 0 ? kEven : kOdd;
            for (const auto& offset : offsets) {
                const int nX = nColumn + offset[0];
                const int nY = nRow + offset[1];
                if (nX < 0 || nX >= kMapColumns || nY < 0 || nY >= kMapRows) continue;
                const int nId = nY * kMapColumns + nX;
                if (seen[static_cast<std::size_t>(nId)]) continue;
                seen[static_cast<std::size_t>(nId)] = true;
                next.push_back(nId);
                list.AppendToSharedList(pRoot->GetHex(nId));
            }
        }
        ring = std::move(next);
    }
    return static_cast<int>(list.Size());
}

void BuildRouteBetweenFootholds(const CHexData*, const CHexData*, bool, qlib::ptr_list<CHexData*>&, int)
{
}

int GetArmyUnitForceId(const CArmyUnitData* pUnit)
{
    return pUnit ? pUnit->GetForceId() : 0;
}

void ComputeTurnValuePairRule(const CFootholdData*, int, bool, int (&pair)[2])
{
    pair[0] = 0;
    pair[1] = 0;
}

SMonthlyAmounts RunMonthlyRule(CFootholdData*, int, bool, bool, bool)
{
    return {};
}

int ComputeGain1(const CAreaData*, int, int)
{
    return 0;
}

int ComputeGain2(const CAreaData*, int)
{
    return 0;
}

int EvaluateCityPost(const CAreaData*, int&)
{
    return 0;
}

bool IsHexInArea(const CHexData* pHex)
{
    return pHex && pHex->GetAreaId() != 0;
}

bool IsArmyUnitFlagged(const CArmyUnitData* pUnit)
{
    return pUnit && pUnit->IsFlagBit0Set();
}

int ComputeDamageLevel(const CFootholdData* pFoothold)
{
    if (!IsValidRecord(pFoothold)) return 0;
    const int nCap = pFoothold->GetDurabilityCap();
    if (nCap <= 0) return 0;
    const int nPercent = (pFoothold->GetObjectParam() * 100 + nCap - 1) / nCap;
    if (nPercent > 100 || nPercent < 0) return 0;
    if (nPercent > 75) return 0;
    if (nPercent > 50) return 1;
    if (nPercent > 25) return 2;
    return 3;
}

IMapRuleObserver* SetMapRuleObserver(IMapRuleObserver* pObserver)
{
    return std::exchange(g_pObserver, pObserver);
}

void CheckAreaCountAchievement()
{
    if (g_pObserver) g_pObserver->OnAreaCountCheck();
}

bool CanArmyUnitAct(const CArmyUnitData* pUnit)
{
    CGorvData* const pRoot = GetGorvData();
    if (!pRoot || !pUnit || pRoot->IsMarkedForAnnihilation(pUnit)) return false;
    if (pUnit->BelongsToForce51() || pUnit->BelongsToSpecialForce()) return false;
    if (!IsValidRecord(pUnit->GetLeaderPerson())) return false;
    const CFootholdData* const pHome = pUnit->GetHomeFoothold();
    if (!IsValidRecord(pHome)) return false;
    const int nHomeHex = pHome->GetHexId();
    return nHomeHex <= record_ids::kMaxHex && pUnit->GetHexId() == nHomeHex;
}

bool DissolveTroops(CTroopsData* pTroops)
{
    CGorvData* const pRoot = GetGorvData();
    if (!pRoot || !pTroops || pTroops->GetId() == 0 || pTroops == g_pTroopsBeingDissolved) return false;
    const CTroopsData* const pOuter = g_pTroopsBeingDissolved;
    g_pTroopsBeingDissolved = pTroops;
    const int nTroopsId = pTroops->GetId();
    for (CArmyUnitData* const pUnit : pRoot->GetArmyUnitList()) {
        if (pUnit && pUnit->GetTroopsId() == nTroopsId) pUnit->SetTroopsId(0);
    }
    pTroops->Reset();
    g_pTroopsBeingDissolved = pOuter;
    if (g_pObserver) g_pObserver->OnTroopsDissolved(nTroopsId);
    return true;
}

void EvaluateArmyUnitMovement()
{
    if (g_pObserver) g_pObserver->OnArmyUnitMovementEvaluated();
}

// --- The map data of the hexes ---


bool LoadMapData()
{
    CGorvData* const pRoot = GetGorvData();
    if (!pRoot) return false;
    const void* pData = nullptr;
    std::uint32_t nSize = 0;
    if (!LoadDataFileByIndex(GetDataFileLoader(), kMapDataFileIndex, &pData, &nSize) || !pData) return false;
    // Every hex's record must be there before any hex is changed.
    constexpr std::uint64_t kNeeded =
        kMapDataHeaderBytes + std::uint64_t{kMapDataHexCount} * kMapDataRecordBytes;
    if (nSize < kNeeded) return false;
    const auto* const pRecords = static_cast<const std::uint8_t*>(pData) + kMapDataHeaderBytes;
    for (std::uint32_t nHex = 0; nHex < kMapDataHexCount; ++nHex) {
        const std::uint8_t* const pRecord = pRecords + std::size_t{nHex} * kMapDataRecordBytes;
        CHexData* const pHex = pRoot->GetHex(static_cast<int>(nHex));
        if (!pHex) return false;
        pHex->SetTerrainId(host::LoadU16Le(pRecord + 4));
        pHex->SetAreaId(host::LoadU16Le(pRecord + 6));
    }
    return true;
}
