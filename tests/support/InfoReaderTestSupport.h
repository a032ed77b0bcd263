#pragma once
// Test aids for the AI's info readers: runs a reader of the common form
// (record under "Record", info code, result under "Out") for an agent, and
// reads the result back.
//
//   class MyTest : public testsupport::CInfoReaderFixture {};
//   EXPECT_EQ(Read<CVariableGetForceInfoNode>(&force, 0), kBehaviorTreeSuccess);
//   EXPECT_EQ(OutInt(), 3);

#include "tests/support/AiNodeTestSupport.h"

#include <climits>
#include <cstdint>
#include <vector>

namespace testsupport {

class CInfoReaderFixture : public CAiNodeFixture {
protected:
    CGorvData& Root() const { return m_world.Root(); }

    // Runs a new reader of class T for the record and code; the result
    // entry "Out" is removed first so that a reader that writes nothing
    // leaves none. The agent record is the context the tree runs for.
    template <class T> vexa::BehaviorTreeStatus Read(const void* pRecord, int nCode, void* pAgent = nullptr)
    {
        Board().RemoveByName("Record");
        Board().RemoveByName("Out");
        SetPointer("Record", pRecord);
        auto& node = MakeNode<T>({KeyWord("Record"), nCode, KeyWord("Out")});
        return node.Execute(m_pInstance, pAgent);
    }

    // The integer under "Out"; INT_MIN when there is none.
    std::int32_t OutInt() const
    {
        std::int32_t nValue = INT_MIN;
        return GetInt("Out", nValue) ? nValue : INT_MIN;
    }
    bool HasOut() const
    {
        std::int32_t nValue = 0;
        return HasPointer("Out") || GetInt("Out", nValue);
    }
    void* OutPointer() const { return GetPointer("Out"); }
    std::vector<void*> OutList() const { return Elements("Out"); }

    // The agent the tree runs for: "AgentType" (absent for 0).
    void SetAgentType(int nType)
    {
        Board().RemoveByName("AgentType");
        if (nType != 0) SetInt("AgentType", nType);
    }
};

// The elements of a list as void pointers, for comparing with OutList.
template <class... T> std::vector<void*> Records(T*... pRecords)
{
    return {static_cast<void*>(const_cast<std::remove_const_t<T>*>(pRecords))...};
}

} // namespace testsupport
