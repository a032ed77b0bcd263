#pragma once
// The info readers of forces and persons, with the friendship between two
// forces, the districts of a force and the global game data (see
// InfoReaderSupport.h for the common course of a reader).

#include "game/ai/nodes/InfoReaderSupport.h"

#include <cstdint>

class CForceData;
class CGorvData;

namespace info_reads {
// The codes that every force reader shares: all of the force info table
// but 4, 5 and 32 (the force's id, its signed byte after the purpose, ruler,
// limit, first target and friend force, evaluation value, linked person,
// free officer places, main district, enmity force and foothold, and the
// list codes below); code 20 writes nothing. Failure for another code.
vexa::BehaviorTreeStatus WriteForceInfo(vexa::BehaviorTreeInstance* pInstance, std::uint32_t nKey, int nCode,
                                        CForceData& force, const CGorvData& root);
// The list codes that every force reader shares (9, 10, 17, 19, 21, 22, 23,
// 25, 26, 27, 28, 31 and 33 of the force info table): the list under the
// key, got or created and emptied, then filled. Failure for another code or
// when no list can be had.
vexa::BehaviorTreeStatus WriteForceListInfo(vexa::BehaviorTreeInstance* pInstance, std::uint32_t nKey, int nCode,
                                            CForceData& force, const CGorvData& root);
// Appends, once each, the neighbours of the force's front (hostile
// frontier) footholds whose force id is not the force's own.
void AppendOuterFootholds(HeapPointerList& output, CForceData& force);
} // namespace info_reads

// Codes 0..33 of a force (record, integer and list results; 20 writes
// nothing and succeeds).
class CVariableGetForceInfoNode final : public CInfoReaderNode {
public:
    static constexpr std::uint32_t kTypeHash = 0xebbf8c69;
    // How far code 23 looks for foreign forces, in hexes.
    static constexpr int kNearestForceHexes = 200;
    const char* GetName() const override { return "CVariableGetForceInfoNode "; }
    vexa::BehaviorTreeStatus Execute(vexa::BehaviorTreeInstance* pInstance, void* pContext) override;
};

// Codes 0..33 of a person. Code 26 writes the record's evaluation value,
// as code 25 does: trees were made against that answer.
class CVariableGetPersonInfoNode final : public CInfoReaderNode {
public:
    static constexpr std::uint32_t kTypeHash = 0x0bb9f92d;
    static constexpr int kLastFormation = 20;
    static constexpr int kLastTactics = 130;
    const char* GetName() const override { return "CVariableGetPersonInfoNode "; }
    vexa::BehaviorTreeStatus Execute(vexa::BehaviorTreeInstance* pInstance, void* pContext) override;
};

// p0 force A key, p1 force B key, p2 result key: A's friendship byte
// towards B (0 for an id of B above 51). Both must be present and valid.
class CVariableGetForceFriendshipNode final : public CParameterLeafNode<3> {
public:
    static constexpr std::uint32_t kTypeHash = 0x5fadace2;
    const char* GetName() const override { return "CVariableGetForceFriendshipNode "; }
    vexa::BehaviorTreeStatus Execute(vexa::BehaviorTreeInstance* pInstance, void* pContext) override;
};

// p0 force key, p1 key of an existing district list: empties the list and
// appends the force's districts. Failure when either is absent, the force
// is a null pointer or the key holds no list (none is created); the force
// is not tested for validity otherwise.
class CVariableGetForceDistrictListNode final : public CParameterLeafNode<2> {
public:
    static constexpr std::uint32_t kTypeHash = 0x8e011fb0;
    const char* GetName() const override { return "CVariableGetForceDistrictListNode"; }
    vexa::BehaviorTreeStatus Execute(vexa::BehaviorTreeInstance* pInstance, void* pContext) override;
};

// p0 code, p1 result key: the current date's year (0), month (1) and day
// (2), the elapsed ten-day periods (3), the coalition's target force (4)
// and its leading force (5).
class CVariableGetGameDataNode final : public CParameterLeafNode<2> {
public:
    static constexpr std::uint32_t kTypeHash = 0xd3b17b34;
    const char* GetName() const override { return "CVariableGetGameDataNode"; }
    vexa::BehaviorTreeStatus Execute(vexa::BehaviorTreeInstance* pInstance, void* pContext) override;
};
