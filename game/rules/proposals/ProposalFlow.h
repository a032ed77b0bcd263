#pragma once
// The turn's proposals: who of the player's main district proposes, which
// kinds each of them tries, the texts the proposal screens show, and the
// adoption that pays a proposal's cost and carries it out.
//
// Generation runs when the main command bar builds its proposal entry and
// no proposal is pending (PrepareProposals). Up to six original proposals
// (five when a post holder was picked for an officer proposal) come from
// the district's free officers, first those with the talent of proposing,
// then by abilities 4, 0, 3, 1, 2 and a random pick; then up to twelve
// officer proposals from the holders of offices with room to work. The
// whole run draws from the global RandomBelow in a fixed order.
//
// This is world logic that the command bar and the proposal screens (both
// above the rules) call, so it lives with the handlers.

#include "engine/platform/memory/PtrList.h"

#include <cstdint>
#include <string_view>

class CCityData;
class CPersonData;
class CProposalData;
class CProposalResults;

// The generation context: created on the stack for one run.
class CProposalFunc {
public:
    virtual ~CProposalFunc() = default;

    // One generation run over the player's main district.
    void GenerateProposals();
    // The persons of the player's main district, in its person order, who
    // may propose: not the ruler, not yet acted this turn, not in an army
    // unit, in no command action, an illness below 2.
    void CollectProposalCandidates(qlib::ptr_list<CPersonData*>& out) const;
    // The candidates who hold an office with room to work go to out (an
    // area's domestic officer, the city's training or recruiting officer);
    // the result is the one reserved for an officer proposal: the first
    // recruiting officer by ConscriptionKeys, else the first training
    // officer by TrainingKeys, else the first domestic officer by
    // GovernorKeys (ProposalSupport.h); null when none.
    CPersonData* PickPostHolderCandidates(qlib::ptr_list<CPersonData*>& out,
                                          const qlib::ptr_list<CPersonData*>& candidates) const;
    // An original proposal of the person: the groups by his interest
    // weights, the original kinds with fewer than 3 pending proposals
    // shuffled; true at the first handler that proposes.
    bool MakeOriginalProposal(const CPersonData& person) const;
    // An officer proposal: the kinds of the person's office category,
    // shuffled; true at the first handler that proposes.
    bool MakeOfficerProposal(const CPersonData& person) const;
};

// The office category of a person: 3 his home city's training officer, 2
// its recruiting officer, 1 an area's domestic officer, else 0.
int GetPostCategory(const CPersonData& person);
// The number of the person's non-empty personality slots (of nine).
int CountPersonalities(const CPersonData& person);

// Messages of the proposal entry.
inline constexpr std::int32_t kProposalNoCommandMessage = 22133;
inline constexpr std::int32_t kProposalReadyMessage = 20245;
inline constexpr std::int32_t kProposalNoneMessage = 20244;
// Whether the proposal entry is available: false with 22133 when the main
// district has no command left; otherwise generates when nothing is
// pending, and answers true with 20245 when a proposal is pending, else
// false with 20244.
bool PrepareProposals(std::int32_t* pMessageId);

// The city of the home foothold of the player force's ruler; null without
// one.
CCityData* GetPlayerRulerCity();
// The cost a record names: its value number GetCostValueIndex of its
// handler, 0 when the handler names none.
int GetProposalCost(const CProposalData& record);
// State 1, and the player ruler's city can pay the cost.
bool CanAdoptProposal(const CProposalData& record);
int GetProposalCategory(const CProposalData& record);
int GetProposalTargetHex(const CProposalData& record);
// The text of the proposal list: for an officer proposal game message
// 20222 with persons proposer and ruler, else the handler's description.
void GetProposalText(const CProposalData& record, char* pszBuffer, int nLength);
// The name of the person's personality with the highest value of the
// talent of proposing (effect kind 50); empty when he has none.
std::string_view GetProposalPersonalityName(const CPersonData* pPerson);
// The handler's description (an empty text for a null record).
void GetProposalDescription(const CProposalData* pRecord, char* pszBuffer, int nLength);

// Carries out proposal record n (above 30: record 0): nothing for a record
// that is not valid or has no kind. Otherwise marks the proposer as having
// acted, pays the cost from the player ruler's city (kept to 0..its gold
// cap), runs the handler with the proposer as executor and sets state 2.
void ExecuteProposal(int nProposalId, CProposalResults* pResults);
