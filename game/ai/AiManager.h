#pragma once
// pending: the AI manager, in the form the world data needs until the AI
// manager is built: the world data tells it when a loaded or new world has
// replaced the old one, and the troops records register with it the
// behaviour-tree instances that drive them. The stand-in counts the world
// calls so the world's passes can be checked.

#include "game/ai/BehaviorTreeInstance.h"

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>

class CDistrictData;
class CTroopsData;

namespace vexa {
class BehaviorTreeInstance;
} // namespace vexa

class CAIManager {
public:
    CAIManager() = default;
    // Leaves the instances alone: the world's reset has unregistered every
    // troops before the process ends, and the heap they came from may be
    // gone by the time a static manager is destroyed.
    ~CAIManager() = default;
    CAIManager(const CAIManager&) = delete;
    CAIManager& operator=(const CAIManager&) = delete;

    // Forgets everything it knew of the previous world.
    void Reset();
    // A world has replaced the previous one: loaded from a save when
    // bLoadedGame is set, started from a scenario otherwise.
    void OnWorldReplaced(bool bLoadedGame);

    int GetResetCount() const { return m_nResetCount; }
    int GetWorldReplacedCount() const { return m_nWorldReplacedCount; }
    bool WasLastWorldLoaded() const { return m_bLastWorldLoaded; }

    // The tree every troops instance is made from; none until the AI has
    // loaded its trees.
    void SetTroopsTree(const BehaviorTreeRoot& root) { m_troopsTree = root; }
    void ClearTroopsTree() { m_troopsTree.reset(); }
    const BehaviorTreeRoot* GetTroopsTree() const { return m_troopsTree ? &*m_troopsTree : nullptr; }
    // The revision stamp of the loaded troops tree (0 without one); a save
    // stores it beside each troops' behaviour state.
    std::uint32_t GetBehaviorDefinitionStamp() const { return m_troopsTree ? m_troopsTree->m_nStamp : 0; }

    // Adds the troops with its own instance, made from the troops tree when
    // it has none (the record then holds it). 1 when added; 0 when it was
    // registered already or no instance could be made.
    int RegisterTroops(CTroopsData* pTroops);
    // Removes the troops: its instance's lists are released, the instance is
    // destroyed and the record's pointer cleared. A troops that is not
    // registered but holds an instance loses that instance the same way.
    void UnregisterTroops(CTroopsData* pTroops);
    // Removes every troops as UnregisterTroops does.
    void UnregisterAllTroops();
    // The instance registered for the troops; null when it is not.
    BehaviorTreeInstance* FindTroopsEntry(const CTroopsData* pTroops) const;
    int GetRegisteredTroopsCount() const { return static_cast<int>(m_troops.size()); }

    // pending: the district agents of the AI, each with its instance whose
    // blackboard holds the district's own lists ("AREA_OF_INFLUENCE" and the
    // caution lists); the real manager makes them when the AI starts. Until
    // then the instance of a district is whatever was registered for it.
    void SetDistrictEntry(const CDistrictData* pDistrict, vexa::BehaviorTreeInstance* pInstance);
    // The instance registered for the district; null when there is none.
    vexa::BehaviorTreeInstance* FindTroopsEntry(const CDistrictData* pDistrict) const;

    // The move-cost cache: the route cost between the centre hexes of two
    // areas, by area id pair (0..500 each, so 501 x 501 entries: every area
    // id a route can name has its row and column), 0 while it is not known.
    // Cleared when the AI starts and whenever the world is replaced.
    static constexpr int kMoveCostAreaCount = 501;
    // The cached cost; 0 for an unknown pair or an id outside 0..500.
    std::int32_t GetCachedMoveCost(int nFromArea, int nToArea) const;
    // Stores the cost; an id outside 0..500 stores nothing.
    void SetCachedMoveCost(int nFromArea, int nToArea, std::int32_t nCost);
    void ClearMoveCostCache();

private:
    static void DestroyTroopsInstance(CTroopsData* pTroops, BehaviorTreeInstance* pInstance);

    int m_nResetCount = 0;
    int m_nWorldReplacedCount = 0;
    bool m_bLastWorldLoaded = false;
    std::optional<BehaviorTreeRoot> m_troopsTree;
    std::map<CTroopsData*, BehaviorTreeInstance*, std::less<>> m_troops;
    std::map<const CDistrictData*, vexa::BehaviorTreeInstance*, std::less<>> m_districts;
    // Made on the first store, so a process that never runs the AI does not
    // hold the table.
    std::unique_ptr<std::int32_t[]> m_pMoveCosts;
};

// The process-wide AI manager.
CAIManager& GetAIManager();
