#include "game/app/shell/SequenceCallbacks.h"

#include "engine/framework/FrameworkContext.h"
#include "tests/support/CountingAllocator.h"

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

namespace {

// A sequence parameter holding a fixed value, and an owner that answers
// input queries through the application's delegator.
class CFixedParameter final : public vexa::seq::ISequenceCommandParameter {
public:
    explicit CFixedParameter(std::int32_t nValue) : m_nValue(nValue) {}
    void WriteValue(std::int32_t& nOut) const override { nOut = m_nValue; }

private:
    std::int32_t m_nValue;
};

class CDelegatorOwner final : public vexa::seq::ISequenceCommandOwner {
public:
    explicit CDelegatorOwner(CSequenceEngineCallbackDelegator& delegator) : m_delegator(delegator) {}
    bool IsInputActive(std::int32_t nCode, bool bExact) override { return m_delegator.IsInputActive(nCode, bExact); }

private:
    CSequenceEngineCallbackDelegator& m_delegator;
};

// Only id 100 makes a command, in a block of the given allocator that the
// last release gives back; a refused allocation or no allocator gives none.
TEST(SequenceCallbacks, OnlyTheCustomInputIdMakesACommand)
{
    CSequenceEngineCallbackDelegator delegator;
    testsupport::CCountingAllocator allocator;
    for (const std::uint32_t nId : {0u, 99u, 101u, 1000u})
        EXPECT_EQ(delegator.CreateCommand(nId, &allocator), nullptr) << nId;
    EXPECT_EQ(delegator.CreateCommand(kCustomInputCommandId, nullptr), nullptr);
    allocator.FailAfter(0);
    EXPECT_EQ(delegator.CreateCommand(kCustomInputCommandId, &allocator), nullptr);
    allocator.FailAfter(-1);
    EXPECT_EQ(allocator.GetLiveBlocks(), 0);

    vexa::seq::ISequenceCommand* const pCommand = delegator.CreateCommand(kCustomInputCommandId, &allocator);
    ASSERT_NE(pCommand, nullptr);
    EXPECT_NE(dynamic_cast<CCustomInputCommand*>(pCommand), nullptr);
    EXPECT_EQ(allocator.GetLiveBlocks(), 1);
    ReleaseSequenceCommand(pCommand);
    EXPECT_EQ(allocator.GetLiveBlocks(), 0);
    ReleaseSequenceCommand(nullptr);
}

// The sequence engine reaches the application's delegator through its
// interface: the base answers nothing; the application's delegator answers
// input queries from its counters (the second code is the exact flag),
// clears them at a frame's start without an input object, and makes the
// custom input command on the context's first allocator.
TEST(SequenceCallbacks, TheEngineCallsTheDelegatorThroughItsInterface)
{
    testsupport::CCountingAllocator allocator;
    pelk::CFrameworkContext context{nullptr};
    context.SetAllocators(&allocator, &allocator, &allocator, &allocator);

    pelk::impl_vexa::CSequenceEngineCallbackDelegatorBase base;
    pelk::impl_vexa::ISequenceEngineCallbackDelegator& none = base;
    none.OnFrameBegin(nullptr, &context, 1.0f);
    none.OnFrameEnd(nullptr, &context, 1.0f);
    none.NotifyEvent(nullptr, &context, 7);
    none.OnCharacterUpdate(nullptr, &context, nullptr, 1.0f);
    EXPECT_FALSE(none.QueryInput(nullptr, &context, 100, 0));
    EXPECT_FALSE(none.GetString(nullptr, &context, 1, nullptr));
    EXPECT_EQ(none.CreateCommand(nullptr, &context, kCustomInputCommandId, 0), nullptr);
    EXPECT_EQ(none.CreateCustomCommand(nullptr, &context, kCustomInputCommandId, 0), nullptr);

    CSequenceEngineCallbackDelegator delegator;
    pelk::impl_vexa::ISequenceEngineCallbackDelegator& app = delegator;
    delegator.SetEnabled(true);
    std::uint8_t states[128] = {};
    states[21] = 1; // counter 0, sequence code 100
    const SSequenceInputDevice device{true, states};
    delegator.UpdateInputCounters(&device);
    struct SQuery {
        std::int32_t nCode;
        std::int32_t nExact;
        bool bFirstFrame;
        bool bSecondFrame;
    };
    static constexpr SQuery kQueries[] = {
        {100, 1, true, false}, {100, 0, true, true}, {101, 0, false, false}, {99, 0, false, false}};
    for (const SQuery& q : kQueries)
        EXPECT_EQ(app.QueryInput(nullptr, &context, q.nCode, q.nExact), q.bFirstFrame) << q.nCode << " " << q.nExact;
    delegator.UpdateInputCounters(&device);
    for (const SQuery& q : kQueries)
        EXPECT_EQ(app.QueryInput(nullptr, &context, q.nCode, q.nExact), q.bSecondFrame) << q.nCode << " " << q.nExact;
    // A frame without an input object (no context, or none in the scene)
    // lets go of every hold.
    app.OnFrameBegin(nullptr, nullptr, 1.0f);
    EXPECT_EQ(delegator.GetCounter(0), 0);
    EXPECT_FALSE(app.QueryInput(nullptr, &context, 100, 0));

    EXPECT_EQ(app.CreateCommand(nullptr, &context, 101, 0), nullptr);
    EXPECT_EQ(app.CreateCommand(nullptr, nullptr, kCustomInputCommandId, 0), nullptr);
    EXPECT_EQ(app.CreateCustomCommand(nullptr, &context, kCustomInputCommandId, 0), nullptr);
    vexa::seq::ISequenceCommand* const pCommand = app.CreateCommand(nullptr, &context, kCustomInputCommandId, 3);
    ASSERT_NE(pCommand, nullptr);
    EXPECT_NE(dynamic_cast<CCustomInputCommand*>(pCommand), nullptr);
    EXPECT_EQ(allocator.GetLiveBlocks(), 1);
    ReleaseSequenceCommand(pCommand);
    EXPECT_EQ(allocator.GetLiveBlocks(), 0);
    context.SetAllocators(nullptr, nullptr, nullptr, nullptr);
}

// The command takes exactly one existing parameter as its input code, waits
// from its beginning and finishes in the frame its code is newly pressed.
TEST(SequenceCallbacks, TheCustomInputCommandWaitsForItsCodeToBePressed)
{
    CFixedParameter code(150); // counter 4: key or button code 1
    vexa::seq::ISequenceCommandParameter* const one[] = {&code};
    vexa::seq::ISequenceCommandParameter* const two[] = {&code, &code};
    vexa::seq::ISequenceCommandParameter* const missing[] = {nullptr};
    struct Case {
        const char* m_pszWhat;
        vexa::seq::SSequenceCommandParameters m_parameters;
        bool m_bValid;
    };
    const Case cases[] = {
        {"one parameter", {1, one}, true},
        {"none", {0, one}, false},
        {"two", {2, two}, false},
        {"one that does not exist", {1, missing}, false},
        {"no list", {1, nullptr}, false},
    };
    for (const Case& c : cases) {
        CCustomInputCommand command;
        command.Attach(nullptr, &c.m_parameters);
        EXPECT_EQ(command.CheckParameters(), c.m_bValid) << c.m_pszWhat;
    }

    CSequenceEngineCallbackDelegator delegator;
    delegator.SetEnabled(true);
    CDelegatorOwner owner(delegator);
    const vexa::seq::SSequenceCommandParameters parameters{1, one};
    CCustomInputCommand command;
    command.Attach(&owner, &parameters);
    ASSERT_TRUE(command.CheckParameters());
    EXPECT_TRUE(command.ReadParameters());
    EXPECT_EQ(command.GetInputCode(), 150);
    command.Begin();
    EXPECT_EQ(command.GetState(), vexa::seq::kSequenceCommandWaiting);

    std::uint8_t states[128] = {};
    SSequenceInputDevice device{true, states};
    delegator.UpdateInputCounters(&device);
    command.Update();
    EXPECT_EQ(command.GetState(), vexa::seq::kSequenceCommandWaiting) << "not pressed";
    states[1] = 1;
    delegator.UpdateInputCounters(&device);
    command.Update();
    EXPECT_EQ(command.GetState(), vexa::seq::kSequenceCommandFinished) << "newly pressed";
    delegator.UpdateInputCounters(&device);
    command.Update();
    EXPECT_EQ(command.GetState(), vexa::seq::kSequenceCommandWaiting) << "only held: not newly pressed";

    CCustomInputCommand ownerless;
    ownerless.Attach(nullptr, &parameters);
    ownerless.ReadParameters();
    ownerless.Update();
    EXPECT_EQ(ownerless.GetState(), vexa::seq::kSequenceCommandWaiting);
}

} // namespace

