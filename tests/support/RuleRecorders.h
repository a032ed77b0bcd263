#pragma once
// Test stand-ins for what the rules ask of the layers above
// (game/data/world/RuleHooks.h): dialogs and a presentation that record
// every call in order, and whose answers a test may script. Each installs
// itself on construction and restores the previous one on destruction,
// through CHookInstallation, which any other recorder of a hook can use.

#include "game/data/world/RuleHooks.h"

#include <array>
#include <cmath>
#include <cstdint>
#include <deque>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace worldbuild {

// Installs a service through its hook's install function (one that returns
// what was installed before) for the installation's lifetime, and puts the
// one before back on destruction.
template <class TService, TService* (*Install)(TService*)> class CHookInstallation {
public:
    explicit CHookInstallation(TService* pService) : m_pPrevious(Install(pService)) {}
    ~CHookInstallation() { Install(m_pPrevious); }
    CHookInstallation(const CHookInstallation&) = delete;
    CHookInstallation& operator=(const CHookInstallation&) = delete;

private:
    TService* const m_pPrevious;
};

// One recorded call: its name and its integer arguments in order (texts are
// left out: they need the message tables; message ids are kept).
struct SRuleCall {
    std::string m_name;
    std::vector<std::int64_t> m_args;
    bool operator==(const SRuleCall&) const = default;
};

// The message parameters set when a message was shown (slots 0..9 of the
// kinds the rules fill), so that tests check ids and parameters, never the
// wording of the game's messages.
struct SMessageParamsSnapshot {
    std::array<std::int32_t, 10> m_persons{};
    std::array<std::int32_t, 10> m_forces{};
    std::array<std::int32_t, 10> m_numbers{};
    std::array<std::int32_t, 10> m_footholds{};
    std::array<std::int32_t, 10> m_areas{};
    // The parameters as they are now.
    static SMessageParamsSnapshot Take();
};

// One message shown through a dialog: the dialog ("OpenMessageDialog",
// "OpenOfficerMessageDialog" or "OpenYesNoMessageDialog"), the speaking
// person (0 for the other two), the message id and the parameters.
struct SShownMessage {
    std::string m_dialog;
    std::int32_t m_nPersonId = 0;
    std::int32_t m_nMessageId = 0;
    SMessageParamsSnapshot m_params;
};

class CRecordingRuleDialogs final : public IRuleDialogs {
public:
    void OpenMessageDialog(std::int32_t nMessageId, const char*) override
    {
        Record("OpenMessageDialog", {nMessageId});
        Shown("OpenMessageDialog", 0, nMessageId);
    }
    void OpenOfficerMessageDialog(std::int32_t nPersonId, std::int32_t nMessageId, const char*) override
    {
        Record("OpenOfficerMessageDialog", {nPersonId, nMessageId});
        Shown("OpenOfficerMessageDialog", nPersonId, nMessageId);
    }
    int OpenYesNoMessageDialog(std::int32_t nMessageId, const char*) override
    {
        Record("OpenYesNoMessageDialog", {nMessageId});
        Shown("OpenYesNoMessageDialog", 0, nMessageId);
        // Without a scripted answer, the answer of a question no player
        // could see.
        return Scripted(0);
    }
    bool RunTimedWait(std::int32_t nTicks) override
    {
        Record("RunTimedWait", {nTicks});
        return Scripted(0) != 0;
    }
    int ChooseCandidate(std::int32_t nTitleMessageId, int nCount) override
    {
        Record("ChooseCandidate", {nTitleMessageId, nCount});
        return Scripted(IRuleDialogs::ChooseCandidate(nTitleMessageId, nCount));
    }
    int AskDisasterContinue(std::int32_t nMessageId, const char*) override
    {
        Record("AskDisasterContinue", {nMessageId});
        Shown("AskDisasterContinue", 0, nMessageId);
        return Scripted(0);
    }

