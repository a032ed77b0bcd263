#pragma once
// CAIManager: the root object of the AI. It holds the game's behaviour-tree
// manager and the four level objects of the AI chain (set by StartAI,
// AiStartup.h), the maps that bind every registered force, district, troops
// record and army unit to the behaviour-tree instance that runs for it, the
// blackboard pointer translator, and the area route-cost cache.
//
// Instances: forces, districts and army units of one level all map to the
// level's shared instance, made by the tree-file loader; every troops record
// has an instance of its own, made from the troops tree at registration,
// which the record also holds (CTroopsData::GetBehavior). A missing tree or
// shared instance means no AI at that level: registration answers 0, and
// the blackboard set-up and release do nothing.
//
// One manager exists between StartAI and StopAI; GetAIManager answers it,
// null before and after. It has no lock: registration runs on the thread
// that loads the world or runs a creation rule, and during an AI turn on
// that turn's job thread, never two at once; the maps must not change while
// an AI turn runs.

#include "game/ai/PointerTranslator.h"

#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>

class CArmyUnitData;
class CDistrictData;
class CForceData;
class CQuarlBehaviorTreeManager;
class CTroopsData;

namespace vexa {
class BehaviorTreeInstance;
class CBehaviorTreeRootNode;
} // namespace vexa

// The agent types, as the blackboard key "AgentType" holds them.
inline constexpr int kArmyUnitAgentType = 1;
inline constexpr int kTroopsAgentType = 2;
inline constexpr int kDistrictAgentType = 3;
inline constexpr int kForceAgentType = 4;

// A level of the AI chain force -> district -> troops -> army unit. The
// level object of a level is handed to that level's run as its first
// argument; each knows the level above and the level below.
class CBaseAI {
public:
    CBaseAI() = default;
    virtual ~CBaseAI() = default;
    CBaseAI(const CBaseAI&) = delete;
    CBaseAI& operator=(const CBaseAI&) = delete;

    CBaseAI* GetUpper() const { return m_pUpper; }
    CBaseAI* GetLower() const { return m_pLower; }
    void Link(CBaseAI* pUpper, CBaseAI* pLower)
    {
        m_pUpper = pUpper;
        m_pLower = pLower;
    }

private:
    CBaseAI* m_pUpper = nullptr;
    CBaseAI* m_pLower = nullptr;
};

class CForceAI final : public CBaseAI {};
class CDistrictAI final : public CBaseAI {};
class CTroopsAI final : public CBaseAI {};
class CArmyAI final : public CBaseAI {};

// What the manager registers agents with: the troops tree (every troops
// instance is made from it; its stamp is stored with a troops' saved
// state) and the shared instances of the other three levels. StartAI takes
// them from the tree manager once the tree file is loaded; any of them may
// be missing.
struct SAgentTrees {
    vexa::CBehaviorTreeRootNode* m_pTroopsTree = nullptr;
    std::uint32_t m_nTroopsTreeStamp = 0;
    vexa::BehaviorTreeInstance* m_pForceInstance = nullptr;
    vexa::BehaviorTreeInstance* m_pDistrictInstance = nullptr;
    vexa::BehaviorTreeInstance* m_pArmyUnitInstance = nullptr;
};

class CAIManager {
public:
    // The area route-cost cache: the route cost between the main hexes of
    // two areas, by area id pair, 0 while not known. Area ids run to 500, so
    // the table has 501 x 501 entries and every id a route can name has its
    // row and column; ids outside 0..500 are never stored and read as 0.
    static constexpr int kRouteCostAreaCount = 501;

    CAIManager();
    virtual ~CAIManager();
    CAIManager(const CAIManager&) = delete;
    CAIManager& operator=(const CAIManager&) = delete;

