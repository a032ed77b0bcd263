#include "engine/framework/PendingObjectTypes.h"
#include "game/ai/bt/BehaviorTreeInstance.h"
#include "game/ai/bt/FrameworkBehaviorNodes.h"
#include "game/ai/bt/FrameworkBehaviorTypes.h"
#include "tests/support/BehaviorTreeContainerWriter.h"
#include "tests/support/BehaviorTreeTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

namespace {

using namespace vexa;
using namespace vexa::framework_conditions;
using pelk::CObjectRecord;
using pelk::SPropertyDescriptor;
using testsupport::CTestTree;

constexpr BehaviorTreeStatus S = kBehaviorTreeSuccess;
constexpr BehaviorTreeStatus F = kBehaviorTreeFailure;
constexpr BehaviorTreeStatus R = kBehaviorTreeRunning;
const double kNaN = std::numeric_limits<double>::quiet_NaN();

std::int32_t FloatWord(float fValue)
{
    std::int32_t nWord = 0;
    std::memcpy(&nWord, &fValue, sizeof nWord);
    return nWord;
}

// A type whose properties lie in the object's bytes (flag set) or in its
// parameter block, each written little-endian at its offset.
class CPropertyObject {
public:
    CPropertyObject() : m_record(0x1001, &m_type) { m_type.m_nTypeHash = 0x2002; }

