#include "game/rules/forces/ForceElimination.h"

#include "game/data/archive/WorldData.h"
#include "game/data/records/ArmyUnitData.h"
#include "game/data/records/DistrictData.h"
#include "game/data/records/FootholdData.h"
#include "game/data/records/ForceData.h"
#include "game/data/records/LogData.h"
#include "game/data/records/MapData.h"
#include "game/data/records/PersonData.h"
#include "game/data/world/GorvData.h"
#include "game/data/world/RelationIterators.h"
#include "game/data/world/RuleHooks.h"
#include "game/data/world/WorldHooks.h"
#include "game/rules/armies/ArmyUnitRemoval.h"
#include "game/rules/battle/Annihilation.h"
#include "game/rules/forces/ForceRelations.h"
#include "game/rules/lists/RecordListSorts.h"
#include "game/rules/map/HexCapture.h"
#include "game/rules/map/MapObjects.h"
#include "game/rules/persons/PendingPersonRules.h"
#include "game/rules/persons/PersonDeath.h"
#include "game/services/messages/MessageManager.h"
#include "game/services/messages/MessageParams.h"

#include <algorithm>
#include <string>
#include <vector>

namespace {

using namespace elimination;

constexpr int kLogKindForce = 1;
constexpr int kLogKindArmy = 5;
constexpr int kTargetForce = 7;
constexpr int kFacilityKindGate = 2;
constexpr int kFacilityKindPassable = 4;

// The forces whose elimination is under way, innermost last.
std::vector<int>& ForcesBeingEliminated()
{
    static std::vector<int> forces;
    return forces;
}

// Marks the force for the time of its teardown.
class CEliminationGuard {
public:
    explicit CEliminationGuard(int nForceId) : m_nForceId(nForceId)
    {
        ForcesBeingEliminated().push_back(nForceId);
    }
    ~CEliminationGuard()
    {
        std::vector<int>& forces = ForcesBeingEliminated();
        forces.erase(std::find(forces.begin(), forces.end(), m_nForceId));
    }
    CEliminationGuard(const CEliminationGuard&) = delete;
    CEliminationGuard& operator=(const CEliminationGuard&) = delete;

private:
    const int m_nForceId;
};

int ElapsedDays(const CGorvData& root)
{
    const CWorldData* const pWorld = root.GetWorldState();
    return pWorld ? pWorld->GetElapsedDays() : 0;
}

// A force log record whose two texts are game messages formatted with the
// parameters set now (the first is formatted before the second, since the
// format buffer is reused).
void WriteForceLog(const CGorvData& root, int nKind, int nTitleMessage, int nTextMessage, int nSpeaker,
                   bool bFlag3)
{
    const char* const pszTitle = FormatGameMessage(static_cast<std::uint32_t>(nTitleMessage));
    const std::string title = pszTitle ? pszTitle : "";
    const char* const pszText = FormatGameMessage(static_cast<std::uint32_t>(nTextMessage));
    AddGameLogRecord(nKind, 0, 0, true, ElapsedDays(root), title, pszText ? pszText : "", nSpeaker, bFlag3,
                     false, false);
}

bool IsOrdinaryForce(const CForceData* pForce)
{
    return IsValidRecord(pForce) && !record_ids::IsSpecialForceId(pForce->GetId());
}

} // namespace

bool IsForceBeingEliminated(int nForceId)
{
    const std::vector<int>& forces = ForcesBeingEliminated();
    return std::find(forces.begin(), forces.end(), nForceId) != forces.end();
}