    void RunCommandScene(const char* pszStateClass, std::int32_t nOfficerId, std::int32_t nOtherId,
                         std::int32_t nAreaId, bool bSuccess) override
    {
        Record(pszStateClass, {nOfficerId, nOtherId, nAreaId, bSuccess ? 1 : 0});
    }
    void RunDiplomacyReply(std::int32_t nActionId) override { Record("CTreatDiplomacyState", {nActionId}); }
    void RunPrisonerTreatment(std::int32_t nFootholdId, std::int32_t nLeaderId) override
    {
        Record("CTreatPrisonerState", {nFootholdId, nLeaderId});
    }
    int AskCapturedRulerTreatment(std::int32_t nRulerId, std::int32_t nCapturingForceId) override
    {
        Record("AskCapturedRulerTreatment", {nRulerId, nCapturingForceId});
        return Scripted(0);
    }
    int AskServiceOffer(std::int32_t nPersonId, std::int32_t nRulerId) override
    {
        Record("AskServiceOffer", {nPersonId, nRulerId});
        return Scripted(1);
    }
    bool IsProgressStateHeld() const override { return m_bProgressStateHeld; }
    // The answer of IsProgressStateHeld.
    bool m_bProgressStateHeld = false;

    // The answers of the next answering calls, in order; once they run out
    // the headless answers apply.
    void QueueAnswer(int nAnswer) { m_answers.push_back(nAnswer); }
    const std::vector<SRuleCall>& Calls() const { return m_calls; }
    // The message ids shown by message and officer dialogs, in order.
    std::vector<std::int32_t> ShownMessages() const;
    // Every message shown by the three dialogs, with its parameters.
    const std::vector<SShownMessage>& Messages() const { return m_messages; }
    void Clear()
    {
        m_calls.clear();
        m_messages.clear();
    }

private:
    void Record(const char* pszName, std::vector<std::int64_t> args) { m_calls.push_back({pszName, std::move(args)}); }
    void Shown(const char* pszDialog, std::int32_t nPersonId, std::int32_t nMessageId)
    {
        m_messages.push_back({pszDialog, nPersonId, nMessageId, SMessageParamsSnapshot::Take()});
    }
    int Scripted(int nDefault)
    {
        if (m_answers.empty()) return nDefault;
        const int nAnswer = m_answers.front();
        m_answers.pop_front();
        return nAnswer;
    }

    std::vector<SRuleCall> m_calls;
    std::vector<SShownMessage> m_messages;
    std::deque<int> m_answers;
    CHookInstallation<IRuleDialogs, &SetRuleDialogs> m_installation{this};
};