    template <class T> void Add(std::uint32_t nKey, std::uint32_t nType, T value, bool bInObject = true)
    {
        std::vector<std::uint8_t>& bytes = bInObject ? m_record.ObjectBytes() : m_record.ParameterBytes();
        const auto nOffset = static_cast<std::uint32_t>(bytes.size());
        bytes.resize(bytes.size() + sizeof(T));
        std::memcpy(bytes.data() + nOffset, &value, sizeof(T));
        m_type.m_properties.push_back({nKey, SPropertyDescriptor::MakeFlags(nType, bInObject), nOffset});
    }
    // A descriptor alone, for keys that name a type or offset the bytes do
    // not back.
    void Describe(std::uint32_t nKey, std::uint32_t nType, std::uint32_t nOffset)
    {
        m_type.m_properties.push_back({nKey, SPropertyDescriptor::MakeFlags(nType, true), nOffset});
    }
    const CObjectRecord& Record() const { return m_record; }
    CObjectRecord* Pointer() { return &m_record; }

private:
    pelk::STypeInfo m_type;
    CObjectRecord m_record;
};

TEST(FrameworkConditions, ComparisonsAndNotANumber)
{
    struct Case {
        double a;
        double b;
        std::int32_t kind;
        bool result;
    };
    const Case cases[] = {
        {2.5, 2.0, 3, true},   {2.0, 2.0, 3, false}, {2.0, 2.0, 2, true}, {1.0, 2.0, 4, true},
        {2.0, 2.0, 5, true},   {2.0, 2.0, 0, true},  {2.0, 3.0, 1, true}, {2.0, 2.0, 6, false},
        {kNaN, kNaN, 0, false}, {kNaN, 1.0, 1, true}, {kNaN, 1.0, 2, false}, {1.0, kNaN, 4, false},
    };
    for (const Case& c : cases) EXPECT_EQ(CompareFloats(c.a, c.b, c.kind), c.result) << c.a << " " << c.kind << " " << c.b;
    EXPECT_TRUE(CompareIntegers(-1, 0, 4));
    EXPECT_FALSE(CompareIntegers(0, 0, -1));
    EXPECT_FALSE(CompareIntegers(0, 0, 7));
}

TEST(FrameworkConditions, RangesAndWrappedRanges)
{
    struct Case {
        std::int64_t a;
        std::int64_t lo;
        std::int64_t hi;
        std::int32_t kind;
        bool result;
    };
    const Case cases[] = {
        {5, 5, 10, 0, true},  {5, 5, 10, 1, false}, {10, 5, 10, 2, false}, {10, 5, 10, 3, true},
        {5, 5, 10, 2, true},  {7, 5, 10, 4, false},
        // Low 10 and high 5 wrap around: 12 and 3 lie inside, 7 outside.
        {12, 10, 5, 0, true}, {3, 10, 5, 0, true},   {7, 10, 5, 0, false}, {10, 10, 5, 1, false},
        {5, 10, 5, 2, false}, {5, 10, 5, 3, true},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(InIntegerRange(c.a, c.lo, c.hi, c.kind), c.result) << c.a << " in " << c.lo << ".." << c.hi << " kind " << c.kind;
        EXPECT_EQ(InFloatRange(static_cast<double>(c.a), static_cast<double>(c.lo), static_cast<double>(c.hi), c.kind),
                  c.result);
    }
}

TEST(FrameworkConditions, PropertyValuesByTypeAndPlace)
{
    CPropertyObject object;
    object.Add<std::int8_t>(1, pelk::kPropertyInt8, -1);
    object.Add<std::uint8_t>(2, pelk::kPropertyUInt8, 255);
    object.Add<std::int16_t>(3, pelk::kPropertyInt16, -2, false);
    object.Add<std::uint16_t>(4, pelk::kPropertyUInt16, 65535);
    object.Add<std::int32_t>(5, pelk::kPropertyInt32, -70000);
    object.Add<std::uint32_t>(6, pelk::kPropertyUInt32, 0xFFFFFFFFu, false);
    object.Add<float>(8, pelk::kPropertyFloat, 2.5f);
    object.Add<double>(9, pelk::kPropertyDouble, -3.75);
    object.Describe(10, pelk::kPropertyInt32, 1000); // beyond the bytes
    object.Describe(11, 7, 0);                       // not a value type
    object.Add<double>(12, pelk::kPropertyDouble, kNaN);

    struct Case {
        std::uint32_t key;
        std::int64_t integer;
        double floating;
    };
    const Case cases[] = {
        {1, -1, -1.0},       {2, 255, 255.0},  {3, -2, -2.0},  {4, 65535, 65535.0}, {5, -70000, -70000.0},
        {6, 4294967295LL, 4294967295.0},        {8, 2, 2.5},    {9, -3, -3.75},      {10, 0, 0.0},
        {11, 0, 0.0},        {99, 0, 0.0},     {12, 0, 0.0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ReadIntegerProperty(object.Record(), c.key), c.integer) << "key " << c.key;
        if (c.key == 12) {
            EXPECT_TRUE(std::isnan(ReadFloatProperty(object.Record(), c.key)));
        } else {
            EXPECT_EQ(ReadFloatProperty(object.Record(), c.key), c.floating) << "key " << c.key;
        }
    }
}

class FrameworkDecoratorTest : public testsupport::CBehaviorTreeFixture {
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(testsupport::CBehaviorTreeFixture::SetUp());
        m_object.Add<float>(1, pelk::kPropertyFloat, 2.5f);
        m_object.Add<std::int16_t>(2, pelk::kPropertyInt16, 2);
        m_object.Add<double>(3, pelk::kPropertyDouble, 2.5);
        m_object.Add<double>(4, pelk::kPropertyDouble, kNaN);
        m_object.Add<std::int32_t>(5, pelk::kPropertyInt32, 7);
        m_object.Describe(6, pelk::kPropertyDataBlock, 0);
        m_context.m_pSecond = m_object.Pointer();
    }
    template <class T> bool Evaluate(std::vector<std::int32_t> words)
    {
        T node;
        node.Initialize(words.data(), static_cast<std::int32_t>(words.size()));
        return node.Evaluate(nullptr, &m_context);
    }

    CPropertyObject m_object;
    SFrameworkTreeContext m_context;
};

