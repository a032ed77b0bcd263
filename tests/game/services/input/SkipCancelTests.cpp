#include "game/services/input/SkipCancel.h"
#include "tests/game/services/input/GameInputTestSupport.h"

#include <gtest/gtest.h>

using gameinputtest::CGameInputTest;

namespace {

using SkipCancelTest = CGameInputTest;

struct SAnswers {
    bool skip, cancel, either;
};

SAnswers Answers()
{
    return {IsSkipInputTriggered(), IsCancelInputTriggered(), IsSkipOrCancelInputTriggered()};
}

TEST_F(SkipCancelTest, PadButtonsAnswerOnRelease)
{
    struct Case {
        std::uint16_t button;
        SAnswers answers;
    };
    const Case cases[] = {
        {host::kPadButtonA, {true, false, true}},
        {host::kPadButtonB, {false, true, true}},
        {host::kPadButtonX, {false, false, false}},
    };
    for (const Case& c : cases) {
        m_pPadState->m_nButtons = c.button;
        Frame();
        EXPECT_FALSE(IsSkipOrCancelInputTriggered()) << "not while pressed";
        m_pPadState->m_nButtons = 0;
        Frame();
        const SAnswers answers = Answers();
        EXPECT_EQ(answers.skip, c.answers.skip) << c.button;
        EXPECT_EQ(answers.cancel, c.answers.cancel) << c.button;
        EXPECT_EQ(answers.either, c.answers.either) << c.button;
        Frame();
    }
}

TEST_F(SkipCancelTest, KeysAnswerWhenNewlyPressed)
{
    struct Case {
        std::uint8_t code;
        SAnswers answers;
    };
    const Case cases[] = {
        {14, {true, false, true}},  // Backspace: command 13
        {28, {false, true, true}},  // Return: command 23
        {1, {false, false, false}}, // Escape
    };
    for (const Case& c : cases) {
        m_pKeys->Press(c.code);
        Frame();
        const SAnswers answers = Answers();
        EXPECT_EQ(answers.skip, c.answers.skip) << int(c.code);
        EXPECT_EQ(answers.cancel, c.answers.cancel) << int(c.code);
        EXPECT_EQ(answers.either, c.answers.either) << int(c.code);
        Frame();
        EXPECT_FALSE(IsSkipOrCancelInputTriggered()) << "held is not new";
        m_pKeys->Release(c.code);
        Frame();
    }
}

TEST_F(SkipCancelTest, ATutorialCanHoldSkipBack)
{
    GetTutorialState().m_nRunning = 1;
    m_pKeys->Press(14);
    Frame();
    EXPECT_FALSE(IsSkipInputTriggered());
    EXPECT_FALSE(IsSkipOrCancelInputTriggered());
    GetTutorialState().m_nInputAllowed = 1;
    EXPECT_TRUE(IsSkipInputTriggered());
}

} // namespace
