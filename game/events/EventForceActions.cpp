// The actions of historical events on the political map: the emperor is
// enthroned, moved or dies; forces are founded, destroyed or absorbed,
// change ruler or strategist, gain rank, experience or morale, or lose
// their army units; friendships, alliances and coalitions change; officers
// leave on a journey or are called back. They go through the rules of
// ordinary play, so the same consequences follow; where an action calls a
// rule silenced (CEventSilence) that rule shows none of its message
// dialogs. Every validity condition is a guard: when it fails nothing
// changes. Each describes itself as the empty text and answers 1.
#include "game/data/archive/WorldData.h"
#include "game/data/records/ArmyUnitData.h"
#include "game/data/records/CmdAction.h"
#include "game/data/records/FootholdData.h"
#include "game/data/records/ForceData.h"
#include "game/data/records/MapData.h"
#include "game/data/records/PersonData.h"
#include "game/data/world/GorvData.h"
#include "game/data/world/RelationIterators.h"
#include "game/events/EventCatalog.h"
#include "game/events/EventHandlerRegistry.h"
#include "game/events/EventHandlerSupport.h"
#include "game/rules/battle/Annihilation.h"
#include "game/rules/forces/ForceElimination.h"
#include "game/rules/forces/ForceRelationChange.h"
#include "game/rules/forces/ForceRelations.h"
#include "game/rules/orders/CmdActionIssue.h"
#include "game/services/environment/GameSystemData.h"

#include <algorithm>
#include <vector>