int CForceData::Eliminate(CForceData* pEliminator, bool bSilent)
{
    CGorvData* const pRoot = GetGorvData();
    CWorldData* const pWorld = pRoot ? pRoot->GetWorldState() : nullptr;
    if (!pWorld || GetId() == 0) return 0;
    if (pWorld->IsGameOver()) return 1;
    // The release of the force's persons reviews their districts; the
    // teardown already under way covers them.
    if (IsForceBeingEliminated(GetId())) return 0;

    IRulePresentation& presentation = GetRulePresentation();
    presentation.PlayCutscene(kMovie, record_ids::kNoHex);
    if (const int nEnd = CheckGameEnd(); nEnd != 0) {
        presentation.ReturnToMainGameMusic();
        return nEnd;
    }
    const CEliminationGuard guard(GetId());
    CForceData* const pX = pEliminator ? pEliminator : pRoot->GetForce(0);

    SettleCoalitionLeaderLoss(pX);
    SettleCoalitionTargetLoss(pX);
    RecordEliminationMilestones(pX);

    // The gates fall to nobody.
    for (CFootholdData* const pFoothold : TakeRecords(CForceFootholdIterator::RangeOf(*this))) {
        if (pFoothold->GetFootholdId() >= record_ids::kFirstGateFootholdId)
            pFoothold->CaptureByArmyUnit(nullptr, nullptr, true);
    }

    // The force's gate-like and passable facilities are destroyed.
    for (int nObject = 1; nObject <= record_ids::kMaxObject; ++nObject) {
        CObjectData* const pObject = pRoot->GetObject(nObject);
        if (!IsValidRecord(pObject) || pObject->GetForceId() != GetId()) continue;
        const CFacilityData* const pFacility = pObject->GetFacility();
        if (IsValidRecord(pFacility) &&
            (pFacility->GetKind() == kFacilityKindGate || pFacility->GetKind() == kFacilityKindPassable))
            DestroyMapFacility(pObject, nullptr);
    }

    // Each hex goes to the owner of the object on it, else to the force of
    // the army unit on it, else to nobody; the force's own objects on its
    // hexes lose their owner afterwards.
    std::vector<CObjectData*> ownObjects;
    for (int nHex = 0; nHex <= record_ids::kMaxHex; ++nHex) {
        CHexData* const pHex = pRoot->GetHex(nHex);
        if (!pHex || pHex->GetForceId() != GetId()) continue;
        CObjectData* const pObject = pHex->GetObject();
        const bool bObject = IsValidRecord(pObject);
        if (bObject && pObject->GetForceId() == GetId() &&
            std::find(ownObjects.begin(), ownObjects.end(), pObject) == ownObjects.end())
            ownObjects.push_back(pObject);
        int nNewOwner = 0;
        if (bObject && pObject->GetForceId() != GetId() &&
            IsValidRecord(pRoot->GetForce(pObject->GetForceId()))) {
            nNewOwner = pObject->GetForceId();
        } else {
            const int nUnit = pHex->GetArmyUnitIndex();
            const CArmyUnitData* const pUnit = pRoot->GetArmyUnit(nUnit >= 1 ? nUnit : 0);
            if (IsValidRecord(pUnit) && IsValidRecord(pUnit->GetForce())) nNewOwner = pUnit->GetForceId();
        }
        ChangeFootholdOwnerWithEffect(pHex, nNewOwner, 0, true, true);
        pHex->SetForceId(nNewOwner);
    }
    for (CObjectData* const pObject : ownObjects) pObject->SetForceId(0);

    if (!bSilent) {
        ClearMessageParams();
        SetMessageParamForce(GetId(), 0);
        WriteForceLog(*pRoot, kLogKindArmy, kMessageEliminatedTitle, kMessageEliminatedText,
                      GetDistrictSpeakerId(GetMainDistrict()), true);
    }

    for (CArmyUnitData* const pUnit : TakeRecords(CForceArmyUnitIterator::RangeOf(*this)))
        AnnihilateArmyUnit(pUnit, nullptr, nullptr, 0, annihilation::kCauseSilent);

    for (CPersonData* const pPerson : TakeRecords(GetPersonRange(4))) {
        if (pPerson->HasStatus(person_status::kCaptive)) {
            pPerson->SetDistrictId(0);
            pPerson->SetCapturedFromForceId(0);
            pPerson->SetAttachment(0);
        } else if (pPerson->IsServing()) {
            pPerson->ReleaseFromForce(nullptr, nullptr);
        }
    }

    for (CDistrictData* const pDistrict : TakeRecords(CForceDistrictIterator::RangeOf(*this)))
        pDistrict->HandOverTo(nullptr, bSilent);

    GetWorldAi().OnForceEliminated(GetId());

    CompleteDistrictTargets(kTargetForce, GetId());

    pRoot->RemoveForce(this);
    ClearForElimination();
    presentation.DropForceLayouts(GetId());
    RemoveMarkedArmyUnits();
    return 0;
}

int CForceData::CheckGameEnd()
{
    CGorvData* const pRoot = GetGorvData();
    CWorldData* const pWorld = pRoot ? pRoot->GetWorldState() : nullptr;
    if (!pWorld) return 0;
    int nOthers = 0;
    int nPlayerOthers = 0;
    for (const CForceData* const pForce : pRoot->GetForceList()) {
        if (pForce == this || !IsOrdinaryForce(pForce)) continue;
        ++nOthers;
        if (pForce->IsPlayerForce()) ++nPlayerOthers;
    }
    if (nOthers > 0) {
        if (IsPlayerForce() && nPlayerOthers == 0) {
            pWorld->SetGameOver();
            return 1;
        }
        return 0;
    }
    GetRulePresentation().PlayMusic(kEndMusicTrack, kEndMusicStart, kEndMusicFadeMs);
    ClearMessageParams();
    ShowRuleMessage(kMessageNoForceLeft);
    return 1;
}

void CForceData::SettleCoalitionLeaderLoss(CForceData*)
{
    CGorvData* const pRoot = GetGorvData();
    const CWorldData* const pWorld = pRoot ? pRoot->GetWorldState() : nullptr;
    if (!pWorld || pWorld->GetCoalitionLeaderForceId() != GetId()) return;
    const int nTarget = pWorld->GetCoalitionTargetForceId();
    if (IsValidRecord(pRoot->GetForce(nTarget))) {
        ClearMessageParams();
        SetMessageParamForce(nTarget, 0);
        const char* const pszTitle = FormatGameMessage(kMessageLeaderLostTitle);
        const std::string title = pszTitle ? pszTitle : "";
        ClearMessageParams();
        SetMessageParamForce(GetId(), 0);
        SetMessageParamForce(nTarget, 1);
        const char* const pszText = FormatGameMessage(kMessageLeaderLostText);
        AddGameLogRecord(kLogKindForce, 0, 0, true, ElapsedDays(*pRoot), title, pszText ? pszText : "",
                         kNarrator, false, false, false);
        ShowRuleMessage(kMessageLeaderLost);
    }
    DissolveCoalition(false);
}

