#include "game/data/archive/WorldData.h"
#include "game/data/records/ItemData.h"
#include "game/data/records/MapData.h"
#include "game/services/messages/MessageManager.h"
#include "game/services/messages/MessageParams.h"
#include "tests/support/EventActionTest.h"

#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

namespace {

using namespace eventwrite;
using worldbuild::HexIdAt;

enum : std::int32_t {
    kForces = 98,
    kCities = 99,
    kAreas = 100,
    kPersons = 101,
    kItems = 102,
    kNumbers = 103,
    kGameNumbers = 104,
    kSetSpeaker = 172,
    kStrings = 248,
};

class EventMessageParamActionsTest : public worldbuild::CEventActionTest {
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(CEventActionTest::SetUp());
        ClearMessageParams();
    }
    static std::array<std::int32_t, 6> Params(EParamKind eKind)
    {
        const CMessageParams& params = GetMessageManager().GetParams();
        std::array<std::int32_t, 6> values{};
        for (int i = 0; i < 6; ++i) values[static_cast<std::size_t>(i)] = params.GetValue(eKind, i);
        return values;
    }
    static std::string StringParam(int n) { return GetMessageManager().GetParams().GetString(n); }
};

using Six = std::array<std::int32_t, 6>;

TEST_F(EventMessageParamActionsTest, RecordParametersTakeTheIdsOfValidRecords)
{
    SetMessageParamForce(44, 5);
    AddPerson(300, person_status::kOfficer, Person(Ruler(4)).GetDistrictId());
    // A ruler's person id names his force; anyone else's names nothing.
    EXPECT_EQ(Run(kForces, {Ruler(4), 300, 9999, Ruler(3), 0}), 1);
    EXPECT_EQ(Params(EParamKind::Force), (Six{4, 0, 0, 3, 0, 44})) << "parameter 5 is left alone";

    EXPECT_EQ(Run(kCities, {2, 9999, 1, 52, 0}), 1);
    EXPECT_EQ(Params(EParamKind::Foothold), (Six{2, 0, 1, 0, 0, 0}));

    m_world.Area(10, 1, HexIdAt(10, 12));
    EXPECT_EQ(Run(kAreas, {10, 501, 11, -1, 10}), 1);
    EXPECT_EQ(Params(EParamKind::Area), (Six{10, 0, 0, 0, 10, 0}));

    for (const int nItem : {3, 4})
        ASSERT_TRUE(CItemData::SetHolder(Root().GetItem(nItem), 300, 0, CItemData::kHeldByPerson, false));
    EXPECT_EQ(Run(kItems, {3, 4, 5, 201, 0}), 1);
    EXPECT_EQ(Params(EParamKind::Item), (Six{3, 4, 0, 0, 0, 0})) << "item 5 is held by nobody";

    EXPECT_EQ(Run(kNumbers, {7, -3, 0, 2000000000, 1}), 1);
    EXPECT_EQ(Params(EParamKind::Number), (Six{7, -3, 0, 2000000000, 1, -1}));
}

TEST_F(EventMessageParamActionsTest, PersonCodesNameSpeakers)
{
    EXPECT_EQ(Run(kSetSpeaker, {Ruler(5), 1}), 1);
    EXPECT_EQ(Run(kPersons, {-14, Ruler(4), 9999, -13, 0}), 1);
    EXPECT_EQ(Params(EParamKind::Person), (Six{Ruler(5), Ruler(4), 0, 0, 0, 0})) << "speaker 2 is not set";
}

TEST_F(EventMessageParamActionsTest, GameNumbers)
{
    m_world.Date(201, 5, 17);
    Force(3).AddExperiencePoints(120);
    Person(Ruler(3)).SetHomeFootholdId(1);
    // The capital is the city owning the area of the home's hex.
    m_world.Area(10, 1, HexIdAt(10, 12));
    Hex(HexIdAt(10, 10)).SetAreaId(10);
    City(1).SetGold(4000);
    City(1).SetFood(6000);
    City(1).SetSoldiers(3000);
    SetMessageParamNumber(77, 1);
    EXPECT_EQ(Run(kGameNumbers, {1, 0, 2, 9, 3}), 1);
    EXPECT_EQ(Params(EParamKind::Number), (Six{201, 77, 5, 0, 17, -1}));
    EXPECT_EQ(Run(kGameNumbers, {4, 5, 6, 7, -1}), 1);
    EXPECT_EQ(Params(EParamKind::Number),
              (Six{static_cast<std::int32_t>(Force(3).GetExperience()), 4000, 6000, 3000, 0, -1}));
}

TEST_F(EventMessageParamActionsTest, StringParametersAnswerFalse)
{
    m_texts.SetText('G', 31, "thirty-one");
    SetMessageParamString("kept", 5);
    SetMessageParamString("old", 1);
    EXPECT_EQ(Run(kStrings, {31, 0, -4, 31, 0}), 0);
    EXPECT_EQ(StringParam(0), "thirty-one");
    EXPECT_EQ(StringParam(1), "") << "message id 0 empties the parameter";
    EXPECT_EQ(StringParam(2), "");
    EXPECT_EQ(StringParam(3), "thirty-one");
    EXPECT_EQ(StringParam(5), "kept");

    // Inside an And group the answer makes the group false; inside an Or
    // it adds nothing.
    struct Case {
        std::vector<SInstruction> m_program;
        std::int32_t m_nResult;
    };
    const Case cases[] = {
        {{And(), Op(kStrings, {31}), True(), EndAnd()}, 0},
        {{Or(), Op(kStrings, {31}), True(), EndOr()}, 1},
        {{Or(), Op(kStrings, {31}), EndOr()}, 0},
    };
    for (const Case& c : cases) {
        const std::vector<std::uint8_t> bytes = InstructionBytes(c.m_program);
        GRVEvent::CEventFuncDesc desc;
        desc.work = &m_work;
        desc.rangeBegin = bytes.data();
        desc.rangeEnd = bytes.data() + bytes.size();
        EXPECT_EQ(ExecuteInstructionRange(EEventCombine::All, desc.rangeBegin, desc.rangeEnd, desc), c.m_nResult);
    }
}

} // namespace
