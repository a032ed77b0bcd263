#pragma once
// pending: the availability tests and candidate lists of the diplomacy,
// strategy and personnel command screens, which the AI's command
// conditions ask with its own district in place of the player's. The real
// screens decide availability from the district head, the district value,
// the stock of the seat or ruler foothold against the command's cost, the
// free persons and a non-empty target list, and build their candidate lists
// from the world. Until they are built, nothing is available and every list
// is empty, unless an entry of the table below says otherwise (tests and
// tools set it to drive the conditions).

#include "engine/platform/memory/PtrList.h"

#include <vector>

class CFootholdData;
class IGameData;

// The availability tests, by the command each belongs to.
enum class ECommandScreenTest {
    Command27,            // goodwill (district)
    Command28,            // alliance (district)
    Command29,            // annulment (district)
    Command30,            // prisoner return (district)
    RulerForceCommand,    // attack request (district)
    ForceTargetCommand,   // dual destruction (district)
    Command23,            // unattended home (district)
    Command24,            // estrangement (district)
    Command25,            // hidden poison (district)
    Command26,            // placation (district)
    PersonCommand,        // search (district)
    ThirdBarCommandA,     // item (district)
    ThirdBarCommandB,     // learning (district, with a force)
    ThirdBarCommandC,     // employment (district)
    Command19,            // command 19 (foothold)
    HasCommandCandidates, // merchant (city)
};

// The candidate lists, by what fills them.
enum class ECommandScreenList {
    Command27Targets,        // forces (district)
    Command28Targets,        // forces (district)
    Command29Targets,        // forces (district)
    Command30Targets,        // forces (district)
    RulerTargetForces,       // forces asked (district)
    ForcesRelatedTo,         // forces to attack (district, with the force asked)
    TargetForces,            // forces (district, with a mode)
    Command23Cities,         // cities (district)
    Command24Targets,        // persons (district)
    Command26Targets,        // areas (district)
    ThirdBarCommandATargets, // persons (district)
    FreePersonsB,            // diplomacy executors (district)
    FreePersons,             // strategy executors (district)
    FreePersonsPlain,        // search executors (district)
    FreePersonsPlainCopy,    // employment executors (district)
    ForceAvailablePersons,   // learners (force)
    CityAvailablePersons,    // merchant executors (city)
    Command19Persons,        // command 19 executors (foothold)
};

// The test for the record asked (a district, a city or a foothold) and, for
// learning, the force (else null). nMessageId gets the reason text's id
// (0 here); the sort flag does not change the answer.
bool CanIssueScreenCommand(ECommandScreenTest eTest, const IGameData* pAsked, const IGameData* pSecond,
                           int& nMessageId, int nSortFlag);
// Clears the list and fills it with the candidates of the record asked
// (the argument: the force asked for ForcesRelatedTo, else null); the count.
// The sort flag orders the list for display only.
int CollectScreenCandidates(ECommandScreenList eList, const IGameData* pAsked, const IGameData* pArgument,
                            qlib::ptr_list<IGameData*>& list, int nSortFlag);
// 0 when the foothold can send a transfer; 1 invalid foothold or district,
// 2 district value below the minimum, 4 no free person, 9 no other
// foothold. pending: 1 for an invalid foothold, else the table's status
// (4 without an entry).
int CheckTransferAvailability(const CFootholdData* pFoothold);

// The table the stand-ins answer from.
void SetScreenCommandAvailable(ECommandScreenTest eTest, const IGameData* pAsked, bool bAvailable);
void SetScreenCandidates(ECommandScreenList eList, const IGameData* pAsked,
                         std::vector<IGameData*> candidates);
void SetTransferStatus(const CFootholdData* pFoothold, int nStatus);
void ClearCommandScreenTable();
