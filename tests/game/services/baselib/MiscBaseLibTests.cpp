#include "game/services/baselib/CriticalSection.h"
#include "game/services/baselib/SystemError.h"
#include "game/services/baselib/WindowRect.h"

#include <gtest/gtest.h>

#include <climits>
#include <string>

namespace {

TEST(CriticalSection, IsMadeOnceAndDestroyed)
{
    baselib::CCriticalSection section;
    EXPECT_EQ(section.Get(), nullptr);
    ASSERT_TRUE(section.Create());
    host::CCriticalSection* const pSection = section.Get();
    ASSERT_NE(pSection, nullptr);
    EXPECT_TRUE(section.Create());
    EXPECT_EQ(section.Get(), pSection) << "a second Create keeps the section";
    pSection->Enter();
    EXPECT_TRUE(pSection->IsOwnedByCurrentThread());
    pSection->Leave();
    section.Destroy();
    EXPECT_EQ(section.Get(), nullptr);
    section.Destroy();
}

TEST(FormatSystemError, GivesTheTextOfKnownNumbersAndNothingElse)
{
    std::string text = "old";
    EXPECT_TRUE(FormatSystemError(2, text));
    EXPECT_EQ(text, "No such file");
    EXPECT_TRUE(FormatSystemError(0, text));
    EXPECT_EQ(text, "Success");
    for (const std::uint32_t nCode : {3u, 5u, 13u, 32u, 80u, 87u, 183u}) {
        EXPECT_TRUE(FormatSystemError(nCode, text)) << nCode;
        EXPECT_FALSE(text.empty()) << nCode;
    }
    EXPECT_FALSE(FormatSystemError(0xFFFFFFFFu, text));
    EXPECT_TRUE(text.empty());
}

TEST(WindowRect, SetAndMeasure)
{
    WindowRect rect;
    SetWindowRect(&rect, 10, 20, 1290, 740);
    EXPECT_EQ(rect.m_nLeft, 10);
    EXPECT_EQ(rect.m_nBottom, 740);
    EXPECT_EQ(GetRectWidth(rect), 1280);
    EXPECT_EQ(GetRectHeight(rect), 720);
    SetWindowRect(nullptr, 1, 2, 3, 4);

    SetWindowRect(&rect, -1, 0, INT_MAX, 0);
    EXPECT_EQ(GetRectWidth(rect), INT_MIN) << "wraps on 32 bits";
}

} // namespace
