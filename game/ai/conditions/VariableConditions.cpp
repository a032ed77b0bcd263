#include "game/ai/conditions/VariableConditions.h"

#include "game/ai/AgentAccessors.h"
#include "game/ai/conditions/ConditionReads.h"
#include "game/ai/lists/HeapList.h"
#include "game/data/archive/GameDate.h"
#include "game/data/archive/WorldData.h"
#include "game/data/records/ArmyUnitData.h"
#include "game/data/records/DistrictData.h"
#include "game/data/records/FootholdData.h"
#include "game/data/records/ForceData.h"
#include "game/data/records/MapData.h"
#include "game/data/records/PersonalityData.h"
#include "game/data/records/PolicyData.h"
#include "game/data/records/TroopsData.h"
#include "game/data/world/GorvData.h"
#include "game/data/world/RelationIterators.h"
#include "game/services/environment/Environment.h"
#include "game/services/environment/GameSettings.h"

#include <array>

using condition_reads::ReadIntVar;
using condition_reads::ReadPointerVar;
using condition_reads::ReadValidVar;
using condition_reads::ReadVarOfClass;
using condition_reads::RecordOfClass;

namespace {

constexpr int kMaxPersonId = 6000;
// The environment value the AI reads as its difficulty (0, 1 or 2).
constexpr std::int32_t kOptionAiLevel = kOptionAlwaysTwo;

bool IsPersonId(int nPersonId)
{
    return nPersonId >= 1 && nPersonId <= kMaxPersonId;
}

// Reads V0 and V1 as integers (V0 first) and compares them.
template <class TCompare>
bool CompareIntVars(const vexa::BehaviorTreeInstance* pInstance, const std::int32_t* pWords, TCompare compare)
{
    std::int32_t nLeft = 0;
    std::int32_t nRight = 0;
    if (!ReadIntVar(pInstance, pWords[0], nLeft) || !ReadIntVar(pInstance, pWords[1], nRight)) return false;
    return compare(nLeft, nRight);
}

// Reads V0 as an integer and compares it with P1.
template <class TCompare>
bool CompareIntVarWithWord(const vexa::BehaviorTreeInstance* pInstance, const std::int32_t* pWords,
                           TCompare compare)
{
    std::int32_t nValue = 0;
    return ReadIntVar(pInstance, pWords[0], nValue) && compare(nValue, pWords[1]);
}

bool ListHoldsUnit(const qlib::ptr_list<CArmyUnitData*>& units, const void* pRecord)
{
    for (const CArmyUnitData* const pUnit : units) {
        if (pUnit == pRecord) return true;
    }
    return false;
}

// The data type code of each list type code 0..10.
constexpr std::array<DataTypeCode, 11> kKindOfListType = {
    DataTypeCode::Force,  DataTypeCode::District, DataTypeCode::Troops, DataTypeCode::ArmyUnit,
    DataTypeCode::Person, DataTypeCode::Foothold, DataTypeCode::Area,   DataTypeCode::Hex,
    DataTypeCode::City,   DataTypeCode::Gate,     DataTypeCode::Object};

// The bit of the district AI switches each selector 0..17 tests: in the
// switch byte (true) or the switch word, and the bit.
struct SSwitchBit {
    bool m_bInByte;
    int m_nBit;
};
constexpr std::array<SSwitchBit, 18> kSwitchOfSelector = {{
    {true, 2},
    {true, 3},
    {true, 4},
    {true, 5},
    {true, 6}, // 0..4
    {false, 3},
    {false, 4},
    {false, 5},
    {false, 6},
    {false, 7}, // 5..9
    {false, 8},
    {false, 9},
    {false, 10}, // 10..12
    {false, 14},
    {false, 11},
    {false, 12},
    {false, 13}, // 13..16
    {true, 7},   // 17
}};

// The mode byte each selector 0..2 of id 111 reads: the first, the third,
// the second.
constexpr std::array<int, 3> kModeOfSelector = {0, 2, 1};

std::int32_t ReadAiLevel()
{
    return GetEnvironmentValue(GetEnvironment().GetSettings(), kOptionAiLevel);
}

// Facility id test shared by ids 119 and 124: the facility of kind P1 is
// valid and has the id.
bool IsFacilityOfKind(int nFacilityId, std::int32_t nKind)
{
    const CFacilityData* const pFacility = GetFacilityByKind(nKind);
    return IsValidRecord(pFacility) && pFacility->GetId() == nFacilityId;
}

} // namespace

