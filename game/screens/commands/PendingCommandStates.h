#pragma once
// pending: the strategy command screens and the hex information screens
// of the player's turn. Each real screen lets the player give its command
// (campaign, government, posts, districts, search, employment, items,
// rewards, banishment, learning, strategy, diplomacy, proposals)
// or shows what stands on a clicked hex. Until the screens exist each state
// is requested by its class name with its parameter exactly as the real
// one will be, keeps what the parameter says, and ends at its first turn
// (CPendingScreenState). A screen that needs a record and is given null
// refuses to enter (and releases a waiting caller as it refuses).

#include "game/screens/commands/CommandStateParams.h"
#include "game/services/states/PendingScreenState.h"

#include <vector>

class CForceData;

// The advice screen "CStrategyAdviceState" is the main game state's
// (game/app/states/AdviceState.h): it answers the campaign's milestones.
// The proposal adoption screen (no parameter).
class CProposalAdoptState final : public CPendingScreenState {};

// A screen requested with one record (the player's force, or the player's
// main district). bNullAllowed: the screen also opens without one.
template <class Record, bool bNullAllowed>
class CPendingRecordCommandState : public CPendingScreenState {
public:
    explicit CPendingRecordCommandState(Record* pRecord)
        : CPendingScreenState(bNullAllowed || pRecord != nullptr), m_pRecord(pRecord)
    {
    }

    Record* GetRecord() const { return m_pRecord; }

private:
    Record* m_pRecord = nullptr;
};

// The player's force.
class CStrategyCampaignState final : public CPendingRecordCommandState<CForceData, false> {
    using CPendingRecordCommandState::CPendingRecordCommandState;
};
class CStrategyCampaignAllRetreatState final : public CPendingRecordCommandState<CForceData, false> {
    using CPendingRecordCommandState::CPendingRecordCommandState;
};
class CStrategyGovernmentState final : public CPendingRecordCommandState<CForceData, false> {
    using CPendingRecordCommandState::CPendingRecordCommandState;
};
class CStrategyPostState final : public CPendingRecordCommandState<CForceData, true> {
    using CPendingRecordCommandState::CPendingRecordCommandState;
};
class CStrategyNewDistrictState final : public CPendingRecordCommandState<CForceData, false> {
    using CPendingRecordCommandState::CPendingRecordCommandState;
};
class CStrategyEditDistrictState final : public CPendingRecordCommandState<CForceData, false> {
    using CPendingRecordCommandState::CPendingRecordCommandState;
};
class CStrategyLearnState final : public CPendingRecordCommandState<CForceData, true> {
    using CPendingRecordCommandState::CPendingRecordCommandState;
};

// The player's main district.
class CStrategySearchState final : public CPendingRecordCommandState<CDistrictData, false> {
    using CPendingRecordCommandState::CPendingRecordCommandState;
};
class CStrategyEmployState final : public CPendingRecordCommandState<CDistrictData, false> {
    using CPendingRecordCommandState::CPendingRecordCommandState;
};
class CStrategyItemState final : public CPendingRecordCommandState<CDistrictData, false> {
    using CPendingRecordCommandState::CPendingRecordCommandState;
};
class CStrategyRewardState final : public CPendingRecordCommandState<CDistrictData, false> {
    using CPendingRecordCommandState::CPendingRecordCommandState;
};
class CStrategyBanishState final : public CPendingRecordCommandState<CDistrictData, false> {
    using CPendingRecordCommandState::CPendingRecordCommandState;
};

// The strategic (kinds 10 to 14) and diplomacy (kinds 4 to 9) command
// screens of the player's main district.
template <std::int32_t nFirstKind, std::int32_t nLastKind>
class CPendingKindCommandState : public CPendingScreenState {
public:
    explicit CPendingKindCommandState(const StrategyCommandParam& param)
        : CPendingScreenState(param.district != nullptr && param.kind >= nFirstKind && param.kind <= nLastKind),
          m_param(param)
    {
    }

    std::int32_t GetKind() const { return m_param.kind; }
    CDistrictData* GetDistrict() const { return m_param.district; }

private:
    StrategyCommandParam m_param;
};
class CStrategyStrategicState final : public CPendingKindCommandState<10, 14> {
    using CPendingKindCommandState::CPendingKindCommandState;
};
class CStrategyDiplomacyState final : public CPendingKindCommandState<4, 9> {
    using CPendingKindCommandState::CPendingKindCommandState;
};

// The information of an area's centre hex, or of another force's city or
// gate: what stands there, the screen position and the player's-turn flag.
template <class Target>
class CPendingHexState : public CPendingScreenState {
public:
    explicit CPendingHexState(const HexSelectionParam<Target*>& param)
        : CPendingScreenState(param.target != nullptr), m_param(param)
    {
    }

    Target* GetTarget() const { return m_param.target; }
    HexScreenPosition GetPosition() const { return m_param.position; }
    std::int32_t GetPlayerTurn() const { return m_param.playerTurn; }

private:
    HexSelectionParam<Target*> m_param;
};
class CStrategyAreaHexState final : public CPendingHexState<CHexData> {
    using CPendingHexState::CPendingHexState;
};
class CStrategyEnemyCityHexState final : public CPendingHexState<CCityData> {
    using CPendingHexState::CPendingHexState;
};
class CStrategyEnemyGateHexState final : public CPendingHexState<CGateData> {
    using CPendingHexState::CPendingHexState;
};

// The army units on a clicked hex and those linked with them: the state
// keeps its own copy of the list.
class CStrategyEnemyArmyUnitHexState final : public CPendingScreenState {
public:
    explicit CStrategyEnemyArmyUnitHexState(const EnemyArmyUnitHexParam& param);

    const std::vector<CArmyUnitData*>& GetUnits() const { return m_units; }
    HexScreenPosition GetPosition() const { return m_position; }
    std::int32_t GetPlayerTurn() const { return m_nPlayerTurn; }

private:
    std::vector<CArmyUnitData*> m_units;
    HexScreenPosition m_position;
    std::int32_t m_nPlayerTurn = 0;
};

// The player's own city or gate.
template <class Foothold>
class CPendingOwnFootholdHexState : public CPendingScreenState {
public:
    explicit CPendingOwnFootholdHexState(const OwnFootholdHexParam<Foothold>& param)
        : CPendingScreenState(param.foothold != nullptr), m_param(param)
    {
    }

    Foothold* GetFoothold() const { return m_param.foothold; }
    HexScreenPosition GetPosition() const { return m_param.position; }

private:
    OwnFootholdHexParam<Foothold> m_param;
};
class CStrategyUserCityHexState final : public CPendingOwnFootholdHexState<CCityData> {
    using CPendingOwnFootholdHexState::CPendingOwnFootholdHexState;
};
class CStrategyUserGateHexState final : public CPendingOwnFootholdHexState<CGateData> {
    using CPendingOwnFootholdHexState::CPendingOwnFootholdHexState;
};
