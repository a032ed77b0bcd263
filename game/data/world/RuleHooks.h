#pragma once
// What the rules ask of the layers above them: the blocking dialogs of the
// command actions, the game flow's state questions, and the presentation of
// their results on the map (effects, sounds, music, cut-ins, event pictures,
// cameras, marks and panels, person lines, colour refreshes, arrows).
//
// Two interfaces, each with a default that is the headless answer: the
// program with no screen, the headless driver and every test that installs
// nothing run the rules fully and show nothing.
//   - IRuleDialogs: the dialogs a rule waits on and the flow's questions.
//     Headless policy: a message or officer message returns at once; a
//     yes/no question answers 0 (no), as the dialog does when it cannot be
//     shown; a timed wait is not skipped; a choice among candidates takes
//     the first one (none when there is none); the disaster continue
//     question answers 0; the game state is neither in mode one nor
//     flagged, so the capture rules run fully; the direction and duel
//     managers are never busy.
//   - IRulePresentation: sinks, and the few answers of the map view that
//     decide what is shown (positions, zoom level, whether a unit is in
//     view, whether an effect still plays); nothing the rules decide with
//     comes back. Headless: every call does nothing, every position is the
//     origin, no unit is in view, no effect starts or plays, zoom level 0.
// The application installs its own at start-up and removes them at
// shut-down (null restores the default); tests install recorders
// (tests/support/RuleRecorders.h). The rules call on the game flow's state
// thread; install and remove while no rule runs.
//
// Messages reach the dialogs with their message id beside the formatted
// text, so a recorder can check which message a rule chose without the
// message tables loaded.

#include "engine/platform/math/EngineMath.h"

#include <cstdint>

struct DuelResult;
struct DuelStartParam;
struct TacticsEffectSet;

class IRuleDialogs {
public:
    virtual ~IRuleDialogs() = default;
    // The message dialog, held until the player closes it. By default the
    // launcher of game/rules/orders/MessageDialogs.h, which shows nothing
    // while no game-state host is installed.
    virtual void OpenMessageDialog(std::int32_t nMessageId, const char* pszText);
    // The message dialog with a speaking person's portrait.
    virtual void OpenOfficerMessageDialog(std::int32_t nPersonId, std::int32_t nMessageId, const char* pszText);
    // 1 for yes, 0 for no (and 0 whenever the question cannot be asked).
    virtual int OpenYesNoMessageDialog(std::int32_t nMessageId, const char* pszText);
    // A timed wait the player may skip; true when he skipped it. By default
    // the wait dialog's launcher (game/rules/orders/WaitTimeDialog.h), which
    // waits for nothing while no game-state host is installed.
    virtual bool RunTimedWait(std::int32_t nTicks);
    // A choice among nCount candidates (the player's successor, a kingdom):
    // the position chosen, 0..nCount-1, or -1 when there is none to choose.
    virtual int ChooseCandidate(std::int32_t nTitleMessageId, int nCount)
    {
        (void)nTitleMessageId;
        return nCount > 0 ? 0 : -1;
    }
    // The disaster continue question ("CCmnDlgMsgWithRInputDialog" with
    // the message): non-zero to go on showing, 0 to stop.
    virtual int AskDisasterContinue(std::int32_t nMessageId, const char* pszText)
    {
        (void)nMessageId;
        (void)pszText;
        return 0;
    }
    // The game flow's state questions.
    virtual bool IsGameStateModeOne() const { return false; }
    // The current game state's flag word is not 0 (false when there is no
    // current state).
    // pending: the game-state manager keeps no current state yet.
    // The command screens' scenes after an employment or a search
    // ("CStrategyEmployTalkState", "CSearchDiscoveryState"): the state of
    // the class, with the officer, the person or thing met (a person id, or
    // 0), the area searched (0 for an employment) and the outcome; returns
    // when the scene has ended. Headless: nothing.
    virtual void RunCommandScene(const char* pszStateClass, std::int32_t nOfficerId, std::int32_t nOtherId,
                                 std::int32_t nAreaId, bool bSuccess)
    {
        (void)pszStateClass;
        (void)nOfficerId;
        (void)nOtherId;
        (void)nAreaId;
        (void)bSuccess;
    }
    // The diplomacy reply state ("CTreatDiplomacyState") for a diplomacy
    // action that reached its target, where the player answers or sees the
    // answer; returns when it has ended. Headless: nothing.
    virtual void RunDiplomacyReply(std::int32_t nActionId) { (void)nActionId; }
    virtual bool IsCurrentGameStateFlagged() const { return false; }
    // The prisoner treatment screen ("CTreatPrisonerState") for the
    // captives an army unit brought into a foothold of the player's force:
    // the player employs, executes, releases or keeps each one; returns
    // when the screen has closed. Headless: nothing (the captives stay as
    // they came).
    // pending: the treatment screen pushes its state and parks the calling
    // state's worker until the player has decided.
    virtual void RunPrisonerTreatment(std::int32_t nFootholdId, std::int32_t nLeaderId)
    {
        (void)nFootholdId;
        (void)nLeaderId;
    }
    // The captured-ruler dialog of the player's force: 1 releases the ruler,
    // anything else executes him. Headless: 0, as for a question no player
    // could see.
    virtual int AskCapturedRulerTreatment(std::int32_t nRulerId, std::int32_t nCapturingForceId)
    {
        (void)nRulerId;
        (void)nCapturingForceId;
        return 0;
    }
    // The offer dialog: a free person offers his service to the player's
    // force; 1 declines, anything else accepts. Headless: 1 (nobody joins
    // a force without a player to accept him).
    virtual int AskServiceOffer(std::int32_t nPersonId, std::int32_t nRulerId)
    {
        (void)nPersonId;
        (void)nRulerId;
        return 1;
    }
    // A line of the person refusing employment. Headless: an empty text.
    // pending: the report screens pick one of the person's own lines.
    virtual const char* GetRefusalLine(std::int32_t nPersonId)
    {
        (void)nPersonId;
        return "";
    }
    virtual bool IsDirectionManagerBusy() const { return false; }
    virtual bool IsDuelManagerBusy() const { return false; }
    // The progress state ("CProgressState") is held by one of its pending
    // flags (a second intervention request may then replace the first).
    virtual bool IsProgressStateHeld() const { return false; }
};

