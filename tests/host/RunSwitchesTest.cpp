#include "host/RunSwitches.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace {

TEST(RunSwitches, TheDemoTurnCountTakesOnlyAWholeNumberInItsRange)
{
    struct Case {
        const char* m_pszValue; // null: unset
        int m_nExpected;
    };
    const Case cases[] = {
        {nullptr, 3}, {"", 3},     {"1", 1},    {"12", 12}, {"10000", 10000}, {"10001", 3},
        {"0", 3},     {"-2", 3},   {"2x", 3},   {"x", 3},   {" 4", 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.m_pszValue ? c.m_pszValue : "(unset)");
        if (c.m_pszValue)
            ::setenv("GORV_DEMO_TURNS", c.m_pszValue, 1);
        else
            ::unsetenv("GORV_DEMO_TURNS");
        EXPECT_EQ(host::GetDemoTurnCount(3), c.m_nExpected);
    }
    ::unsetenv("GORV_DEMO_TURNS");
}

} // namespace
