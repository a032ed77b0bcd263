#pragma once
// What the world data asks of the layers above it: the strategy map's unit
// manager, the AI, the event scripts, the screens and the game flow. The
// world data declares the interfaces here; the game program installs the
// answers at start-up and removes them at shut-down
// (game/app/startup/AppHooks.h). With nothing installed each call does the
// least: no map visuals, no AI trees, no sounds, no screens to tell, no
// script running. (The tutorial's state comes through the services' hook,
// game/services/environment/ShellHooks.h.)
//
// Install and remove while no world exists; the world's own thread makes
// the calls.

#include <cstdint>
#include <span>

class CAreaData;
class CArmyUnitData;
class CCityData;
class CGateData;
class CItemData;
class CLogData;
class CObjectData;
class CPersonData;
class CTroopsData;
namespace vexa {
class BehaviorTreeInstance;
class CMemoryInputStream;
class CMemoryOutputStream;
} // namespace vexa

// The strategy map's unit manager, which exists only while the map is shown
// and owns the map visuals of army units, areas, cities, gates and map
// objects. The records keep the handle it returns and give it back when
// they release their visual. None is installed by default, and then no
// visual is created.
class IUnitManager {
public:
    virtual ~IUnitManager() = default;
    // Create a record's visual; null when none was made.
    virtual void* CreateCityVisual(CCityData& city) = 0;
    virtual void* CreateGateVisual(CGateData& gate) = 0;
    virtual void* CreateAreaVisual(CAreaData& area) = 0;
    virtual void* CreateObjectVisual(CObjectData& object) = 0;
    virtual void* CreateArmyUnitVisual(CArmyUnitData& unit) = 0;
    // Release a visual made by the matching create call.
    virtual void ReleaseVisual(void* pVisual) = 0;
    // Rebuilds the map layout once every visual of a loaded world exists.
    virtual void RebuildMapLayout() = 0;
};

// The unit manager while the map is shown, else null.
IUnitManager* GetUnitManager();
void SetUnitManager(IUnitManager* pManager);

// The AI as the world data sees it: the behaviour-tree instances that drive
// the troops (the records hold them, the archive stores their state), the
// services its nodes give the world's texts, and the notice that a world
// has replaced the old one. Each member's body is its answer when no AI is
// installed: no tree, no instances, nothing registered.
class IWorldAi {
public:
    virtual ~IWorldAi() = default;

    // A world has replaced the previous one (loaded from a save when
    // bLoadedGame is set): the AI forgets the old one first.
    virtual void OnWorldReplaced(bool bLoadedGame) { (void)bLoadedGame; }

    // The revision stamp of the troops' tree (0 without one); a save stores
    // it beside each troops' behaviour state.
    virtual std::uint32_t GetBehaviorDefinitionStamp() const { return 0; }
    // A new instance of the troops' tree; null without one.
    virtual vexa::BehaviorTreeInstance* CreateTroopsBehavior() { return nullptr; }
    // Adds the troops with its instance; 1 when added.
    virtual int RegisterTroops(CTroopsData* pTroops)
    {
        (void)pTroops;
        return 0;
    }
    // Removes the troops: its instance is released and destroyed and the
    // record's pointer cleared.
    virtual void UnregisterTroops(CTroopsData* pTroops) { (void)pTroops; }
    // The world lets the AI know that a district was handed over, that a
    // force was eliminated and that an army unit left the world, so that it
    // drops what it kept of them.
    virtual void OnDistrictHandedOver(int nDistrictId) { (void)nDistrictId; }
    virtual void OnForceEliminated(int nForceId) { (void)nForceId; }
    // A new district or a new force came into the world, so that the AI
    // starts keeping its records of it.
    virtual void OnDistrictCreated(int nDistrictId) { (void)nDistrictId; }
    virtual void OnForceCreated(int nForceId) { (void)nForceId; }
    virtual void UnregisterArmyUnit(int nArmyUnitId) { (void)nArmyUnitId; }
    // A new army unit entered the world.
    virtual void RegisterArmyUnit(int nArmyUnitId) { (void)nArmyUnitId; }
    // The instance registered for the troops; null when it is not.
    virtual vexa::BehaviorTreeInstance* FindTroopsBehavior(const CTroopsData* pTroops) const
    {
        (void)pTroops;
        return nullptr;
    }
    // Releases the lists the instance's blackboard holds for the troops.
    virtual void ReleaseTroopsBlackboard(vexa::BehaviorTreeInstance* pInstance) { (void)pInstance; }

