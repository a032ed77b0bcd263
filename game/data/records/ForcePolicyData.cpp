#include "game/data/records/ForcePolicyData.h"

#include "game/data/records/PolicyData.h"
#include "game/data/world/GorvData.h"
#include "game/services/random/TempStringPool.h"

#include <algorithm>
#include <cstdio>
#include <string>

const CPolicyEffectData* CForcePolicyData::GetEffect() const
{
    const CGorvData* const pRoot = GetGorvData();
    return pRoot ? pRoot->GetPolicyEffect(m_nEffectId) : nullptr;
}

std::string_view CForcePolicyData::GetEffectName() const
{
    const CPolicyEffectData* const pEffect = GetEffect();
    return IsValidRecord(pEffect) ? pEffect->GetName() : std::string_view();
}

std::string_view CForcePolicyData::GetDescription() const
{
    const CPolicyEffectData* const pEffect = GetEffect();
    if (!IsValidRecord(pEffect)) return {};
    const int nIndex = std::clamp(m_nLevel - 1, 0, CPolicyEffectData::kValueCount - 1);
    const int nValue = pEffect->GetValueByCount(nIndex);
    // The format text comes from the data file: only a "%d" (or "%%") is
    // filled; any other conversion is copied as it stands, so a damaged text
    // never reads arguments that are not there.
    const std::string format(pEffect->GetDescription());
    std::string text;
    bool bFilled = false;
    for (std::size_t i = 0; i < format.size(); ++i) {
        if (format[i] == '%' && i + 1 < format.size()) {
            if (format[i + 1] == '%') {
                text += '%';
                ++i;
                continue;
            }
            if (format[i + 1] == 'd' && !bFilled) {
                text += std::to_string(nValue);
                bFilled = true;
                ++i;
                continue;
            }
        }
        text += format[i];
    }
    char* const pszBuffer = TakeTempStringBuffer(GetTempStringPool());
    std::snprintf(pszBuffer, kTempStringBufferBytes, "%s", text.c_str());
    return pszBuffer;
}

std::string_view CForcePolicyData::GetLevelText() const
{
    char* const pszBuffer = TakeTempStringBuffer(GetTempStringPool());
    std::snprintf(pszBuffer, kTempStringBufferBytes, "%d", m_nLevel);
    return pszBuffer;
}

SListCell CForcePolicyData::GetLevelCell() const
{
    SListCell cell;
    cell.m_nKind = SListCell::kNumber;
    cell.m_nValue = m_nLevel;
    return cell;
}

SListCell CForcePolicyData::GetNameCell() const
{
    SListCell cell;
    cell.m_nKind = SListCell::kText;
    const CPolicyEffectData* const pEffect = GetEffect();
    // The name field may fill its width with no terminator: the cell takes
    // a terminated copy in a temporary text buffer.
    if (IsValidRecord(pEffect)) {
        char* const pszBuffer = TakeTempStringBuffer(GetTempStringPool());
        const std::string_view name = pEffect->GetName();
        std::snprintf(pszBuffer, kTempStringBufferBytes, "%.*s", static_cast<int>(name.size()), name.data());
        cell.m_pszText = pszBuffer;
    }
    return cell;
}
