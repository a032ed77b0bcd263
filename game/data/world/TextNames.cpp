#include "game/data/world/TextNames.h"

#include "game/data/world/GorvData.h"
#include "game/services/random/TempStringPool.h"
#include "game/services/text/TextUtil.h"

#include <algorithm>
#include <cstring>
#include <string_view>

namespace {

// Record names are fixed-width fields that may fill their field without a
// terminator, so they are copied into a terminated temporary text.
const char* ToTempText(std::string_view text)
{
    char* pszOut = TakeTempStringBuffer(GetTempStringPool());
    const std::size_t nBytes = std::min(text.size(), kTempStringBufferBytes - 1);
    if (nBytes > 0) std::memcpy(pszOut, text.data(), nBytes);
    pszOut[nBytes] = '\0';
    return pszOut;
}

// The name of record nId of a kind with ids 1..nLast; validity is not tested.
template <class TGet> const char* RecordName(std::int32_t nId, std::int32_t nLast, TGet&& get)
{
    const CGorvData* const pRoot = GetGorvData();
    if (pRoot == nullptr || nId < 1 || nId > nLast) return ToTempText({});
    const auto* const pRecord = get(*pRoot, static_cast<int>(nId));
    return ToTempText(pRecord != nullptr ? pRecord->GetName() : std::string_view{});
}

} // namespace

const char* GetForceNameOfRuler(std::int32_t nPersonId, bool bColoured)
{
    const CGorvData* const pRoot = GetGorvData();
    const CPersonData* const pPerson = pRoot != nullptr ? pRoot->FindPerson(static_cast<int>(nPersonId)) : nullptr;
    if (pPerson == nullptr || !pPerson->IsValid()) return ToTempText({});
    return AppendMessage847(pPerson->GetFullName(), bColoured);
}

const char* GetKingdomName(std::int32_t nId)
{
    return RecordName(nId, 100, [](const CGorvData& root, int n) { return root.GetKingdom(n); });
}

const char* GetPersonalityName(std::int32_t nId)
{
    return RecordName(nId, 200, [](const CGorvData& root, int n) { return root.GetPersonality(n); });
}

const char* GetPostName(std::int32_t nId)
{
    return RecordName(nId, 145, [](const CGorvData& root, int n) { return root.GetPost(n); });
}

const char* GetRankName(std::int32_t nId)
{
    return RecordName(nId, 10, [](const CGorvData& root, int n) { return root.GetRank(n); });
}
