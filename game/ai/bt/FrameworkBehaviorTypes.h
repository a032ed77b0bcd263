#pragma once
// The two object types of the engine's object framework that let framework
// scenes own a behaviour-tree manager ("Manager") and run trees as
// behaviours of their objects ("RootNode", of the Behavior category). The
// framework manager makes the framework node kinds of
// FrameworkBehaviorNodes.h. The game's own AI uses neither.
//
// A "RootNode" object loads the tree body of its "ByteCode" parameter
// through the scene's manager object (name hash 0xf64167e1), attaches the
// tree's leaves to their behaviour objects, is built once every leaf is
// ready, and runs its tree once per Run on a fresh instance.

#include "engine/framework/PendingObjectTypes.h"
#include "game/ai/bt/BehaviorTreeManager.h"

#include <cstdint>

namespace vexa {

inline constexpr std::uint32_t kFrameworkObjectBaseHash = 0xd0d2419f;
inline constexpr std::uint32_t kManagerTypeHash = 0xfbbf86f2;
inline constexpr std::uint32_t kRootNodeTypeHash = 0x3b965ac3;
inline constexpr std::uint32_t kByteCodePropertyHash = 0x7ae38475;
// The name hash of the scene's behaviour-tree manager object.
inline constexpr std::uint32_t kSceneBehaviorTreeManagerHash = 0xf64167e1;

class CFrameworkBehaviorTreeManager final : public CBehaviorTreeManager, public pelk::IObjectInstance {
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
    CRootNodeBehavior(pelk::CObjectRecord* pManagerObject, CBehaviorTreeRootNode* pRoot)
        : m_pManagerObject(pManagerObject), m_pRoot(pRoot)
    {
    }
    // Runs the tree once on a fresh instance with the five words as its
    // context (SFrameworkTreeContext); false when the second object is null
    // or the root cannot execute. A tree left Running is abandoned.
    bool Run(void* pData, pelk::CObjectRecord* pFirst, pelk::CObjectRecord* pSecond, std::int32_t nInteger,
             float fValue) override;

    pelk::CObjectRecord* GetManagerObject() const { return m_pManagerObject; }
    CBehaviorTreeRootNode* GetRoot() const { return m_pRoot; }
    // Once every leaf answered ready, true without asking again.
    bool AreLeavesReady();

private:
    pelk::CObjectRecord* m_pManagerObject;
    CBehaviorTreeRootNode* m_pRoot;
    bool m_bReady = false;
};

// The type infos, registered under their hashes (once; false when another
// type holds a hash).
bool RegisterFrameworkBehaviorTypes();
void UnregisterFrameworkBehaviorTypes();
const pelk::STypeInfo& GetManagerTypeInfo();
const pelk::STypeInfo& GetRootNodeTypeInfo();

} // namespace vexa
