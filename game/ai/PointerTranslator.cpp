#include "game/ai/PointerTranslator.h"

#include "game/ai/bt/BehaviorBlackboard.h"
#include "game/ai/bt/BehaviorTreeRuntimeData.h"
#include "game/ai/lists/HeapList.h"
#include "game/data/records/ArmyUnitData.h"
#include "game/data/records/TroopsData.h"
#include "game/data/world/GorvData.h"

#include <algorithm>
#include <vector>

namespace {

// The values of one stored entry after its unit ids.
constexpr std::uint32_t kEntryValueBytes = 24;

struct SStoredEntry {
    std::vector<std::int32_t> m_unitIds;
    std::int32_t m_nFlag = 0;
    std::int32_t m_nFoothold = 0;
    std::int32_t m_nValue1 = 0;
    std::int32_t m_nStatus = 0;
    std::int32_t m_nValue2 = 0;
    std::int32_t m_nValue3 = 0;
};

std::uint32_t CautionTroopsKey()
{
    static const std::uint32_t s_nKey = vexa::HashBlackboardKey(kCautionTroopsListKey);
    return s_nKey;
}

// The list under the key; null when the key holds no pointer or null.
HeapPointerList* ListOf(const vexa::BehaviorBlackboard& blackboard, bool& bHasEntry)
{
    void* pList = nullptr;
    bHasEntry = blackboard.GetPointerByHash(CautionTroopsKey(), pList);
    return static_cast<HeapPointerList*>(pList);
}

bool WriteEntry(vexa::CBehaviorTreeStream& output, const CCautionTroopsData* pEntry)
{
    bool bWritten = true;
    const auto Write = [&](std::int32_t nValue) { bWritten = output.WriteInt(nValue) && bWritten; };
    if (!pEntry) {
        // A null element keeps its place as an entry without units.
        for (int i = 0; i < 7; ++i) Write(0);
        return bWritten;
    }
    const qlib::ptr_list<CArmyUnitData*>& units = pEntry->GetArmyUnits();
    Write(static_cast<std::int32_t>(units.Size()));
    for (const CArmyUnitData* const pUnit : units) Write(pUnit ? pUnit->GetId() : 0);
    Write(static_cast<std::int8_t>(pEntry->GetByte()));
    Write(pEntry->GetFootholdId());
    Write(pEntry->GetValueB());
    Write(pEntry->GetStatusValue());
    Write(pEntry->GetValueD());
    Write(pEntry->GetValueE());
    return bWritten;
}

// Reads the whole stored list; false on a count beyond its cap or a short
// read, with nothing kept.
bool ReadEntries(vexa::CBehaviorTreeStream& input, std::vector<SStoredEntry>& entries)
{
    entries.clear();
    std::int32_t nCount = 0;
    if (!input.ReadInt(nCount) || nCount < 0 ||
        static_cast<std::uint32_t>(nCount) > CPointerTranslator::kMaxStoredEntries)
        return false;
    for (std::int32_t i = 0; i < nCount; ++i) {
        SStoredEntry entry;
        std::int32_t nUnits = 0;
        if (!input.ReadInt(nUnits) || nUnits < 0 ||
            static_cast<std::uint32_t>(nUnits) > CPointerTranslator::kMaxStoredUnits)
            return false;
        entry.m_unitIds.resize(static_cast<std::size_t>(nUnits));
        for (std::int32_t& nId : entry.m_unitIds)
            if (!input.ReadInt(nId)) return false;
        for (std::int32_t* const pValue : {&entry.m_nFlag, &entry.m_nFoothold, &entry.m_nValue1,
                                           &entry.m_nStatus, &entry.m_nValue2, &entry.m_nValue3})
            if (!input.ReadInt(*pValue)) return false;
        entries.push_back(std::move(entry));
    }
    return true;
}

bool HasUnits(const CCautionTroopsData& entry, const std::vector<CArmyUnitData*>& units)
{
    const qlib::ptr_list<CArmyUnitData*>& own = entry.GetArmyUnits();
    if (own.Size() != units.size()) return false;
    return std::equal(units.begin(), units.end(), own.begin());
}

// The world's entry for the stored one: a listed entry with the same units,
// else a free record of the pool filled with them and listed; null when the
// pool has no free record.
CCautionTroopsData* MatchWorldEntry(CGorvData& root, const std::vector<CArmyUnitData*>& units)
{
    qlib::ptr_list<CCautionTroopsData*>& listed = root.GetCautionTroopsList();
    for (CCautionTroopsData* const pEntry : listed)
        if (pEntry && HasUnits(*pEntry, units)) return pEntry;
    for (int nId = 1; nId <= record_ids::kMaxTroops; ++nId) {
        CCautionTroopsData* const pFree = root.GetCautionTroops(nId);
        if (!pFree || pFree->IsValid()) continue;
        if (std::find(listed.begin(), listed.end(), pFree) != listed.end()) continue;
        pFree->Reset();
        for (CArmyUnitData* const pUnit : units) pFree->GetArmyUnits().AppendToSharedList(pUnit);
        // The number is the next one of the entry's district.
        int nNumber = 0;
        for (const CCautionTroopsData* const pEntry : listed)
            if (pEntry && pEntry->GetDistrictId() == pFree->GetDistrictId())
                nNumber = std::max(nNumber, pEntry->GetTroopsId());
        pFree->SetTroopsId(nNumber + 1);
        root.AddCautionTroops(pFree);
        return pFree;
    }
    return nullptr;
}

} // namespace