TEST_F(FrameworkDecoratorTest, EachKindTestsItsProperty)
{
    EXPECT_TRUE(Evaluate<CFloatConditionDecoratorNode>({0, 3, 1, FloatWord(2.0f)})) << "2.5 > 2.0";
    EXPECT_FALSE(Evaluate<CFloatConditionDecoratorNode>({0, 4, 1, FloatWord(2.0f)}));
    EXPECT_TRUE(Evaluate<CIntegerConditionDecoratorNode>({0, 0, 1, 2})) << "2.5 read as the integer 2";
    EXPECT_TRUE(Evaluate<CIntegerConditionDecoratorNode>({0, 2, 5, 7}));
    // NaN against itself: equal is false, unequal true.
    EXPECT_FALSE(Evaluate<CPropertyConditionDecoratorNode>({0, 0, 4, 4}));
    EXPECT_TRUE(Evaluate<CPropertyConditionDecoratorNode>({0, 1, 4, 4}));
    // A 16-bit 2 against a double 2.5 compares as floats: not equal, below.
    EXPECT_FALSE(Evaluate<CPropertyConditionDecoratorNode>({0, 0, 2, 3}));
    EXPECT_TRUE(Evaluate<CPropertyConditionDecoratorNode>({0, 4, 2, 3}));
    // A property that is no number, or none at all, fails the
    // property-to-property kinds.
    EXPECT_FALSE(Evaluate<CPropertyConditionDecoratorNode>({0, 1, 5, 6}));
    EXPECT_FALSE(Evaluate<CPropertyConditionDecoratorNode>({0, 1, 5, 99}));
    // Ranges: 7 in 10..5 wrapped is outside; 2 <= 2.5 <= 2.5 with the high
    // bound a double.
    EXPECT_FALSE(Evaluate<CIntegerRangeDecoratorNode>({0, 0, 5, 10, 5}));
    EXPECT_TRUE(Evaluate<CIntegerRangeDecoratorNode>({0, 0, 5, 5, 10}));
    EXPECT_TRUE(Evaluate<CFloatRangeDecoratorNode>({0, 0, 1, FloatWord(2.0f), FloatWord(3.0f)}));
    EXPECT_TRUE(Evaluate<CPropertyRangeDecoratorNode>({0, 0, 3, 2, 3}));
    EXPECT_FALSE(Evaluate<CPropertyRangeDecoratorNode>({0, 1, 3, 2, 3}));
}

TEST_F(FrameworkDecoratorTest, NoTestedObjectOrNoInitializeAnswersFalse)
{
    CIntegerConditionDecoratorNode integer;
    CFloatConditionDecoratorNode floating;
    CPropertyConditionDecoratorNode property;
    CIntegerRangeDecoratorNode integerRange;
    CFloatRangeDecoratorNode floatRange;
    CPropertyRangeDecoratorNode propertyRange;
    // Property 0 is missing and reads 0, which a constant 0 would equal:
    // only the constructed test kind keeps these false.
    const IPelkConditionDecoratorNode* const nodes[] = {&integer, &floating, &property, &integerRange, &floatRange,
                                                        &propertyRange};
    for (const IPelkConditionDecoratorNode* pNode : nodes) {
        EXPECT_FALSE(pNode->Evaluate(nullptr, &m_context)) << pNode->GetTest();
        EXPECT_EQ(pNode->GetMode(), 0);
    }
    SFrameworkTreeContext empty;
    EXPECT_TRUE(Evaluate<CIntegerConditionDecoratorNode>({0, 1, 5, 0})) << "7 != 0 with the object";
    m_context = empty;
    EXPECT_FALSE(Evaluate<CIntegerConditionDecoratorNode>({0, 0, 5, 0})) << "no tested object";
}

TEST_F(FrameworkDecoratorTest, ModesRunTheChild)
{
    struct Case {
        const char* what;
        std::int32_t mode;
        std::int32_t comparison; // 0: 7 = 7 holds; 1: 7 != 7 does not
        std::vector<BehaviorTreeStatus> leaf;
        std::vector<BehaviorTreeStatus> results;
        std::vector<std::string> log;
    };
    const Case cases[] = {
        {"once runs the child while the test holds", 0, 0, {R, S}, {R, S}, {"A+", "A", "A", "A-"}},
        {"once fails without running otherwise", 0, 1, {S}, {F}, {}},
        {"while re-runs its child while the test holds", 1, 0, {S}, {R, R}, {"A+", "A", "A-", "A+", "A", "A-"}},
        {"while succeeds at once otherwise", 1, 1, {S}, {S}, {}},
        {"until succeeds at once when the test holds", 2, 0, {S}, {S}, {}},
        {"until re-runs its child while the test fails", 2, 1, {F}, {R}, {"A+", "A", "A-"}},
        {"another mode answers None", 3, 0, {S}, {kBehaviorTreeNone}, {}},
    };
    for (const Case& c : cases) {
        CTestTree tree;
        auto* const pDecorator = new CIntegerConditionDecoratorNode;
        const std::vector<std::int32_t> words = {c.mode, c.comparison, 5, 7};
        pDecorator->Initialize(words.data(), 4);
        tree.Add(tree.Root(), pDecorator);
        tree.AddLeaf(pDecorator, "A", c.leaf);
        tree.Finish();
        BehaviorTreeInstance* const pInstance = CreateBehaviorTreeInstance(tree.Root());
        ASSERT_NE(pInstance, nullptr);
        std::vector<BehaviorTreeStatus> results;
        for (std::size_t n = 0; n < c.results.size(); ++n) results.push_back(tree.Root()->Execute(pInstance, &m_context));
        EXPECT_EQ(results, c.results) << c.what;
        EXPECT_EQ(tree.m_log, c.log) << c.what;
        DestroyBehaviorTreeInstance(tree.Root(), pInstance);
    }
}

