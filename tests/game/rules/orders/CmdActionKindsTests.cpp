#include "game/data/records/MapData.h"
#include "game/data/records/PersonData.h"
#include "game/data/world/GorvData.h"
#include "game/rules/orders/CmdActionKinds.h"
#include "game/rules/orders/CmdActionRegistry.h"
#include "game/services/archive/ArchiveStream.h"
#include "game/services/baselib/GameAllocation.h"
#include "tests/game/data/WorldTestSupport.h"
#include "tests/support/CmdActionBlockWriter.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace {

using worldbuild::SStoredCmdAction;
using worldbuild::SStoredTarget;
using worldbuild::StoredCmdActionRecord;
using worldtest::Bytes;

constexpr std::int32_t kSaveVersion = 26;

struct SActionDeleter {
    void operator()(CCmdAction* pAction) const { GameDelete(pAction); }
};
using ActionPtr = std::unique_ptr<CCmdAction, SActionDeleter>;

class CCmdActionKindsTest : public worldtest::CWorldTest {
protected:
    void SetUp() override
    {
        CWorldTest::SetUp();
        Root().ResetWorld();
    }

    // The action of the kind read from the bytes; the read's error count.
    static std::int32_t ReadInto(CCmdAction& action, const Bytes& bytes)
    {
        return worldtest::Read(bytes, kSaveVersion, false, [&](ArchiveStream& stream) { action.SerializeState(stream); })
            .m_nErrors;
    }
};

// A record of the kind in which every field has a value of its own.
SStoredCmdAction FullRecord(std::int32_t nKind)
{
    SStoredCmdAction a;
    a.m_nKind = nKind;
    a.m_nId = 1200 + nKind;
    a.m_members = {2001, 2002 + nKind};
    a.m_nDistrictId = static_cast<std::uint8_t>(nKind);
    a.m_nHomeFootholdId = static_cast<std::uint16_t>(30 + nKind);
    a.m_nStarted = 1;
    a.m_nFinished = 0;
    a.m_nAbort = 1;
    a.m_targets = {{5, 900 + nKind}, {6, 3}};
    a.m_nStepped = 1;
    a.m_nStartHexId = static_cast<std::uint16_t>(4000 + nKind);
    a.m_nPlayerOrder = 1;
    a.m_nSuccessRate = 40 + nKind;
    a.m_startDate = {201, 3, 4, 8};
    a.m_route = {4000, 4001, 4002};
    a.m_endDate = {201, 3, 19, 22};
    a.m_nStayHexId = static_cast<std::uint16_t>(5000 + nKind);
    a.m_nTargetForceId = 7;
    a.m_nHomeForceId = 9;
    a.m_nGiftItemId = 301;
    a.m_nGiftGold = 1500;
    a.m_nGiftFood = -20;
    a.m_nExtra = 3;
    a.m_nReturnLocation = 1061;
    a.m_savedWords = {-4, 77};
    return a;
}

// Every kind reads its whole record and writes back the same bytes, and its
// own fields land where they belong.
TEST_F(CCmdActionKindsTest, EveryKindRoundTripsItsStateRecord)
{
    for (std::int32_t nKind = 1; nKind <= 16; ++nKind) {
        SCOPED_TRACE("kind " + std::to_string(nKind));
        const Bytes stored = StoredCmdActionRecord(FullRecord(nKind));
        const ActionPtr pAction(CreateCmdAction(nKind));
        ASSERT_NE(pAction, nullptr);
        ASSERT_EQ(ReadInto(*pAction, stored), 0);
        EXPECT_EQ(worldtest::Write(kSaveVersion, false, [&](ArchiveStream& s) { pAction->SerializeState(s); }),
                  stored);
        EXPECT_EQ(pAction->GetId(), 1200 + nKind);
        EXPECT_EQ(pAction->GetSuccessRate(), 40 + nKind);
        EXPECT_EQ(pAction->GetAbortFlag(), 1);
        EXPECT_EQ(pAction->GetStartHexId(), 4000 + nKind);
        ASSERT_EQ(pAction->GetTargets().Size(), 2u);
        EXPECT_EQ(pAction->GetFirstTarget()->GetKind(), CUnionData::kHex);
        EXPECT_EQ(pAction->GetTargetHex(), dynamic_cast<CCmdActionStay*>(pAction.get())
                                               ? Root().GetHex(5000 + nKind)
                                               : Root().GetHex(900 + nKind));
        if (auto* const p = dynamic_cast<CCmdActionDiplomacy*>(pAction.get())) {
            EXPECT_EQ(p->GetTargetForceId(), 7);
            EXPECT_EQ(p->GetHomeForceId(), 9);
            EXPECT_EQ(p->GetGiftItemId(), 301);
            EXPECT_EQ(p->GetGiftGold(), 1500);
            EXPECT_EQ(p->GetGiftFood(), -20);
            EXPECT_EQ(p->GetExtraByte(), 3);
        } else if (auto* const s = dynamic_cast<CCmdActionStrategic*>(pAction.get())) {
            EXPECT_EQ(s->GetTargetForceId(), 7);
            EXPECT_EQ(s->GetHomeForceId(), 9);
        } else if (auto* const e = dynamic_cast<CCmdActionEmploy*>(pAction.get())) {
            EXPECT_EQ(e->GetTargetForceId(), 7);
            EXPECT_EQ(e->GetHomeForceId(), 9);
        } else if (auto* const r = dynamic_cast<CCmdActionSearch*>(pAction.get())) {
            EXPECT_EQ(r->GetHomeForceId(), 9);
        } else if (auto* const d = dynamic_cast<CCmdActionDisappear*>(pAction.get())) {
            EXPECT_EQ(d->GetReturnLocation(), 1061);
        } else if (auto* const h = dynamic_cast<CCmdActionReturn*>(pAction.get())) {
            EXPECT_EQ(h->GetSavedWord(0), -4);
            EXPECT_EQ(h->GetSavedWord(1), 77);
        }
        if (auto* const pMove = dynamic_cast<CCmdActionMove*>(pAction.get())) {
            EXPECT_EQ(pMove->GetRouteLength(), 3);
        } else {
            auto* const pStay = dynamic_cast<CCmdActionStay*>(pAction.get());
            ASSERT_NE(pStay, nullptr);
            EXPECT_EQ(pStay->GetDuration(), 15);
            EXPECT_EQ(pStay->GetRouteLength(), 0);
        }
    }
}

