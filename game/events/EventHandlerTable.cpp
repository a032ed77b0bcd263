// The 256-entry handler table: the block instructions, the handlers that
// scripts no longer use, the handlers of their own files
// (EventHandlerRegistry.h), and the interim handlers of the conditions and
// actions still to be built.
#include "game/events/EventHandlerRegistry.h"
#include "game/events/EventInterpreter.h"
#include "game/services/text/TextUtil.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <utility>

namespace GRVEvent {
namespace {

// Copies a text into a description buffer, cut to its 2047 characters
// without splitting a double-byte character.
void WriteDescription(char* pszBuffer, const char* pszText)
{
    const std::size_t nText = std::strlen(pszText);
    std::size_t nLength = 0;
    while (nLength < nText) {
        const std::size_t nChar = IsShiftJisLeadByte(static_cast<std::uint8_t>(pszText[nLength])) ? 2 : 1;
        if (nLength + nChar > kEventDescriptionBytes - 1 || nLength + nChar > nText) break;
        nLength += nChar;
    }
    std::memcpy(pszBuffer, pszText, nLength);
    pszBuffer[nLength] = '\0';
}

EventInstructionPtr InstructionAt(const CEventFuncDesc& desc, std::int32_t nPosition)
{
    return desc.rangeBegin + static_cast<std::size_t>(nPosition) * kEventInstructionBytes;
}

std::int32_t RangeLength(const CEventFuncDesc& desc)
{
    return CountInstructions(desc.rangeBegin, desc.rangeEnd);
}

// Sets the step so that execution goes on at position nNext, never beyond
// the range end.
void ContinueAt(CEventFuncDesc& desc, std::int32_t nSelf, std::int32_t nNext)
{
    desc.step = std::min(nNext, RangeLength(desc)) - nSelf;
}

class SInvalidFunction final : public SEventFuncHandler {
public:
    std::int32_t Execute(const CEventFuncDesc&) const override { return 0; }
    const char* GetName() const override { return "SInvalidFunction"; }
};

// A block handler changes the descriptor's step and depth while it runs: the
// descriptor is the interpreter's own, handed on by reference, and the
// block's inner instructions run on it.
class SBlockHandler : public SEventFuncHandler {
protected:
    static CEventFuncDesc& Mutable(const CEventFuncDesc& desc) { return const_cast<CEventFuncDesc&>(desc); }
};

class SProgBlockIf final : public SBlockHandler {
public:
    std::int32_t Execute(const CEventFuncDesc& constDesc) const override
    {
        CEventFuncDesc& desc = Mutable(constDesc);
        const EventInstructionPtr p = desc.instruction;
        const std::int32_t nSelf = desc.PositionOf(p);
        const std::int32_t nEnd = RangeLength(desc);
        // T: normally the Then. At the range end it is an If without Then,
        // whose Then block is empty (the game reads on past the range).
        const std::int32_t nThen = nSelf + 1 + CountBlockInstructions(p, desc);
        const bool bHasThen = nThen < nEnd;
        const std::int32_t nCloser =
            bHasThen ? nThen + 1 + CountBlockInstructions(InstructionAt(desc, nThen), desc) : nEnd;
        std::int32_t nElseLength = 0;
        if (nCloser < nEnd && InstructionOpcode(InstructionAt(desc, nCloser)) == kOpElse)
            nElseLength = CountBlockInstructions(InstructionAt(desc, nCloser), desc);
        // Go on after the End If that follows a non-empty Else block, else
        // after C (an empty Else leaves its End If to run as an ordinary
        // instruction).
        const std::int32_t nNext = nElseLength >= 1 ? nCloser + 1 + nElseLength + 1 : nCloser + 1;

        std::int32_t nResult = 0;
        if (desc.depth < kMaxEventBlockDepth) {
            ++desc.depth;
            // Every condition is evaluated; there is no short cut.
            const bool bHolds = ExecuteInstructionRange(EEventCombine::All, p + kEventInstructionBytes,
                                                        InstructionAt(desc, nThen), desc) != 0;
            if (bHolds) {
                const std::int32_t nThenFirst = bHasThen ? nThen + 1 : nEnd;
                nResult = ExecuteInstructionRange(EEventCombine::All, InstructionAt(desc, nThenFirst),
                                                  InstructionAt(desc, nCloser), desc);
                if (bHasThen && desc.callback) desc.callback(nThen, nResult, desc.depth);
            } else {
                nResult = 1;
                if (nElseLength >= 1)
                    nResult = ExecuteInstructionRange(EEventCombine::All, InstructionAt(desc, nCloser + 1),
                                                      InstructionAt(desc, nCloser + 1 + nElseLength), desc);
            }
            --desc.depth;
        }
        ContinueAt(desc, nSelf, nNext);
        return nResult;
    }
    void Describe(char* pszBuffer, const CEventFuncDesc&) const override
    {
        WriteDescription(pszBuffer, GetEventTexts().GetGameMessage(kMessageDescribeIf));
    }
    const char* GetName() const override { return "SProgBlockIf"; }
};

// Or and And: the instructions up to the closer, combined in one mode.
class SProgBlockGroup final : public SBlockHandler {
public:
    SProgBlockGroup(EEventCombine eMode, std::int32_t nMessage, const char* pszName)
        : m_eMode(eMode), m_nMessage(nMessage), m_pszName(pszName)
    {
    }
    std::int32_t Execute(const CEventFuncDesc& constDesc) const override
    {
        CEventFuncDesc& desc = Mutable(constDesc);
        const EventInstructionPtr p = desc.instruction;
        const std::int32_t nSelf = desc.PositionOf(p);
        const std::int32_t nLength = CountBlockInstructions(p, desc);
        std::int32_t nResult = 0;
        if (desc.depth < kMaxEventBlockDepth) {
            ++desc.depth;
            nResult = ExecuteInstructionRange(m_eMode, p + kEventInstructionBytes,
                                              InstructionAt(desc, nSelf + 1 + nLength), desc);
            --desc.depth;
        }
        ContinueAt(desc, nSelf, nSelf + 1 + nLength + 1);
        return nResult;
    }
    void Describe(char* pszBuffer, const CEventFuncDesc&) const override
    {
        WriteDescription(pszBuffer, GetEventTexts().GetGameMessage(m_nMessage));
    }
    const char* GetName() const override { return m_pszName; }

private:
    EEventCombine m_eMode;
    std::int32_t m_nMessage;
    const char* m_pszName;
};

// Then and Else reached as ordinary instructions: they do nothing.
class SProgBlockMarker final : public SEventFuncHandler {
public:
    SProgBlockMarker(std::int32_t nMessage, const char* pszName) : m_nMessage(nMessage), m_pszName(pszName) {}
    std::int32_t Execute(const CEventFuncDesc&) const override { return 1; }
    void Describe(char* pszBuffer, const CEventFuncDesc&) const override
    {
        WriteDescription(pszBuffer, GetEventTexts().GetGameMessage(m_nMessage));
    }
    const char* GetName() const override { return m_pszName; }

private:
    std::int32_t m_nMessage;
    const char* m_pszName;
};

// End If, End Or, End And: no text, answer 1.
class SBlockControlFunction final : public SEventFuncHandler {
public:
    std::int32_t Execute(const CEventFuncDesc&) const override { return 1; }
    const char* GetName() const override { return "SBlockControlFunction"; }
};

// Handlers with a fixed answer and no effect: three conditions the scripts
// no longer use (0), four actions that do nothing (1), and the interim
// handlers below.
class SFixedAnswerFunction final : public SEventFuncHandler {
public:
    SFixedAnswerFunction(const char* pszName, std::int32_t nAnswer) : m_pszName(pszName), m_nAnswer(nAnswer)
    {
    }
    std::int32_t Execute(const CEventFuncDesc&) const override { return m_nAnswer; }
    const char* GetName() const override { return m_pszName; }

private:
    const char* m_pszName;
    std::int32_t m_nAnswer;
};

// pending: the conditions and actions of the event scripts, one class each.
// Until they are built each of their opcodes has an interim handler under
// its class name that changes nothing, describes itself as the empty text
// and gives the answer of a handler that cannot resolve its records: 0 for
// a condition (the event does not fire), 1 for an action.
struct SPendingEntry {
    std::int32_t m_nOpcode;
    const char* m_pszName;
    std::int32_t m_nAnswer;
};

// pending: opcode, class name, interim answer.
constexpr SPendingEntry kPendingHandlers[] = {
    {9, "SCompareEventStateFlag", 0},
    {10, "SCompareEventInterval", 0},
    {11, "SCompareEvAchivementCounter", 0},
    {12, "SCompareEvAchivementFlag", 0},
    {13, "SCompareScenarioDate", 0},
    {14, "SCompareGameDate", 0},
    {15, "SComparePastGameTime", 0},
    {16, "SCompareEmperorExist", 0},
    {17, "SCompareEmperorPerson", 0},
    {18, "SCompareEmperorForce", 0},
    {19, "SCompareEmperorCity", 0},
    {20, "SCompareForceCityCount", 0},
    {21, "SCompareForceStateCount", 0},
    {22, "SCompareForceRegionCityCount", 0},
    {23, "SCompareForceSoldierCount", 0},
    {24, "SCompareForceRank", 0},
    {25, "SCompareForceAlliance", 0},
    {26, "SCompareForceFriendshipDegree", 0},
    {27, "SCompareForceNeighbor", 0},
    {28, "SCompareForceIllnessCount", 0},
    {29, "SCompareForceLifespanCount", 0},
    {30, "SCompareForceKingdom", 0},
    {31, "SCompareForceDoctrine", 0},
    {32, "SCompareKingdomExist", 0},
    {33, "SComparePrisonerForce", 0},
    {34, "SCompareSetTargetForceByBlood", 0},
    {35, "SCompareForceStrategist", 0},
    {36, "SCompareUserForce", 0},
    {37, "SCompareForcesCityCount", 0},
    {38, "SCompareForceCityCountInState", 0},
    {39, "SCompareForcePersonCount", 0},
    {40, "SCompareForceExistCount", 0},
    {41, "SCompareForceRankCount", 0},
    {42, "SCompareLordFootholdSecurity", 0},
    {43, "SCompareGovernmentPersonExist", 0},
    {46, "SCompareSetTargetForceByObstacle", 0},
    {47, "SCompareSetTargetForceByHokubatsu", 0},
    {48, "SCompareCoalitionTargetForce", 0},
    {49, "SCompareFootholdBelongForce", 0},
    {50, "SCompareCityBelongForce", 0},
    {51, "SCompareCityPopulation", 0},
    {52, "SCompareCitySecurity", 0},
    {53, "SCompareCityAreaPersonPercent", 0},
    {54, "SCompareCityDisaster", 0},
    {55, "SCompareCityLevel", 0},
    {56, "SComparePersonBelongForce", 0},
    {57, "SComparePersonBelongCity", 0},
    {58, "SCompareTwoPersonForce", 0},
    {59, "SComparePersonStatusOR", 0},
    {60, "SComparePersonDislike", 0},
    {61, "SComparePersonLoyalty", 0},
    {62, "SComparePersonBlood", 0},
    {64, "SComparePersonCanJoinEvent", 0},
    {65, "SCompareIsEventPerson", 0},
    {66, "SComparePersonHasPartner", 0},
    {67, "SCompareTwoPersonFoothold", 0},
    {68, "SComparePersonHasItem", 0},
    {69, "SComparePersonHumble", 0},
    {70, "SComparePersonDisappear", 0},
    {71, "SComparePersonForceSame", 0},
    {72, "SComparePersonBelongOrStatus", 0},
    {73, "SComparePersonKanshitsu", 0},
    {74, "SComparePersonWhereabouts", 0},
    {75, "SComparePersonParam", 0},
    {76, "SCompareSpeakerCount", 0},
    {77, "SComparePersonParam", 0},
    {78, "SComparePartner", 0},
    {79, "SComparePersonOfficer", 0},
    {80, "SComparePersonCountInPersonList", 0},
    {81, "SComparePersonInPersonList", 0},
    {89, "SActShowItemStill", 1},
    {93, "SActChangeVassalForce", 1},
    {98, "SActSetMessageParamForce", 1},
    {99, "SActSetMessageParamCity", 1},
    {100, "SActSetMessageParamArea", 1},
    {101, "SActSetMessageParamPerson", 1},
    {102, "SActSetMessageParamItem", 1},
    {103, "SActSetMessageParamNumber", 1},
    {104, "SActSetMessageParamGameNumber", 1},
    {112, "SExecChangeEmperor", 1},
    {113, "SExecMoveEmperor", 1},
    {114, "SExecInvalidateEmperor", 1},
    {115, "SExecNewForce", 1},
    {116, "SExecDestructForce", 1},
    {117, "SExecSurrenderForce", 1},
    {118, "SExecChangeForceLord", 1},
    {119, "SExecChangeForceStrategist", 1},
    {120, "SExecGiveForceRank", 1},
    {121, "SExecAddForceDoctrineExp", 1},
    {122, "SExecAddForceMorale", 1},
    {123, "SExecChangeForceFriendship", 1},
    {124, "SExecChangeFriendshipDegree", 1},
    {125, "SExecSetAlliance", 1},
    {126, "SExecDestroyAlliance", 1},
    {127, "SExecSelectGovernmentMilitaryRepresentative", 1},
    {128, "SExecSelectGovernmentSupportRepresentative", 1},
    {129, "SExecSelectGovernmentTrickRepresentative", 1},
    {130, "SExecSelectGovernmentDomesticRepresentative", 1},
    {131, "SExecSelectGovernmentPersonnelRepresentative", 1},
    {132, "SExecSetTargetForceByPersonBelongs", 1},
    {133, "SExecSearchCityMoveTo1", 1},
    {134, "SExecSearchCityMoveTo2", 1},
    {135, "SExecSelectSpeaker1", 1},
    {136, "SExecSelectSpeaker2", 1},
    {137, "SExecDestroyCoalition", 1},
    {138, "SExecAddFriendshipInCoalition", 1},
    {141, "SExecChangeAreaCity", 1},
    {142, "SExecAddFootholdMoney", 1},
    {143, "SExecAddFootholdFood", 1},
    {144, "SExecAddFootholdSoldier", 1},
    {145, "SExecChangeFootholdEndurance", 1},
    {146, "SExecMoveMoney", 1},
    {147, "SExecMoveFood", 1},
    {148, "SExecMoveSoldier", 1},
    {149, "SExecChangeFootholdOwner", 1},
    {150, "SExecChangeGateCity", 1},
    {151, "SExecRemoveOfficer", 1},
    {152, "SExecChangeCityLevel", 1},
    {153, "SExecChangePersonForce", 1},
    {154, "SExecChangePersonFoothold", 1},
    {155, "SExecChangePersonFootholdInFoothold", 1},
    {156, "SExecChangePersonCitySame", 1},
    {157, "SExecChangePersonWhereabouts", 1},
    {158, "SExecSetPersonParam", 1},
    {159, "SExecChangePersonParam", 1},
    {160, "SExecChangePersonLoyalty", 1},
    {162, "SExecDiePerson", 1},
    {163, "SExecBeFreePerson", 1},
    {164, "SExecSetPartner", 1},
    {165, "SExecClearPartner", 1},
    {166, "SExecChangeItemOwner", 1},
    {167, "SExecSetSpeakerByIllness", 1},
    {168, "SExecRecoverPersonIllness", 1},
    {169, "SExecSetSpeakerByLifeFlag", 1},
    {170, "SExecSetPersonLifeFlag", 1},
    {171, "SExecAbsentUnit", 1},
    {172, "SExecSetSpeaker", 1},
    {173, "SExecClearForceList", 1},
    {174, "SExecAddForceList", 1},
    {175, "SExecAddForceListByOwnFoothold", 1},
    {176, "SExecAddForceListByOwnPerson", 1},
    {177, "SExecAddForceListByBlood", 1},
    {178, "SExecAddForceListByPersonList", 1},
    {179, "SExecRemoveForceListByLord", 1},
    {180, "SExecNarrowForceListByFriendship", 1},
    {181, "SExecNarrowForceListByAlliance", 1},
    {182, "SExecNarrowForceListByRank", 1},
    {183, "SExecNarrowForceListByEmperor", 1},
    {184, "SExecSetFriendshipInForceList", 1},
    {185, "SExecAddFriendshipInForceList", 1},
    {186, "SExecFormCoalition", 1},
    {187, "SExecDestroyAllianceInForceList", 1},
    {188, "SExecClearAreaList", 1},
    {189, "SExecAddAreaList", 1},
    {190, "SExecAddAreaListByForce", 1},
    {191, "SExecAddAreaListByOfficer", 1},
    {192, "SExecNarrowAreaListByCity", 1},
    {193, "SExecSetSecurityInAreaList", 1},
    {194, "SExecChangeSecurityInAreaList", 1},
    {195, "SExecSetFarmDevelopmentInAreaList", 1},
    {196, "SExecChangeFarmDevelopmentInAreaList", 1},
    {197, "SExecSetCommerceDevelopmentInAreaList", 1},
    {198, "SExecChangeCommerceDevelopmentInAreaList", 1},
    {199, "SExecSetSoldierDevelopmentInAreaList", 1},
    {200, "SExecChangeSoldierDevelopmentInAreaList", 1},
    {201, "SExecChagneForceInAreaList", 1},
    {202, "SExecRemoveOfficerInAreaList", 1},
    {203, "SExecClearCityList", 1},
    {204, "SExecAddCityList", 1},
    {205, "SExecAddCityListByForce", 1},
    {206, "SExecAddCityListByPersonBelongs", 1},
    {207, "SExecRemoveCityList", 1},
    {208, "SExecNarrowCityListByForce", 1},
    {209, "SExecChangeSoldierInCityList", 1},
    {210, "SExecChangeMoraleInCityList", 1},
    {211, "SExecChangeArmyUnitMoraleInCityList", 1},
    {212, "SExecChangeCityForceInCityList", 1},
    {213, "SExecMakeBlankCityInCityList", 1},
    {214, "SExecSelectTargetCityInCityListBySoldier", 1},
    {215, "SExecClearPersonList", 1},
    {216, "SExecAddPersonList", 1},
    {217, "SExecAddPersonListByForce", 1},
    {218, "SExecAddPersonListByBlood", 1},
    {219, "SExecAddPersonListByLike", 1},
    {220, "SExecAddPersonListByDislike", 1},
    {221, "SExecAddPersonListByLord", 1},
    {222, "SExecAddPersonListByStrategist", 1},
    {223, "SExecRemovePersonListByPerson", 1},
    {224, "SExecRemovePersonListByFoothold", 1},
    {225, "SExecNarrowPersonListByForce", 1},
    {226, "SExecNarrowPersonListByStatus", 1},
    {227, "SExecNarrowPersonListByBelongFoothold", 1},
    {228, "SExecNarrowPersonListByWhereabouts", 1},
    {229, "SExecNarrowPersonListByHumble", 1},
    {230, "SExecNarrowPersonListByKanshitsu", 1},
    {231, "SExecNarrowPersonListByCanJoinEvent", 1},
    {232, "SExecAddPersonLoyaltyInPersonList", 1},
    {233, "SExecChagnePersonLoyaltyInPersonList", 1},
    {234, "SExecChangeForceInPersonList", 1},
    {235, "SExecChangePersonFootholdInPersonList", 1},
    {236, "SExecSetDisableEmploymentPersonInPersonList", 1},
    {237, "SExecDiePersonInPersonList", 1},
    {238, "SExecBeFreePersonInPersonList", 1},
    {239, "SExecSelectSpeakerInPersonListByParam", 1},
    {240, "SExecSelectSpeakerInPersonListByEmploymentAndLoyalty", 1},
    {242, "SCompareSetTargetForceByLord", 0},
    {243, "SCompareSetTargetForceByPersonBelongs", 0},
    {244, "SComparePersonDead", 0},
    {245, "SExecEndAbsentUnit", 1},
    {246, "SCompareDomesticLevel", 0},
    {247, "SCompareExtendCityEvent", 0},
    {248, "SActMessageParamString", 1},
    {250, "SExecAnnihilateArmyUnit", 1},
    {251, "SExecRedistributeGate", 1},
    {252, "SExecEndAbsentUnitByForce", 1},
    {254, "SExecClearEventPersonFlag", 1},
    {255, "SCompareForceHexShare", 0},
};

class CHandlerTable {
public:
    CHandlerTable()
    {
        m_table[kOpInvalid] = &m_invalid;
        m_table[kOpIf] = &m_if;
        m_table[kOpThen] = &m_then;
        m_table[kOpElse] = &m_else;
        m_table[kOpEndIf] = &m_control;
        m_table[kOpOr] = &m_or;
        m_table[kOpEndOr] = &m_control;
        m_table[kOpAnd] = &m_and;
        m_table[kOpEndAnd] = &m_control;
        m_table[44] = &m_destructForce;
        m_table[45] = &m_coalitionAgainstVemrath;
        m_table[63] = &m_personForce;
        m_table[90] = &m_hideStill;
        m_table[139] = &m_formCoalition2;
        m_table[140] = &m_joinCoalition;
        m_table[161] = &m_changePersonStatus;
        for (std::size_t n = 0; n < std::size(kPendingHandlers); ++n) {
            m_table[static_cast<std::size_t>(kPendingHandlers[n].m_nOpcode)] = &m_pending[n];
        }
        for (const SEventHandlerEntry& entry : GetPresentationActionHandlers())
            m_table[static_cast<std::size_t>(entry.m_nOpcode)] = entry.m_pHandler;
    }
    const SEventFuncHandler* Get(std::int32_t nOpcode) const
    {
        return nOpcode >= 0 && nOpcode < kEventOpcodeCount ? m_table[static_cast<std::size_t>(nOpcode)]
                                                           : nullptr;
    }

private:
    SInvalidFunction m_invalid;
    SProgBlockIf m_if;
    SProgBlockMarker m_then{kMessageDescribeThen, "SProgBlockThen"};
    SProgBlockMarker m_else{kMessageDescribeElse, "SProgBlockElse"};
    SBlockControlFunction m_control;
    SProgBlockGroup m_or{EEventCombine::Any, kMessageDescribeOr, "SProgBlockOr"};
    SProgBlockGroup m_and{EEventCombine::All, kMessageDescribeAnd, "SProgBlockAnd"};
    SFixedAnswerFunction m_destructForce{"SCompareDestructForce", 0};
    SFixedAnswerFunction m_coalitionAgainstVemrath{"SCompareAchieveCoalitionAgainstVemrath", 0};
    SFixedAnswerFunction m_personForce{"SComparePersonForce", 0};
    SFixedAnswerFunction m_hideStill{"SActHideStill", 1};
    SFixedAnswerFunction m_formCoalition2{"SExecFormCoalition2", 1};
    SFixedAnswerFunction m_joinCoalition{"SExecJoinCoalition", 1};
    SFixedAnswerFunction m_changePersonStatus{"SExecChangePersonStatus", 1};
    std::array<SFixedAnswerFunction, std::size(kPendingHandlers)> m_pending{
        []<std::size_t... I>(std::index_sequence<I...>){return std::array<SFixedAnswerFunction, sizeof...(I)>{
            SFixedAnswerFunction{kPendingHandlers[I].m_pszName, kPendingHandlers[I].m_nAnswer}...};
}(std::make_index_sequence<std::size(kPendingHandlers)>{})
}; // namespace
std::array<const SEventFuncHandler*, kEventOpcodeCount> m_table{};
}; // namespace GRVEvent

} // namespace

const SEventFuncHandler* GetEventHandler(std::int32_t nOpcode)
{
    // Built on first use and never freed; the handlers carry no state.
    static const CHandlerTable s_table;
    return s_table.Get(nOpcode);
}

} // namespace GRVEvent
