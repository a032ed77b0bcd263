#include "tests/support/FakeGameNodes.h"

namespace testsupport {

namespace {

vexa::CBehaviorTreeNode* CreateNothing(const std::int32_t*, std::int32_t)
{
    return nullptr;
}

} // namespace

vexa::BehaviorTreeStatus CFakeGameLeaf::Execute(vexa::BehaviorTreeInstance*, void*)
{
    return m_fields[0] == 0 ? vexa::kBehaviorTreeSuccess : m_fields[0];
}

void CFakeGameLeaf::Initialize(const std::int32_t* pWords, std::int32_t nCount)
{
    CopyParameterWords(m_fields, kFieldCount, pWords, nCount);
    m_nGivenCount = nCount;
    m_nLastWord = pWords && nCount > 0 ? pWords[nCount - 1] : 0;
}

void RegisterFakeGameNodes(CQuarlBehaviorTreeManager& manager)
{
    manager.RegisterNodeClass(kFakeLeafHash, &CreateQuarlLeafNode<CFakeGameLeaf>);
    manager.RegisterNodeClass(kFakeNullHash, &CreateNothing);
    manager.RegisterNodeClass(kLoopListElementNodeHash, &CreateQuarlLeafNode<CFakeGameLeaf>);
}

} // namespace testsupport
