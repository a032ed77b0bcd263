#include "game/rules/lists/RecordListSorts.h"

#include "game/data/records/ArmyUnitData.h"
#include "game/data/records/MapData.h"
#include "game/data/records/PersonData.h"

namespace record_orders {

namespace {

constexpr int kRulerStatus = 1;
constexpr int kMapColumns = 220;

// Squared distance on the grid of columns and rows (not in hex steps).
int SquaredGridDistance(int nHexA, int nHexB)
{
    const int nColumns = nHexA % kMapColumns - nHexB % kMapColumns;
    const int nRows = nHexA / kMapColumns - nHexB / kMapColumns;
    return nColumns * nColumns + nRows * nRows;
}

// The keys after the first one of the two hex orders.
bool CloserThenSmallerId(const CHexData* pA, const CHexData* pB, int nReference)
{
    const int nA = SquaredGridDistance(pA->GetId(), nReference);
    const int nB = SquaredGridDistance(pB->GetId(), nReference);
    if (nA != nB) return nA < nB;
    return pA->GetId() < pB->GetId();
}

} // namespace

bool NonRulersFirst(const CPersonData* pA, const CPersonData* pB)
{
    const bool bRulerA = pA->GetStatus() == kRulerStatus;
    const bool bRulerB = pB->GetStatus() == kRulerStatus;
    if (bRulerA != bRulerB) return bRulerB;
    return pA->GetPersonId() < pB->GetPersonId();
}

bool ByStatus(const CPersonData* pA, const CPersonData* pB)
{
    if (pA->GetStatus() != pB->GetStatus()) return pA->GetStatus() < pB->GetStatus();
    return pA->GetPersonId() < pB->GetPersonId();
}

bool ComparePersonsForHead(const CPersonData* pA, const CPersonData* pB)
{
    const bool bRulerA = pA->GetStatus() == kRulerStatus;
    const bool bRulerB = pB->GetStatus() == kRulerStatus;
    if (bRulerA != bRulerB) return bRulerA;
    const int nLimitA = pA->GetCommandLimit();
    const int nLimitB = pB->GetCommandLimit();
    if (nLimitA != nLimitB) return nLimitA > nLimitB;
    const bool bPostA = pA->GetPostId() != 0;
    const bool bPostB = pB->GetPostId() != 0;
    if (bPostA != bPostB) return bPostA;
    if (pA->GetPostId() != pB->GetPostId()) return pA->GetPostId() < pB->GetPostId();
    const int nAbilityA = pA->GetEffectiveAbility(0);
    const int nAbilityB = pB->GetEffectiveAbility(0);
    if (nAbilityA != nAbilityB) return nAbilityA > nAbilityB;
    return pA->GetPersonId() < pB->GetPersonId();
}

bool OldestFirst(const CPersonData* pA, const CPersonData* pB)
{
    if (pA->GetBirthYear() != pB->GetBirthYear()) return pA->GetBirthYear() < pB->GetBirthYear();
    return pA->GetPersonId() < pB->GetPersonId();
}

bool AdviserOrder(const CPersonData* pA, const CPersonData* pB)
{
    for (const int nAbility : {2, 3}) {
        const int nA = pA->GetEffectiveAbility(nAbility);
        const int nB = pB->GetEffectiveAbility(nAbility);
        if (nA != nB) return nA > nB;
    }
    if (pA->GetEntryYear() != pB->GetEntryYear()) return pA->GetEntryYear() < pB->GetEntryYear();
    return pA->GetPersonId() < pB->GetPersonId();
}

// The army unit's move points are the word after its leader id; its sortie
// countdown the byte after its modifier timers.
bool MostMovePointsFirst(const CArmyUnitData* pA, const CArmyUnitData* pB)
{
    return pA->GetWordA() > pB->GetWordA();
}

bool FewestMovePointsFirst(const CArmyUnitData* pA, const CArmyUnitData* pB)
{
    return pA->GetWordA() < pB->GetWordA();
}

bool SortieCountdownThenId(const CArmyUnitData* pA, const CArmyUnitData* pB)
{
    if (pA->GetByteJ() != pB->GetByteJ()) return pA->GetByteJ() < pB->GetByteJ();
    return pA->GetId() < pB->GetId();
}

bool CityHexAreasFirst(const CAreaData* pA, const CAreaData* pB)
{
    const bool bCityA = pA->IsCityHexArea();
    const bool bCityB = pB->IsCityHexArea();
    if (bCityA != bCityB) return bCityA;
    return pA->GetId() < pB->GetId();
}

bool SHexesAroundHex::operator()(const CHexData* pA, const CHexData* pB) const
{
    // The hex's condition time is its first stored word.
    const bool bQuietA = pA->GetWordA() == 0;
    const bool bQuietB = pB->GetWordA() == 0;
    if (bQuietA != bQuietB) return bQuietA;
    return CloserThenSmallerId(pA, pB, m_nReferenceHexId);
}

bool SFreeHexesAroundHex::operator()(const CHexData* pA, const CHexData* pB) const
{
    const bool bFreeA = pA->GetArmyUnitIndex() == 0;
    const bool bFreeB = pB->GetArmyUnitIndex() == 0;
    if (bFreeA != bFreeB) return bFreeA;
    return CloserThenSmallerId(pA, pB, m_nReferenceHexId);
}

} // namespace record_orders