bool GetRecordLeadingBytes(const IGameData& record, int& nFirst, int& nSecond)
{
    switch (record.GetDataType()) {
    case DataTypeCode::ArmyUnit: {
        const auto& unit = static_cast<const CArmyUnitData&>(record);
        nFirst = unit.GetUnitKind();
        nSecond = unit.GetLeader() & 0xFF;
        return true;
    }
    case DataTypeCode::District: {
        const auto& district = static_cast<const CDistrictData&>(record);
        nFirst = district.GetForceId();
        nSecond = district.GetKind();
        return true;
    }
    default:
        return false;
    }
}

// --- Integer variables ---

bool CondIntGreater(vexa::BehaviorTreeInstance* pInstance, void*, const std::int32_t* pWords, std::int32_t)
{
    return CompareIntVars(pInstance, pWords, [](std::int32_t a, std::int32_t b) { return a > b; });
}

bool CondIntGreaterOrEqual(vexa::BehaviorTreeInstance* pInstance, void*, const std::int32_t* pWords,
                           std::int32_t)
{
    return CompareIntVars(pInstance, pWords, [](std::int32_t a, std::int32_t b) { return a >= b; });
}

bool CondIntAbove(vexa::BehaviorTreeInstance* pInstance, void*, const std::int32_t* pWords, std::int32_t)
{
    return CompareIntVarWithWord(pInstance, pWords, [](std::int32_t a, std::int32_t b) { return a > b; });
}

bool CondIntAtLeast(vexa::BehaviorTreeInstance* pInstance, void*, const std::int32_t* pWords, std::int32_t)
{
    return CompareIntVarWithWord(pInstance, pWords, [](std::int32_t a, std::int32_t b) { return a >= b; });
}

bool CondIntIsOne(vexa::BehaviorTreeInstance* pInstance, void*, const std::int32_t* pWords, std::int32_t)
{
    std::int32_t nValue = 0;
    return ReadIntVar(pInstance, pWords[0], nValue) && nValue == 1;
}

bool CondIntEqualsValue(vexa::BehaviorTreeInstance* pInstance, void*, const std::int32_t* pWords,
                        std::int32_t)
{
    return CompareIntVarWithWord(pInstance, pWords, [](std::int32_t a, std::int32_t b) { return a == b; });
}

// --- Variables of any type ---

bool CondRecordIsValid(vexa::BehaviorTreeInstance* pInstance, void*, const std::int32_t* pWords, std::int32_t)
{
    return ReadValidVar<IGameData>(pInstance, pWords[0]) != nullptr;
}

bool CondVariablesEqual(vexa::BehaviorTreeInstance* pInstance, void*, const std::int32_t* pWords,
                        std::int32_t)
{
    std::int32_t nLeft = 0;
    std::int32_t nRight = 0;
    if (ReadIntVar(pInstance, pWords[0], nLeft) && ReadIntVar(pInstance, pWords[1], nRight))
        return nLeft == nRight;
    void* pLeft = nullptr;
    void* pRight = nullptr;
    if (ReadPointerVar(pInstance, pWords[0], pLeft) && ReadPointerVar(pInstance, pWords[1], pRight))
        return pLeft == pRight;
    return false;
}

bool CondListContains(vexa::BehaviorTreeInstance* pInstance, void*, const std::int32_t* pWords, std::int32_t)
{
    const HeapListKind nKind = pWords[0];
    if (!IsHeapListKind(nKind)) return false;
    // The list is taken only when the blackboard knows the pointer as a list
    // of the code's family, so a key that holds a record is never read as
    // one.
    const void* const pList = FindHeapList(condition_reads::KeyOf(pWords[2]), nKind, pInstance);
    if (!pList) return false;
    if (nKind == kHeapListIntegers) {
        std::int32_t nElement = 0;
        return ReadIntVar(pInstance, pWords[1], nElement) &&
               IntListContains(*static_cast<const HeapIntList*>(pList), nElement);
    }
    void* pElement = nullptr;
    return ReadPointerVar(pInstance, pWords[1], pElement) &&
           FindListElement(*static_cast<const HeapPointerList*>(pList), pElement) != nullptr;
}