namespace GRVEvent {
namespace {

constexpr int kMaxPersonId = 6000;
constexpr int kLastCityId = 51;
constexpr int kLastFootholdId = 61;
constexpr int kGateFootholdBase = 51;
// Events of this category give ranks without the rank rule's dialogs.
constexpr int kSilentRankCategory = 1;

// The emperor when his id names a valid person; null otherwise.
CPersonData* Emperor()
{
    const CWorldData* const pWorld = GetEventWorld();
    const CGorvData* const pRoot = GetGorvData();
    if (!pWorld || !pRoot) return nullptr;
    const int nId = pWorld->GetFocusPersonId();
    if (nId < 1 || nId > kMaxPersonId) return nullptr;
    CPersonData* const pEmperor = pRoot->FindPerson(nId);
    return IsValidRecord(pEmperor) ? pEmperor : nullptr;
}

// --- Emperor ------------------------------------------------------------------

std::int32_t ChangeEmperor(const CEventFuncDesc& d)
{
    const CPersonData* const pPerson = GetValidPersonArg(d, 0);
    CWorldData* const pWorld = GetEventWorld();
    if (pPerson && pWorld) pWorld->SetFocusPersonId(std::min(pPerson->GetPersonId(), kMaxPersonId));
    return 1;
}

std::int32_t MoveEmperor(const CEventFuncDesc& d)
{
    const CFootholdData* const pFoothold = GetValidFootholdArg(d, 0);
    CPersonData* const pEmperor = Emperor();
    if (!pFoothold || !pEmperor) return 1;
    const int nId = std::min(pFoothold->GetFootholdId(), kLastFootholdId);
    pEmperor->SetHomeFootholdId(nId);
    if (nId <= kLastCityId)
        pEmperor->SetLocation(static_cast<int>(ELocationType::City), nId);
    else
        pEmperor->SetLocation(static_cast<int>(ELocationType::Gate), nId - kGateFootholdBase);
    return 1;
}

// The emperor's death is shown as any death is.
std::int32_t InvalidateEmperor(const CEventFuncDesc&)
{
    CPersonData* const pEmperor = Emperor();
    if (!pEmperor) return 1;
    pEmperor->Die(nullptr, 0, true, true, nullptr, true);
    if (CWorldData* const pWorld = GetEventWorld()) pWorld->SetFocusPersonId(0);
    return 1;
}

// --- Forces -------------------------------------------------------------------

std::int32_t NewForce(const CEventFuncDesc& d)
{
    CPersonData* const pPerson = GetValidPersonArg(d, 0);
    CCityData* const pCity = GetValidCityArg(d, 1);
    if (!pPerson || !pCity) return 1;
    const CForceData* const pForce = pPerson->SeizeFoothold(pCity, true);
    if (!IsValidRecord(pForce)) return 1;
    std::vector<const CAreaData*> areas;
    for (const CAreaData* const pArea : CForceAreaIterator::RangeOf(*pForce)) areas.push_back(pArea);
    for (const CAreaData* const pArea : areas) GiveAreaHexesToForce(*pArea, pForce->GetId());
    return 1;
}

// The elimination is shown as any elimination is.
std::int32_t DestructForce(const CEventFuncDesc& d)
{
    CForceData* const pForce = GetValidForceArg(d, 0);
    CForceData* const pHeir = GetValidForceArg(d, 1);
    if (pForce && pHeir) pForce->Eliminate(pHeir, false);
    return 1;
}

// B surrenders to A, silently.
std::int32_t SurrenderForce(const CEventFuncDesc& d)
{
    CForceData* const pReceiver = GetValidForceArg(d, 0);
    CForceData* const pSurrendering = GetValidForceArg(d, 1);
    if (!pReceiver || !pSurrendering) return 1;
    const CEventSilence silence;
    pSurrendering->SurrenderTo(pReceiver);
    return 1;
}

std::int32_t ChangeForceLord(const CEventFuncDesc& d)
{
    const CForceData* const pForce = GetValidForceArg(d, 0);
    CPersonData* const pHeir = GetValidPersonArg(d, 1);
    if (!pForce || !pHeir) return 1;
    CPersonData* const pRuler = pForce->GetRuler();
    if (!IsValidRecord(pRuler)) return 1;
    qlib::ptr_list<CPersonData*> members;
    pRuler->InstallSuccessor(pHeir, members);
    members.ClearSharedList();
    return 1;
}

std::int32_t ChangeForceStrategist(const CEventFuncDesc& d)
{
    CForceData* const pForce = GetValidForceArg(d, 0);
    if (!pForce) return 1;
    const CPersonData* const pPerson = GetValidPersonArg(d, 1);
    pForce->SetStrategist(pPerson ? std::min(pPerson->GetPersonId(), kMaxPersonId) : 0);
    return 1;
}

// Whether the event the instruction belongs to is of the category that
// gives ranks silently; false without a catalogue or a record.
bool IsSilentRankEvent(const CEventFuncDesc& d)
{
    const EventCatalog* const pCatalog = GetEventCatalog();
    if (!pCatalog || !d.instruction) return false;
    const std::uint8_t* const pRecord = pCatalog->GetEventRecord(InstructionWord(d.instruction, kInstructionEventId));
    return pRecord && CEventRecordView(pRecord).GetCategory() == kSilentRankCategory;
}

std::int32_t GiveForceRank(const CEventFuncDesc& d)
{
    CForceData* const pForce = GetValidForceArg(d, 0);
    if (!pForce) return 1;
    {
        const CEventSilence silence(IsSilentRankEvent(d));
        pForce->ChangeRank(d.Arg(1), d.Arg(2));
    }
    if (pForce->IsPlayerForce()) AchievementBook::CheckRankGift(GetSystemConfig(), d.Arg(1), true, true);
    return 1;
}

std::int32_t AddForceDoctrineExp(const CEventFuncDesc& d)
{
    if (CForceData* const pForce = GetValidForceArg(d, 0)) pForce->AddExperience(d.Arg(1));
    return 1;
}

std::int32_t AddForceMorale(const CEventFuncDesc& d)
{
    const CForceData* const pForce = GetValidForceArg(d, 0);
    if (!pForce) return 1;
    for (CFootholdData* const pFoothold : CForceFootholdIterator::RangeOf(*pForce)) pFoothold->AddMorale(d.Arg(1));
    for (CArmyUnitData* const pUnit : CForceArmyUnitIterator::RangeOf(*pForce)) pUnit->AddMorale(d.Arg(1));
    return 1;
}

// Every army unit of the force is removed without a battle; the marked
// units then leave the world (also when the force was not valid).
std::int32_t AnnihilateArmyUnits(const CEventFuncDesc& d)
{
    if (const CForceData* const pForce = GetValidForceArg(d, 0)) {
        std::vector<CArmyUnitData*> units;
        for (CArmyUnitData* const pUnit : CForceArmyUnitIterator::RangeOf(*pForce)) units.push_back(pUnit);
        for (CArmyUnitData* const pUnit : units)
            AnnihilateArmyUnit(pUnit, nullptr, nullptr, 0, annihilation::kCauseSilent);
    }
    RemoveMarkedArmyUnits();
    return 1;
}

// --- Diplomacy and coalitions -------------------------------------------------

std::int32_t ChangeForceFriendship(const CEventFuncDesc& d)
{
    CForceData* const pA = GetValidForceArg(d, 0);
    const CForceData* const pB = GetValidForceArg(d, 1);
    if (pA && pB) pA->SetFriendshipValue(pB->GetId(), d.Arg(2));
    return 1;
}

std::int32_t ChangeFriendshipDegree(const CEventFuncDesc& d)
{
    CForceData* const pA = GetValidForceArg(d, 0);
    CForceData* const pB = GetValidForceArg(d, 1);
    if (pA && pB) ChangeForceRelation(pA, pB, d.Arg(2), false, false);
    return 1;
}

std::int32_t SetAlliance(const CEventFuncDesc& d)
{
    CForceData* const pA = GetValidForceArg(d, 0);
    const CForceData* const pB = GetValidForceArg(d, 1);
    if (pA && pB) pA->SetAllianceValue(pB->GetId(), d.Arg(2));
    return 1;
}

std::int32_t DestroyAlliance(const CEventFuncDesc& d)
{
    CForceData* const pA = GetValidForceArg(d, 0);
    CForceData* const pB = GetValidForceArg(d, 1);
    if (pA && pB) pA->EndAllianceWith(*pB, true);
    return 1;
}

std::int32_t FormCoalitionOfList(const CEventFuncDesc& d)
{
    CForceData* const pTarget = GetValidForceArg(d, 0);
    CForceData* const pLeader = GetValidForceArg(d, 1);
    if (!pTarget || !pLeader || !d.work) return 1;
    FormCoalition(pTarget, pLeader, d.work->m_forces);
    return 1;
}

std::int32_t DestroyCoalition(const CEventFuncDesc&)
{
    DissolveCoalition(true);
    return 1;
}

// Each pair of members changes once, both ways in the one call.
std::int32_t AddFriendshipInCoalition(const CEventFuncDesc& d)
{
    const CWorldData* const pWorld = GetEventWorld();
    CGorvData* const pRoot = GetGorvData();
    if (!pWorld || !pRoot || pWorld->GetCoalitionMonths() == 0) return 1;
    std::vector<CForceData*> members;
    for (CForceData* const pForce : pRoot->GetForceList())
        if (pForce && pForce->IsCoalitionMember()) members.push_back(pForce);
    for (std::size_t i = 0; i + 1 < members.size(); ++i)
        for (std::size_t j = i + 1; j < members.size(); ++j)
            ChangeForceRelation(members[i], members[j], d.Arg(0), false, false);
    return 1;
}

// --- Orders of persons --------------------------------------------------------

std::int32_t AbsentUnit(const CEventFuncDesc& d)
{
    CPersonData* const pPerson = GetValidPersonArg(d, 0);
    if (!pPerson) return 1;
    IssueDisappearOrder({pPerson, d.Arg(1)}, 1);
    return 1;
}

// The person's running command action is called off and ended.
void EndCommandAction(const CPersonData& person)
{
    CCmdAction* const pAction = person.GetCmdAction();
    if (!pAction) return;
    pAction->Abort();
    pAction->Finish();
}

std::int32_t EndAbsentUnit(const CEventFuncDesc& d)
{
    for (int n = 0; n < 5; ++n)
        if (const CPersonData* const pPerson = GetValidPersonArg(d, n)) EndCommandAction(*pPerson);
    return 1;
}

std::int32_t EndAbsentUnitByForce(const CEventFuncDesc& d)
{
    const CForceData* const pForce = GetValidForceArg(d, 0);
    if (!pForce) return 1;
    std::vector<const CPersonData*> persons;
    for (const CPersonData* const pPerson : CForcePersonIterator::RangeOf(*pForce, 0)) persons.push_back(pPerson);
    for (const CPersonData* const pPerson : persons) EndCommandAction(*pPerson);
    return 1;
}

const SEventFunction s_changeEmperor{"SExecChangeEmperor", ChangeEmperor};
const SEventFunction s_moveEmperor{"SExecMoveEmperor", MoveEmperor};
const SEventFunction s_invalidateEmperor{"SExecInvalidateEmperor", InvalidateEmperor};
const SEventFunction s_newForce{"SExecNewForce", NewForce};
const SEventFunction s_destructForce{"SExecDestructForce", DestructForce};
const SEventFunction s_surrenderForce{"SExecSurrenderForce", SurrenderForce};
const SEventFunction s_changeForceLord{"SExecChangeForceLord", ChangeForceLord};
const SEventFunction s_changeStrategist{"SExecChangeForceStrategist", ChangeForceStrategist};
const SEventFunction s_giveRank{"SExecGiveForceRank", GiveForceRank};
const SEventFunction s_addExperience{"SExecAddForceDoctrineExp", AddForceDoctrineExp};
const SEventFunction s_addMorale{"SExecAddForceMorale", AddForceMorale};
const SEventFunction s_annihilate{"SExecAnnihilateArmyUnit", AnnihilateArmyUnits};
const SEventFunction s_changeFriendship{"SExecChangeForceFriendship", ChangeForceFriendship};
const SEventFunction s_changeFriendshipDegree{"SExecChangeFriendshipDegree", ChangeFriendshipDegree};
const SEventFunction s_setAlliance{"SExecSetAlliance", SetAlliance};
const SEventFunction s_destroyAlliance{"SExecDestroyAlliance", DestroyAlliance};
const SEventFunction s_formCoalition{"SExecFormCoalition", FormCoalitionOfList};
const SEventFunction s_destroyCoalition{"SExecDestroyCoalition", DestroyCoalition};
const SEventFunction s_coalitionFriendship{"SExecAddFriendshipInCoalition", AddFriendshipInCoalition};
const SEventFunction s_absentUnit{"SExecAbsentUnit", AbsentUnit};
const SEventFunction s_endAbsentUnit{"SExecEndAbsentUnit", EndAbsentUnit};
const SEventFunction s_endAbsentUnitByForce{"SExecEndAbsentUnitByForce", EndAbsentUnitByForce};

const SEventHandlerEntry kEntries[] = {
    {112, &s_changeEmperor},    {113, &s_moveEmperor},
    {114, &s_invalidateEmperor}, {115, &s_newForce},
    {116, &s_destructForce},    {117, &s_surrenderForce},
    {118, &s_changeForceLord},  {119, &s_changeStrategist},
    {120, &s_giveRank},         {121, &s_addExperience},
    {122, &s_addMorale},        {123, &s_changeFriendship},
    {124, &s_changeFriendshipDegree}, {125, &s_setAlliance},
    {126, &s_destroyAlliance},  {137, &s_destroyCoalition},
    {138, &s_coalitionFriendship}, {171, &s_absentUnit},
    {186, &s_formCoalition},    {245, &s_endAbsentUnit},
    {250, &s_annihilate},       {252, &s_endAbsentUnitByForce},
};

} // namespace

std::span<const SEventHandlerEntry> GetForceActionHandlers()
{
    return kEntries;
}

} // namespace GRVEvent
