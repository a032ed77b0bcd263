#include "engine/framework/Behavior.h"
#include "engine/framework/FrameworkContext.h"
#include "engine/framework/NameHash.h"
#include "engine/framework/ObjectCreation.h"
#include "engine/framework/ObjectNameTree.h"
#include "engine/framework/ObjectRecord.h"
#include "engine/framework/ParameterValues.h"
#include "engine/framework/ResourceTable.h"
#include "engine/framework/TypeInfo.h"
#include "engine/framework/TypeRegistry.h"
#include "engine/platform/memory/MallocMemoryAllocator.h"
#include "game/ai/bt/BehaviorTreeInstance.h"
#include "game/ai/bt/FrameworkBehaviorNodes.h"
#include "game/ai/bt/FrameworkBehaviorTypes.h"
#include "tests/support/BehaviorTreeTestSupport.h"
#include "tools/datawriters/BehaviorTreeContainerWriter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <map>
#include <vector>

namespace {

using namespace vexa;
using namespace vexa::framework_conditions;
using pelk::ObjectRecord;
using pelk::ParameterDescriptor;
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

// A framework object whose property table holds the properties added:
// record-held ones (their values in the record's own block, behind the
// record) or instance ones (in the instance's bytes), each written
// little-endian at its offset.
class CPropertyObject {
public:
    CPropertyObject()
    {
        m_block.m_record.m_pInstance = m_instance;
        m_block.m_record.m_pPropertyTable = &m_table;
    }
    CPropertyObject(const CPropertyObject&) = delete;
    CPropertyObject& operator=(const CPropertyObject&) = delete;

