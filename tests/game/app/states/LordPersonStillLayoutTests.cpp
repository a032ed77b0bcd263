// The ruler's still picture of the encircling occupation's movie: what it
// builds (the picture part bound to part 1 showing the ruler on parts 1
// and 2, the offset layout riding along), when its loop starts, and that
// registration and termination reach the offset layout; the movie's stage
// that makes them and flies the camera.

#include "game/app/states/EncirclingOccupationMovie.h"
#include "game/app/states/LordPersonStillLayout.h"
#include "game/data/records/PersonData.h"
#include "game/data/world/MapOverlayHooks.h"
#include "game/map/StrategyMapView.h"
#include "tests/support/WorldBuilderTest.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using Animes = std::vector<std::string>;

class LordPersonStillLayoutTest : public worldbuild::CWorldBuilderTest {};

TEST_F(LordPersonStillLayoutTest, TheStillShowsTheRulerInItsPicturePart)
{
    CPersonData& ruler = m_world.Person(20, 1020, 1, 3);
    ruler.SetFaceNumber(417);
    CPersonData& invalid = *Root().GetPersonAt(21);
    struct SCase {
        const char* m_pszWhat;
        const CPersonData* m_pPerson;
        std::int32_t m_nPicture; // 0: no picture set
    };
    const SCase kCases[] = {
        {"a valid ruler", &ruler, 417}, {"no person", nullptr, 0}, {"not valid", &invalid, 0}};
    for (const SCase& c : kCases) {
        SCOPED_TRACE(c.m_pszWhat);
        CLordPersonStillLayout still;
        ASSERT_TRUE(still.Create(0, 0, nullptr, c.m_pPerson));
        EXPECT_EQ(still.GetLayoutName(), "08_02_12_houisenryo");
        EXPECT_EQ(still.GetPlayedAnimes(), Animes{"in"});
        CLordPersonStillOffset* const pOffset = still.GetOffset();
        ASSERT_NE(pOffset, nullptr);
        EXPECT_EQ(pOffset->GetLayoutName(), "08_02_12_houi_offset_00");
        EXPECT_EQ(GetBoundControl(still, 1), pOffset);
        EXPECT_EQ(pOffset->GetParent(), &still);
        EXPECT_TRUE(pOffset->IsVisible());
        for (const int nPart : {1, 2}) {
            const SPartTexture texture = GetPartTexture(*pOffset, nPart);
            EXPECT_EQ(texture.m_nId, c.m_nPicture) << "part " << nPart;
            EXPECT_EQ(texture.m_nKind, c.m_nPicture != 0 ? 2 : 0) << "part " << nPart;
        }
        ASSERT_NE(still.GetOfs(), nullptr);
        EXPECT_TRUE(still.GetOfs()->GetLayoutName().empty());
    }
}

TEST_F(LordPersonStillLayoutTest, LoopFollowsTheEndOfInOnlyWhileShown)
{
    CLordPersonStillLayout still;
    still.Create(0, 0, nullptr, nullptr);
    // "in" has ended at once (nothing is drawn), and no loop was due.
    still.UpdateAnime();
    EXPECT_EQ(still.GetPlayedAnimes(), Animes{"in"});
    still.SetVisible(false);
    still.UpdateAnime();
    EXPECT_EQ(still.GetPlayedAnimes(), Animes{"in"});
}

TEST_F(LordPersonStillLayoutTest, RegistrationAndTerminationReachTheOffsetLayout)
{
    CLordPersonStillLayout still;
    still.Create(0, 0, nullptr, nullptr);
    COfsLayout* const pOfs = still.GetOfs();
    still.Register();
    EXPECT_TRUE(still.IsRegistered());
    EXPECT_TRUE(pOfs->IsRegistered());
    still.Unregister();
    EXPECT_FALSE(still.IsRegistered());
    EXPECT_FALSE(pOfs->IsRegistered());
    still.Register();
    still.Terminate();
    EXPECT_FALSE(still.IsRegistered());
    EXPECT_EQ(still.GetOfs(), nullptr) << "terminating deletes the offset layout";
    // Made again, it builds afresh.
    still.Create(0, 0, nullptr, nullptr);
    EXPECT_NE(still.GetOfs(), nullptr);
}

TEST_F(LordPersonStillLayoutTest, TheMoviesStageFliesToZoomLevelThreeAndMakesItsLayouts)
{
    IEncirclingMovieStage& stage = GetPendingEncirclingMovieStage();
    CStrategyMapView view;
    CStrategyMapView* const pOldView = SetStrategyMapView(&view);
    const int nHex = worldbuild::HexIdAt(12, 7);
    stage.FocusOnHex(nHex, 700);
    const SCameraMoveRequest& request = view.GetCameraCtrl().GetLastRequest();
    EXPECT_EQ(request.m_nFirstWord, 700);
    EXPECT_EQ(request.m_fLimitA, 30000.0f);
    EXPECT_EQ(request.m_fLimitB, 1.0471976f);
    const vexa::SVector4 centre = GetMapOverlay().GetHexPositionWithHeight(nHex);
    EXPECT_EQ(request.m_position[0], centre.x);
    EXPECT_EQ(request.m_position[2], centre.z);
    SetStrategyMapView(pOldView);

    m_world.Person(20, 1020, 1, 3);
    EXPECT_TRUE(stage.CreateStill(1020));
    stage.CreateCover();
    stage.PlayStillIn();
    EXPECT_FALSE(stage.IsStillPlayingIn()) << "nothing is drawn: \"in\" ends at once";
    stage.PlayCover(true);
    EXPECT_FALSE(stage.IsCoverPlaying());
    stage.DestroyLayouts();
}

TEST(CmnColorOut, TheWhiteCoverTakesOneCornerColour)
{
    CCmnColorOut cover;
    ASSERT_TRUE(CreateWhiteCoverLayout(cover));
    EXPECT_EQ(cover.GetLayoutName(), "cmn_out_white");
    SetCoverPartColors(cover, 0xFFF2F2F2u);
    EXPECT_EQ(cover.GetCornerColour(), 0xFFF2F2F2u);
}

TEST(CmnControl, ShownOnlyWithAllItsParents)
{
    CUILayout parent;
    CUILayout child;
    parent.ShowChildLayout(true, &child);
    EXPECT_TRUE(child.IsShown());
    parent.SetVisible(false);
    EXPECT_FALSE(child.IsShown());
    EXPECT_TRUE(child.IsVisible());
}

} // namespace