bool CondCautionEntryHasArmyUnit(vexa::BehaviorTreeInstance* pInstance, void*, const std::int32_t* pWords,
                                 std::int32_t)
{
    void* pEntry = nullptr;
    void* pRecord = nullptr;
    if (!ReadPointerVar(pInstance, pWords[0], pEntry) || !ReadPointerVar(pInstance, pWords[1], pRecord))
        return false;
    const CCautionTroopsData* const pCaution = pEntry ? RecordOfClass<CCautionTroopsData>(pEntry) : nullptr;
    if (!IsValidRecord(static_cast<const IGameData*>(pRecord)) || !IsValidRecord(pCaution)) return false;
    return ListHoldsUnit(pCaution->GetArmyUnits(), pRecord);
}

bool CondCautionListHasArmyUnit(vexa::BehaviorTreeInstance* pInstance, void*, const std::int32_t* pWords,
                                std::int32_t)
{
    const auto* const pEntries = static_cast<const HeapPointerList*>(
        FindHeapList(condition_reads::KeyOf(pWords[0]), kHeapListCautionTroops, pInstance));
    if (!pEntries) return false;
    const IGameData* const pRecord = ReadValidVar<IGameData>(pInstance, pWords[1]);
    if (!pRecord) return false;
    for (void* const pElement : *pEntries) {
        const CCautionTroopsData* const pCaution =
            pElement ? RecordOfClass<CCautionTroopsData>(pElement) : nullptr;
        if (pCaution && ListHoldsUnit(pCaution->GetArmyUnits(), pRecord)) return true;
    }
    return false;
}

// --- Record kind and field tests ---

bool CondRecordIsKind(vexa::BehaviorTreeInstance* pInstance, void*, const std::int32_t* pWords, std::int32_t)
{
    const IGameData* const pRecord = ReadValidVar<IGameData>(pInstance, pWords[0]);
    const std::int32_t nSelector = pWords[1];
    if (!pRecord || nSelector < 0 || nSelector >= static_cast<std::int32_t>(kKindOfListType.size()))
        return false;
    return pRecord->GetDataType() == kKindOfListType[static_cast<std::size_t>(nSelector)];
}

bool CondAreaValueLevelIs(vexa::BehaviorTreeInstance* pInstance, void*, const std::int32_t* pWords,
                          std::int32_t nWordCount)
{
    const CAreaData* const pArea = ReadValidVar<CAreaData>(pInstance, pWords[0]);
    if (!pArea) return false;
    const bool bShortForm = nWordCount == 2;
    const std::int32_t nSelector = bShortForm ? 0 : pWords[1];
    const std::int32_t nLevel = bShortForm ? pWords[1] : pWords[2];
    switch (nSelector) {
    case 0:
        return pArea->GetValueLevel1() == nLevel;
    case 1:
        return pArea->GetValueLevel2() == nLevel;
    case 2:
        return pArea->GetValueLevel3() == nLevel;
    default:
        return nLevel == 0; // no level is 0, so only "level 0" of no value holds
    }
}

bool CondAreaHasGovernor(vexa::BehaviorTreeInstance* pInstance, void*, const std::int32_t* pWords,
                         std::int32_t)
{
    const CAreaData* const pArea = ReadValidVar<CAreaData>(pInstance, pWords[0]);
    return pArea && IsPersonId(pArea->GetPerson());
}

bool CondCitySecondPostFilled(vexa::BehaviorTreeInstance* pInstance, void*, const std::int32_t* pWords,
                              std::int32_t)
{
    const CFootholdData* const pFoothold = ReadValidVar<CFootholdData>(pInstance, pWords[0]);
    const CCityData* const pCity = pFoothold ? pFoothold->GetCity() : nullptr;
    return pCity && IsPersonId(pCity->GetSecondPostHolder());
}

bool CondCityFirstPostFilled(vexa::BehaviorTreeInstance* pInstance, void*, const std::int32_t* pWords,
                             std::int32_t)
{
    const CFootholdData* const pFoothold = ReadValidVar<CFootholdData>(pInstance, pWords[0]);
    const CCityData* const pCity = pFoothold ? pFoothold->GetCity() : nullptr;
    return pCity && IsPersonId(pCity->GetFirstPostHolder());
}

bool CondAgentForcePurposeIs(vexa::BehaviorTreeInstance* pInstance, void* pAgent, const std::int32_t* pWords,
                             std::int32_t)
{
    const CForceData* const pForce = GetAgentForce(pInstance, pAgent);
    return IsValidRecord(pForce) && pForce->GetPurpose() == pWords[0];
}