    template <class T> void Add(std::uint32_t nKey, std::uint32_t nType, T value, bool bInRecord = true)
    {
        std::uint8_t* const pBase = bInRecord ? m_block.m_values : m_instance;
        std::size_t& nUsed = bInRecord ? m_nRecordBytes : m_nInstanceBytes;
        ASSERT_LE(nUsed + sizeof(T), sizeof m_instance);
        std::memcpy(pBase + nUsed, &value, sizeof(T));
        const std::size_t nOffset =
            bInRecord ? static_cast<std::size_t>(pBase - reinterpret_cast<std::uint8_t*>(&m_block.m_record)) + nUsed
                      : nUsed;
        nUsed += sizeof(T);
        Describe(nKey, pelk::MakeValueFlags(nType, 1) | (bInRecord ? pelk::kParameterInRecord : 0u), nOffset);
    }
    // A descriptor alone, for keys whose flags name no value the decorators
    // read (another type, no element).
    void Describe(std::uint32_t nKey, std::uint32_t nFlags, std::uint64_t nOffset = 0)
    {
        m_descriptors[nKey] = ParameterDescriptor{nFlags | pelk::kParameterOffsetForm, nKey, nullptr, nOffset};
        m_keys.clear();
        m_pointers.clear();
        for (auto& [nEntryKey, descriptor] : m_descriptors) {
            m_keys.push_back(nEntryKey);
            m_pointers.push_back(&descriptor);
        }
        m_table = pelk::PropertyTable{m_pointers.data(), m_keys.data(), static_cast<std::uint32_t>(m_keys.size())};
    }
    const ObjectRecord& Record() const { return m_block.m_record; }
    ObjectRecord* Pointer() { return &m_block.m_record; }

private:
    struct SRecordBlock {
        ObjectRecord m_record;
        alignas(16) std::uint8_t m_values[128] = {};
    };
    SRecordBlock m_block;
    alignas(16) std::uint8_t m_instance[128] = {};
    std::size_t m_nRecordBytes = 0;
    std::size_t m_nInstanceBytes = 0;
    std::map<std::uint32_t, ParameterDescriptor> m_descriptors; // ascending keys, stable addresses
    std::vector<std::uint32_t> m_keys;
    std::vector<ParameterDescriptor*> m_pointers;
    pelk::PropertyTable m_table;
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
    object.Add<std::int8_t>(1, pelk::kValueInt8, -1);
    object.Add<std::uint8_t>(2, pelk::kValueUInt8, 255);
    object.Add<std::int16_t>(3, pelk::kValueInt16, -2, false);
    object.Add<std::uint16_t>(4, pelk::kValueUInt16, 65535);
    object.Add<std::int32_t>(5, pelk::kValueInt32, -70000);
    object.Add<std::uint32_t>(6, pelk::kValueUInt32, 0xFFFFFFFFu, false);
    object.Add<float>(8, pelk::kValueFloat, 2.5f);
    object.Add<double>(9, pelk::kValueDouble, -3.75);
    object.Describe(10, pelk::MakeValueFlags(pelk::kValueInt32, 0)); // no element: an absent value
    object.Describe(11, pelk::MakeValueFlags(pelk::kValueUInt64, 1)); // not a type the decorators read
    object.Add<double>(12, pelk::kValueDouble, kNaN);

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
    EXPECT_EQ(GetPropertyValueType(object.Record(), 11), static_cast<std::int32_t>(pelk::kValueUInt64));
    EXPECT_EQ(GetPropertyValueType(object.Record(), 99), -1);
}

TEST(FrameworkConditions, PropertiesWithoutTheirPlaceReadZero)
{
    // An instance property of an object whose instance is gone, and any
    // property of an object without a property table.
    CPropertyObject object;
    object.Add<std::int32_t>(1, pelk::kValueInt32, 7, false);
    object.Add<std::int32_t>(2, pelk::kValueInt32, 8);
    object.Pointer()->m_pInstance = nullptr;
    EXPECT_EQ(ReadIntegerProperty(object.Record(), 1), 0);
    EXPECT_EQ(ReadIntegerProperty(object.Record(), 2), 8) << "record-held values stay";
    object.Pointer()->m_pPropertyTable = nullptr;
    EXPECT_EQ(ReadIntegerProperty(object.Record(), 2), 0);
    EXPECT_EQ(ReadFloatProperty(object.Record(), 2), 0.0);
    EXPECT_EQ(GetPropertyValueType(object.Record(), 2), -1);
}

class FrameworkDecoratorTest : public testsupport::CBehaviorTreeFixture {
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(testsupport::CBehaviorTreeFixture::SetUp());
        m_object.Add<float>(1, pelk::kValueFloat, 2.5f);
        m_object.Add<std::int16_t>(2, pelk::kValueInt16, 2, false);
        m_object.Add<double>(3, pelk::kValueDouble, 2.5);
        m_object.Add<double>(4, pelk::kValueDouble, kNaN);
        m_object.Add<std::int32_t>(5, pelk::kValueInt32, 7);
        m_object.Describe(6, 0x0f000001u); // value type 15: no number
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
    bool Run(void* pData, ObjectRecord*, ObjectRecord* pSecond, std::int32_t nInteger, float) override
    {
        ++m_nRuns;
        m_pData = pData;
        m_pSecond = pSecond;
        m_nInteger = nInteger;
        return m_bAnswer;
    }
    int m_nRuns = 0;
    void* m_pData = nullptr;
    ObjectRecord* m_pSecond = nullptr;
    std::int32_t m_nInteger = 0;
    bool m_bAnswer = true;
};

constexpr std::uint32_t kTestBehaviorType = 0x3003;
constexpr std::uint32_t kTestPlainType = 0x3004;
constexpr std::uint32_t kTestBehaviorName = 0x4004;
constexpr std::uint32_t kRootObjectName = 0x5005;
constexpr std::uint32_t kTestedObjectName = 0x6006;

// A test object type: with bBehavior of the Behavior category, its
// instance a CCountingBehavior; otherwise a plain object whose instance is
// an int. Built in one step.
class CTestObjectType final : public pelk::IObjectTypeInfo {
public:
    CTestObjectType(std::uint32_t nHash, bool bBehavior) : m_nHash(nHash), m_bBehavior(bBehavior) {}

    std::uint32_t EnumerateProperties(pelk::PropertyDescriptor*, std::uint32_t, std::uint32_t) override { return 0; }
    std::string& GetTypeName(std::string& out) override { return out = "Test"; }
    std::uint32_t GetTypeHash() override { return m_nHash; }
    std::uint32_t GetBaseTypeCount() override { return 1; }
    std::uint32_t GetBaseTypeHash(std::uint32_t n) override
    {
        return n == 0 ? (m_bBehavior ? pelk::kBehaviorTypeHash : pelk::kObjectTypeHash) : 0;
    }
    bool CreateInstance(pelk::CTask*, pelk::CFrameworkContext*, ObjectRecord* pRecord,
                        const pelk::CreationParameterList*) override
    {
        if (m_bBehavior)
            pRecord->m_pInstance = static_cast<pelk::IBehaviorInstance*>(new CCountingBehavior);
        else
            pRecord->m_pInstance = new int(0);
        return true;
    }
    void DestroyInstance(pelk::CTask*, pelk::CFrameworkContext*, ObjectRecord* pRecord) override
    {
        if (m_bBehavior)
            delete static_cast<CCountingBehavior*>(static_cast<pelk::IBehaviorInstance*>(pRecord->m_pInstance));
        else
            delete static_cast<int*>(pRecord->m_pInstance);
        pRecord->m_pInstance = nullptr;
    }
    bool QueryTypeFlag() override { return false; }
    std::uint32_t EnumerateInstanceProperties(ParameterDescriptor*, std::uint32_t, std::uint32_t) override
    {
        return 0;
    }
    bool BuildStep(pelk::CTask*, pelk::CFrameworkContext*, ObjectRecord*, std::uint32_t& nStage,
                   bool& bFailed) override
    {
        bFailed = m_bFailBuild;
        nStage = pelk::kBuildStageCount;
        return true;
    }
    bool ExportParameters(void*, ObjectRecord*, std::uint32_t, pelk::CreationParameterList**) override
    {
        return false;
    }