class CRecordingRulePresentation final : public IRulePresentation {
public:
    void PlayHexEffect(std::int32_t nKind, std::int32_t nHexId, std::uint32_t nColour) override
    {
        m_calls.push_back({"PlayHexEffect", {nKind, nHexId, nColour}});
    }
    void PlaySound(std::int32_t nSoundId, std::int32_t nHexId) override
    {
        m_calls.push_back({"PlaySound", {nSoundId, nHexId}});
    }
    void RefreshAreaColours(std::int32_t nAreaId) override { m_calls.push_back({"RefreshAreaColours", {nAreaId}}); }
    void RefreshForceColours() override { m_calls.push_back({"RefreshForceColours", {}}); }
    void RefreshMainTopLayout(std::int32_t nDistrictId) override
    {
        m_calls.push_back({"RefreshMainTopLayout", {nDistrictId}});
    }
    void QueueArmyUnitLine(std::int32_t nUnitId, std::int32_t nLine, std::int32_t nHexId, std::int32_t nPersonId,
                           std::int32_t nKind, std::int32_t nId) override
    {
        m_calls.push_back({"QueueArmyUnitLine", {nUnitId, nLine, nHexId, nPersonId, nKind, nId}});
    }
    void QueueArmyUnitEventCommand(std::int32_t nUnitId, std::int32_t nEvent, std::int32_t nHexId,
                            std::int32_t nFootholdId) override
    {
        m_calls.push_back({"QueueArmyUnitEventCommand", {nUnitId, nEvent, nHexId, nFootholdId}});
    }
    void QueueArmyUnitRemark(std::int32_t nUnitId, std::int32_t nRemark, std::int32_t nValueA,
                             std::int32_t nValueB) override
    {
        m_calls.push_back({"QueueArmyUnitRemark", {nUnitId, nRemark, nValueA, nValueB}});
    }
    void RefreshCommandBar(std::int32_t nArgument) override { m_calls.push_back({"RefreshCommandBar", {nArgument}}); }
    void SwitchArmyUnitWaterForm(std::int32_t nUnitId, bool bWater) override
    {
        m_calls.push_back({"SwitchArmyUnitWaterForm", {nUnitId, bWater ? 1 : 0}});
    }
    void SetArmyUnitAttackHexes(std::int32_t nUnitId, const std::int32_t* pHexIds, int nCount) override
    {
        SRuleCall call{"SetArmyUnitAttackHexes", {nUnitId}};
        for (int i = 0; i < nCount; ++i) call.m_args.push_back(pHexIds[i]);
        m_calls.push_back(std::move(call));
    }
    void RaiseHitReaction(std::int32_t nUnitId, std::int32_t nLevel) override
    {
        m_calls.push_back({"RaiseHitReaction", {nUnitId, nLevel}});
    }
    void MarkArmyInfoLayoutDirty(std::int32_t nUnitId, std::int32_t nPersonalityId) override
    {
        m_calls.push_back({"MarkArmyInfoLayoutDirty", {nUnitId, nPersonalityId}});
    }
    void RefreshArmyUnitInfo(std::int32_t nUnitId) override { m_calls.push_back({"RefreshArmyUnitInfo", {nUnitId}}); }
    void ShowBattleDamageMark(std::int32_t nKind, std::int32_t nId, std::int32_t nDamage) override
    {
        m_calls.push_back({"ShowBattleDamageMark", {nKind, nId, nDamage}});
    }
    void RemoveCmdActionMarker(std::int32_t nActionId) override
    {
        m_calls.push_back({"RemoveCmdActionMarker", {nActionId}});
    }
    void PlayCutscene(std::int32_t nMovie, std::int32_t nValue) override
    {
        m_calls.push_back({"PlayCutscene", {nMovie, nValue}});
    }
    void PlayMusic(std::int32_t nTrack, std::int32_t nStart, std::int32_t nFadeMs) override
    {
        m_calls.push_back({"PlayMusic", {nTrack, nStart, nFadeMs}});
    }
    void ReturnToMainGameMusic() override { m_calls.push_back({"ReturnToMainGameMusic", {}}); }
    void AddMapObjectPanel(std::int32_t nObjectId) override { m_calls.push_back({"AddMapObjectPanel", {nObjectId}}); }
    void RemoveMapObjectPanel(std::int32_t nObjectId) override
    {
        m_calls.push_back({"RemoveMapObjectPanel", {nObjectId}});
    }
    void DropForceLayouts(std::int32_t nForceId) override { m_calls.push_back({"DropForceLayouts", {nForceId}}); }
    void LinkObjectVisuals(std::int32_t nObjectId, std::int32_t nOtherObjectId) override
    {
        m_calls.push_back({"LinkObjectVisuals", {nObjectId, nOtherObjectId}});
    }
    void SetMapCameraView(const SMapCameraView&) override { m_calls.push_back({"SetMapCameraView", {}}); }
    void PresentNewForce(std::int32_t nForceId) override { m_calls.push_back({"PresentNewForce", {nForceId}}); }
    void ShowEventPicture(std::int32_t nPicture) override { m_calls.push_back({"ShowEventPicture", {nPicture}}); }
    void HideEventPicture() override { m_calls.push_back({"HideEventPicture", {}}); }
    void StopHexEffect(std::int32_t nHexId) override { m_calls.push_back({"StopHexEffect", {nHexId}}); }
    void ShowHexFireMarker(std::int32_t nHexId) override { m_calls.push_back({"ShowHexFireMarker", {nHexId}}); }
    void PlayAlertSound(std::int32_t nVariant) override { m_calls.push_back({"PlayAlertSound", {nVariant}}); }
    void RefreshMainGameLayout() override { m_calls.push_back({"RefreshMainGameLayout", {}}); }
    void SetHexFireMarker(std::int32_t nHexId, bool bOn) override
    {
        m_calls.push_back({"SetHexFireMarker", {nHexId, bOn ? 1 : 0}});
    }
    // The text is left out (it needs the message tables); 1 when one was
    // given, 0 for an empty one.
    void SetCityWarning(std::int32_t nCityId, const char* pszText) override
    {
        m_calls.push_back({"SetCityWarning", {nCityId, pszText && *pszText ? 1 : 0}});
    }
    void SetArmyUnitWarning(std::int32_t nUnitId, bool bOn) override
    {
        m_calls.push_back({"SetArmyUnitWarning", {nUnitId, bOn ? 1 : 0}});
    }
    // The tactics and attack presentation. Positions are recorded as their
    // x, y and z truncated, scales in hundredths.
    vexa::SVector4 GetLocationWorldPosition(std::int32_t nKind, std::int32_t nId) const override
    {
        const auto it = m_locations.find({nKind, nId});
        return it != m_locations.end() ? it->second : vexa::SVector4{0.0f, 0.0f, 0.0f, 1.0f};
    }
    vexa::SVector4 GetHexPositionWithHeight(std::int32_t nHexId) const override
    {
        const auto it = m_hexes.find(nHexId);
        return it != m_hexes.end() ? it->second : vexa::SVector4{0.0f, 0.0f, 0.0f, 1.0f};
    }
    int GetMapZoomLevel() const override { return m_nZoomLevel; }
    bool IsArmyUnitShownInMapView(std::int32_t nUnitId) const override
    {
        return m_unitsInView.count(nUnitId) != 0;
    }
    void QueueUniqueTacticsScene(const TacticsEffectSet&) override
    {
        m_calls.push_back({"QueueUniqueTacticsScene", {}});
    }
    std::int32_t PlayEffectWithTransform(std::int32_t nEffectId, const vexa::SMatrix44& transform,
                                         const void*) override
    {
        const std::int32_t nHandle = StartEffect();
        m_calls.push_back({"PlayEffectWithTransform",
                           {nEffectId, nHandle, Coord(transform.At(3, 0)), Coord(transform.At(3, 1)),
                            Coord(transform.At(3, 2))}});
        return nHandle;
    }
    std::int32_t PlayEffectOriented(std::int32_t nEffectId, const vexa::SVector4& position,
                                    const vexa::SVector4&, float fScale, const void*) override
    {
        const std::int32_t nHandle = StartEffect();
        SRuleCall call{"PlayEffectOriented", {nEffectId, nHandle}};
        AddPosition(call, position);
        call.m_args.push_back(Hundredths(fScale));
        m_calls.push_back(std::move(call));
        return nHandle;
    }
    bool IsEffectPlaying(std::int32_t nHandle) const override { return m_playing.count(nHandle) != 0; }
    void UpdateEffectTransform(std::int32_t nHandle, const vexa::SMatrix44& transform) override
    {
        m_calls.push_back({"UpdateEffectTransform",
                           {nHandle, Coord(transform.At(3, 0)), Coord(transform.At(3, 1)),
                            Coord(transform.At(3, 2))}});
    }
    void ResetEffectHandle(std::int32_t nHandle) override
    {
        m_playing.erase(nHandle);
        m_calls.push_back({"ResetEffectHandle", {nHandle}});
    }
    void MarkEffectHandleForReset(std::int32_t nHandle) override
    {
        m_playing.erase(nHandle);
        m_calls.push_back({"MarkEffectHandleForReset", {nHandle}});
    }
    void PlayEffectAtPosition(std::int32_t nEffectId, const vexa::SVector4& position, float fScale) override
    {
        SRuleCall call{"PlayEffectAtPosition", {nEffectId}};
        AddPosition(call, position);
        call.m_args.push_back(Hundredths(fScale));
        m_calls.push_back(std::move(call));
    }
    void PlayPersonEffect(std::int32_t nKind, const vexa::SVector4& position) override
    {
        Positioned("PlayPersonEffect", {nKind}, position);
    }
    void PlayRingEffect(bool bRaise, std::int32_t nSlot, bool bFirst, const vexa::SVector4& position) override
    {
        Positioned("PlayRingEffect", {bRaise ? 1 : 0, nSlot, bFirst ? 1 : 0}, position);
    }
    void PlayRecordEffect(std::int32_t nEffectId, const vexa::SVector4& position) override
    {
        Positioned("PlayRecordEffect", {nEffectId}, position);
    }
    void ShowHitNumberEffect(std::int32_t nValue, std::int32_t nTacticsId,
                             const vexa::SVector4& position) override
    {
        Positioned("ShowHitNumberEffect", {nValue, nTacticsId}, position);
    }
    void PlayPositionalSound(std::int32_t nSoundId, const vexa::SVector4& position) override
    {
        Positioned("PlayPositionalSound", {nSoundId}, position);
    }
    void PlayPersonVoice(std::int32_t nVoice, std::int32_t nPersonId) override
    {
        m_calls.push_back({"PlayPersonVoice", {nVoice, nPersonId}});
    }
    void ShowUnitTacticsMark(std::int32_t nTacticsId, std::int32_t nUnitId, std::int32_t nStyle,
                             const std::int32_t* pLinkedPersons, int nCount) override
    {
        SRuleCall call{"ShowUnitTacticsMark", {nTacticsId, nUnitId, nStyle}};
        for (int i = 0; i < nCount; ++i) call.m_args.push_back(pLinkedPersons[i]);
        m_calls.push_back(std::move(call));
    }
    void ShowFootholdTacticsMark(std::int32_t nTacticsId, std::int32_t nFootholdId,
                                 std::int32_t nStyle) override
    {
        m_calls.push_back({"ShowFootholdTacticsMark", {nTacticsId, nFootholdId, nStyle}});
    }
    void ShowUnitNumberMark(std::int32_t nUnitId, std::int32_t nValue, std::int32_t nStyle) override
    {
        m_calls.push_back({"ShowUnitNumberMark", {nUnitId, nValue, nStyle}});
    }
    void ShowFootholdNumberMark(std::int32_t nFootholdId, std::int32_t nValue, std::int32_t nStyle) override
    {
        m_calls.push_back({"ShowFootholdNumberMark", {nFootholdId, nValue, nStyle}});
    }
    void StartUnitAttackPose(std::int32_t nUnitId, std::int32_t nTargetKind, std::int32_t nTargetId) override
    {
        m_calls.push_back({"StartUnitAttackPose", {nUnitId, nTargetKind, nTargetId}});
    }
    void ResetUnitAttackPose(std::int32_t nUnitId) override
    {
        m_calls.push_back({"ResetUnitAttackPose", {nUnitId}});
    }
    std::int32_t PlayEffectAtUnit(std::int32_t nEffectId, std::int32_t nUnitId, float fScale) override
    {
        const std::int32_t nHandle = StartEffect();
        m_calls.push_back({"PlayEffectAtUnit", {nEffectId, nUnitId, Hundredths(fScale)}});
        return nHandle;
    }
    std::int32_t PlayEffectAtObject(std::int32_t nEffectId, std::int32_t nObjectId, float fScale,
                                    float fLift) override
    {
        const std::int32_t nHandle = StartEffect();
        m_calls.push_back({"PlayEffectAtObject", {nEffectId, nObjectId, Hundredths(fScale), Coord(fLift)}});
        return nHandle;
    }
    void SetUnitActionLayoutMark(std::int32_t nUnitId, std::int32_t nDamage) override
    {
        m_calls.push_back({"SetUnitActionLayoutMark", {nUnitId, nDamage}});
    }
    // A duel scene is taken only when the test says so.
    bool StartDuelScene(const DuelStartParam&, const DuelResult&) override
    {
        m_calls.push_back({"StartDuelScene", {}});
        return m_bTakeDuelScene;
    }
    void TakeDuelScenes(bool bTake) { m_bTakeDuelScene = bTake; }
    void SaveMapCamera(std::int32_t nMoveTime) override { m_calls.push_back({"SaveMapCamera", {nMoveTime}}); }
    void FocusMapCameraOnHex(std::int32_t nHexId, std::int32_t nTime, std::int32_t nZoomLevel) override
    {
        m_calls.push_back({"FocusMapCameraOnHex", {nHexId, nTime, nZoomLevel}});
    }
    void RestoreMapCamera(bool bStopMove) override
    {
        m_calls.push_back({"RestoreMapCamera", {bStopMove ? 1 : 0}});
    }