// No targets: a count of 0 read back as an empty list. A kind-0 reference
// keeps no record; its filler is ignored on reading and written as 0.
TEST_F(CCmdActionKindsTest, EmptyTargetsAndTheNoneReference)
{
    SStoredCmdAction bare = FullRecord(12);
    bare.m_targets.clear();
    const ActionPtr pBare(CreateCmdAction(12));
    ASSERT_EQ(ReadInto(*pBare, StoredCmdActionRecord(bare)), 0);
    EXPECT_TRUE(pBare->GetTargets().IsEmpty());
    EXPECT_EQ(pBare->GetFirstTarget(), nullptr);
    EXPECT_EQ(worldtest::Write(kSaveVersion, false, [&](ArchiveStream& s) { pBare->SerializeState(s); }),
              StoredCmdActionRecord(bare));

    SStoredCmdAction withNone = FullRecord(1);
    withNone.m_targets = {{0, 0xBEEF}};
    const ActionPtr pNone(CreateCmdAction(1));
    ASSERT_EQ(ReadInto(*pNone, StoredCmdActionRecord(withNone)), 0);
    ASSERT_EQ(pNone->GetTargets().Size(), 1u);
    EXPECT_EQ(pNone->GetFirstTarget()->GetKind(), CUnionData::kNone);
    EXPECT_EQ(pNone->GetTargetHex(), nullptr);
    withNone.m_targets = {{0, 0}};
    EXPECT_EQ(worldtest::Write(kSaveVersion, false, [&](ArchiveStream& s) { pNone->SerializeState(s); }),
              StoredCmdActionRecord(withNone));
}

// A stored record whose counts, members or references cannot be sound
// fails its read instead of filling the action with what follows.
TEST_F(CCmdActionKindsTest, DamagedRecordsFailTheirRead)
{
    struct Case {
        const char* m_pszWhat;
        std::int32_t m_nKind;
        void (*m_damage)(SStoredCmdAction&);
    };
    const Case cases[] = {
        {"more members than persons", 2, [](SStoredCmdAction& a) { a.m_nMemberCount = 1452; }},
        {"a negative member count", 2, [](SStoredCmdAction& a) { a.m_nMemberCount = -1; }},
        {"a negative member id", 2, [](SStoredCmdAction& a) { a.m_members = {2001, -7}; }},
        {"a huge target count", 3, [](SStoredCmdAction& a) { a.m_nTargetCount = 0x01000000; }},
        {"a negative target count", 3, [](SStoredCmdAction& a) { a.m_nTargetCount = -2; }},
        {"a target kind above 7", 3, [](SStoredCmdAction& a) { a.m_targets = {{8, 1}}; }},
        {"a negative target kind", 3, [](SStoredCmdAction& a) { a.m_targets = {{-1, 1}}; }},
        {"a negative position", 15, [](SStoredCmdAction& a) { a.m_targets = {{3, -1}}; }},
        {"diplomacy naming another kind", 5, [](SStoredCmdAction& a) { a.m_nStoredKindCode = 6; }},
        {"strategy naming another kind", 10, [](SStoredCmdAction& a) { a.m_nStoredKindCode = 4; }},
    };
    for (const Case& c : cases) {
        SStoredCmdAction stored = FullRecord(c.m_nKind);
        c.m_damage(stored);
        const ActionPtr pAction(CreateCmdAction(c.m_nKind));
        EXPECT_GT(ReadInto(*pAction, StoredCmdActionRecord(stored)), 0) << c.m_pszWhat;
    }
    // A position above its pool still reads, as the pool's record 0.
    SStoredCmdAction above = FullRecord(3);
    above.m_targets = {{CUnionData::kCity, 52}};
    const ActionPtr pAbove(CreateCmdAction(3));
    ASSERT_EQ(ReadInto(*pAbove, StoredCmdActionRecord(above)), 0);
    EXPECT_EQ(pAbove->GetFirstTarget()->GetRecord(), Root().GetCity(0));
}

TEST_F(CCmdActionKindsTest, IsKindAnswersForCodeZeroAndTheOwnKindOnly)
{
    for (std::int32_t nKind = 1; nKind <= 16; ++nKind) {
        const ActionPtr pAction(CreateCmdAction(nKind));
        for (std::int32_t nAsked = -1; nAsked <= 17; ++nAsked)
            EXPECT_EQ(pAction->IsKind(nAsked), nAsked == 0 || nAsked == nKind) << nKind << " asked " << nAsked;
    }
    CCmdActionMove move;
    CCmdActionStay stay;
    CCmdAction base;
    EXPECT_TRUE(move.IsKind(0));
    EXPECT_FALSE(move.IsKind(1));
    EXPECT_TRUE(stay.IsKind(0));
    EXPECT_FALSE(stay.IsKind(2));
    EXPECT_FALSE(base.IsKind(0));
    EXPECT_TRUE(move.IsPhase0());
    EXPECT_FALSE(move.IsPhase1() || move.IsPhase2() || move.IsPhase3());
}

} // namespace