    bool m_bFailBuild = false;

private:
    std::uint32_t m_nHash;
    bool m_bBehavior;
};

// A framework context that keeps property tables, with the two types and
// the test types registered, a name tree and one scene database owning
// the named objects.
class FrameworkTypesTest : public testsupport::CBehaviorTreeFixture {
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(testsupport::CBehaviorTreeFixture::SetUp());
        m_allocatorA.Init(1 << 24, 4);
        m_allocatorB.Init(1 << 22, 4);
        m_context.SetAllocators(&m_allocatorA, &m_allocatorB, nullptr, nullptr);
        m_context.ModeWord().fetch_or(pelk::kContextModeKeepPropertyTables);
        ASSERT_TRUE(pelk::BeginTypeRegistration(&m_context, 8));
        ASSERT_TRUE(RegisterFrameworkBehaviorTypes(&m_context));
        ASSERT_FALSE(RegisterFrameworkBehaviorTypes(&m_context)) << "the hashes are taken";
        ASSERT_TRUE(pelk::RegisterTypeInfo(&m_context, kTestBehaviorType, &m_behaviorType));
        ASSERT_TRUE(pelk::RegisterTypeInfo(&m_context, kTestPlainType, &m_plainType));
        ASSERT_TRUE(pelk::EndTypeRegistration(&m_context));
        m_bRegistered = true;
        ASSERT_TRUE(pelk::CreateObjectNameTree(&m_context, nullptr, &m_allocatorA, 32));
        m_owner.m_pDatabaseFile = &m_file;
    }
    void TearDown() override
    {
        // Newest first, so a RootNode goes before the objects it holds.
        while (!m_slots.empty()) {
            pelk::DestroyObjectSlotLocked(m_slots.back(), nullptr, &m_context);
            m_slots.pop_back();
        }
        pelk::DestroyObjectNameTree(&m_context);
        if (m_bRegistered) pelk::ReleaseTypeRegistry(&m_context);
        EXPECT_EQ(m_allocatorA.GetUsedBlockCount(), 0) << "every record, instance and tree block is freed";
        testsupport::CBehaviorTreeFixture::TearDown();
    }
    // A new object of the type, named in the scene database, or null.
    ObjectRecord* Create(std::uint32_t nName, pelk::IObjectTypeInfo* pType,
                         const pelk::CreationParameterList& params = {})
    {
        ObjectRecord* const pRecord = pelk::CreateFrameworkObject(&m_context, nullptr, pType, params, nullptr);
        if (!pRecord) return nullptr;
        pelk::ObjectSlot* const pSlot = pelk::CreateObjectSlot(&m_owner, nullptr, &m_context, pRecord, nullptr, nName);
        EXPECT_NE(pSlot, nullptr);
        if (pSlot) m_slots.push_back(pSlot);
        return pRecord;
    }
    // Lets go of the newest named object.
    void DestroyNewest()
    {
        pelk::DestroyObjectSlotLocked(m_slots.back(), nullptr, &m_context);
        m_slots.pop_back();
    }
    bool Step(ObjectRecord* pRecord) { return pelk::StepObjectBuild(pRecord, nullptr, &m_context); }
    CCountingBehavior* Counter(ObjectRecord* pRecord)
    {
        return static_cast<CCountingBehavior*>(static_cast<pelk::IBehaviorInstance*>(pRecord->m_pInstance));
    }
    // A tree body: a decorator testing the second object's integer property
    // 5 (= 7) over the behaviour-call leaf.
    std::vector<std::uint8_t> ByteCode() const
    {
        datawriters::CBtTreeWriter writer(0x77);
        writer.Root(1);
        const std::int32_t nDecorator = writer.Game(kIntegerConditionDecoratorHash, 0, {0, 0, 5, 7});
        writer.Record(nDecorator).m_nChildCount = 1;
        writer.Game(kFrameworkBehaviorCallLeafHash, nDecorator, {static_cast<std::int32_t>(kTestBehaviorName)});
        return writer.Body();
    }
    ObjectRecord* CreateRoot(const std::vector<std::uint8_t>& body)
    {
        const pelk::CreationParameter parameter{pelk::MakeValueFlags(pelk::kValueUInt8,
                                                                     static_cast<std::uint32_t>(body.size())),
                                                kByteCodePropertyHash, "ByteCode", "", body.data()};
        return Create(kRootObjectName, GetRootNodeTypeInfo(), {1, &parameter});
    }
    // An object made by the framework whose record holds the undeclared
    // 32-bit parameter 5 with the value.
    ObjectRecord* CreateTested(std::uint32_t nName, std::int32_t nValue)
    {
        const pelk::CreationParameter parameter{0x80000000u | pelk::MakeValueFlags(pelk::kValueInt32, 1), 5,
                                                "Value", nullptr, &nValue};
        return Create(nName, &m_plainType, {1, &parameter});
    }

