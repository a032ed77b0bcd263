#pragma once
// The command action registry: owns every command action of the world,
// hands out their ids (0..1301, last freed first reused), runs them twice a
// game day, deletes the finished ones after the run, and saves and loads
// them as one block of the save archive. One registry per world, held by
// the world data root and reached through GetOrderRegistry.

#include "engine/platform/memory/PtrList.h"
#include "game/data/records/CmdAction.h"

#include <array>
#include <cstdint>
#include <map>

class ArchiveStream;

class CCmdActionRegistry {
public:
    // Ids 0..1301; the free chain ends at 1302.
    static constexpr int kCapacity = 1302;
    static constexpr std::uint16_t kEndOfChain = 1302;
    static constexpr std::int32_t kEndMarker = 13243424; // 0xCA1420
    // The hours of the game day at which the actions run.
    static constexpr int kFirstRunHour = 8;
    static constexpr int kSecondRunHour = 22;

    // Every id free: the first taken is 1301, then 1300 and down.
    CCmdActionRegistry();
    // Deletes every action it holds (Clear).
    ~CCmdActionRegistry();
    CCmdActionRegistry(const CCmdActionRegistry&) = delete;
    CCmdActionRegistry& operator=(const CCmdActionRegistry&) = delete;

    // Gives the action the free head as its id, enters it in the id map,
    // appends it to the active list and takes it over. False, with nothing
    // changed, when no id is free or the action is null.
    bool Register(CCmdAction* pAction);
    // Moves an action from the active to the retired list (nothing for
    // null).
    void Retire(CCmdAction* pAction);
    // At hours 8 and 22 of the world's date: every action in ascending id
    // order runs its day, then the finished ones are swept. Nothing at other
    // hours or without a world.
    void RunDailyStep();
    // The after-load repair of every action: those of the id map, then
    // those of the retired list.
    void AfterLoad();
    // Tells the map that every action is gone and deletes it; empties the
    // id map and both lists. The free chain is left as it is.
    void Clear();

    // The registry block (see the .cpp). Reading fills an empty registry;
    // false on any damage, with what was read kept.
    bool SerializeState(ArchiveStream& stream);

    const qlib::ptr_list<CCmdAction*>& GetActiveList() const { return m_active; }
    const qlib::ptr_list<CCmdAction*>& GetRetiredList() const { return m_retired; }
    const std::map<std::int32_t, CCmdAction*>& GetIdMap() const { return m_idMap; }
    // The action of an id, null when none holds it.
    CCmdAction* Find(std::int32_t nId) const;
    int GetFreeHead() const { return m_nFreeHead; }
    int GetFreeLink(int nId) const;
    // The action whose day is running; null outside the run.
    CCmdAction* GetCurrentAction() const { return m_pCurrent; }

private:
    void Sweep();
    void WriteSection(const qlib::ptr_list<CCmdAction*>& list, ArchiveStream& stream);
    bool ReadSection(qlib::ptr_list<CCmdAction*>& list, ArchiveStream& stream);
    // The free chain of every id no action holds, highest id first out.
    void RebuildFreeChain();

    std::map<std::int32_t, CCmdAction*> m_idMap;
    qlib::ptr_list<CCmdAction*> m_active;
    qlib::ptr_list<CCmdAction*> m_retired;
    std::array<std::uint16_t, kCapacity> m_freeLinks{};
    std::uint16_t m_nFreeHead = 0;
    CCmdAction* m_pCurrent = nullptr;
};

// The block of the save body (written and read by the registry).
bool SerializeCmdActions(CCmdActionRegistry& registry, ArchiveStream& stream);

// A new action of the kind (1..16), not registered; null for another kind
// or when the game heap is exhausted.
CCmdAction* CreateCmdAction(int nKind);
// An action of the kind registered with the world's registry; null
// (nothing kept) when the kind is unknown or the registry is missing or
// full.
CCmdAction* CreateAndRegisterCmdAction(int nKind);
// The world's registry; null without a world or before its first reset.
CCmdActionRegistry* GetOrderRegistry();
