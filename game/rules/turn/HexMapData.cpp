#include "game/rules/turn/HexMapData.h"

#include "game/data/records/MapData.h"
#include "game/data/records/PersonData.h"
#include "game/data/world/GorvData.h"
#include "game/data/world/RuleHooks.h"
#include "game/services/data/DataFiles.h"
#include "host/ByteOrder.h"

bool LoadHexMapData()
{
    CGorvData* const pRoot = GetGorvData();
    if (!pRoot) return false;
    const void* pData = nullptr;
    std::uint32_t nSize = 0;
    if (!LoadDataFileByIndex(GetDataFileLoader(), kMapDataFileIndex, &pData, &nSize) || !pData) return false;
    // Every hex's record must be there before any hex is changed.
    if (nSize < kMapDataFileBytes) return false;
    const auto* const pRecords = static_cast<const std::uint8_t*>(pData) + kMapDataHeaderBytes;
    for (std::uint32_t nHex = 0; nHex < kMapDataHexCount; ++nHex) {
        const std::uint8_t* const pRecord = pRecords + std::size_t{nHex} * kMapDataRecordBytes;
        CHexData* const pHex = pRoot->GetHex(static_cast<int>(nHex));
        // The setters store the terrain clamped to 30 and the area to 500.
        pHex->SetTerrainId(host::LoadU16Le(pRecord + 4));
        pHex->SetAreaId(host::LoadU16Le(pRecord + 6));
    }
    return true;
}

void CPersonData::CopyPersonValues(std::array<std::int32_t, kRuleCounters>& values) const
{
    for (int n = 0; n < kRuleCounters; ++n) values[static_cast<std::size_t>(n)] = GetRuleCounter(n);
}

void SetPersonFree(CPersonData* pPerson)
{
    if (pPerson) pPerson->SetStatus(person_status::kUnaffiliated);
}

bool IsCurrentGameStateFlagged()
{
    return GetRuleDialogs().IsCurrentGameStateFlagged();
}