    vexa::CMallocMemoryAllocator m_allocatorA;
    vexa::CMallocMemoryAllocator m_allocatorB;
    pelk::CFrameworkContext m_context{nullptr};
    CTestObjectType m_behaviorType{kTestBehaviorType, true};
    CTestObjectType m_plainType{kTestPlainType, false};
    bool m_bRegistered = false;
    pelk::SceneDatabaseState m_owner;
    pelk::ResourceSlot m_file;
    std::vector<pelk::ObjectSlot*> m_slots;
};

TEST_F(FrameworkTypesTest, TypeInfosDescribeThemselves)
{
    struct Case {
        pelk::IObjectTypeInfo* pType;
        const char* pszName;
        std::uint32_t nHash;
        std::vector<std::uint32_t> bases;
        std::uint32_t nProperties;
    };
    const Case cases[] = {
        {GetManagerTypeInfo(), "Manager", kManagerTypeHash, {kFrameworkObjectBaseHash}, 0},
        {GetRootNodeTypeInfo(), "RootNode", kRootNodeTypeHash, {kFrameworkObjectBaseHash, pelk::kBehaviorTypeHash}, 1},
    };
    for (const Case& c : cases) {
        std::string name;
        EXPECT_EQ(c.pType->GetTypeName(name), c.pszName);
        EXPECT_EQ(c.pType, pelk::FindTypeInfoByHash(&m_context, c.nHash)) << c.pszName << " is registered";
        std::vector<std::uint32_t> bases;
        for (std::uint32_t i = 0; i < c.pType->GetBaseTypeCount(); ++i) bases.push_back(c.pType->GetBaseTypeHash(i));
        EXPECT_EQ(bases, c.bases) << c.pszName;
        EXPECT_EQ(c.pType->GetBaseTypeHash(2), 0u);
        pelk::PropertyDescriptor descriptors[2];
        EXPECT_EQ(c.pType->EnumerateProperties(descriptors, 2, 0), c.nProperties) << c.pszName;
    }
    pelk::PropertyDescriptor byteCode;
    ASSERT_TRUE(GetRootNodeTypeInfo()->FindProperty(kByteCodePropertyHash, byteCode));
    EXPECT_EQ(byteCode.m_nFlags, 0x01000000u) << "bytes, any count";
    EXPECT_EQ(pelk::ComputeNameHash("ByteCode"), kByteCodePropertyHash);
    EXPECT_TRUE(pelk::InheritsFromBehavior(GetRootNodeTypeInfo(), &m_context));
    EXPECT_FALSE(pelk::InheritsFromBehavior(GetManagerTypeInfo(), &m_context));
}

TEST_F(FrameworkTypesTest, RootNodeNeedsTheScenesManager)
{
    EXPECT_EQ(CreateRoot(ByteCode()), nullptr) << "no object 0xf64167e1";
    // An object of that name of another type will not do either.
    ASSERT_NE(Create(kSceneBehaviorTreeManagerHash, &m_behaviorType), nullptr);
    EXPECT_EQ(CreateRoot(ByteCode()), nullptr);
}

