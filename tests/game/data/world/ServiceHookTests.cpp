#include "game/data/world/ServiceHook.h"

#include <gtest/gtest.h>

namespace {

class CAnswer {
public:
    virtual ~CAnswer() = default;
    virtual int Value() const { return 0; }
};

class CFixedAnswer : public CAnswer {
public:
    explicit CFixedAnswer(int nValue) : m_nValue(nValue) {}
    int Value() const override { return m_nValue; }

private:
    int m_nValue;
};

TEST(ServiceHook, NestedInstallsPutBackWhatWasThereAndNullGivesTheDefault)
{
    CServiceHook<CAnswer> hook;
    CAnswer& fallback = hook.Get();
    EXPECT_EQ(fallback.Value(), 0) << "nothing installed: the default's answer";
    CFixedAnswer outer(7);
    CFixedAnswer inner(9);
    EXPECT_EQ(hook.Install(&outer), nullptr);
    EXPECT_EQ(hook.Get().Value(), 7);
    CAnswer* const pBeforeInner = hook.Install(&inner);
    EXPECT_EQ(pBeforeInner, &outer);
    EXPECT_EQ(hook.Get().Value(), 9);
    EXPECT_EQ(hook.Install(pBeforeInner), &inner);
    EXPECT_EQ(hook.Get().Value(), 7);
    EXPECT_EQ(hook.Install(nullptr), &outer);
    EXPECT_EQ(&hook.Get(), &fallback) << "the same default object each time";
}

} // namespace
