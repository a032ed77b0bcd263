#pragma once
// The small world of the proposal tests: the player's force 3 with its
// main district (5 commands left), city 1 whose hex lies in its area 11 and
// its area 12 further off, and force 5 with city 2 in its area 21.
// Officers are added by the tests; the recorders of the rules' hooks keep
// every dialog, message and event picture.

#include "game/data/archive/WorldData.h"
#include "game/data/records/DistrictData.h"
#include "game/data/records/FootholdData.h"
#include "game/data/records/ForceData.h"
#include "game/data/records/LogData.h"
#include "game/data/records/MapData.h"
#include "game/data/records/PersonData.h"
#include "game/data/records/ProposalData.h"
#include "game/data/world/GorvData.h"
#include "game/rules/proposals/ProposalHandlers.h"
#include "game/rules/proposals/ProposalSupport.h"
#include "game/services/random/Random.h"
#include "tests/support/RuleRecorders.h"
#include "tests/support/WorldBuilderTest.h"

#include <gtest/gtest.h>

namespace proposaltest {

using worldbuild::HexIdAt;

inline constexpr int kPlayer = 3;
inline constexpr int kOther = 5;
inline constexpr int kCity = 1;
inline constexpr int kOtherCity = 2;
inline constexpr int kArea = 11;
inline constexpr int kFarArea = 12;
inline constexpr int kOtherCityArea = 21;
inline const int kCityHex = HexIdAt(50, 50);
inline const int kAreaHex = HexIdAt(54, 50);
inline const int kFarAreaHex = HexIdAt(58, 50);
inline const int kOtherCityHex = HexIdAt(70, 50);
inline constexpr int kRuler = worldbuild::kRulerIdBase + kPlayer;

class CProposalWorldTest : public worldbuild::CWorldBuilderTest {
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(CWorldBuilderTest::SetUp());
        m_world.Force(kPlayer);
        m_world.Force(kOther);
        m_world.SetPlayerForce(kPlayer);
        Root().GetDistrict(kPlayer)->SetPoints(5);
        CPersonData& ruler = *Root().FindPerson(kRuler);
        ruler.SetHomeFoothold(worldbuild::kHomeCity, kCity);
        ruler.SetLocation(worldbuild::kHomeCity, kCity);
        CPersonData& otherRuler = *Root().FindPerson(worldbuild::kRulerIdBase + kOther);
        otherRuler.SetHomeFoothold(worldbuild::kHomeCity, kOtherCity);
        otherRuler.SetLocation(worldbuild::kHomeCity, kOtherCity);
        m_pCity = &m_world.City(kCity, kPlayer, kCityHex);
        m_pCity->SetGold(10000);
        m_pCity->SetSoldiers(1000);
        m_pOtherCity = &m_world.City(kOtherCity, kOther, kOtherCityHex);
        Hex(kCityHex).SetForceId(kPlayer);
        Hex(kOtherCityHex).SetForceId(kOther);
        // A foothold's city is the city of the area its hex lies in.
        m_world.Area(kOtherCityArea, kOtherCity, kOtherCityHex);
        for (const auto& [nArea, nHex] : {std::pair{kArea, kAreaHex}, std::pair{kFarArea, kFarAreaHex}}) {
            CAreaData& area = m_world.Area(nArea, kCity, nHex);
            Hex(nHex).SetForceId(kPlayer);
            area.SetPopulation(40000);
            area.SetPublicOrder(50);
            area.SetControlValue(100);
            area.SetControlMax(100);
        }
        Hex(kCityHex).SetAreaId(kArea);
        ClearForcedRandomResults();
    }
    void TearDown() override
    {
        ClearForcedRandomResults();
        CWorldBuilderTest::TearDown();
    }

    // An officer of the player's main district at home in city 1, with all
    // five abilities at nAbility.
    CPersonData& Officer(int nRecord, int nPersonId, int nAbility = 50)
    {
        CPersonData& person = m_world.Officer(nRecord, nPersonId, kPlayer, kCity);
        for (int n = 0; n < 5; ++n) person.SetAbility(n, nAbility);
        return person;
    }
    // The officer made the domestic officer of the area, working on value
    // nMode at investment level nInvestment.
    CPersonData& Governor(int nRecord, int nPersonId, int nArea, int nMode = 1, int nInvestment = 0)
    {
        CPersonData& person = Officer(nRecord, nPersonId);
        CAreaData& area = *Root().GetArea(nArea);
        area.SetPerson(nPersonId);
        area.SetAssignment(nMode, nInvestment);
        return person;
    }
    CAreaData& Area(int nArea) const { return *Root().GetArea(nArea); }
    CProposalData& Record(int nId) const { return *Root().GetProposal(nId); }
    // A record made pending by hand: kind, proposer and the target
    // parameter.
    CProposalData& Pending(int nId, int nKind, int nProposer, int nTarget)
    {
        CProposalData& record = Record(nId);
        record.SetKind(nKind);
        record.SetState(CProposalData::kStateOpen);
        record.SetProposer(nProposer);
        record.SetParameter(3, nTarget);
        return record;
    }
    // The game-log lines written since nStart (the ring position before).
    int LogPosition() const { return m_world.World().GetLogRingPosition(); }
    const CLogData& LastLog() const { return *Root().GetLog(LogPosition()); }

    CCityData* m_pCity = nullptr;
    CCityData* m_pOtherCity = nullptr;
    worldbuild::CRecordingRuleDialogs m_dialogs;
    worldbuild::CRecordingRulePresentation m_presentation;
};

// The original proposals made by one officer, person 110 of the player's
// main district (abilities 80), proposing and carrying out into record 1
// unless another is named.
class COriginalProposalTest : public CProposalWorldTest {
protected:
    static constexpr int kProposer = 110;
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(CProposalWorldTest::SetUp());
        Officer(20, kProposer, 80);
    }
    const CProposalHandler& Handler(int nKind) const { return GetProposalHandler(nKind); }
    CPersonData& Proposer() const { return *Root().FindPerson(kProposer); }
    bool TryPropose(int nKind, int nRecord = 1)
    {
        return Handler(nKind).TryPropose(Record(nRecord), Proposer(), Handler(nKind).GetCost());
    }
    void Execute(int nKind, int nRecord = 1) { Handler(nKind).Execute(Record(nRecord), &Proposer(), nullptr); }
    int Param(int n, int nRecord = 1) const { return static_cast<int>(Record(nRecord).GetParameter(n)); }
    const worldbuild::SShownMessage& LastShown() const { return m_dialogs.Messages().back(); }
};

} // namespace proposaltest