TEST_F(FrameworkTypesTest, ManagerStaysDormantWithoutTheSystem)
{
    System().Shutdown();
    ObjectRecord* const pManager = Create(kSceneBehaviorTreeManagerHash, GetManagerTypeInfo());
    ASSERT_NE(pManager, nullptr);
    EXPECT_TRUE(pManager->IsBuilt());
    CFrameworkBehaviorTreeManager* const pInstance = GetFrameworkManager(pManager, &m_context);
    ASSERT_NE(pInstance, nullptr);
    EXPECT_FALSE(pInstance->IsInitialised());
    EXPECT_EQ(CreateRoot(ByteCode()), nullptr) << "a dormant manager loads nothing";
}

TEST_F(FrameworkTypesTest, RootNodeRunsItsTreeOnTheSecondObject)
{
    ObjectRecord* const pManager = Create(kSceneBehaviorTreeManagerHash, GetManagerTypeInfo());
    ASSERT_NE(pManager, nullptr);
    ASSERT_NE(GetFrameworkManager(pManager, &m_context), nullptr);
    EXPECT_TRUE(GetFrameworkManager(pManager, &m_context)->IsInitialised());
    ObjectRecord* const pBehavior = Create(kTestBehaviorName, &m_behaviorType);
    ASSERT_NE(pBehavior, nullptr);
    CCountingBehavior* const pCounter = Counter(pBehavior);

    // Without ByteCode nothing loads, nor with a body that is no tree.
    EXPECT_EQ(Create(kRootObjectName, GetRootNodeTypeInfo()), nullptr);
    EXPECT_EQ(CreateRoot({1, 2, 3}), nullptr);
    EXPECT_EQ(pManager->GetStrongCount(), 1u) << "a failed creation keeps no reference to the manager";
    const std::vector<std::uint8_t> body = ByteCode();
    ObjectRecord* const pRoot = CreateRoot(body);
    ASSERT_NE(pRoot, nullptr);
    EXPECT_EQ(pBehavior->GetStrongCount(), 2u) << "its owner and the attached leaf";
    EXPECT_EQ(pManager->GetStrongCount(), 2u) << "its owner and the root";
    // The root is not built while its leaf's behaviour object is not.
    EXPECT_FALSE(Step(pRoot));
    EXPECT_TRUE(Step(pBehavior));
    EXPECT_TRUE(Step(pRoot));
    EXPECT_TRUE(pRoot->IsBuilt());

    pelk::IBehaviorInstance* const pRun = pelk::GetBehaviorInstance(pRoot, &m_context);
    ASSERT_NE(pRun, nullptr);
    ObjectRecord* const pTested = CreateTested(kTestedObjectName, 7);
    ASSERT_NE(pTested, nullptr);
    ASSERT_NE(pTested->m_pPropertyTable, nullptr);
    int nData = 0;
    EXPECT_FALSE(pRun->Run(&nData, nullptr, nullptr, 3, 0.0f));
    EXPECT_EQ(pCounter->m_nRuns, 0) << "a null second object runs nothing";
    EXPECT_TRUE(pRun->Run(&nData, nullptr, pTested, 3, 0.0f));
    EXPECT_EQ(pCounter->m_nRuns, 1);
    EXPECT_EQ(pCounter->m_pData, &nData);
    EXPECT_EQ(pCounter->m_pSecond, pTested);
    EXPECT_EQ(pCounter->m_nInteger, 3);
    // A tested object whose property differs keeps the leaf from running;
    // the tree still ran.
    ObjectRecord* const pOther = CreateTested(kTestedObjectName + 1, 8);
    ASSERT_NE(pOther, nullptr);
    EXPECT_TRUE(pRun->Run(&nData, nullptr, pOther, 3, 0.0f));
    EXPECT_EQ(pCounter->m_nRuns, 1);
    // The same through the hand-made property table.
    CPropertyObject tested;
    tested.Add<std::int32_t>(5, pelk::kValueInt32, 7);
    EXPECT_TRUE(pRun->Run(&nData, nullptr, tested.Pointer(), 3, 0.0f));
    EXPECT_EQ(pCounter->m_nRuns, 2);

    // Destroying the root detaches the leaf and gives the manager back.
    DestroyNewest(); // the second tested object
    DestroyNewest(); // the first
    DestroyNewest(); // the root
    EXPECT_EQ(pBehavior->GetStrongCount(), 1u);
    EXPECT_EQ(pManager->GetStrongCount(), 1u);
}

