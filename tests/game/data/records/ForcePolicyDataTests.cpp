// The force policy entry: the effect texts and list cells of one effect at
// one level.

#include "game/data/records/ForcePolicyData.h"
#include "game/data/records/PolicyData.h"
#include "tests/game/data/WorldTestSupport.h"

#include <gtest/gtest.h>

#include <string>

namespace {

class CForcePolicyTest : public worldtest::CWorldTest {
protected:
    void SetUp() override
    {
        CWorldTest::SetUp();
        for (int nId : {0, 7}) {
            CPolicyEffectData& effect = *Root().GetPolicyEffect(nId);
            effect.SetName(nId == 0 ? "None" : "Trade");
            effect.SetDescription("Gold +%d%%");
            for (int n = 0; n < 10; ++n) effect.SetValueByCount(n, nId * 100 + n + 1);
        }
    }
};

TEST_F(CForcePolicyTest, DescriptionUsesTheLevelsValue)
{
    CForcePolicyData entry;
    entry.SetFieldAtC(7);
    const std::pair<int, std::string> cases[] = {
        {0, "Gold +701%"}, {1, "Gold +701%"}, {2, "Gold +702%"}, {10, "Gold +710%"}, {15, "Gold +710%"}};
    for (const auto& [nLevel, text] : cases) {
        entry.SetValue(nLevel);
        EXPECT_EQ(std::string(entry.GetDescription()), text) << nLevel;
    }
    EXPECT_EQ(entry.GetEffectName(), "Trade");
    EXPECT_EQ(std::string(entry.GetNameCell().m_pszText), "Trade");
    EXPECT_EQ(entry.GetNameCell().m_nKind, SListCell::kText);
}

TEST_F(CForcePolicyTest, OutOfRangeIdsAndNegativeLevels)
{
    CForcePolicyData entry;
    // Ids above 100 name record 0, the none record: no texts.
    entry.SetFieldAtC(101);
    entry.SetValue(3);
    EXPECT_TRUE(entry.GetDescription().empty());
    EXPECT_TRUE(entry.GetEffectName().empty());
    EXPECT_EQ(std::string(entry.GetNameCell().m_pszText), "");
    ForcePolicyEntry::SetValue(entry, -3);
    EXPECT_EQ(entry.GetLevel(), 0);
    EXPECT_EQ(entry.GetLevelText(), "0");
    EXPECT_EQ(entry.GetLevelCell().m_nKind, SListCell::kNumber);
    EXPECT_EQ(entry.GetLevelCell().m_nValue, 0);
}

TEST_F(CForcePolicyTest, AFormatWithOtherConversionsIsCopiedAsItStands)
{
    Root().GetPolicyEffect(7)->SetDescription("%s %d %d");
    CForcePolicyData entry;
    entry.SetFieldAtC(7);
    entry.SetValue(1);
    EXPECT_EQ(std::string(entry.GetDescription()), "%s 701 %d");
}

} // namespace