class IRulePresentation {
public:
    virtual ~IRulePresentation() = default;
    // A map effect of a kind at a hex, in a colour (0 when the kind has
    // none of its own).
    virtual void PlayHexEffect(std::int32_t nEffectKind, std::int32_t nHexId, std::uint32_t nColour)
    {
        (void)nEffectKind;
        (void)nHexId;
        (void)nColour;
    }
    // A sound of the map, positioned at a hex (48400: not positioned).
    virtual void PlaySound(std::int32_t nSoundId, std::int32_t nHexId)
    {
        (void)nSoundId;
        (void)nHexId;
    }
    // The map redraws the owner colours of an area's hexes.
    virtual void RefreshAreaColours(std::int32_t nAreaId) { (void)nAreaId; }
    // The map and the panels redraw every force colour (relations changed).
    virtual void RefreshForceColours() {}
    // The main screen's top layout of a district is built again (its
    // force's rank or kingdom changed).
    virtual void RefreshMainTopLayout(std::int32_t nDistrictId) { (void)nDistrictId; }
    // An army unit speaks a line over its model (the person line queue):
    // the line kind, a hex (48400: none), and what the line names: a
    // person id, or a location's kind and id (kind 255 when the line names
    // a person).
    virtual void QueueArmyUnitLine(std::int32_t nUnitId, std::int32_t nLine, std::int32_t nHexId,
                                   std::int32_t nPersonId, std::int32_t nKind, std::int32_t nId)
    {
        (void)nUnitId;
        (void)nLine;
        (void)nHexId;
        (void)nPersonId;
        (void)nKind;
        (void)nId;
    }
    // A map event of an army unit (44: its order ended or its locked target
    // was dropped; 32: it entered a foothold): the event, a hex (48400:
    // none) and a foothold id (0: none).
    virtual void QueueArmyUnitEventCommand(std::int32_t nUnitId, std::int32_t nEvent, std::int32_t nHexId,
                                    std::int32_t nFootholdId)
    {
        (void)nUnitId;
        (void)nEvent;
        (void)nHexId;
        (void)nFootholdId;
    }
    // An army unit's leader remarks on his situation (the person line
    // manager's remark kinds 22..45), with up to two values the remark names
    // (a foothold, a target kind, a person id; 0 when unused).
    virtual void QueueArmyUnitRemark(std::int32_t nUnitId, std::int32_t nRemark, std::int32_t nValueA,
                                     std::int32_t nValueB)
    {
        (void)nUnitId;
        (void)nRemark;
        (void)nValueA;
        (void)nValueB;
    }
    // The command bar of the game layout is refreshed (after the player's
    // intervention was carried out).
    virtual void RefreshCommandBar(std::int32_t nArgument) { (void)nArgument; }
    // An army unit's model changes between its land and its water form.
    virtual void SwitchArmyUnitWaterForm(std::int32_t nUnitId, bool bWater)
    {
        (void)nUnitId;
        (void)bWater;
    }
    // An army unit's model turns toward the hexes it attacks, in order.
    virtual void SetArmyUnitAttackHexes(std::int32_t nUnitId, const std::int32_t* pHexIds, int nCount)
    {
        (void)nUnitId;
        (void)pHexIds;
        (void)nCount;
    }
    // An army unit's map object shows a hit: its hit reaction level is
    // raised to at least nLevel (1 a plain attack, 2 an attack with a
    // tactics).
    virtual void RaiseHitReaction(std::int32_t nUnitId, std::int32_t nLevel)
    {
        (void)nUnitId;
        (void)nLevel;
    }
    // The map's information layout of an army unit is marked for refresh
    // with a personality of its leader that has just become active (when
    // that layout exists).
    virtual void MarkArmyInfoLayoutDirty(std::int32_t nUnitId, std::int32_t nPersonalityId)
    {
        (void)nUnitId;
        (void)nPersonalityId;
    }
    // The information panel of an army unit on the map is redrawn (when the
    // unit layout exists).
    virtual void RefreshArmyUnitInfo(std::int32_t nUnitId) { (void)nUnitId; }
    // The damage mark of a battle step over an army unit (kind 27) or a
    // foothold (kind 2, its foothold id).
    virtual void ShowBattleDamageMark(std::int32_t nKind, std::int32_t nId, std::int32_t nDamage)
    {
        (void)nKind;
        (void)nId;
        (void)nDamage;
    }
    // A command action is gone (swept or cleared by its registry): the map
    // drops what it shows of it.
    virtual void RemoveCmdActionMarker(std::int32_t nActionId) { (void)nActionId; }
    // A cut-in movie with its value (a hex id, 48400 for none); the rules
    // go on when it has been shown.
    virtual void PlayCutscene(std::int32_t nMovie, std::int32_t nValue)
    {
        (void)nMovie;
        (void)nValue;
    }
    // A music track from a start position, faded in over nFadeMs.
    virtual void PlayMusic(std::int32_t nTrack, std::int32_t nStart, std::int32_t nFadeMs)
    {
        (void)nTrack;
        (void)nStart;
        (void)nFadeMs;
    }
    // Back to the main game music.
    virtual void ReturnToMainGameMusic() {}
    // The map's information panel of a map object is added or removed, and
    // the map drops the information layouts of an eliminated force.
    virtual void AddMapObjectPanel(std::int32_t nObjectId) { (void)nObjectId; }
    virtual void RemoveMapObjectPanel(std::int32_t nObjectId) { (void)nObjectId; }
    virtual void DropForceLayouts(std::int32_t nForceId) { (void)nForceId; }
    // The unit manager joins the visuals of two neighbouring objects of one
    // facility (walls and fences).
    virtual void LinkObjectVisuals(std::int32_t nObjectId, std::int32_t nOtherObjectId)
    {
        (void)nObjectId;
        (void)nOtherObjectId;
    }
    // The strategy map camera of an event: the view is read (false when
    // the map has none) so that it can be put back (the camera flies with
    // FocusMapCameraOnHex below), and a view read earlier is put back.
    struct SMapCameraView {
        float m_position[4] = {};
        float m_values[3] = {};
    };
    virtual bool GetMapCameraView(SMapCameraView& view) const
    {
        (void)view;
        return false;
    }
    virtual void SetMapCameraView(const SMapCameraView& view) { (void)view; }
    // The map layout presents a force that has just been founded.
    virtual void PresentNewForce(std::int32_t nForceId) { (void)nForceId; }
    // The main layout shows event picture n over the map until it is
    // hidden.
    virtual void ShowEventPicture(std::int32_t nPicture) { (void)nPicture; }
    virtual void HideEventPicture() {}
    // A hex's map effect stops (a fire burnt out), or the fire marker is
    // shown at a burning hex once.
    virtual void StopHexEffect(std::int32_t nHexId) { (void)nHexId; }
    virtual void ShowHexFireMarker(std::int32_t nHexId) { (void)nHexId; }
    // One of the three alert sounds (variant 0..2) that tell the player an
    // envoy of another force has arrived.
    virtual void PlayAlertSound(std::int32_t nVariant) { (void)nVariant; }
    // The main game layout is refreshed: its lists of command actions and
    // the map's marks of them changed.
    virtual void RefreshMainGameLayout() {}
    // The fire marker of a hex is shown (bOn) or taken away.
    virtual void SetHexFireMarker(std::int32_t nHexId, bool bOn)
    {
        (void)nHexId;
        (void)bOn;
    }
    // The map's layout manager shows a warning text over a city (an empty
    // text: none), and the warning mark of an army unit in it.
    virtual void SetCityWarning(std::int32_t nCityId, const char* pszText)
    {
        (void)nCityId;
        (void)pszText;
    }
    virtual void SetArmyUnitWarning(std::int32_t nUnitId, bool bOn)
    {
        (void)nUnitId;
        (void)bOn;
    }