TEST_F(FrameworkTypesTest, CallLeafWithoutABehaviourFails)
{
    CFrameworkBehaviorCallLeafNode leaf;
    const std::int32_t nName = static_cast<std::int32_t>(kSceneBehaviorTreeManagerHash);
    leaf.Initialize(&nName, 1);
    EXPECT_EQ(leaf.GetBehaviorNameHash(), kSceneBehaviorTreeManagerHash);
    leaf.Attach(&m_context, nullptr);
    EXPECT_EQ(leaf.GetAttachedObject(), nullptr) << "no object of that name";
    ObjectRecord* const pManager = Create(kSceneBehaviorTreeManagerHash, GetManagerTypeInfo());
    ASSERT_NE(pManager, nullptr);
    leaf.Attach(&m_context, nullptr);
    EXPECT_EQ(leaf.GetAttachedObject(), nullptr) << "a manager is no behaviour";
    EXPECT_EQ(pManager->GetStrongCount(), 1u);
    EXPECT_EQ(pManager->GetReferenceCount(), 1u) << "the acquisition was given back";
    EXPECT_TRUE(leaf.IsReady());
    SFrameworkTreeContext context;
    EXPECT_EQ(leaf.Execute(nullptr, &context), F);
    CFrameworkFailureLeafNode failure;
    EXPECT_EQ(failure.Execute(nullptr, &context), F);
}

TEST_F(FrameworkTypesTest, CallLeafHoldsItsBehaviourUntilDetachedAndFailsWithoutItsInstance)
{
    ObjectRecord* const pBehavior = Create(kTestBehaviorName, &m_behaviorType);
    ASSERT_NE(pBehavior, nullptr);
    CFrameworkBehaviorCallLeafNode leaf;
    const std::int32_t nName = static_cast<std::int32_t>(kTestBehaviorName);
    leaf.Initialize(&nName, 1);
    leaf.Attach(&m_context, nullptr);
    leaf.Attach(&m_context, nullptr);
    ASSERT_EQ(leaf.GetAttachedObject(), pBehavior);
    EXPECT_EQ(pBehavior->GetStrongCount(), 2u) << "a second Attach keeps the one reference";
    EXPECT_FALSE(leaf.IsReady()) << "the behaviour is not built yet";
    EXPECT_TRUE(Step(pBehavior));
    EXPECT_TRUE(leaf.IsReady());

    SFrameworkTreeContext context;
    Counter(pBehavior)->m_bAnswer = false;
    EXPECT_EQ(leaf.Execute(nullptr, &context), F) << "the behaviour did not run";
    Counter(pBehavior)->m_bAnswer = true;
    EXPECT_EQ(leaf.Execute(nullptr, &context), S);
    EXPECT_EQ(leaf.Execute(nullptr, nullptr), S) << "no context gives the behaviour empty words";
    EXPECT_EQ(Counter(pBehavior)->m_nRuns, 3);

    leaf.Detach(&m_context, nullptr);
    EXPECT_EQ(leaf.GetAttachedObject(), nullptr);
    EXPECT_EQ(pBehavior->GetStrongCount(), 1u);
    EXPECT_EQ(leaf.Execute(nullptr, &context), F);

    // A leaf destroyed while attached gives its reference back.
    {
        CFrameworkBehaviorCallLeafNode held;
        held.Initialize(&nName, 1);
        held.Attach(&m_context, nullptr);
        EXPECT_EQ(pBehavior->GetStrongCount(), 2u);
    }
    EXPECT_EQ(pBehavior->GetStrongCount(), 1u);

    // A behaviour whose build failed is left without an instance: the leaf
    // holding it answers Failure and runs nothing.
    m_behaviorType.m_bFailBuild = true;
    ObjectRecord* const pBroken = Create(kTestBehaviorName + 1, &m_behaviorType);
    ASSERT_NE(pBroken, nullptr);
    CFrameworkBehaviorCallLeafNode broken;
    const std::int32_t nBrokenName = static_cast<std::int32_t>(kTestBehaviorName + 1);
    broken.Initialize(&nBrokenName, 1);
    broken.Attach(&m_context, nullptr);
    ASSERT_EQ(broken.GetAttachedObject(), pBroken);
    EXPECT_TRUE(Step(pBroken));
    EXPECT_EQ(pBroken->m_pInstance, nullptr);
    EXPECT_TRUE(broken.IsReady());
    EXPECT_EQ(broken.Execute(nullptr, &context), F);
    broken.Detach(&m_context, nullptr);
}

} // namespace