// A behaviour object that counts its runs and keeps the words it was given.
class CCountingBehavior final : public pelk::IBehaviorInstance {
public:
    bool Run(void* pData, CObjectRecord*, CObjectRecord* pSecond, std::int32_t nInteger, float) override
    {
        ++m_nRuns;
        m_pData = pData;
        m_pSecond = pSecond;
        m_nInteger = nInteger;
        return m_bAnswer;
    }
    int m_nRuns = 0;
    void* m_pData = nullptr;
    CObjectRecord* m_pSecond = nullptr;
    std::int32_t m_nInteger = 0;
    bool m_bAnswer = true;
};

constexpr std::uint32_t kTestBehaviorType = 0x3003;
constexpr std::uint32_t kTestBehaviorName = 0x4004;
constexpr std::uint32_t kRootObjectName = 0x5005;

class FrameworkTypesTest : public testsupport::CBehaviorTreeFixture {
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(testsupport::CBehaviorTreeFixture::SetUp());
        ASSERT_TRUE(RegisterFrameworkBehaviorTypes());
        m_behaviorType.m_nTypeHash = kTestBehaviorType;
        m_behaviorType.m_name = "TestBehavior";
        m_behaviorType.m_baseHashes = {pelk::kBehaviorCategoryHash};
        m_behaviorType.m_pCreate = [](CObjectRecord& record, const pelk::CCreationParameterList&) {
            record.SetInstance(std::make_unique<CCountingBehavior>());
            return true;
        };
        ASSERT_TRUE(pelk::RegisterTypeInfo(kTestBehaviorType, &m_behaviorType));
    }
    void TearDown() override
    {
        for (CObjectRecord* pRecord : m_created) pelk::DestroyObjectRecord(pRecord, nullptr);
        pelk::UnregisterTypeInfo(kTestBehaviorType);
        UnregisterFrameworkBehaviorTypes();
        testsupport::CBehaviorTreeFixture::TearDown();
    }
    CObjectRecord* Create(std::uint32_t nName, std::uint32_t nType, const pelk::CCreationParameterList& params = {})
    {
        CObjectRecord* const pRecord = pelk::CreateObjectRecord(nullptr, nName, nType, params);
        if (pRecord) m_created.insert(m_created.begin(), pRecord);
        return pRecord;
    }
    // A tree body: a decorator testing the second object's integer property
    // 5 (= 7) over the behaviour-call leaf.
    static pelk::CCreationParameterList ByteCode()
    {
        testsupport::CBtTreeWriter writer(0x77);
        writer.Root(1);
        const std::int32_t nDecorator = writer.Game(kIntegerConditionDecoratorHash, 0, {0, 0, 5, 7});
        writer.Record(nDecorator).m_nChildCount = 1;
        writer.Game(kFrameworkBehaviorCallLeafHash, nDecorator, {static_cast<std::int32_t>(kTestBehaviorName)});
        pelk::CCreationParameterList params;
        params.SetDataBlock(kByteCodePropertyHash, writer.Body());
        return params;
    }

    pelk::STypeInfo m_behaviorType;
    std::vector<CObjectRecord*> m_created;
};

TEST_F(FrameworkTypesTest, RootNodeNeedsTheScenesManager)
{
    EXPECT_EQ(Create(kRootObjectName, kRootNodeTypeHash, ByteCode()), nullptr) << "no object 0xf64167e1";
    // An object of that name of another type will not do either.
    ASSERT_NE(Create(kSceneBehaviorTreeManagerHash, kTestBehaviorType), nullptr);
    EXPECT_EQ(Create(kRootObjectName, kRootNodeTypeHash, ByteCode()), nullptr);
}

