#include "game/data/world/TextNames.h"

#include "tests/game/data/WorldTestSupport.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using worldtest::CWorldTest;

TEST_F(CWorldTest, ForceNameOfRulerNeedsAValidPerson)
{
    CGorvData& root = Root();
    CPersonData* const pRuler = root.GetPersonAt(5);
    pRuler->SetPersonId(120);
    pRuler->SetShortNameA("Ab");
    pRuler->SetShortNameB("Cd");
    pRuler->SetStatus(person_status::kRuler);
    root.GetPersonAt(6)->SetPersonId(121); // carries an id but is empty
    root.BuildPersonIdTable();

    // No data messages are loaded, so the suffix is the empty text.
    EXPECT_STREQ(GetForceNameOfRuler(120, true), "^02AbCd^00");
    EXPECT_STREQ(GetForceNameOfRuler(120, false), "AbCd");
    EXPECT_STREQ(GetForceNameOfRuler(121, true), "") << "an empty person";
    EXPECT_STREQ(GetForceNameOfRuler(999, true), "") << "an id no person carries";
    EXPECT_STREQ(GetForceNameOfRuler(6001, true), "") << "reads person 0, which is never valid";
}

TEST_F(CWorldTest, RecordNamesByIdWithinTheirRanges)
{
    CGorvData& root = Root();
    root.GetKingdom(100)->SetName("King");
    root.GetPersonality(200)->SetName("Calm");
    root.GetPost(145)->SetName("Post");
    root.GetRank(10)->SetName("Rank");
    root.GetKingdom(0)->SetName("Zero");
    root.GetRank(1)->SetName(std::string(64, 'x')); // fills its field: no terminator

    EXPECT_STREQ(GetKingdomName(100), "King");
    EXPECT_STREQ(GetPersonalityName(200), "Calm");
    EXPECT_STREQ(GetPostName(145), "Post");
    EXPECT_STREQ(GetRankName(10), "Rank");
    EXPECT_STREQ(GetKingdomName(0), "") << "id 0 is outside the range";
    EXPECT_STREQ(GetKingdomName(101), "");
    EXPECT_STREQ(GetPersonalityName(201), "");
    EXPECT_STREQ(GetPostName(146), "");
    EXPECT_STREQ(GetRankName(11), "");
    EXPECT_STREQ(GetRankName(-1), "");
    EXPECT_LT(std::string(GetRankName(1)).size(), 64u) << "a full field is cut at its width";
}

TEST(TextNames, NoWorldGivesEmptyTexts)
{
    EXPECT_STREQ(GetKingdomName(1), "");
    EXPECT_STREQ(GetForceNameOfRuler(1, true), "");
}

} // namespace
