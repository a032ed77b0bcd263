#include "engine/platform/input/Mouse.h"
#include "tests/engine/platform/input/InputTestSupport.h"

#include <gtest/gtest.h>

using namespace vexa;
using inputtest::CInputDeviceTest;
using inputtest::DeviceRef;
using testsupport::CFakeInputDevice;

namespace {

class MouseTest : public CInputDeviceTest {
protected:
    void Move(std::int32_t dx, std::int32_t dy)
    {
        m_pDevice->m_mouse.m_nX = dx;
        m_pDevice->m_mouse.m_nY = dy;
    }

    CFakeInputDevice* m_pDevice = &m_system.AddMouse();
};

TEST_F(MouseTest, CreationSetsTheDeviceUpWithTheCursorAtTheCentre)
{
    DeviceRef<Mouse> mouse = CreateMouse(10, 20, 101, 50);
    ASSERT_NE(mouse, nullptr);
    EXPECT_EQ(m_pDevice->m_format, host::EInputDataFormat::kMouse);
    EXPECT_FALSE(m_pDevice->m_bAbsoluteAxes);
    EXPECT_TRUE(m_pDevice->m_bAcquired);
    EXPECT_EQ(mouse->GetClipLeft(), 10);
    EXPECT_EQ(mouse->GetClipTop(), 20);
    EXPECT_EQ(mouse->GetClipRight(), 111);
    EXPECT_EQ(mouse->GetClipBottom(), 70);
    EXPECT_EQ(mouse->GetCursorX(), 60);
    EXPECT_EQ(mouse->GetCursorY(), 45);
}

TEST_F(MouseTest, NegativeSizeIsAnEmptyRectangle)
{
    DeviceRef<Mouse> mouse = CreateMouse(5, 5, -10, -10);
    ASSERT_NE(mouse, nullptr);
    EXPECT_EQ(mouse->GetClipRight(), 5);
    EXPECT_EQ(mouse->GetCursorX(), 5);
    Move(3, -3);
    EXPECT_TRUE(mouse->Poll());
    EXPECT_EQ(mouse->GetCursorX(), 5);
    EXPECT_EQ(mouse->GetCurrent().m_state.m_nX, 0);
}

TEST_F(MouseTest, MovementIsCutAtTheRectangle)
{
    DeviceRef<Mouse> mouse = CreateMouse(0, 0, 100, 50);
    ASSERT_NE(mouse, nullptr);
    struct Step {
        std::int32_t dx, dy;
        std::int32_t madeX, madeY;
        std::int32_t x, y;
    };
    const Step steps[] = {
        {60, 0, 50, 0, 100, 25},          // to the right edge
        {5, 0, 0, 0, 100, 25},            // at the edge: no movement
        {-7, -40, -7, -25, 93, 0},        // up to the top
        {-200, 80, -93, 50, 0, 50},       // to the bottom-left corner
        {0x7FFFFFFF, 0, 100, 0, 100, 50}, // no overflow on a huge movement
    };
    for (const Step& s : steps) {
        Move(s.dx, s.dy);
        ASSERT_TRUE(mouse->Poll());
        EXPECT_EQ(mouse->GetCurrent().m_state.m_nX, s.madeX) << s.dx;
        EXPECT_EQ(mouse->GetCurrent().m_state.m_nY, s.madeY) << s.dy;
        EXPECT_EQ(mouse->GetCursorX(), s.x) << s.dx;
        EXPECT_EQ(mouse->GetCursorY(), s.y) << s.dy;
    }
}

TEST_F(MouseTest, QuietDeviceIsValidOnlyWhenItShowsSomething)
{
    DeviceRef<Mouse> mouse = CreateMouse(0, 0, 100, 100);
    ASSERT_NE(mouse, nullptr);
    m_pDevice->SetResult(CFakeInputDevice::ECall::kPoll, host::kInputNoEffect);
    const int nAcquires = m_pDevice->m_nAcquireCalls;
    EXPECT_FALSE(mouse->Poll()) << "nothing new, nothing before, nothing now";
    EXPECT_EQ(m_pDevice->m_nAcquireCalls, nAcquires + 1);

    m_pDevice->m_mouse.m_abButtons[0] = 0x80;
    EXPECT_TRUE(mouse->Poll());
    EXPECT_TRUE(mouse->Poll()) << "the button showed last time";
    m_pDevice->m_mouse.m_abButtons[0] = 0;
    EXPECT_TRUE(mouse->Poll()) << "the button showed last time";
    EXPECT_FALSE(mouse->Poll());
    EXPECT_EQ(mouse->GetPrevious().m_state.m_abButtons[0], 0);

    m_pDevice->m_mouse.m_abButtons[3] = 0x80; // beyond the first three
    EXPECT_FALSE(mouse->Poll());
    m_pDevice->m_mouse.m_nZ = -120;
    EXPECT_TRUE(mouse->Poll());

    m_pDevice->SetResult(CFakeInputDevice::ECall::kPoll, host::kInputOk);
    EXPECT_TRUE(mouse->Poll()) << "a device with data to poll is valid when it answers";
}

TEST_F(MouseTest, FailedPollKeepsTheStateAndReacquires)
{
    DeviceRef<Mouse> mouse = CreateMouse(0, 0, 100, 100);
    ASSERT_NE(mouse, nullptr);
    m_pDevice->m_mouse.m_abButtons[1] = 0x80;
    ASSERT_TRUE(mouse->Poll());
    const int nAcquires = m_pDevice->m_nAcquireCalls;
    m_pDevice->SetResult(CFakeInputDevice::ECall::kPoll, host::kInputErrorInputLost);
    Move(10, 10);
    EXPECT_FALSE(mouse->Poll());
    EXPECT_FALSE(mouse->GetCurrent().m_bValid);
    EXPECT_EQ(mouse->GetCurrent().m_state.m_abButtons[1], 0x80);
    EXPECT_EQ(mouse->GetCursorX(), 50);
    EXPECT_EQ(m_pDevice->m_nAcquireCalls, nAcquires + 1);

    m_pDevice->SetResult(CFakeInputDevice::ECall::kPoll, host::kInputOk);
    m_pDevice->SetResult(CFakeInputDevice::ECall::kRead, host::kInputErrorNotAcquired);
    EXPECT_FALSE(mouse->Poll());
    EXPECT_EQ(m_pDevice->m_nAcquireCalls, nAcquires + 2);
}

} // namespace