TEST_F(FrameworkTypesTest, ManagerStaysDormantWithoutTheSystem)
{
    System().Shutdown();
    CObjectRecord* const pManager = Create(kSceneBehaviorTreeManagerHash, kManagerTypeHash);
    ASSERT_NE(pManager, nullptr);
    EXPECT_TRUE(pManager->IsBuilt());
    auto* const pInstance = dynamic_cast<CFrameworkBehaviorTreeManager*>(pManager->GetInstance());
    ASSERT_NE(pInstance, nullptr);
    EXPECT_FALSE(pInstance->IsInitialised());
    EXPECT_EQ(Create(kRootObjectName, kRootNodeTypeHash, ByteCode()), nullptr) << "a dormant manager loads nothing";
}

TEST_F(FrameworkTypesTest, RootNodeRunsItsTreeOnTheSecondObject)
{
    CObjectRecord* const pManager = Create(kSceneBehaviorTreeManagerHash, kManagerTypeHash);
    ASSERT_NE(pManager, nullptr);
    EXPECT_TRUE(dynamic_cast<CFrameworkBehaviorTreeManager*>(pManager->GetInstance())->IsInitialised());
    CObjectRecord* const pBehavior = Create(kTestBehaviorName, kTestBehaviorType);
    ASSERT_NE(pBehavior, nullptr);
    auto* const pCounter = dynamic_cast<CCountingBehavior*>(pBehavior->GetInstance());

    // Without ByteCode nothing loads.
    EXPECT_EQ(Create(kRootObjectName, kRootNodeTypeHash), nullptr);
    CObjectRecord* const pRoot = Create(kRootObjectName, kRootNodeTypeHash, ByteCode());
    ASSERT_NE(pRoot, nullptr);
    EXPECT_EQ(pBehavior->GetReferenceCount(), 2) << "its owner and the attached leaf";
    // The root is not built while its leaf's behaviour object is not.
    EXPECT_FALSE(pelk::StepObjectBuild(pRoot));
    EXPECT_TRUE(pelk::StepObjectBuild(pBehavior));
    EXPECT_TRUE(pelk::StepObjectBuild(pRoot));

    auto* const pRun = dynamic_cast<pelk::IBehaviorInstance*>(pRoot->GetInstance());
    ASSERT_NE(pRun, nullptr);
    CPropertyObject tested;
    tested.Add<std::int32_t>(5, pelk::kPropertyInt32, 7);
    int nData = 0;
    EXPECT_FALSE(pRun->Run(&nData, nullptr, nullptr, 3, 0.0f));
    EXPECT_EQ(pCounter->m_nRuns, 0) << "a null second object runs nothing";
    EXPECT_TRUE(pRun->Run(&nData, nullptr, tested.Pointer(), 3, 0.0f));
    EXPECT_EQ(pCounter->m_nRuns, 1);
    EXPECT_EQ(pCounter->m_pData, &nData);
    EXPECT_EQ(pCounter->m_pSecond, tested.Pointer());
    EXPECT_EQ(pCounter->m_nInteger, 3);
    // A tested object whose property differs keeps the leaf from running;
    // the tree still ran.
    CPropertyObject other;
    other.Add<std::int32_t>(5, pelk::kPropertyInt32, 8);
    EXPECT_TRUE(pRun->Run(&nData, nullptr, other.Pointer(), 3, 0.0f));
    EXPECT_EQ(pCounter->m_nRuns, 1);

    // Destroying the root detaches the leaf and gives the manager back.
    const std::int32_t nManagerRefs = pManager->GetReferenceCount();
    pelk::DestroyObjectRecord(pRoot, nullptr);
    m_created.erase(m_created.begin());
    EXPECT_EQ(pBehavior->GetReferenceCount(), 1);
    EXPECT_EQ(pManager->GetReferenceCount(), nManagerRefs - 1);
}

TEST_F(FrameworkTypesTest, CallLeafWithoutABehaviourFails)
{
    CFrameworkBehaviorCallLeafNode leaf;
    const std::int32_t nName = static_cast<std::int32_t>(kSceneBehaviorTreeManagerHash);
    leaf.Initialize(&nName, 1);
    ASSERT_NE(Create(kSceneBehaviorTreeManagerHash, kManagerTypeHash), nullptr);
    leaf.Attach(nullptr, nullptr);
    EXPECT_EQ(leaf.GetAttachedObject(), nullptr) << "a manager is no behaviour";
    EXPECT_TRUE(leaf.IsReady());
    SFrameworkTreeContext context;
    EXPECT_EQ(leaf.Execute(nullptr, &context), F);
    CFrameworkFailureLeafNode failure;
    EXPECT_EQ(failure.Execute(nullptr, &context), F);
}

} // namespace