    // --- Parts set by StartAI ---
    CQuarlBehaviorTreeManager* GetBehaviorTreeManager() const { return m_pTreeManager; }
    void SetBehaviorTreeManager(CQuarlBehaviorTreeManager* pManager) { m_pTreeManager = pManager; }
    CForceAI* GetForceAI() const { return m_pForceAI; }
    CDistrictAI* GetDistrictAI() const { return m_pDistrictAI; }
    CTroopsAI* GetTroopsAI() const { return m_pTroopsAI; }
    CArmyAI* GetArmyAI() const { return m_pArmyAI; }
    void SetLevels(CForceAI* pForce, CDistrictAI* pDistrict, CTroopsAI* pTroops, CArmyAI* pArmy);

    const SAgentTrees& GetAgentTrees() const { return m_trees; }
    void SetAgentTrees(const SAgentTrees& trees) { m_trees = trees; }
    // The stamp of the troops tree; 0 without one.
    std::uint32_t GetTroopsTreeStamp() const
    {
        return m_trees.m_pTroopsTree ? m_trees.m_nTroopsTreeStamp : 0;
    }

    // --- Switches ---
    // The AI runs only while this is not 0; 1 after construction.
    int GetAIEnabled() const { return m_nAIEnabled; }
    void SetAIEnabled(int nEnabled) { m_nAIEnabled = nEnabled; }
    // The per-force switch; a force without an entry counts as switched on.
    bool IsForceAIEnabled(const CForceData* pForce) const;
    void SetForceAIEnabled(const CForceData* pForce, int nEnabled) { m_forceSwitches[pForce] = nEnabled; }

    // --- Registration (1 when added, 0 when the record was registered
    // already, is null, or its level has no instance) ---
    int RegisterForce(CForceData* pForce);
    int RegisterDistrict(CDistrictData* pDistrict);
    int RegisterRecord(CArmyUnitData* pUnit);
    // Takes the troops record's own instance; one without gets a new one
    // from the troops tree, with "AgentType" 2 and an empty list register.
    int RegisterTroops(CTroopsData* pTroops);
    // Registers every force of the world, its districts, their troops and
    // the troops' army units, in world order. Always 1; the flag is unused.
    int RegisterAll(int nFlag);

    // Map inserts: add the pair when the record has no entry, else nothing.
    // AddTroopsEntry also gives the instance to the record when it inserts.
    void AddForceEntry(CForceData* pForce, vexa::BehaviorTreeInstance* pInstance);
    void AddDistrictEntry(CDistrictData* pDistrict, vexa::BehaviorTreeInstance* pInstance);
    void AddEntry(CArmyUnitData* pUnit, vexa::BehaviorTreeInstance* pInstance);
    void AddTroopsEntry(CTroopsData* pTroops, vexa::BehaviorTreeInstance* pInstance);

    // --- Look-ups: the record's instance, null when it is not registered ---
    vexa::BehaviorTreeInstance* FindForceEntry(const CForceData* pForce) const;
    vexa::BehaviorTreeInstance* FindDistrictEntry(const CDistrictData* pDistrict) const;
    vexa::BehaviorTreeInstance* FindTroopsEntry(const CTroopsData* pTroops) const;
    vexa::BehaviorTreeInstance* FindEntry(const CArmyUnitData* pUnit) const;
    std::size_t GetForceCount() const { return m_forces.size(); }
    std::size_t GetDistrictCount() const { return m_districts.size(); }
    std::size_t GetTroopsCount() const { return m_troops.size(); }
    std::size_t GetArmyUnitCount() const { return m_armyUnits.size(); }

    // --- Removal ---
    void UnregisterForce(const CForceData* pForce);
    void UnregisterDistrict(const CDistrictData* pDistrict);
    void UnregisterArmyUnit(const CArmyUnitData* pUnit);
    // Releases the troops' instance (its lists first), destroys it through
    // its tree and clears the record's pointer; a troops that is not
    // registered but holds an instance loses that instance the same way.
    void UnregisterTroops(CTroopsData* pTroops);
    // Empties the four maps; every troops instance is released as above.
    void UnregisterAll();

