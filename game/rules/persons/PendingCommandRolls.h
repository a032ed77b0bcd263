#pragma once
// pending: the person rules' rolls that the command forecasts evaluate:
//   - RollEmployment: whether the person accepts the recruiter's offer,
//     with the acceptance probability 0..100;
//   - RollSearchForPerson: the person a searcher finds in an area, with
//     the roll;
//   - RollSearchForTreasure: whether the searcher finds an item or gold in
//     the area, with what was found and the roll.
// Stand-ins: nobody accepts (probability 0), nothing is found (roll 0).

class CAreaData;
class CPersonData;
class IGameData;

bool RollEmployment(const CPersonData* pPerson, const CPersonData* pRecruiter, int* pProbability);
CPersonData* RollSearchForPerson(const CPersonData* pSearcher, const CAreaData* pArea, int* pRoll);
bool RollSearchForTreasure(const CPersonData* pSearcher, const CAreaData* pArea, IGameData** ppRecord, int* pKind,
                           int* pRoll);
