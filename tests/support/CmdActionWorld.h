#pragma once
// The world of the command action tests: force 3 (the player's unless a
// test says otherwise) with its home city 1 and a second city 3, force 5
// with city 2 further east, each city on an area of its own whose hexes the
// city's force owns, and an officer of force 3 at home in city 1. The
// clock stands at hour 8 of 201-5-10; the districts have 10 command points.
//
//   columns 0..14 rows 0..29: force 3 (city 1 at 10,10 in area 1; city 3
//   at 10,20 in area 3); columns 15..29: force 5 (city 2 at 20,10 in
//   area 2).

#include "tests/support/RuleRecorders.h"
#include "tests/support/WorldBuilderTest.h"

#include <vector>

class CCmdAction;
class CCityData;
class CDistrictData;
class CForceData;
class CPersonData;

namespace worldbuild {

class CCmdActionWorldTest : public CWorldBuilderTest {
protected:
    static constexpr int kOwnForce = 3;
    static constexpr int kOtherForce = 5;
    static constexpr int kHomeCity = 1;
    static constexpr int kOtherCity = 2;
    static constexpr int kSecondCity = 3;
    static constexpr int kOfficerId = 10;
    static constexpr int kHomeHex = HexIdAt(10, 10);
    static constexpr int kOtherHex = HexIdAt(20, 10);
    static constexpr int kSecondHex = HexIdAt(10, 20);
    static constexpr int kYear = 201;
    static constexpr int kMonth = 5;
    static constexpr int kDay = 10;

    void SetUp() override;
    void TearDown() override;

    CForceData& Own() const;
    CForceData& Other() const;
    CPersonData& Officer() const;
    CPersonData& RulerOf(int nForce) const;
    CDistrictData& DistrictOf(int nForce) const;
    CCityData& CityAt(int nCity) const;
    // Moves the clock to hour nHour of day nDay (of month kMonth).
    void At(int nDay, int nHour) { m_world.DateHour(kYear, kMonth, nDay, nHour); }
    // Every action the registry holds, in id order.
    std::vector<CCmdAction*> Actions() const;
    // The one action of a kind the registry holds, or null (none, or more
    // than one).
    CCmdAction* OnlyAction(int nKind) const;
    // One daily run of the registry at the clock's hour.
    void RunDay() const;
    // The strategist of force 3 with third ability nAbility (100 gives the
    // strategist rate 100, 99 gives 98).
    void Strategist(int nAbility);

    CRecordingRuleDialogs m_dialogs;
    CRecordingRulePresentation m_presentation;
};

} // namespace worldbuild