    // --- The tactics and attack presentation ---
    // The world position of a city (5), gate (6), map object (11) or army
    // unit (27) from its map presentation object; the origin (0, 0, 0, 1)
    // when it has none.
    virtual vexa::SVector4 GetLocationWorldPosition(std::int32_t nKind, std::int32_t nId) const
    {
        (void)nKind;
        (void)nId;
        return {0.0f, 0.0f, 0.0f, 1.0f};
    }
    // The centre of a hex with the terrain height; the origin without a map.
    virtual vexa::SVector4 GetHexPositionWithHeight(std::int32_t nHexId) const
    {
        (void)nHexId;
        return {0.0f, 0.0f, 0.0f, 1.0f};
    }
    // The strategy map view's zoom level (0 nearest).
    virtual int GetMapZoomLevel() const { return 0; }
    // The strategy map view shows the army unit's position.
    virtual bool IsArmyUnitShownInMapView(std::int32_t nUnitId) const
    {
        (void)nUnitId;
        return false;
    }
    // A unique tactics is shown as a cut-in scene of its own (queued with
    // the direction manager at priority 2) from a copy of the effect set.
    virtual void QueueUniqueTacticsScene(const TacticsEffectSet& set) { (void)set; }
    // Map effects by handle: 0 is no effect. A started effect is owned by
    // the caller's object (pOwner) and plays until it ends by itself or is
    // stopped.
    virtual std::int32_t PlayEffectWithTransform(std::int32_t nEffectId, const vexa::SMatrix44& transform,
                                                 const void* pOwner)
    {
        (void)nEffectId;
        (void)transform;
        (void)pOwner;
        return 0;
    }
    virtual std::int32_t PlayEffectOriented(std::int32_t nEffectId, const vexa::SVector4& position,
                                            const vexa::SVector4& direction, float fScale, const void* pOwner)
    {
        (void)nEffectId;
        (void)position;
        (void)direction;
        (void)fScale;
        (void)pOwner;
        return 0;
    }
    // Either play state of the handle's effect is on.
    virtual bool IsEffectPlaying(std::int32_t nHandle) const
    {
        (void)nHandle;
        return false;
    }
    virtual void UpdateEffectTransform(std::int32_t nHandle, const vexa::SMatrix44& transform)
    {
        (void)nHandle;
        (void)transform;
    }
    // Stops the effect at once / lets it end at its next update.
    virtual void ResetEffectHandle(std::int32_t nHandle) { (void)nHandle; }
    virtual void MarkEffectHandleForReset(std::int32_t nHandle) { (void)nHandle; }
    // An effect that plays once at a position with a scale.
    virtual void PlayEffectAtPosition(std::int32_t nEffectId, const vexa::SVector4& position, float fScale)
    {
        (void)nEffectId;
        (void)position;
        (void)fScale;
    }
    // The hit effects of the tactics: a person effect (kind 0..2: no attack,
    // hold position, locked target), a modifier ring (raised or lowered,
    // slot 0..4, the first of a group), a morale effect (45 up, 46 down),
    // the damage number of a tactics.
    virtual void PlayPersonEffect(std::int32_t nKind, const vexa::SVector4& position)
    {
        (void)nKind;
        (void)position;
    }
    virtual void PlayRingEffect(bool bRaise, std::int32_t nSlot, bool bFirst, const vexa::SVector4& position)
    {
        (void)bRaise;
        (void)nSlot;
        (void)bFirst;
        (void)position;
    }
    virtual void PlayRecordEffect(std::int32_t nEffectId, const vexa::SVector4& position)
    {
        (void)nEffectId;
        (void)position;
    }
    virtual void ShowHitNumberEffect(std::int32_t nValue, std::int32_t nTacticsId,
                                     const vexa::SVector4& position)
    {
        (void)nValue;
        (void)nTacticsId;
        (void)position;
    }
    // A sound of the map at a world position.
    virtual void PlayPositionalSound(std::int32_t nSoundId, const vexa::SVector4& position)
    {
        (void)nSoundId;
        (void)position;
    }
    // A person's voice (the tactics voices 14..27).
    virtual void PlayPersonVoice(std::int32_t nVoice, std::int32_t nPersonId)
    {
        (void)nVoice;
        (void)nPersonId;
    }
    // The action mark of a tactics over its user: an army unit with the
    // leaders of the linked units (person ids, in slot order), or a foothold
    // (its foothold id); shown when the unit or foothold layout exists.
    virtual void ShowUnitTacticsMark(std::int32_t nTacticsId, std::int32_t nUnitId, std::int32_t nStyle,
                                     const std::int32_t* pLinkedPersons, int nCount)
    {
        (void)nTacticsId;
        (void)nUnitId;
        (void)nStyle;
        (void)pLinkedPersons;
        (void)nCount;
    }
    virtual void ShowFootholdTacticsMark(std::int32_t nTacticsId, std::int32_t nFootholdId,
                                         std::int32_t nStyle)
    {
        (void)nTacticsId;
        (void)nFootholdId;
        (void)nStyle;
    }
    // A number (damage, soldiers healed) over an army unit or a foothold in
    // a mark style.
    virtual void ShowUnitNumberMark(std::int32_t nUnitId, std::int32_t nValue, std::int32_t nStyle)
    {
        (void)nUnitId;
        (void)nValue;
        (void)nStyle;
    }
    virtual void ShowFootholdNumberMark(std::int32_t nFootholdId, std::int32_t nValue, std::int32_t nStyle)
    {
        (void)nFootholdId;
        (void)nValue;
        (void)nStyle;
    }
    // An army unit's map object plays its attack toward the target of a
    // pair, or leaves its attack pose.
    virtual void StartUnitAttackPose(std::int32_t nUnitId, std::int32_t nTargetKind, std::int32_t nTargetId)
    {
        (void)nUnitId;
        (void)nTargetKind;
        (void)nTargetId;
    }
    virtual void ResetUnitAttackPose(std::int32_t nUnitId) { (void)nUnitId; }

