#include "engine/framework/ScriptObject.h"

#include "engine/framework/FrameworkContext.h"
#include "engine/framework/NameHash.h"
#include "engine/framework/ObjectCreation.h"
#include "engine/framework/ObjectNameTree.h"
#include "engine/framework/ObjectRecord.h"
#include "engine/framework/TaskGraphObject.h"
#include "engine/framework/TypeRegistry.h"
#include "engine/framework/script/ScriptModules.h"
#include "tests/support/CountingAllocator.h"
#include "tests/support/TestObjectType.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace pelk {
namespace {

constexpr std::uint32_t kCodeType = 0x7201;
constexpr std::uint32_t kCodeName = 0xc0de;

// What the script machine's hook was given, and what it answers.
struct HookCall {
    ObjectRecord* m_pCode;
    std::int32_t m_nClip;
    std::uint32_t m_nCount;
    std::uint8_t m_nFlag;
    double m_dTime;
};
std::vector<HookCall> g_calls;
bool g_bHookSucceeds = true;

bool UpdateTimelineList(ObjectRecord* pCode, CTask*, CFrameworkContext*, std::int32_t nClip, ObjectRecord* const*,
                        std::uint32_t nCount, std::uint8_t nFlag, double dTime, std::int32_t* pResult,
                        double* pTimeOut)
{
    g_calls.push_back({pCode, nClip, nCount, nFlag, dTime});
    if (!g_bHookSucceeds) return false;
    *pResult = nClip + 100;
    *pTimeOut = dTime * 2;
    return true;
}

class ScriptObjectTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_context.SetAllocators(&m_allocator, &m_allocator, nullptr, nullptr);
        ASSERT_TRUE(BeginTypeRegistration(&m_context, 4));
        ASSERT_TRUE(RegisterTypeInfo(&m_context, kCodeType, &m_codeType));
        ASSERT_TRUE(RegisterTypeInfo(&m_context, kScriptTypeHash, GetScriptObjectTypeInfo()));
        ASSERT_TRUE(EndTypeRegistration(&m_context));
        ASSERT_TRUE(CreateObjectNameTree(&m_context, nullptr, &m_allocator, 16));
        m_pCode = CreateFrameworkObject(&m_context, nullptr, &m_codeType, {}, nullptr);
        ASSERT_NE(m_pCode, nullptr);
        m_pCodeSlot = CreateObjectSlot(&m_owner, nullptr, &m_context, m_pCode, nullptr, kCodeName);
        ASSERT_NE(m_pCodeSlot, nullptr); // the slot keeps the creation reference
        g_calls.clear();
        g_bHookSucceeds = true;
    }
    void TearDown() override
    {
        SetScriptMachineHooks(nullptr);
        DestroyObjectSlotLocked(m_pCodeSlot, nullptr, &m_context);
        EXPECT_EQ(m_codeType.m_nDestroyed, 1);
        DestroyObjectNameTree(&m_context);
        ReleaseTypeRegistry(&m_context);
        EXPECT_EQ(m_allocator.GetLiveBlocks(), 0);
    }
    ObjectRecord* NewScript(std::uint32_t nCodeName)
    {
        return CreateObjectWithParameter(&m_context, nullptr, nCodeName, GetScriptObjectTypeInfo());
    }

    testsupport::CCountingAllocator m_allocator;
    CFrameworkContext m_context{nullptr};
    testsupport::CTestObjectType m_codeType{kCodeType, "Code"};
    SceneDatabaseState m_owner;
    ObjectRecord* m_pCode = nullptr;
    ObjectSlot* m_pCodeSlot = nullptr;
};

TEST_F(ScriptObjectTest, TheTypeDescribesItselfAndHoldsItsCodeWhileItLives)
{
    CScriptTypeInfo* const pType = GetScriptObjectTypeInfo();
    std::string name;
    EXPECT_EQ(pType->GetTypeName(name), "Script");
    EXPECT_EQ(pType->GetBaseTypeHash(0), kTimelineCategoryTypeHash);
    EXPECT_EQ(kScriptCodeObjectNameHashHash, ComputeNameHash("ScriptCodeObjectNameHash"));
    PropertyDescriptor property;
    ASSERT_TRUE(pType->FindProperty(kScriptCodeObjectNameHashHash, property));
    EXPECT_EQ(property.m_nFlags, 0x05000001u);

    ObjectRecord* const pScript = NewScript(kCodeName);
    ASSERT_NE(pScript, nullptr);
    EXPECT_TRUE(pScript->IsBuilt()) << "complete at creation";
    EXPECT_EQ(static_cast<CScriptObject*>(pScript->m_pInstance)->m_pCode, m_pCode);
    EXPECT_EQ(m_pCode->m_nReferenceWord.load(), 0x00020002u) << "one reference and one strong reference more";
    ReleaseObjectReference(pScript, nullptr, &m_context);
    EXPECT_EQ(m_pCode->m_nReferenceWord.load(), 0x00010001u);

    EXPECT_EQ(NewScript(0xdead), nullptr) << "a code name without object";
    m_allocator.FailAfter(1); // the record is allocated, the instance is not
    EXPECT_EQ(NewScript(kCodeName), nullptr);
    m_allocator.FailAfter(-1);
    EXPECT_EQ(m_pCode->m_nReferenceWord.load(), 0x00010001u) << "a failed creation holds nothing";
}

TEST_F(ScriptObjectTest, TheTimelineListScriptAnswersOrTheClipStays)
{
    ObjectRecord* pScript = NewScript(kCodeName);
    ASSERT_NE(pScript, nullptr);
    ObjectRecord* const entries[3] = {m_pCode, nullptr, m_pCode};
    float fTime = 0.5f;

    EXPECT_EQ(CallUpdateTimelineListScript(&pScript, nullptr, &m_context, 7, entries, 3, 1, &fTime, 1.5f), 7)
        << "no script machine";
    ScriptMachineHooks hooks;
    hooks.m_pUpdateTimelineList = &UpdateTimelineList;
    SetScriptMachineHooks(&hooks);
    EXPECT_EQ(CallUpdateTimelineListScript(&pScript, nullptr, &m_context, -1, entries, 3, 1, &fTime, 1.5f), -1);
    ObjectRecord* pNone = nullptr;
    EXPECT_EQ(CallUpdateTimelineListScript(&pNone, nullptr, &m_context, 7, entries, 3, 1, &fTime, 1.5f), 7);
    EXPECT_TRUE(g_calls.empty()) << "a negative clip or no Script object calls nothing";

    EXPECT_EQ(CallUpdateTimelineListScript(&pScript, nullptr, &m_context, 7, entries, 3, 1, &fTime, 1.5f), 107);
    EXPECT_FLOAT_EQ(fTime, 3.0f);
    ASSERT_EQ(g_calls.size(), 1u);
    EXPECT_EQ(g_calls[0].m_pCode, m_pCode);
    EXPECT_EQ(g_calls[0].m_nCount, 3u);
    EXPECT_EQ(g_calls[0].m_nFlag, 1u);
    EXPECT_DOUBLE_EQ(g_calls[0].m_dTime, 1.5);

    g_bHookSucceeds = false;
    EXPECT_EQ(CallUpdateTimelineListScript(&pScript, nullptr, &m_context, 9, entries, 3, 0, &fTime, 2.0f), 9);
    EXPECT_FLOAT_EQ(fTime, 3.0f) << "a failed call writes no time";
    ReleaseObjectReference(pScript, nullptr, &m_context);
}

} // namespace
} // namespace pelk