bool CondAgentDistrictPurposeIs(vexa::BehaviorTreeInstance* pInstance, void* pAgent,
                                const std::int32_t* pWords, std::int32_t)
{
    const CDistrictData* const pDistrict = GetAgentDistrict(pInstance, pAgent);
    return IsValidRecord(pDistrict) && pDistrict->GetPurpose() == pWords[0];
}

bool CondAgentTroopsPurposeIs(vexa::BehaviorTreeInstance* pInstance, void* pAgent, const std::int32_t* pWords,
                              std::int32_t)
{
    const CTroopsData* const pTroops = GetAgentTroops(pInstance, pAgent);
    return IsValidRecord(pTroops) && pTroops->GetPurpose() == pWords[0];
}

bool CondTroopsPurposeIs(vexa::BehaviorTreeInstance* pInstance, void*, const std::int32_t* pWords,
                         std::int32_t)
{
    const CTroopsData* const pTroops = ReadValidVar<CTroopsData>(pInstance, pWords[0]);
    return pTroops && pTroops->GetPurpose() == pWords[1];
}

bool CondArmyUnitActionIs(vexa::BehaviorTreeInstance* pInstance, void*, const std::int32_t* pWords,
                          std::int32_t)
{
    const CArmyUnitData* const pUnit = ReadValidVar<CArmyUnitData>(pInstance, pWords[0]);
    return pUnit && pUnit->GetEngageMode() == pWords[1];
}

bool CondForceWaitDateReached(vexa::BehaviorTreeInstance* pInstance, void*, const std::int32_t* pWords,
                              std::int32_t)
{
    const CForceData* const pForce = ReadValidVar<CForceData>(pInstance, pWords[0]);
    const CGorvData* const pRoot = GetGorvData();
    const CWorldData* const pWorld = pRoot ? pRoot->GetWorldState() : nullptr;
    if (!pForce || !pWorld) return false;
    // The current date is at or after the wait date.
    return IsGameDateNotBefore(pWorld->GetCurrentDate(), pForce->GetDate());
}

bool CondDistrictSwitchOn(vexa::BehaviorTreeInstance* pInstance, void*, const std::int32_t* pWords,
                          std::int32_t)
{
    const CDistrictData* const pDistrict = ReadValidVar<CDistrictData>(pInstance, pWords[0]);
    const std::int32_t nSelector = pWords[1];
    if (!pDistrict || nSelector < 0 || nSelector >= static_cast<std::int32_t>(kSwitchOfSelector.size()))
        return false;
    const SSwitchBit bit = kSwitchOfSelector[static_cast<std::size_t>(nSelector)];
    const std::uint32_t nBits = bit.m_bInByte ? static_cast<std::uint32_t>(pDistrict->GetAISwitchByte())
                                              : pDistrict->GetAISwitchWord();
    return ((nBits >> bit.m_nBit) & 1u) != 0;
}

bool CondDistrictSettingIs(vexa::BehaviorTreeInstance* pInstance, void*, const std::int32_t* pWords,
                           std::int32_t)
{
    const CDistrictData* const pDistrict = ReadValidVar<CDistrictData>(pInstance, pWords[0]);
    const std::int32_t nSetting = pWords[1];
    return pDistrict && nSetting >= 0 && nSetting <= 4 && pDistrict->GetAISetting() == nSetting + 1;
}

bool CondDistrictModeIs(vexa::BehaviorTreeInstance* pInstance, void*, const std::int32_t* pWords,
                        std::int32_t)
{
    const CDistrictData* const pDistrict = ReadValidVar<CDistrictData>(pInstance, pWords[0]);
    const std::int32_t nSelector = pWords[1];
    if (!pDistrict || nSelector < 0 || nSelector >= static_cast<std::int32_t>(kModeOfSelector.size()))
        return false;
    const int nWanted = pWords[2] == 1 || pWords[2] == 2 ? pWords[2] : 0;
    return pDistrict->GetAIMode(kModeOfSelector[static_cast<std::size_t>(nSelector)]) == nWanted;
}