    // What the map view answers: positions of locations and hexes (the
    // origin unless set), the zoom level, the units in view, and whether a
    // started effect still plays (it does until it is reset or the test
    // ends it).
    void SetLocationPosition(int nKind, int nId, float fX, float fY, float fZ)
    {
        m_locations[{nKind, nId}] = {fX, fY, fZ, 1.0f};
    }
    void SetHexPosition(int nHexId, float fX, float fY, float fZ) { m_hexes[nHexId] = {fX, fY, fZ, 1.0f}; }
    void SetZoomLevel(int nLevel) { m_nZoomLevel = nLevel; }
    void SetUnitInView(int nUnitId) { m_unitsInView.insert(nUnitId); }
    void EndEffect(std::int32_t nHandle) { m_playing.erase(nHandle); }
    const std::set<std::int32_t>& PlayingEffects() const { return m_playing; }

    // The recorded calls of one name, in order.
    std::vector<SRuleCall> CallsNamed(const std::string& name) const
    {
        std::vector<SRuleCall> calls;
        for (const SRuleCall& call : m_calls) {
            if (call.m_name == name) calls.push_back(call);
        }
        return calls;
    }
    void Clear() { m_calls.clear(); }

    const std::vector<SRuleCall>& Calls() const { return m_calls; }

private:
    static std::int64_t Coord(float f) { return static_cast<std::int64_t>(std::trunc(f)); }
    static std::int64_t Hundredths(float f) { return static_cast<std::int64_t>(std::lround(f * 100.0f)); }
    static void AddPosition(SRuleCall& call, const vexa::SVector4& position)
    {
        call.m_args.push_back(Coord(position.x));
        call.m_args.push_back(Coord(position.y));
        call.m_args.push_back(Coord(position.z));
    }
    void Positioned(const char* pszName, std::vector<std::int64_t> args, const vexa::SVector4& position)
    {
        SRuleCall call{pszName, std::move(args)};
        AddPosition(call, position);
        m_calls.push_back(std::move(call));
    }
    std::int32_t StartEffect()
    {
        const std::int32_t nHandle = ++m_nLastHandle;
        m_playing.insert(nHandle);
        return nHandle;
    }

    std::vector<SRuleCall> m_calls;
    std::map<std::pair<int, int>, vexa::SVector4> m_locations;
    std::map<int, vexa::SVector4> m_hexes;
    int m_nZoomLevel = 0;
    std::set<int> m_unitsInView;
    std::set<std::int32_t> m_playing;
    std::int32_t m_nLastHandle = 0;
    bool m_bTakeDuelScene = false;
    CHookInstallation<IRulePresentation, &SetRulePresentation> m_installation{this};
};

} // namespace worldbuild
