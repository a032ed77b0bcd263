// The battle work pools and the tactics singletons.

#include "game/rules/battle/BattleWorkPools.h"

#include "game/data/world/RuleHooks.h"
#include "game/rules/battle/AttackPairing.h"

#include <algorithm>

namespace {
// The foothold id a tally's city or gate is marked on.
int MarkedFootholdId(int nKind, int nId)
{
    if (nKind == battle::kCity) return nId >= 52 ? 0 : nId;
    if (nId < 1 || nId > 10) return 0;
    return nId + 51;
}
// Foothold marks go to the foothold layout under the foothold data type.
constexpr int kFootholdMarkKind = 2;
} // namespace

void BattleDamageTally::AddTacticsDamage(int n)
{
    tacticsDamage = static_cast<std::uint16_t>(std::clamp(int{tacticsDamage} + n, 0, 65535));
}

bool BattleWorkPools::Prepare(vexa::IMemoryAllocator* pAllocator)
{
    if (!m_sources.Create(battle::kSourceCapacity, pAllocator)) return false;
    if (!m_pairs.Create(battle::kPairCapacity, pAllocator)) return false;
    if (!m_tallies.Create(battle::kTallyCapacity, pAllocator)) return false;
    CTacticsManager::GetInstance().Prepare(pAllocator);
    CTacticsEffectManager::GetInstance().Prepare(pAllocator);
    return true;
}

void BattleWorkPools::ReleaseStorage()
{
    m_sources.ReleaseStorage();
    m_pairs.ReleaseStorage();
    m_tallies.ReleaseStorage();
    m_nArrowsShown = 0;
    CTacticsManager::GetInstance().ReleaseStorage();
    CTacticsEffectManager::GetInstance().ReleaseStorage();
}

int BattleWorkPools::TallyIndexSlot(int nKind, int nId)
{
    switch (nKind) {
    case battle::kArmyUnit: return nId >= 0 && nId <= 500 ? nId : -1;
    case battle::kCity: return nId >= 0 && nId <= 51 ? 501 + nId : -1;
    case battle::kGate: return nId >= 0 && nId <= 10 ? 553 + nId : -1;
    case battle::kMapObject: return nId >= 0 && nId <= 3000 ? 564 + nId : -1;
    default: return -1;
    }
}

void BattleWorkPools::RebuildTallyIndex()
{
    m_tallyIndex.fill(nullptr);
    for (BattleDamageTally& tally : m_tallies) {
        const int nSlot = TallyIndexSlot(tally.kind, tally.id);
        // The first match in the chain is the one a search finds.
        if (nSlot >= 0 && !m_tallyIndex[static_cast<std::size_t>(nSlot)]) {
            m_tallyIndex[static_cast<std::size_t>(nSlot)] = &tally;
        }
    }
    m_nTallyIndexGeneration = m_tallies.GetGeneration();
    m_bTallyIndexValid = true;
}

BattleDamageTally* BattleWorkPools::FindOrAcquireTally(int nKind, int nId)
{
    const int nSlot = TallyIndexSlot(nKind, nId);
    if (nSlot >= 0) {
        if (!m_bTallyIndexValid || m_nTallyIndexGeneration != m_tallies.GetGeneration()) RebuildTallyIndex();
        if (BattleDamageTally* const pFound = m_tallyIndex[static_cast<std::size_t>(nSlot)]) return pFound;
    } else {
        for (BattleDamageTally& tally : m_tallies) {
            if (tally.kind == nKind && tally.id == nId) return &tally;
        }
    }
    BattleDamageTally* const pTally = m_tallies.Acquire();
    if (!pTally) return nullptr;
    pTally->id = static_cast<std::uint16_t>(nId);
    pTally->kind = nKind;
    pTally->plainDamage = 0;
    pTally->tacticsDamage = 0;
    if (nSlot >= 0 && m_bTallyIndexValid) {
        // The only change since the index was made: this entry at the tail.
        m_tallyIndex[static_cast<std::size_t>(nSlot)] = pTally;
        m_nTallyIndexGeneration = m_tallies.GetGeneration();
    }
    return pTally;
}

BattleWorkPools& GetBattleWorkPools()
{
    static BattleWorkPools pools;
    return pools;
}

bool ResetBattleWorkPools(BattleWorkPools& pools)
{
    ClearAttackArrows(pools);
    pools.Sources().Clear();
    pools.Pairs().Clear();
    pools.Tallies().Clear();
    return CollectBattleAttacks(pools);
}

void HideAttackArrows(BattleWorkPools& pools, bool bClear)
{
    if (bClear) ClearAttackArrows(pools);
}

void ShowBattleDamageMarks(BattleWorkPools& pools)
{
    ShowAttackArrows(pools);
    IRulePresentation& presentation = GetRulePresentation();
    for (const BattleDamageTally& tally : pools.Tallies()) {
        if (tally.plainDamage == 0) continue;
        if (tally.kind == battle::kArmyUnit) {
            presentation.ShowBattleDamageMark(battle::kArmyUnit, tally.id, tally.plainDamage);
        } else if (tally.kind == battle::kCity || tally.kind == battle::kGate) {
            presentation.ShowBattleDamageMark(kFootholdMarkKind, MarkedFootholdId(tally.kind, tally.id),
                                              tally.plainDamage);
        }
    }
}

CTacticsManager& CTacticsManager::GetInstance()
{
    static CTacticsManager manager;
    return manager;
}

bool CTacticsManager::Prepare(vexa::IMemoryAllocator* pAllocator)
{
    Reset();
    return m_uses.Create(battle::kTacticsUseCapacity, pAllocator);
}

void CTacticsManager::ReleaseStorage()
{
    Reset();
    m_uses.ReleaseStorage();
}

void CTacticsManager::Reset()
{
    for (TacticsUse& use : m_uses) {
        use.slot0Hexes.ClearSharedList();
        use.slot1Hexes.ClearSharedList();
    }
    m_uses.Clear();
    m_pUserUnit = nullptr;
    m_pUserFoothold = nullptr;
    m_pTargetUnit = nullptr;
    m_pTargetFoothold = nullptr;
    m_unitDamage.clear();
    m_footholdDamage.clear();
    m_effectSet = TacticsEffectSet{};
}

CTacticsEffectManager& CTacticsEffectManager::GetInstance()
{
    static CTacticsEffectManager manager;
    return manager;
}

bool CTacticsEffectManager::Prepare(vexa::IMemoryAllocator* pAllocator)
{
    m_nDestructionFlag = 0;
    return m_queue.Create(battle::kEffectSetCapacity, pAllocator);
}

void CTacticsEffectManager::ReleaseStorage()
{
    m_nDestructionFlag = 0;
    m_queue.ReleaseStorage();
}

CLogManager& CLogManager::GetInstance()
{
    static CLogManager manager;
    return manager;
}