bool CondRecordSecondByteIs(vexa::BehaviorTreeInstance* pInstance, void*, const std::int32_t* pWords,
                            std::int32_t)
{
    const IGameData* const pRecord = ReadValidVar<IGameData>(pInstance, pWords[0]);
    int nFirst = 0;
    int nSecond = 0;
    return pRecord && GetRecordLeadingBytes(*pRecord, nFirst, nSecond) && nSecond == pWords[1];
}

bool CondRecordFirstByteIs(vexa::BehaviorTreeInstance* pInstance, void*, const std::int32_t* pWords,
                           std::int32_t)
{
    const IGameData* const pRecord = ReadVarOfClass<IGameData>(pInstance, pWords[0]);
    int nFirst = 0;
    int nSecond = 0;
    return pRecord && GetRecordLeadingBytes(*pRecord, nFirst, nSecond) &&
           static_cast<std::int64_t>(nFirst) == std::int64_t{pWords[1]} + 1;
}

bool CondFacilityIsKind(vexa::BehaviorTreeInstance* pInstance, void*, const std::int32_t* pWords,
                        std::int32_t)
{
    const CFacilityData* const pFacility = ReadValidVar<CFacilityData>(pInstance, pWords[0]);
    return pFacility && IsFacilityOfKind(pFacility->GetId(), pWords[1]);
}

bool CondHexFacilityIsKind(vexa::BehaviorTreeInstance* pInstance, void*, const std::int32_t* pWords,
                           std::int32_t)
{
    const CHexData* const pHex = ReadVarOfClass<CHexData>(pInstance, pWords[0]);
    if (!pHex) return false;
    const CObjectData* const pObject = pHex->GetObject();
    return IsValidRecord(pObject) && IsFacilityOfKind(pObject->GetFacilityId(), pWords[1]);
}

bool CondForceRankAllows(vexa::BehaviorTreeInstance* pInstance, void*, const std::int32_t* pWords,
                         std::int32_t)
{
    const CForceData* const pForce = ReadVarOfClass<CForceData>(pInstance, pWords[0]);
    const std::int32_t nBit = pWords[1];
    if (!pForce || nBit < 0 || nBit > 3) return false;
    const CRankData* const pRank = pForce->GetRank();
    return pRank && ((pRank->GetPermissionFlags() >> nBit) & 1) != 0;
}

bool CondForceProtectFlag(vexa::BehaviorTreeInstance* pInstance, void*, const std::int32_t* pWords,
                          std::int32_t)
{
    const CForceData* const pForce = ReadVarOfClass<CForceData>(pInstance, pWords[0]);
    return pForce && pForce->HasProtectFlag();
}

// --- Environment and player tests ---

bool CondEnvironmentValueIs(vexa::BehaviorTreeInstance*, void*, const std::int32_t* pWords, std::int32_t)
{
    const std::int32_t nLevel = ReadAiLevel();
    return nLevel >= 0 && nLevel <= 2 && pWords[0] == nLevel;
}

bool CondAimAtPlayer(vexa::BehaviorTreeInstance* pInstance, void*, const std::int32_t* pWords, std::int32_t)
{
    const CDistrictData* const pDistrict = ReadValidVar<CDistrictData>(pInstance, pWords[0]);
    const CGorvData* const pRoot = GetGorvData();
    const CWorldData* const pWorld = pRoot ? pRoot->GetWorldState() : nullptr;
    if (!pDistrict || !pWorld) return false;
    const CForceData* const pPlayer = pWorld->GetPlayerForce();
    if (pPlayer && pDistrict->GetForceId() == pPlayer->GetId()) return true;

    const std::int64_t nAll = static_cast<std::int64_t>(pRoot->GetFootholdList().Size());
    if (nAll > 0) {
        std::int64_t nPlayers = 0;
        if (pPlayer) {
            for (const CFootholdData* const pFoothold : CForceFootholdIterator::RangeOf(*pPlayer)) {
                if (pFoothold) ++nPlayers;
            }
        }
        if (nPlayers * 100 / nAll >= pWords[1]) return true;
    }
    // The sum wraps on 32 bits as the stored values do; the remainder keeps
    // the sign of the sum.
    const auto nSum =
        static_cast<std::int32_t>(static_cast<std::uint32_t>(pWorld->GetSeedValue()) +
                                  static_cast<std::uint32_t>(pWorld->GetElapsedTenDayPeriods()) +
                                  static_cast<std::uint32_t>(pDistrict->GetId()));
    return ReadAiLevel() >= nSum % 3;
}
