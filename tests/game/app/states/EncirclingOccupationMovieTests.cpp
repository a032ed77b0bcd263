#include "game/app/states/EncirclingOccupationMovie.h"

#include "game/data/records/MapData.h"
#include "game/data/world/GorvData.h"
#include "tests/game/data/WorldTestSupport.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// The movie state made by its push request over a world of its own; the
// manager destroys it (still queued) at the end.
class EncirclingOccupationMovieTest : public worldtest::CWorldTest {
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(CWorldTest::SetUp());
        GetGameStateManager().Initialize(nullptr);
    }
    void TearDown() override
    {
        GetGameStateManager().Shutdown(nullptr, nullptr);
        CWorldTest::TearDown();
    }

    // Has no worker: releasing it does nothing.
    CTurnState m_waiter;

    template <class T> static std::vector<T> Items(const qlib::ptr_list<T>& list)
    {
        std::vector<T> items;
        for (T p : list) items.push_back(p);
        return items;
    }
};

TEST_F(EncirclingOccupationMovieTest, TheStateKeepsItsOwnCopiesGroupedByAreaOnceEach)
{
    CAreaData* const pA = Root().GetArea(10);
    CAreaData* const pB = Root().GetArea(11);
    CAreaData* const pC = Root().GetArea(12);
    CHexData* const pHexA1 = Root().GetHex(100);
    CHexData* const pHexA2 = Root().GetHex(101);
    CHexData* const pHexB = Root().GetHex(102);
    CHexData* const pOutside = Root().GetHex(103);
    ASSERT_TRUE(pA && pB && pC && pHexA1 && pHexA2 && pHexB && pOutside);
    pHexA1->SetAreaId(10);
    pHexA2->SetAreaId(10);
    pHexB->SetAreaId(11);
    pOutside->SetAreaId(13);

    IGameState* const pWaiter = &m_waiter;
    CEncirclingOccupationMovieState* pState = nullptr;
    {
        EncirclingOccupationParam param;
        param.force = 7;
        for (CAreaData* pArea : {pA, pB, pA, pC}) param.areas.AppendToSharedList(pArea);
        for (CHexData* pHex : {pHexA1, pHexB, pOutside, pHexA2}) param.hexes.AppendToSharedList(pHex);
        param.waiter = pWaiter;
        pState = PushGameStateRequest<CEncirclingOccupationMovieState>("CEncirclingOccupationMovieState", param, {});
        ASSERT_NE(pState, nullptr);
        // The pusher releases its lists at once, and its nodes go back to
        // the pool to be used again.
        DestroyEncirclingOccupationParam(param);
        EXPECT_TRUE(param.areas.IsEmpty());
        qlib::ptr_list<CHexData*> reused;
        for (int i = 0; i < 8; ++i) reused.AppendToSharedList(pOutside);
    }

    EXPECT_STREQ(pState->m_szName, "CEncirclingOccupationMovieState");
    EXPECT_EQ(pState->GetForce(), 7);
    EXPECT_EQ(pState->GetCity(), nullptr);
    EXPECT_EQ(pState->GetWaiter(), pWaiter);
    const auto& entries = pState->GetAreaHexes();
    ASSERT_EQ(entries.size(), 3u) << "area 10 listed twice keeps one entry";
    EXPECT_EQ(entries[0].first, pA);
    EXPECT_EQ(Items(entries[0].second), (std::vector<CHexData*>{pHexA1, pHexA2}));
    EXPECT_EQ(entries[1].first, pB);
    EXPECT_EQ(Items(entries[1].second), (std::vector<CHexData*>{pHexB}));
    EXPECT_EQ(entries[2].first, pC);
    EXPECT_TRUE(entries[2].second.IsEmpty());
}

} // namespace
