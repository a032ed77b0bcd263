#pragma once
// The two object types of the engine's object framework that let framework
// scenes own a behaviour-tree manager ("Manager") and run trees as
// behaviours of their objects ("RootNode", of the Behavior category). The
// framework manager makes the framework node kinds of
// FrameworkBehaviorNodes.h. The game's own AI uses neither.
//
// A "Manager" object is built at creation; its instance is the framework
// manager. A "RootNode" object loads the tree body of its "ByteCode"
// parameter (bytes) through the scene's manager object (name hash
// 0xf64167e1), attaches the tree's leaves to their behaviour objects, is
// built once every leaf is ready, and runs its tree once per Run on a fresh
// instance. Its instance is an IBehaviorInstance (the Behavior category's
// contract). Both instances are allocated from the context's allocator A.
//
// The type infos are process-wide statics; the registry only points to them.

#include "engine/framework/Behavior.h"
#include "engine/framework/TypeRegistration.h"
#include "game/ai/bt/BehaviorTreeManager.h"

#include <cstdint>
#include <span>

namespace pelk {
class CFrameworkContext;
class IObjectTypeInfo;
} // namespace pelk

namespace vexa {

inline constexpr std::uint32_t kFrameworkObjectBaseHash = 0xd0d2419f;
inline constexpr std::uint32_t kManagerTypeHash = 0xfbbf86f2;
inline constexpr std::uint32_t kRootNodeTypeHash = 0x3b965ac3;
inline constexpr std::uint32_t kByteCodePropertyHash = 0x7ae38475;
// The name hash of the scene's behaviour-tree manager object.
inline constexpr std::uint32_t kSceneBehaviorTreeManagerHash = 0xf64167e1;

class CFrameworkBehaviorTreeManager final : public CBehaviorTreeManager {
public:
    ~CFrameworkBehaviorTreeManager() override;
    // The base Init, then the initialised flag.
    bool Init() override;
    // The base Shutdown only once initialised; the flag is cleared.
    void Shutdown() override;
    // The framework node kinds, initialised from their parameter words.
    CBehaviorTreeNode* CreateNode(std::uint32_t nTypeHash, const std::int32_t* pWords, std::int32_t nCount) override;
    void DestroyNode(CBehaviorTreeNode** ppNode) override;
    bool IsInitialised() const { return m_bInitialised; }

private:
    bool m_bInitialised = false;
};

// The "RootNode" behaviour object.
class CRootNodeBehavior final : public pelk::IBehaviorInstance {
public:
    CRootNodeBehavior(pelk::ObjectRecord* pManagerObject, CBehaviorTreeRootNode* pRoot)
        : m_pManagerObject(pManagerObject), m_pRoot(pRoot)
    {
    }
    CRootNodeBehavior(const CRootNodeBehavior&) = delete;
    CRootNodeBehavior& operator=(const CRootNodeBehavior&) = delete;
    // Runs the tree once on a fresh instance with the five words as its
    // context (SFrameworkTreeContext); false when the second object is null
    // or the root cannot execute. A tree left Running is abandoned.
    bool Run(void* pData, pelk::ObjectRecord* pFirst, pelk::ObjectRecord* pSecond, std::int32_t nInteger,
             float fValue) override;

    pelk::ObjectRecord* GetManagerObject() const { return m_pManagerObject; }
    CBehaviorTreeRootNode* GetRoot() const { return m_pRoot; }
    // Once every leaf answered ready, true without asking again.
    bool AreLeavesReady();

private:
    pelk::ObjectRecord* m_pManagerObject;
    CBehaviorTreeRootNode* m_pRoot;
    bool m_bReady = false;
};

// Registers both type infos under their hashes while the context's type
// registration is open; false when the registry refuses either.
bool RegisterFrameworkBehaviorTypes(pelk::CFrameworkContext* pContext);
// The registrars of both types at their places in the registration order
// (after the AI/"BehaviorTree" category), for InstallTypeRegistrars.
std::span<const pelk::TypeRegistrar> GetFrameworkBehaviorTypeRegistrars();
pelk::IObjectTypeInfo* GetManagerTypeInfo();
pelk::IObjectTypeInfo* GetRootNodeTypeInfo();
// The framework manager of a record whose type is "Manager" or derives from
// it, or null.
CFrameworkBehaviorTreeManager* GetFrameworkManager(pelk::ObjectRecord* pRecord, pelk::CFrameworkContext* pContext);

} // namespace vexa
