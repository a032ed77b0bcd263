#pragma once
// The info readers of places: footholds, districts, areas, hexes and map
// objects, the hex distance between two records and the route cost between
// them (see InfoReaderSupport.h for the common course of a reader).

#include "game/ai/nodes/InfoReaderSupport.h"

#include <cstdint>

// Codes 0..41 of a foothold (a city or a gate; a gate's city values are
// those of the city owning its area).
class CVariableGetFootholdInfoNode final : public CInfoReaderNode {
public:
    static constexpr std::uint32_t kTypeHash = 0x513bad95;
    const char* GetName() const override { return "CVariableGetFootholdInfoNode "; }
    vexa::BehaviorTreeStatus Execute(vexa::BehaviorTreeInstance* pInstance, void* pContext) override;
};

// Codes 0..16 of a district. The district only has to be present and not
// null (it is not tested for validity); code 3 fails.
class CVariableGetDistrictInfoNode final : public CInfoReaderNode {
public:
    static constexpr std::uint32_t kTypeHash = 0x70368754;
    const char* GetName() const override { return "CVariableGetDistrictInfoNode "; }
    vexa::BehaviorTreeStatus Execute(vexa::BehaviorTreeInstance* pInstance, void* pContext) override;
};

class CDistrictData;
// Writes the district's fact of code 0..16 under the key, as the district
// reader above does (also for the district's own information node):
// 0 id, 1 second setting byte, 2 force, 4 head, 5 command count, 6 soldier
// strength, 7 army units, 8..11 the AI's district lists, 12 sort value,
// 13 neighbouring districts, 14 footholds, 15 persons, 16 footholds of other
// districts next to it. Code 3 and codes outside 0..16 fail.
vexa::BehaviorTreeStatus WriteDistrictInfo(vexa::BehaviorTreeInstance* pInstance, std::uint32_t nKey, int nCode,
                                           const CDistrictData& district);

// Codes 0..22 of an area. Code 17 writes the security byte, as code 18
// does: trees were made against that answer.
class CVariableGetAreaInfoNode final : public CInfoReaderNode {
public:
    static constexpr std::uint32_t kTypeHash = 0x6ab07e75;
    // What codes 10..12 answer: the cap of each development value.
    static constexpr int kDevelopmentCap = 1000;
    const char* GetName() const override { return "CVariableGetAreaInfoNode "; }
    vexa::BehaviorTreeStatus Execute(vexa::BehaviorTreeInstance* pInstance, void* pContext) override;
};

// Codes 0..6 of a hex; code 5 the nearest foothold of the world's foothold
// list (the first of equals), nothing written when there is none.
class CVariableGetHexInfoNode final : public CInfoReaderNode {
public:
    static constexpr std::uint32_t kTypeHash = 0xc9413e99;
    const char* GetName() const override { return "CVariableGetHexInfoNode "; }
    vexa::BehaviorTreeStatus Execute(vexa::BehaviorTreeInstance* pInstance, void* pContext) override;
};

// Codes 0..4 of a map object.
class CVariableGetBuildingInfoNode final : public CInfoReaderNode {
public:
    static constexpr std::uint32_t kTypeHash = 0xb56310ae;
    const char* GetName() const override { return "CVariableGetBuildingInfoNode "; }
    vexa::BehaviorTreeStatus Execute(vexa::BehaviorTreeInstance* pInstance, void* pContext) override;
};

// p0 list kind of A, p1 key of A, p2 list kind of B, p3 key of B, p4 result
// key: the hexes of the two records (by their list kinds); Failure when
// either has none.
class CRecordPairNode : public CParameterLeafNode<5> {
protected:
    // The two records' hex ids; false when either has no hex on the map.
    bool ReadHexes(const vexa::BehaviorTreeInstance* pInstance, int& nHexA, int& nHexB) const;
};

// Writes the hex distance between the two hexes.
class CVariableGetDistanceNode final : public CRecordPairNode {
public:
    static constexpr std::uint32_t kTypeHash = 0x2e15019b;
    const char* GetName() const override { return "CVariableGetDistanceNode"; }
    vexa::BehaviorTreeStatus Execute(vexa::BehaviorTreeInstance* pInstance, void* pContext) override;
};

// Writes the route cost from the hex of A to the hex of B for the agent's
// force (2147483647 without a route). Between the centre hexes of two areas
// the cost is kept in the AI manager's move-cost cache once written and
// read from there afterwards; other costs are computed every time.
class CVariableGetMoveCostNode final : public CRecordPairNode {
public:
    static constexpr std::uint32_t kTypeHash = 0xbf7b2a0b;
    const char* GetName() const override { return "CVariableGetMoveCostNode"; }
    vexa::BehaviorTreeStatus Execute(vexa::BehaviorTreeInstance* pInstance, void* pContext) override;
};
