#pragma once
// One policy effect at one level for a force: the entries the policy
// selection lists and the policy rules fill, show and evaluate. Not a world
// record and never stored.

#include <cstdint>
#include <string_view>

class CPolicyEffectData;

// A cell of the selection list: a number (kind 0) or a text (kind 1).
struct SListCell {
    static constexpr int kNumber = 0;
    static constexpr int kText = 1;
    int m_nKind = kNumber;
    int m_nValue = 0;
    const char* m_pszText = "";
};

class CForcePolicyData {
public:
    CForcePolicyData() = default;
    virtual ~CForcePolicyData() = default;

    int GetRow() const { return m_nRow; }
    int GetEffectId() const { return m_nEffectId; }
    int GetLevel() const { return m_nLevel; }
    // The entry's row in the list that holds it.
    void SetFieldAt8(int nRow) { m_nRow = nRow; }
    // The policy effect id.
    void SetFieldAtC(int nEffectId) { m_nEffectId = nEffectId; }
    // The level; a negative level stores 0.
    void SetValue(int nLevel) { m_nLevel = nLevel < 0 ? 0 : nLevel; }

    // The effect's name; empty when the effect record is not valid.
    std::string_view GetEffectName() const;
    // The effect's format text filled with its value for the level (level
    // 1..10 picks value 0..9; lower levels the first, higher the last), in a
    // temporary text buffer; empty when the effect record is not valid.
    std::string_view GetDescription() const;
    // The level as a number text, in a temporary text buffer.
    std::string_view GetLevelText() const;
    SListCell GetLevelCell() const;
    SListCell GetNameCell() const;

private:
    // The effect record (ids above 100: record 0); null without a world.
    const CPolicyEffectData* GetEffect() const;

    std::int32_t m_nRow = 0;
    std::int32_t m_nEffectId = 0;
    std::int32_t m_nLevel = 0;
};

// ForcePolicyEntry::SetValue under the entry's own name.
namespace ForcePolicyEntry {
inline void SetValue(CForcePolicyData& entry, int nLevel)
{
    entry.SetValue(nLevel);
}
} // namespace ForcePolicyEntry
