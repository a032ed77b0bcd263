#include "game/ai/sort/UnitHexListSorts.h"

#include "game/data/records/ArmyUnitData.h"
#include "game/data/records/MapData.h"
#include "game/data/records/PersonData.h"
#include "game/data/world/GorvData.h"
#include "game/rules/armies/ArmyEvaluation.h"

namespace {

constexpr int kLastFormation = 20;
constexpr int kLastHex = kMapColumns * kMapRows - 1;
constexpr int kAbilitiesSummed = 5;

const CArmyUnitData* Unit(const void* p)
{
    return static_cast<const CArmyUnitData*>(p);
}

const CHexData* Hex(const void* p)
{
    return static_cast<const CHexData*>(p);
}

} // namespace

namespace ai_sort {

float ArmyUnitStrength(const void* p)
{
    const CGorvData* const pRoot = GetGorvData();
    if (!p) return 0.0f;
    const int nFormation = Unit(p)->GetLandFormation();
    const CFormationData* const pFormation =
        pRoot ? pRoot->GetFormation(nFormation > kLastFormation ? 0 : nFormation) : nullptr;
    return EvaluateArmyUnitMobility(Unit(p), pFormation, false);
}

} // namespace ai_sort

namespace {

int TotalAbility(const void* p)
{
    if (!p) return 0;
    int nSum = 0;
    for (int n = 0; n < kAbilitiesSummed; ++n) nSum += static_cast<const CPersonData*>(p)->GetEffectiveAbility(n);
    return nSum;
}

// The seat hex of the hex's area (a seat hex id above 48399 reads as 0).
int SeatHexOf(const CHexData& hex)
{
    const CAreaData* const pArea = hex.GetArea();
    const int nSeat = pArea ? pArea->GetCentreHexId() : 0;
    return nSeat < 0 || nSeat > kLastHex ? 0 : nSeat;
}

} // namespace

namespace ai_sort {

int ArmyUnitHexId(const CArmyUnitData* pUnit)
{
    return pUnit ? pUnit->GetHexId() : 0;
}

int HexRecordId(const CHexData* pHex)
{
    return pHex ? pHex->GetId() : 0;
}

bool ArmyUnitsByDistance(const void* pX, const void* pY, int nHexId)
{
    return HexDistance(ArmyUnitHexId(Unit(pX)), nHexId) < HexDistance(ArmyUnitHexId(Unit(pY)), nHexId);
}

bool HexesByDistanceFarthestFirst(const void* pX, const void* pY, int nHexId)
{
    return HexDistance(HexRecordId(Hex(pX)), nHexId) > HexDistance(HexRecordId(Hex(pY)), nHexId);
}

bool PersonsByTotalAbility(const void* pX, const void* pY)
{
    return TotalAbility(pX) > TotalAbility(pY);
}

bool ArmyUnitsById(const void* pX, const void* pY)
{
    const int nX = pX ? Unit(pX)->GetId() : 0;
    const int nY = pY ? Unit(pY)->GetId() : 0;
    return nX < nY;
}

bool HexOffSeatLine(const void* pX, int nDirection)
{
    if (!pX) return false;
    const int nHexId = Hex(pX)->GetId();
    const int nSeat = SeatHexOf(*Hex(pX));
    switch (nDirection) {
    case 0:
    case 2:
        return nHexId / kMapColumns != nSeat / kMapColumns;
    case 1:
    case 3:
        return nHexId % kMapColumns != nSeat % kMapColumns;
    default:
        return false;
    }
}

} // namespace ai_sort
