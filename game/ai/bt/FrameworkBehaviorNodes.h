#pragma once
// The node kinds that trees run by the framework's "RootNode" objects use
// besides the engine's composites and decorators: two leaves that connect a
// tree to framework behaviour objects, and six decorators that guard their
// child with a test on a numeric property of the tested object (the
// context's second object). The framework's behaviour-tree manager makes
// them (FrameworkBehaviorTypes.h); the game's own AI does not use them.
//
// Property values are read through the tested object's property table: each
// descriptor gives the value type (signed and unsigned 8, 16 and 32 bits,
// float, double), whether the value lies in the record's own allocation or
// in the instance, and the offset. A property that is missing, of another
// type or without an element (an absent value) reads as 0, as does every
// property of an object without a property table.

#include "engine/framework/ObjectRecord.h"
#include "game/ai/bt/BehaviorTreeNode.h"

#include <cstdint>

namespace pelk {
class CFrameworkContext;
class CTask;
} // namespace pelk

namespace vexa {

// The framework node kinds' type hashes.
inline constexpr std::uint32_t kFrameworkFailureLeafHash = 0x8a0b0af7;
inline constexpr std::uint32_t kFrameworkBehaviorCallLeafHash = 0xe0d88e3f;
inline constexpr std::uint32_t kIntegerConditionDecoratorHash = 0xcb9c88e0;
inline constexpr std::uint32_t kFloatConditionDecoratorHash = 0x816a8053;
inline constexpr std::uint32_t kPropertyConditionDecoratorHash = 0x79959b82;
inline constexpr std::uint32_t kIntegerRangeDecoratorHash = 0x4be2877a;
inline constexpr std::uint32_t kFloatRangeDecoratorHash = 0x4fd37e67;
inline constexpr std::uint32_t kPropertyRangeDecoratorHash = 0x5d0bc918;

// What a framework tree's nodes receive as their context: the five words
// given to the "RootNode" behaviour object's Run.
struct SFrameworkTreeContext {
    void* m_pData = nullptr;
    pelk::ObjectRecord* m_pFirst = nullptr;
    pelk::ObjectRecord* m_pSecond = nullptr; // the tested object
    std::int32_t m_nInteger = 0;
    float m_fValue = 0.0f;
};

// The leaves: the engine leaf with four more operations.
class CFrameworkLeafNode : public CBehaviorTreeLeafNode {
public:
    virtual void Initialize(const std::int32_t* pWords, std::int32_t nCount)
    {
        (void)pWords;
        (void)nCount;
    }
    virtual void Attach(pelk::CFrameworkContext* pContext, pelk::CTask* pTask)
    {
        (void)pContext;
        (void)pTask;
    }
    virtual void Detach(pelk::CFrameworkContext* pContext, pelk::CTask* pTask)
    {
        (void)pContext;
        (void)pTask;
    }
    virtual bool IsReady() const { return true; }
};

// Always Failure.
class CFrameworkFailureLeafNode final : public CFrameworkLeafNode {
public:
    BehaviorTreeStatus Execute(BehaviorTreeInstance*, void*) override { return kBehaviorTreeFailure; }
};

// Calls a framework behaviour object named by a hash (p0): attached it is
// held by a strong reference; Execute runs it with the tree's context,
// Success when it ran.
class CFrameworkBehaviorCallLeafNode final : public CFrameworkLeafNode {
public:
    ~CFrameworkBehaviorCallLeafNode() override;
    BehaviorTreeStatus Execute(BehaviorTreeInstance* pInstance, void* pContext) override;
    void Initialize(const std::int32_t* pWords, std::int32_t nCount) override;
    // Keeps the object of the name hash when it is a behaviour.
    void Attach(pelk::CFrameworkContext* pContext, pelk::CTask* pTask) override;
    void Detach(pelk::CFrameworkContext* pContext, pelk::CTask* pTask) override;
    // Nothing attached, or the attached object is built.
    bool IsReady() const override;