namespace {

class CStepTarget final : public ISequenceStepTarget {
public:
    bool GetStepSettings(SSequenceStepSettings& out) const override
    {
        if (!m_bHasCurrent) return false;
        out = m_current;
        return true;
    }
    void SetStepSettings(const SSequenceStepSettings& settings) override
    {
        m_written = settings;
        ++m_nWrites;
    }
    bool m_bHasCurrent = false;
    SSequenceStepSettings m_current;
    SSequenceStepSettings m_written;
    int m_nWrites = 0;
};

// The step becomes 1/30 s with the half-rate flag, over the target's own
// record or the defaults; the view flag sets or clears the mask bit.
TEST(SequenceCallbacks, TheSequenceStepRunsAtHalfRateOverTheTargetsRecord)
{
    CStepTarget fresh;
    SetupSequenceStep(fresh, false);
    ASSERT_EQ(fresh.m_nWrites, 1);
    EXPECT_EQ(fresh.m_written.m_nMask, 0x1FFFFFFu & ~kSequenceStepMaskViewFlag);
    EXPECT_EQ(fresh.m_written.m_nFlags, kSequenceStepFlagHalfRate);
    EXPECT_EQ(fresh.m_written.m_anWords[1], -1);
    EXPECT_EQ(fresh.m_written.m_anWords[3], -1);
    EXPECT_FLOAT_EQ(fresh.m_written.m_fStep, 1.0f / 30.0f);

    CStepTarget own;
    own.m_bHasCurrent = true;
    own.m_current.m_nMask = 0x3u;
    own.m_current.m_nFlags = 0x5u;
    own.m_current.m_anWords[0] = 7;
    SetupSequenceStep(own, true);
    EXPECT_EQ(own.m_written.m_nMask, 0x3u | kSequenceStepMaskViewFlag);
    EXPECT_EQ(own.m_written.m_nFlags, 0x5u | kSequenceStepFlagHalfRate);
    EXPECT_EQ(own.m_written.m_anWords[0], 7) << "the target's own record";
    EXPECT_FLOAT_EQ(own.m_written.m_fStep, 1.0f / 30.0f);
}

} // namespace
