#include "engine/framework/FunctionCurves.h"
#include "engine/framework/NameHash.h"
#include "engine/framework/TypeRegistration.h"
#include "tests/engine/framework/FrameworkObjectsFixture.h"
#include "tests/support/FCurveText.h"
#include "tests/support/TypeRegistryContext.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstddef>
#include <cstdio>
#include <deque>
#include <string>
#include <vector>

namespace pelk {
namespace {

using testsupport::CCurveText;

class FCurveTest : public ::testing::Test {
protected:
    FCurveTest() { m_context.SetAllocators(&m_allocator, &m_allocator, &m_allocator, nullptr); }
    ~FCurveTest() override
    {
        for (ObjectRecord& record : m_records) DestroyFCurveInstance(nullptr, &m_context, &record);
        EXPECT_EQ(m_allocator.GetLiveBlocks(), 0);
    }

    // The curve made from the description, or null when refused.
    CFCurve* Make(const std::string& bytes)
    {
        const CreationParameter parameter{
            MakeValueFlags(kValueUInt8, static_cast<std::uint32_t>(bytes.size())), kByteCodeHash, "ByteCode",
            "", bytes.data()};
        ObjectRecord& record = m_records.emplace_back();
        const CreationParameterList list{1, &parameter};
        if (!GetFCurveObjectTypeInfo()->CreateInstance(nullptr, &m_context, &record, &list)) {
            EXPECT_EQ(record.m_pInstance, nullptr);
            return nullptr;
        }
        EXPECT_TRUE(record.IsBuilt());
        return static_cast<CFCurve*>(static_cast<IPlayerInterface*>(record.m_pInstance));
    }
    CFCurve* Make(const CCurveText& text) { return Make(text.Bytes()); }

