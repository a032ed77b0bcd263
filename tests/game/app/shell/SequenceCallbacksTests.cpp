#include "game/app/shell/SequenceCallbacks.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

TEST(SequenceCallbacks, CountersFollowTheirKeysAndStopAtTheLargestHold)
{
    CSequenceEngineCallbackDelegator delegator;
    std::uint8_t states[128] = {};
    SSequenceInputDevice device{true, states};
    states[21] = 1; // counter 0 (sequence code 100)
    states[3] = 1;  // counters 5 and 20 (codes 151 and 1000)
    delegator.UpdateInputCounters(&device);
    EXPECT_FALSE(delegator.IsInputActive(100, true)) << "disabled";
    delegator.SetEnabled(true);
    struct Case {
        std::int32_t code;
        bool exact, active;
    };
    const Case firstFrame[] = {
        {100, true, true}, {100, false, true}, {101, false, false}, {151, true, true}, {1000, true, true},
        {1001, false, false}, {99, false, false}, {104, false, false}, {154, false, false}, {1004, false, false},
    };
    for (const Case& c : firstFrame) EXPECT_EQ(delegator.IsInputActive(c.code, c.exact), c.active) << c.code;

    delegator.UpdateInputCounters(&device);
    EXPECT_FALSE(delegator.IsInputActive(100, true)) << "no longer newly pressed";
    EXPECT_TRUE(delegator.IsInputActive(100, false)) << "still held";
    EXPECT_EQ(delegator.GetCounter(0), 2);

    for (int n = 0; n < 40000; ++n) delegator.UpdateInputCounters(&device);
    EXPECT_EQ(delegator.GetCounter(0), 0x7FFF);
    EXPECT_TRUE(delegator.IsInputActive(100, false));

    states[21] = 0;
    delegator.UpdateInputCounters(&device);
    EXPECT_EQ(delegator.GetCounter(0), 0);
    EXPECT_GT(delegator.GetCounter(5), 0);

    device.m_bActive = false;
    delegator.UpdateInputCounters(&device);
    EXPECT_EQ(delegator.GetCounter(5), 0) << "an inactive device holds nothing";

    device.m_bActive = true;
    delegator.UpdateInputCounters(&device);
    EXPECT_EQ(delegator.GetCounter(20), 1);
    delegator.UpdateInputCounters(nullptr);
    for (std::size_t n = 0; n < CSequenceEngineCallbackDelegator::kCounterCount; ++n)
        EXPECT_EQ(delegator.GetCounter(n), 0) << n;
}

const char* MovieName(std::int32_t nIndex)
{
    return nIndex == 3 ? "op_movie" : nIndex == 20 ? "last" : nullptr;
}

TEST(SequenceCallbacks, TheMoviePathIsWrittenOnlyForASelectedNamedMovie)
{
    char path[1024];
    std::memset(path, 'x', sizeof(path));
    path[1023] = '\0';
    const std::string untouched = path;
    struct Case {
        std::int32_t index;
        const char* expected; // null: 0 and the field untouched
    };
    const Case cases[] = {{0, nullptr}, {-1, nullptr}, {21, nullptr}, {4, nullptr}, {3, "./0003/op_movie.wmv"},
                          {20, "./0003/last.wmv"}};
    for (const Case& c : cases) {
        std::memcpy(path, untouched.c_str(), untouched.size() + 1);
        const SMovieSelection selection{c.index, 0};
        EXPECT_EQ(GetMoviePath(selection, &MovieName, path), c.expected ? 1 : 0) << c.index;
        EXPECT_EQ(std::string(path), c.expected ? std::string(c.expected) : untouched) << c.index;
    }
    EXPECT_EQ(GetMoviePath(SMovieSelection{3, 0}, nullptr, path), 0);
}

TEST(SequenceCallbacks, AMovieNameTooLongForThePathIsCutAndTerminated)
{
    static const std::string s_longName(2000, 'n');
    char path[1024];
    const SMovieSelection selection{1, 0};
    ASSERT_EQ(GetMoviePath(selection, [](std::int32_t) { return s_longName.c_str(); }, path), 1);
    EXPECT_EQ(std::strlen(path), 1023u);
    EXPECT_EQ(std::string(path).rfind("./0003/nnn", 0), 0u);
}

} // namespace