std::int32_t CPointerTranslator::WriteValue(std::uint32_t nKey, const vexa::BehaviorBlackboard& blackboard,
                                            vexa::CBehaviorTreeStream& output)
{
    if (nKey != CautionTroopsKey()) return 0;
    bool bHasEntry = false;
    const HeapPointerList* const pList = ListOf(blackboard, bHasEntry);
    if (!bHasEntry) return 0;
    if (!pList) {
        output.WriteInt(0);
        return 0;
    }
    output.WriteInt(static_cast<std::int32_t>(pList->Size()));
    for (const void* const pElement : *pList)
        WriteEntry(output, static_cast<const CCautionTroopsData*>(pElement));
    return 0;
}

std::int32_t CPointerTranslator::ReadValue(std::uint32_t nKey, vexa::BehaviorBlackboard& blackboard,
                                           vexa::CBehaviorTreeStream& input)
{
    if (nKey != CautionTroopsKey()) return 0;
    bool bHasEntry = false;
    HeapPointerList* const pList = ListOf(blackboard, bHasEntry);
    if (pList) pList->ClearSharedList();
    std::vector<SStoredEntry> entries;
    CGorvData* const pRoot = GetGorvData();
    if (!ReadEntries(input, entries) || !pList || !pRoot) return 0;
    for (const SStoredEntry& stored : entries) {
        std::vector<CArmyUnitData*> units;
        units.reserve(stored.m_unitIds.size());
        for (const std::int32_t nId : stored.m_unitIds) units.push_back(pRoot->GetArmyUnit(nId));
        CCautionTroopsData* const pEntry = MatchWorldEntry(*pRoot, units);
        if (!pEntry) continue;
        pEntry->SetByte(stored.m_nFlag);
        pEntry->SetWordA(std::clamp(stored.m_nFoothold, 0, 0xFFFF));
        pEntry->SetValueB(stored.m_nValue1);
        pEntry->SetValueC(stored.m_nStatus);
        pEntry->SetValueD(stored.m_nValue2);
        pEntry->SetValueE(stored.m_nValue3);
        pList->AppendToSharedList(pEntry);
    }
    return 0;
}

std::uint32_t CPointerTranslator::GetValueSize(std::uint32_t nKey,
                                               const vexa::BehaviorBlackboard& blackboard) const
{
    if (nKey != CautionTroopsKey()) return 0;
    bool bHasEntry = false;
    const HeapPointerList* const pList = ListOf(blackboard, bHasEntry);
    if (!bHasEntry) return 0;
    std::uint32_t nSize = 4;
    if (!pList) return nSize;
    for (const void* const pElement : *pList) {
        const auto* const pEntry = static_cast<const CCautionTroopsData*>(pElement);
        const std::uint32_t nUnits = pEntry ? static_cast<std::uint32_t>(pEntry->GetArmyUnits().Size()) : 0;
        nSize += 4 + 4 * nUnits + kEntryValueBytes;
    }
    return nSize;
}