    // The instance's runtime state as the archive stores it: its size, and
    // reading or writing it (false when it does not match the tree).
    virtual std::uint32_t GetRuntimeStateSize(const vexa::BehaviorTreeInstance& instance) const
    {
        (void)instance;
        return 0;
    }
    virtual bool LoadRuntimeState(vexa::BehaviorTreeInstance& instance, vexa::CMemoryInputStream& input)
    {
        (void)instance;
        (void)input;
        return false;
    }
    virtual bool SaveRuntimeState(const vexa::BehaviorTreeInstance& instance,
                                  vexa::CMemoryOutputStream& output) const
    {
        (void)instance;
        (void)output;
        return false;
    }

    // The person an item's holder word names, as the AI's nodes read it;
    // null when none.
    virtual CPersonData* GetItemHolderPerson(const CItemData& item) const
    {
        (void)item;
        return nullptr;
    }
};

// The installed AI, or one that answers as described above.
IWorldAi& GetWorldAi();
// Installs the AI (null removes it); returns the previous one.
IWorldAi* SetWorldAi(IWorldAi* pAi);

// The presentation and the game flow as the world data sees them: the
// UI's textures, the strategy map's sounds, the screens and the event
// scripts. Each member's body is its answer when none is installed.
class IWorldPresentation {
public:
    virtual ~IWorldPresentation() = default;

    // The UI texture id of a district kind (the district label's icon);
    // the kind itself by default.
    virtual int GetTextureIdOfKind(int nKind) const { return nKind; }

    // Plays a voice line of a person, or a sound at the map position of the
    // person's hex; non-zero when a sound was started.
    virtual int PlayPersonVoice(int nVoiceKind, int nPersonId, int nFlag)
    {
        (void)nVoiceKind;
        (void)nPersonId;
        (void)nFlag;
        return 0;
    }
    virtual int PlayPersonSoundAtHex(int nSound, int nPersonId)
    {
        (void)nSound;
        (void)nPersonId;
        return 0;
    }

    // The area information summary's held-hex count of each area, indexed
    // by area id; empty when there is no summary to fill.
    virtual std::span<std::uint16_t> GetAreaHoldingTable() { return {}; }
    // Refreshes the information summary panels after the world's area
    // values were recomputed.
    virtual void RefreshInfoSummaries() {}

    // Whether the unit is the one garrisoned at its leader's home foothold,
    // as the data lists' status of the unit tells.
    virtual bool IsArmyUnitGarrisoned(const CArmyUnitData* pUnit) const
    {
        (void)pUnit;
        return false;
    }

    // Adds a game log entry to the main screen's log display; false when no
    // main game state is there to show it.
    virtual bool ShowLogEntry(const CLogData& entry)
    {
        (void)entry;
        return false;
    }
    // True while an event script runs.
    virtual bool IsEventScriptRunning() const { return false; }
    // Hides the message window of the event playback screen, when that
    // screen exists (the message dialogs show over it).
    virtual void HideEventPlaybackMessageWindow() {}
};

// The installed presentation, or one that answers as described above.
IWorldPresentation& GetWorldPresentation();
// Installs the presentation (null removes it); returns the previous one.
IWorldPresentation* SetWorldPresentation(IWorldPresentation* pPresentation);
