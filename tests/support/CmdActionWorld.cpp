#include "tests/support/CmdActionWorld.h"

#include "game/data/archive/WorldData.h"
#include "game/data/records/CmdAction.h"
#include "game/data/records/DistrictData.h"
#include "game/data/records/FootholdData.h"
#include "game/data/records/ForceData.h"
#include "game/data/records/MapData.h"
#include "game/data/records/PersonData.h"
#include "game/data/world/GorvData.h"
#include "game/rules/orders/CmdActionRegistry.h"
#include "game/services/random/Random.h"

namespace worldbuild {

void CCmdActionWorldTest::SetUp()
{
    ASSERT_NO_FATAL_FAILURE(CWorldBuilderTest::SetUp());
    m_world.ResetWorld();
    ClearForcedRandomResults();
    At(kDay, 8);
    m_world.Force(kOwnForce);
    m_world.Force(kOtherForce);
    m_world.SetPlayerForce(kOwnForce);
    for (int nRow = 0; nRow < 30; ++nRow) {
        for (int nColumn = 0; nColumn < 30; ++nColumn)
            Hex(HexIdAt(nColumn, nRow)).SetForceId(nColumn < 15 ? kOwnForce : kOtherForce);
    }
    m_world.City(kHomeCity, kOwnForce, kHomeHex);
    m_world.Area(kHomeCity, kHomeCity, kHomeHex);
    m_world.City(kSecondCity, kOwnForce, kSecondHex);
    m_world.Area(kSecondCity, kSecondCity, kSecondHex);
    m_world.City(kOtherCity, kOtherForce, kOtherHex);
    m_world.Area(kOtherCity, kOtherCity, kOtherHex);
    for (const int nForce : {kOwnForce, kOtherForce}) {
        const int nSeat = nForce == kOwnForce ? kHomeCity : kOtherCity;
        RulerOf(nForce).SetHomeFoothold(worldbuild::kHomeCity, nSeat);
        RulerOf(nForce).SetLocation(worldbuild::kHomeCity, nSeat);
        DistrictOf(nForce).SetPoints(10);
    }
    m_world.Officer(kOfficerId, kOfficerId, kOwnForce, kHomeCity);
}

void CCmdActionWorldTest::TearDown()
{
    ClearForcedRandomResults();
    CWorldBuilderTest::TearDown();
}

CForceData& CCmdActionWorldTest::Own() const
{
    return *Root().GetForce(kOwnForce);
}

CForceData& CCmdActionWorldTest::Other() const
{
    return *Root().GetForce(kOtherForce);
}

CPersonData& CCmdActionWorldTest::Officer() const
{
    return *Root().FindPerson(kOfficerId);
}

CPersonData& CCmdActionWorldTest::RulerOf(int nForce) const
{
    return *Root().FindPerson(kRulerIdBase + nForce);
}

CDistrictData& CCmdActionWorldTest::DistrictOf(int nForce) const
{
    return *Root().GetDistrict(nForce);
}

CCityData& CCmdActionWorldTest::CityAt(int nCity) const
{
    return *Root().GetCity(nCity);
}

std::vector<CCmdAction*> CCmdActionWorldTest::Actions() const
{
    std::vector<CCmdAction*> actions;
    for (const auto& entry : Root().GetOrderRegistry()->GetIdMap()) actions.push_back(entry.second);
    return actions;
}

CCmdAction* CCmdActionWorldTest::OnlyAction(int nKind) const
{
    CCmdAction* pFound = nullptr;
    for (CCmdAction* const pAction : Actions()) {
        if (pAction->GetKind() != nKind || pAction->GetFinishedFlag() != 0) continue;
        if (pFound) return nullptr;
        pFound = pAction;
    }
    return pFound;
}

void CCmdActionWorldTest::RunDay() const
{
    Root().GetOrderRegistry()->RunDailyStep();
}

void CCmdActionWorldTest::Strategist(int nAbility)
{
    CPersonData& strategist = m_world.Officer(20, 20, kOwnForce, kHomeCity);
    strategist.SetAbility(2, nAbility);
    Own().SetStrategist(20);
}

} // namespace worldbuild