    std::uint32_t GetBehaviorNameHash() const { return m_nNameHash; }
    pelk::ObjectRecord* GetAttachedObject() const { return m_pAttached; }

private:
    std::uint32_t m_nNameHash = 0;
    pelk::ObjectRecord* m_pAttached = nullptr;
    pelk::CFrameworkContext* m_pContext = nullptr; // the one the object was attached in
};

namespace framework_conditions {
// Comparisons of a with b: 0 =, 1 !=, 2 >=, 3 >, 4 <, 5 <=; any other kind
// is false. For floats a NaN on either side makes 0 false and 1 true (and
// every order false).
bool CompareIntegers(std::int64_t a, std::int64_t b, std::int32_t nKind);
bool CompareFloats(double a, double b, std::int32_t nKind);
// Ranges: with lo <= hi, kinds 0 [lo, hi], 1 (lo, hi), 2 [lo, hi),
// 3 (lo, hi]; with lo > hi the range wraps around (kind 0: a >= lo or
// a <= hi, and so on). Any other kind is false.
bool InIntegerRange(std::int64_t a, std::int64_t lo, std::int64_t hi, std::int32_t nKind);
bool InFloatRange(double a, double lo, double hi, std::int32_t nKind);

// A property of the object read as an integer (float and double truncated)
// or as a floating value (unsigned 32-bit values as unsigned); 0 for a
// missing property, another value type, or bytes out of range.
std::int64_t ReadIntegerProperty(const pelk::ObjectRecord& object, std::uint32_t nKey);
double ReadFloatProperty(const pelk::ObjectRecord& object, std::uint32_t nKey);
// The property's value type, or -1 when the object's type has no such
// property.
std::int32_t GetPropertyValueType(const pelk::ObjectRecord& object, std::uint32_t nKey);
} // namespace framework_conditions

// The property-condition decorators' base: the mode (0 once, 1 while,
// 2 until), the property hash A, word B, word C (ranges) and the test (the
// comparison or range kind). A new decorator answers false to every test
// until Initialize has run.
class IPelkConditionDecoratorNode : public CBehaviorTreeDecoratorNode {
public:
    BehaviorTreeRuntimeDataCreator GetRuntimeDataCreator() const override;
    void OnEnter(BehaviorTreeInstance* pInstance, void* pContext) override;
    void OnExit(BehaviorTreeInstance* pInstance, void* pContext) override;
    const char* GetClassName() const override { return "IPelkConditionDecoratorNode"; }
    bool HasConditions() const override { return false; }
    BehaviorTreeStatus Execute(BehaviorTreeInstance* pInstance, void* pContext) override;

    // p0 mode, p1 test, p2 A, p3 B, p4 C (ranges); missing words leave the
    // fields as they are.
    virtual void Initialize(const std::int32_t* pWords, std::int32_t nCount);
    virtual bool Evaluate(BehaviorTreeInstance* pInstance, void* pContext) const = 0;

    std::int32_t GetMode() const { return m_nMode; }
    std::int32_t GetTest() const { return m_nTest; }

protected:
    explicit IPelkConditionDecoratorNode(std::int32_t nFalseTest) : m_nTest(nFalseTest) {}
    // The tested object of the context, or null.
    static const pelk::ObjectRecord* TestedObject(const void* pContext);

    std::int32_t m_nMode = 0;
    std::uint32_t m_nPropertyA = 0;
    std::uint32_t m_nWordB = 0;
    std::uint32_t m_nWordC = 0;
    std::int32_t m_nTest;
};

// A test value that answers false: comparison kind 6, range kind 4.
inline constexpr std::int32_t kFalseComparison = 6;
inline constexpr std::int32_t kFalseRange = 4;

class CIntegerConditionDecoratorNode final : public IPelkConditionDecoratorNode {
public:
    CIntegerConditionDecoratorNode() : IPelkConditionDecoratorNode(kFalseComparison) {}
    bool Evaluate(BehaviorTreeInstance* pInstance, void* pContext) const override;
};
class CFloatConditionDecoratorNode final : public IPelkConditionDecoratorNode {
public:
    CFloatConditionDecoratorNode() : IPelkConditionDecoratorNode(kFalseComparison) {}
    bool Evaluate(BehaviorTreeInstance* pInstance, void* pContext) const override;
};
class CPropertyConditionDecoratorNode final : public IPelkConditionDecoratorNode {
public:
    CPropertyConditionDecoratorNode() : IPelkConditionDecoratorNode(kFalseComparison) {}
    bool Evaluate(BehaviorTreeInstance* pInstance, void* pContext) const override;
};
class CIntegerRangeDecoratorNode final : public IPelkConditionDecoratorNode {
public:
    CIntegerRangeDecoratorNode() : IPelkConditionDecoratorNode(kFalseRange) {}
    bool Evaluate(BehaviorTreeInstance* pInstance, void* pContext) const override;
};
class CFloatRangeDecoratorNode final : public IPelkConditionDecoratorNode {
public:
    CFloatRangeDecoratorNode() : IPelkConditionDecoratorNode(kFalseRange) {}
    bool Evaluate(BehaviorTreeInstance* pInstance, void* pContext) const override;
};
class CPropertyRangeDecoratorNode final : public IPelkConditionDecoratorNode {
public:
    CPropertyRangeDecoratorNode() : IPelkConditionDecoratorNode(kFalseRange) {}
    bool Evaluate(BehaviorTreeInstance* pInstance, void* pContext) const override;
};

} // namespace vexa