void CForceData::SettleCoalitionTargetLoss(CForceData* pEliminator)
{
    CGorvData* const pRoot = GetGorvData();
    const CWorldData* const pWorld = pRoot ? pRoot->GetWorldState() : nullptr;
    if (!pWorld || pWorld->GetCoalitionTargetForceId() != GetId()) return;
    if (IsValidRecord(pEliminator) && pEliminator->IsCoalitionMember()) {
        pEliminator->CompleteCoalition();
        return;
    }
    const int nTarget = pWorld->GetCoalitionTargetForceId();
    if (IsValidRecord(pRoot->GetForce(nTarget))) {
        ClearMessageParams();
        SetMessageParamForce(nTarget, 0);
        WriteForceLog(*pRoot, kLogKindForce, kMessageTargetLostTitle, kMessageTargetLostText, kNarrator,
                      false);
        ShowRuleMessage(kMessageTargetLost);
    }
    DissolveCoalition(false);
}

void CForceData::RecordEliminationMilestones(CForceData* pEliminator)
{
    CGorvData* const pRoot = GetGorvData();
    CWorldData* const pWorld = pRoot ? pRoot->GetWorldState() : nullptr;
    if (!pWorld) return;
    for (const SMilestone& row : kMilestones) {
        const std::uint32_t nBit = 1u << row.m_nBit;
        if ((pWorld->GetScenarioFlags() & nBit) != 0) continue;
        if (!IsValidRecord(this) || GetRulerId() != row.m_nEliminatedRuler) continue;
        if (!IsValidRecord(pEliminator) || pEliminator->GetRulerId() != row.m_nEliminatorRuler) continue;
        if (!pEliminator->IsPlayerForce()) continue;
        pWorld->SetScenarioFlags(pWorld->GetScenarioFlags() | nBit);
    }
}

void CompleteDistrictTargets(int nTargetKind, int nTargetId)
{
    CGorvData* const pRoot = GetGorvData();
    if (!pRoot) return;
    for (CDistrictData* const pDistrict : pRoot->GetDistrictList()) {
        if (pDistrict && pDistrict->GetTargetKind() == nTargetKind && pDistrict->GetTargetId() == nTargetId)
            pDistrict->CompleteTarget();
    }
}

void RemoveMarkedArmyUnits()
{
    CGorvData* const pRoot = GetGorvData();
    if (!pRoot) return;
    // Removing a unit may mark no other, but the list is copied first so
    // that nothing it leads to can disturb the walk.
    const std::vector<CArmyUnitData*> marked = TakeRecords(pRoot->GetAnnihilatedArmyUnitList());
    for (CArmyUnitData* const pUnit : marked) RemoveArmyUnitFromWorld(pUnit);
    pRoot->GetAnnihilatedArmyUnitList().ClearSharedList();
}

int& CoalitionRelationStep()
{
    static int nStep = 0;
    return nStep;
}

int CForceData::CompleteCoalition()
{
    CGorvData* const pRoot = GetGorvData();
    const CWorldData* const pWorld = pRoot ? pRoot->GetWorldState() : nullptr;
    if (!pWorld || !IsValidRecord(this)) return 0;
    const CForceData* const pTarget = pRoot->GetForce(pWorld->GetCoalitionTargetForceId());
    const CForceData* const pLeader = pRoot->GetForce(pWorld->GetCoalitionLeaderForceId());
    if (!IsValidRecord(pTarget) || !IsValidRecord(pLeader)) return 0;

    ClearMessageParams();
    SetMessageParamForce(pTarget->GetId(), 0);
    SetMessageParamForce(pLeader->GetId(), 1);
    SetMessageParamForce(GetId(), 2);
    WriteForceLog(*pRoot, kLogKindForce, kMessageCoalitionWonTitle, kMessageCoalitionWonText, kNarrator,
                  false);
    ShowRuleMessage(pLeader->IsPlayerForce() ? kMessageCoalitionWonPlayer : kMessageCoalitionWonOther);
    CheckScenarioCoalitionFlag();

    // Every member gains towards every other member.
    const std::vector<CForceData*> forces = TakeRecords(pRoot->GetForceList());
    for (CForceData* const pFirst : forces) {
        if (!pFirst->IsCoalitionMember()) continue;
        for (const CForceData* const pSecond : forces) {
            if (pSecond == pFirst || !pSecond->IsCoalitionMember()) continue;
            const int nRelation = pFirst->GetRelation(pSecond->GetId()) + CoalitionRelationStep();
            pFirst->SetRelation(pSecond->GetId(),
                                std::clamp(nRelation, kCoalitionRelationFloor, CForceData::kMaxRelation));
        }
    }
    DissolveCoalition(false);
    return 1;
}