    // --- Facility effects and duels ---
    // An effect at an army unit's (a map object's) hex centre with the
    // terrain height (the object's raised by fLift), the record its
    // subject; its handle, 0 when none started.
    virtual std::int32_t PlayEffectAtUnit(std::int32_t nEffectId, std::int32_t nUnitId, float fScale)
    {
        (void)nEffectId;
        (void)nUnitId;
        (void)fScale;
        return 0;
    }
    virtual std::int32_t PlayEffectAtObject(std::int32_t nEffectId, std::int32_t nObjectId, float fScale,
                                            float fLift)
    {
        (void)nEffectId;
        (void)nObjectId;
        (void)fScale;
        (void)fLift;
        return 0;
    }
    // The damage an army unit took, on its action mark (shown when the map
    // layout manager exists).
    virtual void SetUnitActionLayoutMark(std::int32_t nUnitId, std::int32_t nDamage)
    {
        (void)nUnitId;
        (void)nDamage;
    }
    // The same for a city or gate (foothold id).
    virtual void SetFootholdActionLayoutMark(std::int32_t nFootholdId, std::int32_t nDamage)
    {
        (void)nFootholdId;
        (void)nDamage;
    }
    // The duel manager takes a decided duel to play as a scene (the player's
    // person fights and his display setting allows it); true when it did,
    // and then applies the result itself when the scene ends (ApplyDuelEnd).
    // Headless no scene plays and the duel is applied at once.
    virtual bool StartDuelScene(const DuelStartParam& param, const DuelResult& result)
    {
        (void)param;
        (void)result;
        return false;
    }
    // --- The strategy map's camera ---
    // The present view is kept as a camera move of nMoveTime; the camera
    // flies to a hex over nTime at the camera distance of a zoom level,
    // looking down at a quarter turn; and it goes back to the kept view,
    // stopping the running move first when bStopMove is set.
    virtual void SaveMapCamera(std::int32_t nMoveTime) { (void)nMoveTime; }
    virtual void FocusMapCameraOnHex(std::int32_t nHexId, std::int32_t nTime, std::int32_t nZoomLevel)
    {
        (void)nHexId;
        (void)nTime;
        (void)nZoomLevel;
    }
    virtual void RestoreMapCamera(bool bStopMove) { (void)bStopMove; }
};

// The installed dialogs, or the headless policy above.
IRuleDialogs& GetRuleDialogs();
// Installs the dialogs (null restores the headless policy); the previous.
IRuleDialogs* SetRuleDialogs(IRuleDialogs* pDialogs);

// The installed presentation, or the one that shows nothing.
IRulePresentation& GetRulePresentation();
IRulePresentation* SetRulePresentation(IRulePresentation* pPresentation);

// Formats game message nMessageId with the current message parameters and
// shows it in the message dialog (the speaking person's when nPersonId is
// above 0).
void ShowRuleMessage(std::int32_t nMessageId, std::int32_t nPersonId = 0);