    // --- Blackboards around an agent's run. A record without an instance
    // is passed over. ---
    void PrepareForceBlackboard(const CForceData* pForce);
    void PrepareDistrictBlackboard(const CDistrictData* pDistrict);
    void PrepareArmyUnitBlackboard(const CArmyUnitData* pUnit);
    // Releases the typed lists of the agent type and empties the blackboard
    // ("AgentType" included).
    void FinishForceTurn(const CForceData* pForce);
    void FinishDistrictTurn(const CDistrictData* pDistrict);
    void FinishArmyUnitTurn(const CArmyUnitData* pUnit);

    // --- Turn entry points (game/ai/run/TurnEntryPoints.cpp). Each hands
    // the record to its level's run unless the player commands it: the
    // player's force, and the district, troops and army units of the
    // player's main district; while the all-AI flag is set the AI runs
    // them too. ---
    void RunForceTurn(CForceData& force);
    void RunDistrictTurn(CDistrictData& district);
    void RunTroopsTurn(CTroopsData& troops);
    void RunArmyUnitTurn(CArmyUnitData& unit);
    // Sets the unit's next-step hex from its route before its tree runs.
    void PlanArmyUnitStep(CArmyUnitData& unit);

    CPointerTranslator& GetPointerTranslator() { return m_translator; }

    // --- Area route-cost cache ---
    // The cached cost; 0 for an unknown pair or an id outside 0..500.
    std::int32_t GetCachedMoveCost(int nFromArea, int nToArea) const;
    // Stores the cost; an id outside 0..500 stores nothing.
    void SetCachedMoveCost(int nFromArea, int nToArea, std::int32_t nCost);
    // Every entry back to 0 (at StartAI and at each computer force turn).
    void ClearMoveCostCache();
    // Whether every entry is 0.
    bool IsMoveCostCacheClear() const;
    // Switched off, the cache answers 0 to every lookup and stores nothing,
    // so every cost is searched (for speed comparisons). On by default.
    void SetMoveCostCacheEnabled(bool bEnabled) { m_bRouteCostsEnabled = bEnabled; }
    // Lookups of a known cost, and all lookups, since the manager was made.
    std::uint64_t GetMoveCostCacheHits() const { return m_nRouteCostHits; }
    std::uint64_t GetMoveCostCacheLookups() const { return m_nRouteCostLookups; }

private:
    static constexpr std::size_t kRouteCostEntries = std::size_t{kRouteCostAreaCount} * kRouteCostAreaCount;

    CQuarlBehaviorTreeManager* m_pTreeManager = nullptr;
    CForceAI* m_pForceAI = nullptr;
    CDistrictAI* m_pDistrictAI = nullptr;
    CTroopsAI* m_pTroopsAI = nullptr;
    CArmyAI* m_pArmyAI = nullptr;
    int m_nAIEnabled = 1;
    SAgentTrees m_trees;
    std::map<const CForceData*, int> m_forceSwitches;
    std::map<const CForceData*, vexa::BehaviorTreeInstance*> m_forces;
    std::map<const CDistrictData*, vexa::BehaviorTreeInstance*> m_districts;
    std::map<const CTroopsData*, vexa::BehaviorTreeInstance*> m_troops;
    std::map<const CArmyUnitData*, vexa::BehaviorTreeInstance*> m_armyUnits;
    CPointerTranslator m_translator;
    std::unique_ptr<std::int32_t[]> m_pRouteCosts;
    bool m_bRouteCostsEnabled = true;
    // Counted on the AI thread, where the cache is used.
    mutable std::uint64_t m_nRouteCostHits = 0;
    mutable std::uint64_t m_nRouteCostLookups = 0;
};

// The AI manager between StartAI and StopAI; null otherwise.
CAIManager* GetAIManager();
// Makes the manager the one GetAIManager answers and returns the previous
// one. StartAI and StopAI use it; tests and tools that run nodes without the
// whole start-up install a manager of their own the same way.
CAIManager* ExchangeAIManager(CAIManager* pManager);