    testsupport::CCountingAllocator m_allocator;
    CFrameworkContext m_context{nullptr};
    std::deque<ObjectRecord> m_records;
};

TEST_F(FCurveTest, WithoutKeysTheDefaultIsClampedIntoTheRange)
{
    struct Case {
        int keys;
        double def, min, max, value;
    };
    const Case cases[] = {
        {0, 0.5, 0.0, 1.0, 0.5},
        {0, 2.0, 0.0, 1.0, 1.0},
        {0, -3.0, 0.0, 1.0, 0.0},
        {-4, 0.25, 0.0, 1.0, 0.25}, // a count below 1 is no keys
    };
    for (const Case& c : cases) {
        CFCurve* pCurve = Make(CCurveText().Header(c.keys, c.def, c.min, c.max));
        ASSERT_NE(pCurve, nullptr);
        EXPECT_EQ(pCurve->GetKeyCount(), 0u);
        EXPECT_EQ(pCurve->GetLength(), 0.0f);
        for (const double t : {-100.0, 0.0, 7.5, 1e9})
            EXPECT_EQ(EvaluateFCurve(pCurve, t), c.value) << c.def << " at " << t;
    }
}

TEST_F(FCurveTest, SegmentsHoldOrInterpolateAndTheEndsKeepTheirKeysValues)
{
    CFCurve* pLinear = Make(CCurveText().Header(2, 0, 0, 100).Key(0, 0, 2).Key(10, 10, 0));
    CFCurve* pNarrow = Make(CCurveText().Header(2, 0, 0, 1).Key(0, 0, 2).Key(10, 10, 0));
    CFCurve* pHold = Make(CCurveText().Header(3, 0, -100, 100).Key(0, 3, 1).Key(10, 7, 0).PlainKey(20, 9));
    // 0 -> 0 linear up to a jump at 5 that ends the segment at 0 and starts
    // the next at 1, then linear to 3 at 10.
    CFCurve* pJump =
        Make(CCurveText().Header(3, 0, -100, 100).Key(0, 0, 2).JumpKey(5, 1, 0, 0).PlainKey(10, 3));
    ASSERT_TRUE(pLinear && pNarrow && pHold && pJump);
    struct Case {
        CFCurve* pCurve;
        double t, value;
    };
    const Case cases[] = {
        {pLinear, 5, 5},   {pLinear, -1, 0},    {pLinear, 0, 0}, {pLinear, 10, 10},
        {pLinear, 11, 10}, {pLinear, 2.5, 2.5}, {pNarrow, 5, 1}, {pNarrow, 0.5, 0.5},
        {pHold, 9.999, 3}, {pHold, 10, 7},      {pHold, 15, 7},  {pHold, 25, 9},
        {pJump, 4.999, 0}, {pJump, 2.5, 0},     {pJump, 5, 1},   {pJump, 7.5, 2},
    };
    for (const Case& c : cases) EXPECT_NEAR(EvaluateFCurve(c.pCurve, c.t), c.value, 1e-9) << "t " << c.t;
    EXPECT_EQ(pLinear->GetLength(), 10.0f);
    EXPECT_EQ(pHold->GetKeys()[2].m_nMode, 1u) << "a plain key takes the current mode";
    EXPECT_EQ(pJump->GetKeys()[2].m_nMode, 2u);
    EXPECT_EQ(pJump->GetKeys()[2].m_dOutTangentTime, 1e-05);
    EXPECT_EQ(pJump->GetKeys()[2].m_dInTangentTime, -1e-05);
}

// X(s) = t by bisection over a rising Bezier, for checking the closed forms.
double BisectBezier(double x0, double x1, double x2, double x3, double t)
{
    auto x = [&](double s) {
        const double r = 1 - s;
        return r * r * r * x0 + 3 * r * r * s * x1 + 3 * r * s * s * x2 + s * s * s * x3;
    };
    double lo = 0, hi = 1;
    for (int i = 0; i < 200; ++i) {
        const double mid = (lo + hi) / 2;
        (x(mid) < t ? lo : hi) = mid;
    }
    return (lo + hi) / 2;
}

TEST_F(FCurveTest, BezierSegmentsFollowTheirHandlesInTime)
{
    // Handles at a third and two thirds of the time make X linear in s, and
    // value handles on the line make the value linear too.
    CFCurve* pLine = Make(CCurveText().Header(2, 0, -100, 100).Key(0, 0, 3, 3, 1).Key(9, 3, 0, 0, 0, -3, -1));
    ASSERT_NE(pLine, nullptr);
    for (const double t : {0.0, 0.9, 4.5, 8.1, 9.0}) EXPECT_NEAR(EvaluateFCurve(pLine, t), t / 3, 1e-9) << t;

    // Rising handle times of every shape, against a bisection of X(s) = t.
    struct Case {
        double outTime, inTime; // handle offsets; the segment runs 0..10
    };
    const Case cases[] = {
        {0.5, -0.5}, {5, -5},   {9, -0.2},
        {0.2, -9},   {3.3, -1}, {1e-05, -1e-05},
        {10, -10},   {6, -6},   {1, 1 + 10.0 / 3 - 10}, // no cubic term: the quadratic's root
    };
    for (const Case& c : cases) {
        CFCurve* pCurve = Make(CCurveText()
                                   .Header(2, 0, -100, 100)
                                   .Key(0, 1, 3, c.outTime, 4)
                                   .Key(10, 2, 0, 0, 0, c.inTime, -3));
        ASSERT_NE(pCurve, nullptr);
        for (double t = 0.25; t < 10; t += 0.5) {
            const double s = BisectBezier(0, c.outTime, 10 + c.inTime, 10, t);
            const double r = 1 - s;
            const double expected = r * r * r * 1 + 3 * r * r * s * 5 + 3 * r * s * s * -1 + s * s * s * 2;
            EXPECT_NEAR(EvaluateFCurve(pCurve, t), expected, 1e-6)
                << c.outTime << ", " << c.inTime << " at " << t;
        }
    }
}

TEST_F(FCurveTest, SegmentInterpolationAtItsBoundsAndForAnUnknownMode)
{
    FCurveKey k0;
    k0.m_dTime = 1;
    k0.m_dOutgoingValue = 4;
    k0.m_nMode = kFCurveLinear;
    FCurveKey k1;
    k1.m_dTime = 3;
    k1.m_dIncomingValue = 8;
    double dFraction = -1, dValue = -1;
    ASSERT_TRUE(InterpolateFCurveSegment(k0, dFraction, dValue, 1, k1));
    EXPECT_EQ(dValue, 4);
    EXPECT_EQ(dFraction, 0);
    ASSERT_TRUE(InterpolateFCurveSegment(k0, dFraction, dValue, 3, k1));
    EXPECT_EQ(dValue, 8);
    EXPECT_EQ(dFraction, 1);
    ASSERT_TRUE(InterpolateFCurveSegment(k0, dFraction, dValue, 1.5, k1));
    EXPECT_EQ(dValue, 5);
    EXPECT_EQ(dFraction, 0.25);
    k0.m_nMode = 7;
    EXPECT_FALSE(InterpolateFCurveSegment(k0, dFraction, dValue, 2, k1));

    // A curve whose segment has an unknown mode gives 0, clamped.
    CFCurve* pCurve = Make(CCurveText().Header(2, 0, -5, 5).Key(0, 1, 9).Key(10, 2, 0));
    ASSERT_NE(pCurve, nullptr);
    EXPECT_EQ(EvaluateFCurve(pCurve, 5), 0);
    EXPECT_EQ(EvaluateFCurve(pCurve, 10), 2);
}

TEST_F(FCurveTest, FiveKeysOrMoreKeepTheirTimesApartWithTheSameResults)
{
    auto text = [](int nKeys) {
        CCurveText curve;
        curve.Header(nKeys, 0, -100, 100).Key(0, 0, 2);
        for (int i = 1; i < nKeys; ++i) curve.PlainKey(i * 2.0, i * i);
        return curve;
    };
    CFCurve* pFour = Make(text(4));
    CFCurve* pFive = Make(text(5));
    m_allocator.FailAfter(2); // keys and curve, then the times are refused
    CFCurve* pFiveWithoutTimes = Make(text(5));
    m_allocator.FailAfter(-1);
    ASSERT_TRUE(pFour && pFive && pFiveWithoutTimes);
    EXPECT_EQ(pFour->GetKeyTimes(), nullptr);
    ASSERT_NE(pFive->GetKeyTimes(), nullptr);
    EXPECT_EQ(reinterpret_cast<std::uintptr_t>(pFive->GetKeyTimes()) % 64, 0u);
    EXPECT_EQ(pFiveWithoutTimes->GetKeyTimes(), nullptr);
    for (double t = -1; t < 10; t += 0.75) {
        EXPECT_EQ(EvaluateFCurve(pFive, t), EvaluateFCurve(pFiveWithoutTimes, t)) << t;
        if (t < 6) {
            EXPECT_EQ(EvaluateFCurve(pFive, t), EvaluateFCurve(pFour, t)) << t;
        }
    }
    EXPECT_EQ(EvaluateFCurve(pFive, 7), 12.5);
}

TEST_F(FCurveTest, MalformedDescriptionsAreRefusedAndKeepNothing)
{
    const std::string good = CCurveText().Header(1, 0, 0, 1).Key(0, 0.5, 2).Bytes();
    ASSERT_NE(Make(good), nullptr);
    struct Case {
        const char* what;
        std::string bytes;
    };
    const Case cases[] = {
        {"no data", ""},
        {"the header ends early", good.substr(0, 12)},
        {"the last key ends early", good.substr(0, good.size() - 3)},
        {"no final terminator", good.substr(0, good.size() - 1)},
        {"header not closed by a line feed",
         CCurveText().Strings({"a", "1", "b", "0", "0", "0", "1", "0", "c", "x"}).Key(0, 0, 2).Bytes()},
        {"a kind-0 key not closed by a line feed",
         CCurveText().Header(1, 0, 0, 1).Strings({"0", "0", "0", "0", "0", "0", "0", "-", "2", ""}).Bytes()},
        {"a kind-1 key not closed by an empty string",
         CCurveText().Header(1, 0, 0, 1).Strings({"1", "0", "0", "-", "x"}).Bytes()},
        {"a string of 256 characters",
         CCurveText().Header(1, 0, 0, 1).Strings({std::string(256, '1')}).Bytes()},
        {"more keys than the bytes could hold",
         CCurveText().Header(1000000000, 0, 0, 1).Key(0, 0, 2).Bytes()},
    };
    for (const Case& c : cases) EXPECT_EQ(Make(c.bytes), nullptr) << c.what;
    EXPECT_EQ(m_allocator.GetLiveBlocks(), 2) << "only the good curve is held";

    // Without the parameter, or with memory refused at each allocation.
    ObjectRecord& record = m_records.emplace_back();
    const CreationParameterList none{};
    EXPECT_FALSE(GetFCurveObjectTypeInfo()->CreateInstance(nullptr, &m_context, &record, &none));
    EXPECT_FALSE(GetFCurveObjectTypeInfo()->CreateInstance(nullptr, &m_context, &record, nullptr));
    for (int nAllowed : {0, 1}) {
        m_allocator.FailAfter(nAllowed);
        EXPECT_EQ(Make(good), nullptr) << nAllowed;
        m_allocator.FailAfter(-1);
    }
    EXPECT_EQ(m_allocator.GetLiveBlocks(), 2);
}

TEST_F(FCurveTest, AKeyOfAnUnknownKindIsLeftOut)
{
    // The kind-7 key consumes only its kind string; the next key follows.
    CFCurve* pCurve = Make(CCurveText().Header(3, 0, -100, 100).Key(0, 0, 2).Strings({"7"}).PlainKey(4, 8));
    ASSERT_NE(pCurve, nullptr);
    ASSERT_EQ(pCurve->GetKeyCount(), 2u);
    EXPECT_EQ(EvaluateFCurve(pCurve, 2), 4);
    EXPECT_EQ(pCurve->GetLength(), 4.0f);
}

TEST_F(FCurveTest, APlayerSamplesItsOneChannelWithinItsLength)
{
    CFCurve* pCurve = Make(CCurveText().Header(2, 0, -100, 100).Key(0, 0, 2).Key(10, 10, 0));
    CFCurve* pBefore = Make(CCurveText().Header(2, 0, -100, 100).Key(-5, 1, 2).Key(-2, 2, 0));
    ASSERT_TRUE(pCurve && pBefore);
    IPlayerInterface& player = *pCurve;
    EXPECT_EQ(player.GetChannelCount(), 1u);
    EXPECT_EQ(player.GetLowFlags(), 0u);
    EXPECT_TRUE(player.GetHighFlag());
    EXPECT_TRUE(player.GetMiddleFlag());
    EXPECT_EQ(player.GetChannelId(0, 3.0f), 0u);
    EXPECT_EQ(player.GetLength(), 10.0f);
    EXPECT_EQ(pBefore->GetLength(), 0.0f) << "keys before 0 cover no time";
    float out[4] = {};
    EXPECT_EQ(player.Sample(0, 2.5f, out), 1);
    EXPECT_EQ(out[0], 2.5f);

    ObjectRecord* pRecord = &m_records[0];
    struct Case {
        float t, value;
    };
    const Case cases[] = {{-1.0f, 0.0f}, {3.0f, 3.0f}, {20.0f, 10.0f}, {NAN, 0.0f}};
    for (const Case& c : cases) EXPECT_EQ(QueryObjectFloat(&m_context, c.t, pRecord, -7.0f), c.value) << c.t;
    ObjectRecord empty;
    EXPECT_EQ(QueryObjectFloat(&m_context, 1.0f, &empty, -7.0f), -7.0f);
    EXPECT_EQ(QueryObjectFloat(&m_context, 1.0f, nullptr, -7.0f), -7.0f);
}

// ---- Value holders and validators ---------------------------------------------

using testing_objects::CFrameworkObjectsTest;
using CurveHoldersTest = CFrameworkObjectsTest;

TEST_F(CurveHoldersTest, AValueHolderKeepsEveryNamedCurveOrNone)
{
    ObjectRecord* pFirst = MakeNamed(0x51);
    ObjectRecord* pSecond = MakeNamed(0x52);
    ObjectRecord* pThird = MakeNamed(0x53);
    const std::vector<std::uint32_t> missingSecond = {0x51, 0x99};
    EXPECT_EQ(Create(GetFCurveValue2ObjectTypeInfo(),
                     {UInt32s(kFCurveAnimationDataObjectNameHashHash, missingSecond)}),
              nullptr);
    EXPECT_EQ(pFirst->m_nReferenceWord.load(), 0x00010001u) << "the first curve's reference was given back";
    EXPECT_EQ(Create(GetFCurveValueObjectTypeInfo(), {}), nullptr) << "no name at all";

    const std::vector<std::uint32_t> names = {0x51, 0x52, 0x53};
    ObjectRecord* pHolder =
        Create(GetFCurveValue3ObjectTypeInfo(), {UInt32s(kFCurveAnimationDataObjectNameHashHash, names)});
    ASSERT_NE(pHolder, nullptr);
    EXPECT_TRUE(pHolder->IsBuilt());
    const auto& value = *static_cast<const CFCurveValue*>(pHolder->m_pInstance);
    EXPECT_EQ(value.m_nCurveCount, 3u);
    EXPECT_EQ(value.m_apCurves[1], pSecond);
    EXPECT_EQ(value.m_afCurrentValue[2], 0.0f);
    for (ObjectRecord* pCurve : {pFirst, pSecond, pThird})
        EXPECT_EQ(pCurve->m_nReferenceWord.load(), 0x00020002u);
    ReleaseObjectReference(pHolder, nullptr, &m_context);
    for (ObjectRecord* pCurve : {pFirst, pSecond, pThird})
        EXPECT_EQ(pCurve->m_nReferenceWord.load(), 0x00010001u);

    // The holder itself refused: every curve's reference goes back.
    const std::int64_t nBlocks = m_allocatorA.GetLiveBlocks();
    const CreationParameter parameter = UInt32s(kFCurveAnimationDataObjectNameHashHash, names);
    const CreationParameterList list{1, &parameter};
    ObjectRecord record;
    m_allocatorA.FailAfter(0);
    EXPECT_FALSE(GetFCurveValue3ObjectTypeInfo()->CreateInstance(nullptr, &m_context, &record, &list));
    m_allocatorA.FailAfter(-1);
    EXPECT_EQ(record.m_pInstance, nullptr);
    for (ObjectRecord* pCurve : {pFirst, pSecond, pThird})
        EXPECT_EQ(pCurve->m_nReferenceWord.load(), 0x00010001u);
    EXPECT_EQ(m_allocatorA.GetLiveBlocks(), nBlocks);
}

TEST_F(CurveHoldersTest, AValidatorKeepsItsFourHashes)
{
    const std::vector<std::uint32_t> native = {0x11}, script = {0x22}, parameter = {0x44};
    ObjectRecord* pRecord =
        Create(GetValidatorObjectTypeInfo(), {UInt32s(kRealtimeRigNativeCodeObjectHashHash, native),
                                              UInt32s(kRealtimeRigScriptCodeObjectHashHash, script),
                                              UInt32s(kRtRigParameterHashHash, parameter)});
    ASSERT_NE(pRecord, nullptr);
    EXPECT_TRUE(pRecord->IsBuilt());
    const auto& validator = *static_cast<const CValidator*>(pRecord->m_pInstance);
    EXPECT_EQ(validator.m_nNativeCodeObjectHash, 0x11u);
    EXPECT_EQ(validator.m_nScriptCodeObjectHash, 0x22u);
    EXPECT_EQ(validator.m_nRigCodeHash, 0u) << "absent: 0";
    EXPECT_EQ(validator.m_nRigParameterHash, 0x44u);
    EXPECT_EQ(validator.m_nReserved, 0u);
    ReleaseObjectReference(pRecord, nullptr, &m_context);

    const std::int64_t nBlocks = m_allocatorA.GetLiveBlocks();
    ObjectRecord refused;
    m_allocatorA.FailAfter(0);
    EXPECT_FALSE(GetValidatorObjectTypeInfo()->CreateInstance(nullptr, &m_context, &refused, nullptr));
    m_allocatorA.FailAfter(-1);
    EXPECT_EQ(refused.m_pInstance, nullptr);
    EXPECT_FALSE(refused.IsBuilt()) << "a refused validator is not marked built";
    EXPECT_EQ(m_allocatorA.GetLiveBlocks(), nBlocks);
}

TEST(CurveTypes, TypeInfosDescribeThemselvesAndRegisterUnderTheirPaths)
{
    struct Case {
        IObjectTypeInfo* pType;
        const char* pszPath;
        std::uint32_t nHash;
        std::vector<std::pair<const char*, std::uint32_t>> properties; // name, flags
        std::uint32_t nCurrentValueFlags;                              // 0: no instance property
    };
    const Case cases[] = {
        {GetFCurveObjectTypeInfo(),
         "TypeInfo::Object::Animation::Data::FCurve",
         kFCurveTypeHash,
         {{"ByteCode", 0x01000000u}},
         0},
        {GetFCurveValueObjectTypeInfo(),
         "TypeInfo::Object::Animation::Util::FCurveValue",
         kFCurveValueTypeHash,
         {{"FCurveAnimationDataObjectNameHash", 0x05000001u}},
         0x88000001u},
        {GetFCurveValue2ObjectTypeInfo(),
         "TypeInfo::Object::Animation::Util::FCurveValue2",
         kFCurveValue2TypeHash,
         {{"FCurveAnimationDataObjectNameHash", 0x05000002u}},
         0x88000002u},
        {GetFCurveValue3ObjectTypeInfo(),
         "TypeInfo::Object::Animation::Util::FCurveValue3",
         kFCurveValue3TypeHash,
         {{"FCurveAnimationDataObjectNameHash", 0x05000003u}},
         0x88000003u},
        {GetValidatorObjectTypeInfo(),
         "TypeInfo::Object::Animation::RTRig::Validator",
         kValidatorTypeHash,
         {{"RealtimeRigNativeCodeObjectHash", 0x05000001u},
          {"RealtimeRigScriptCodeObjectHash", 0x05000001u},
          {"RtRigCodeHash", 0x05000001u},
          {"RtRigParameterHash", 0x05000001u}},
         0},
    };
    testsupport::CTypeRegistryContext registry;
    ASSERT_TRUE(BeginTypeRegistration(&registry.m_context, 2048));
    ASSERT_TRUE(RegisterAllTypeInfos(&registry.m_context, nullptr));
    ASSERT_TRUE(EndTypeRegistration(&registry.m_context));
    for (const Case& c : cases) {
        EXPECT_EQ(ComputeNameHash(c.pszPath), c.nHash) << c.pszPath;
        EXPECT_EQ(c.pType->GetTypeHash(), c.nHash);
        EXPECT_EQ(FindTypeInfoByHash(&registry.m_context, c.nHash), c.pType) << c.pszPath;
        EXPECT_EQ(ComputeTypePathHash(c.pType, &registry.m_context), c.nHash) << c.pszPath;
        EXPECT_TRUE(c.pType->QueryTypeFlag());
        PropertyDescriptor properties[5];
        ASSERT_EQ(c.pType->EnumerateProperties(properties, 5, 0), c.properties.size());
        for (std::size_t i = 0; i < c.properties.size(); ++i) {
            EXPECT_STREQ(properties[i].m_pszName, c.properties[i].first);
            EXPECT_EQ(properties[i].m_nNameHash, ComputeNameHash(c.properties[i].first));
            EXPECT_EQ(properties[i].m_nFlags, c.properties[i].second);
        }
        ParameterDescriptor instance[2];
        const std::uint32_t nInstance = c.pType->EnumerateInstanceProperties(instance, 2, 0);
        ASSERT_EQ(nInstance, c.nCurrentValueFlags != 0 ? 1u : 0u) << c.pszPath;
        if (nInstance != 0) {
            EXPECT_EQ(instance[0].m_nFlags, c.nCurrentValueFlags);
            EXPECT_EQ(instance[0].m_nNameHash, ComputeNameHash("CurrentValue"));
            EXPECT_EQ(instance[0].m_nOffset, offsetof(CFCurveValue, m_afCurrentValue));
        }
    }
}

// ---- Native rig code ---------------------------------------------------------------

std::uint64_t AddThree(void* a, void* b, void* c)
{
    return reinterpret_cast<std::uintptr_t>(a) + reinterpret_cast<std::uintptr_t>(b) +
           reinterpret_cast<std::uintptr_t>(c);
}

class CNativeFunctionType final : public INativeFunctionTypeInfo {
public:
    CNativeFunctionType(std::uint32_t nHash, std::uint32_t nBase)
        : INativeFunctionTypeInfo(&AddThree, 0xc0de), m_nHash(nHash), m_nBase(nBase)
    {
    }
    std::uint32_t EnumerateProperties(PropertyDescriptor*, std::uint32_t, std::uint32_t) override
    {
        return 0;
    }
    std::string& GetTypeName(std::string& out) override { return out = "Native"; }
    std::uint32_t GetTypeHash() override { return m_nHash; }
    std::uint32_t GetBaseTypeCount() override { return 1; }
    std::uint32_t GetBaseTypeHash(std::uint32_t) override { return m_nBase; }
    bool CreateInstance(CTask*, CFrameworkContext*, ObjectRecord*, const CreationParameterList*) override
    {
        return false;
    }
    void DestroyInstance(CTask*, CFrameworkContext*, ObjectRecord*) override {}
    bool QueryTypeFlag() override { return true; }
    std::uint32_t EnumerateInstanceProperties(ParameterDescriptor*, std::uint32_t, std::uint32_t) override
    {
        return 0;
    }
    bool BuildStep(CTask*, CFrameworkContext*, ObjectRecord*, std::uint32_t&, bool&) override { return true; }
    bool ExportParameters(void*, ObjectRecord*, std::uint32_t, CreationParameterList**) override
    {
        return false;
    }

private:
    std::uint32_t m_nHash, m_nBase;
};

TEST(NativeRigCode, BindingTakesTheFunctionOfANativeFunctionTypeWhoseCheckWordAgrees)
{
    CNativeFunctionType native(0x6001u, kNativeFunctionTypeHash);
    CNativeFunctionType other(0x6002u,
                              kRTRigTypeHash); // describes a function, but is no native-function type
    testsupport::CTypeRegistryContext registry;
    CFrameworkContext* pContext = &registry.m_context;
    ASSERT_TRUE(BeginTypeRegistration(pContext, 2048));
    ASSERT_TRUE(RegisterAllTypeInfos(pContext, nullptr));
    ASSERT_TRUE(RegisterTypeInfo(pContext, native.GetTypeHash(), &native));
    ASSERT_TRUE(RegisterTypeInfo(pContext, other.GetTypeHash(), &other));
    ASSERT_TRUE(EndTypeRegistration(pContext));
    EXPECT_TRUE(InheritsFromNativeFunction(&native, pContext));
    EXPECT_FALSE(InheritsFromNativeFunction(&other, pContext));

    struct Case {
        std::uint32_t type, check;
        bool result, bound;
    };
    const Case cases[] = {
        {0x6001u, 0xc0de, true, true},
        {0x6001u, 0xbeef, false, false},                 // the check word differs
        {0x9999u, 0xc0de, true, false},                  // no such type
        {0x6002u, 0xc0de, true, false},                  // not a native function
        {kNativeFunctionTypeHash, 0xc0de, false, false}, // the category has no function
    };
    for (const Case& c : cases) {
        NativeRigCode code{c.type, c.check, nullptr};
        EXPECT_EQ(BindNativeFunction(&code, pContext), c.result) << std::hex << c.type;
        EXPECT_EQ(HasNativeRigCallback(&code), c.bound) << std::hex << c.type;
        EXPECT_EQ(InvokeNativeRigCallback(&code, reinterpret_cast<void*>(1), reinterpret_cast<void*>(2),
                                          reinterpret_cast<void*>(4)),
                  c.bound ? 7u : 0u);
    }
}

} // namespace
} // namespace pelk
