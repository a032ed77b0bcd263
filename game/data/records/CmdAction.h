#pragma once
// A command action: an order in progress, a group of persons sent from a
// foothold to do something over a number of days. Actions are the only
// records outside the pools: one is made when an order is issued, handed to
// the world's command action registry, saved and loaded with the world, and
// deleted by the registry when it has ended.
//
// Three classes are built here: the base, actions that travel a route to a
// target (CCmdActionMove) and actions that travel to a place and stay there
// (CCmdActionStay). The kinds (game/rules/orders/CmdActionKinds.h) derive
// from the last two; a kind's own
// stored fields follow the state of its base in SerializeState.

#include "engine/platform/memory/PtrList.h"
#include "engine/platform/memory/ValueList.h"
#include "game/data/archive/GameDate.h"
#include "game/data/archive/UnionData.h"
#include "game/data/records/RecordBase.h"

#include <cstdint>

class CDistrictData;
class CFootholdData;
class CForceData;
class CHexData;

// A command action kind code: 1..16 (0 asks IsKind for any action).
using CmdActionKind = std::int32_t;

class CCmdAction : public IGameDataPt {
public:
    // What Execute answers; RunDay acts on the first two.
    static constexpr int kExecuteEnd = 0;   // the action ends now: Finish
    static constexpr int kExecuteGoOn = 1;  // it goes on: stepped flag := 1
    static constexpr int kExecuteIdle = -1; // anything else changes nothing
    // The id of an action the registry has not taken.
    static constexpr std::int32_t kNoId = -1;
    // The kind of the action that brings members home.
    static constexpr int kReturnKind = 15;
    // Kind codes 1..16; 0 is asked of IsKind for "any action".
    static constexpr int kFirstKind = 1;
    static constexpr int kLastKind = 16;
    // A loaded member list longer than every person of the pool is damage.
    static constexpr std::int32_t kMaxStoredMembers = 1451;
    // No kind names more than a force and a handful of prisoners.
    static constexpr std::int32_t kMaxStoredTargets = 64;

    CCmdAction();
    ~CCmdAction() override = default;
    CCmdAction(const CCmdAction&) = delete;
    CCmdAction& operator=(const CCmdAction&) = delete;

    DataTypeCode GetDataType() const override { return DataTypeCode::CmdAction; }
    // An action counts while the registry has given it an id.
    bool IsValid() const override { return m_nId != kNoId; }
    void Clear() override {}
    // The state record: see the .cpp for the layout. False when the stream
    // counts an error, which a damaged record read back also counts.
    bool SerializeState(ArchiveStream& stream) override;
    // Stores nothing.
    bool SerializeFixed(ArchiveStream& stream) override;
    void AfterLoad() override {}

    // True for code 0 in the move and stay actions, and for 0 or the
    // action's own kind in the kinds; the base answers false.
    virtual bool IsKind(int nKind) const;
    // The action's phase; 0 in every kind.
    virtual int GetPhase() const { return 0; }
    bool IsPhase0() const { return GetPhase() == 0; }
    bool IsPhase1() const { return GetPhase() == 1; }
    bool IsPhase2() const { return GetPhase() == 2; }
    bool IsPhase3() const { return GetPhase() == 3; }
    // Gives back what the kind must and sends the members home.
    virtual void Abort() { SendMembersHome(); }
    // 1 move persons, 2 employ, 3 search, 4..9 diplomacy, 10..14 strategy,
    // 15 return, 16 disappear; 0 for the three classes built here.
    virtual int GetKind() const { return 0; }
    // The kind's step, run twice a game day (kExecuteEnd, kExecuteGoOn or
    // another value); an action without a kind does nothing.
    virtual int Execute() { return kExecuteIdle; }
    // Whole days from setting out to the end, and since setting out.
    virtual int GetDuration() const { return 0; }
    virtual int GetElapsed() const { return 0; }
    // True when the action must stop (the kind has then shown its notice
    // and aborted); the classes here answer the abort flag.
    virtual std::int32_t CheckContinue(int nMode, int nNotice);
    // Where the action goes: the hex of the first target (null without
    // one); for a stay action the stay hex.
    virtual CHexData* GetTargetHex() const;
    // Where the members are now on the map. An action of no route keeps
    // them on its start hex.
    virtual CHexData* GetCurrentHex() const;
    // The members still in service (status 1..4) go home with a new return
    // action, registered, which carries the player order flag over (as 0 or
    // 1). The new action; null when no member serves or the registry is
    // full.
    virtual CCmdAction* SendMembersHome();
    // The target list. A move action restarts its start date at the
    // current date when the first target arrives, when one is put first and
    // when the first is removed.
    virtual void AddTarget(const CUnionData& target);
    virtual void InsertTargetFront(const CUnionData& target);
    virtual void RemoveFirstTarget();
    // Once: sets the finished flag and hands the action to the registry's
    // retired list; a second call does nothing.
    virtual void Finish();
    // The start hex record (hex 0 when it is none, 48400).
    virtual CHexData* GetStartHex() const;
    // Start hex := id clamped to 0..48399.
    virtual void SetStartHex(int nHexId);
    virtual std::int32_t GetSuccessRate() const { return m_nSuccessRate; }
    virtual void SetSuccessRate(std::int32_t nRate) { m_nSuccessRate = nRate; }
    // Hexes on the action's route; 0 for actions without one.
    virtual int GetRouteLength() const { return 0; }

    // One daily step: Execute; kExecuteEnd finishes the action, kExecuteGoOn
    // sets the stepped flag. The result of Execute.
    int RunDay();

    void AddMember(int nPersonId) { m_members.Append(nPersonId); }
    // Removes every occurrence of a person id 1..6000; other ids are ignored.
    void RemoveMember(int nPersonId);
    bool HasMember(int nPersonId) const;
    const qlib::list<int>& GetMembers() const { return m_members; }

    int GetDistrictId() const { return m_nDistrictId; }
    void SetDistrictId(int nDistrictId);
    // District of the action (above 51: district 0).
    CDistrictData* GetDistrict() const;
    int GetFootholdId() const { return m_nHomeFootholdId; }
    void SetFootholdId(int nFootholdId);
    // The home foothold the members set out from.
    CFootholdData* GetFoothold() const;
    // Force 0 when the action's district is not valid; else the force of
    // the district's force id (above 51: force 0).
    CForceData* GetForce() const;
    // The player's force is valid and is the action's force.
    bool IsOfPlayerForce() const;

    // The first target, null when there is none.
    const CUnionData* GetFirstTarget() const;
    // The record the first target names; null when there is none.
    IGameData* GetTarget() const;
    void GetTargetsBegin(qlib::list<CUnionData>::iterator& iterator) const { iterator = m_targets.begin(); }
    const qlib::list<CUnionData>& GetTargets() const { return m_targets; }

    // GetDuration - GetElapsed, at least 0.
    int GetRemaining() const;

    int GetStartHexId() const { return m_nStartHexId; }
    std::int32_t GetId() const { return m_nId; }
    void SetId(std::int32_t nId) { m_nId = nId; }
    std::int32_t GetStartedFlag() const { return m_nStarted; }
    void SetStartedFlag(std::int32_t nFlag) { m_nStarted = nFlag; }
    std::int32_t GetSteppedFlag() const { return m_nStepped; }
    void SetSteppedFlag(std::int32_t nFlag) { m_nStepped = nFlag; }
    std::int32_t GetAbortFlag() const { return m_nAbort; }
    void SetAbortFlag(std::int32_t nFlag) { m_nAbort = nFlag; }
    std::int32_t GetPlayerFlag() const { return m_nPlayerOrder; }
    void SetPlayerFlag(std::int32_t nFlag) { m_nPlayerOrder = nFlag; }
    std::int32_t GetFinishedFlag() const { return m_nFinished; }

protected:
    qlib::list<CUnionData>& Targets() { return m_targets; }
    // Puts a copy first / drops the first, whatever the class.
    void PutTargetFirst(const CUnionData& target);
    void DropFirstTarget();

private:
    qlib::list<int> m_members;
    std::uint8_t m_nDistrictId = 0;
    std::uint16_t m_nHomeFootholdId = 0;
    qlib::list<CUnionData> m_targets;
    std::int32_t m_nStarted = 0;
    std::int32_t m_nStepped = 0;
    std::int32_t m_nAbort = 0;
    std::uint16_t m_nStartHexId = 48400;
    std::int32_t m_nPlayerOrder = 0;
    std::int32_t m_nFinished = 0;
    std::int32_t m_nId = kNoId;
    std::int32_t m_nSuccessRate = 0;
};

// An action whose members travel a route of hexes to the first target.
class CCmdActionMove : public CCmdAction {
public:
    CCmdActionMove();

    bool SerializeState(ArchiveStream& stream) override;
    bool IsKind(int nKind) const override { return nKind == 0; }
    // The travel time from the start hex to the target's along the route
    // (ids above 48399 read as hex 0), for no person; at least one day.
    int GetDuration() const override;
    // Days since the start date, at least 0.
    int GetElapsed() const override;
    // Null with an empty route; otherwise the route hex the elapsed share of
    // the duration has reached, or the target's hex once it lies beyond.
    CHexData* GetCurrentHex() const override;
    void AddTarget(const CUnionData& target) override;
    void InsertTargetFront(const CUnionData& target) override;
    void RemoveFirstTarget() override;
    int GetRouteLength() const override { return static_cast<int>(m_route.Size()); }
    // Empties the route, then appends the pool position of every hex.
    virtual void SetRoute(const qlib::ptr_list<CHexData*>& hexes);

    const GameDate& GetStartDate() const { return m_startDate; }
    void SetStartDate(const GameDate& date) { m_startDate = date; }
    const qlib::list<int>& GetRoute() const { return m_route; }

private:
    GameDate m_startDate{};
    qlib::list<int> m_route;
};

// An action whose members travel to a place (the stay hex), act there and
// end on the end date.
class CCmdActionStay : public CCmdAction {
public:
    CCmdActionStay();

    bool SerializeState(ArchiveStream& stream) override;
    bool IsKind(int nKind) const override { return nKind == 0; }
    // Days from the start date to the end date.
    int GetDuration() const override;
    // Days since the start date; negative before it.
    int GetElapsed() const override;
    // The stay hex (above 48399: hex 0).
    CHexData* GetTargetHex() const override;
    // The start hex when it is the stay hex; otherwise the hex of the
    // route between them that the elapsed share of the duration has reached
    // (the stay hex once beyond, or with no duration).
    CHexData* GetCurrentHex() const override;

    int GetStayHexId() const { return m_nStayHexId; }
    // Stay hex id := id clamped to 0..48399.
    void SetStayHex(int nHexId);
    const GameDate& GetStartDate() const { return m_startDate; }
    void SetStartDate(const GameDate& date) { m_startDate = date; }
    const GameDate& GetEndDate() const { return m_endDate; }
    void SetEndDate(const GameDate& date) { m_endDate = date; }

private:
    GameDate m_startDate{};
    GameDate m_endDate{};
    std::uint16_t m_nStayHexId = 48400;
};

// The world state exists, the player's main district is valid and it is the
// action's district (above 51: district 0).
bool IsActionOfPlayerMainDistrict(const CCmdAction& action);

// Position reached on a route of nRouteLength hexes after nElapsed of
// nDuration days: elapsed x length / duration, from 0 (an elapsed time
// before the start counts as the start). nRouteLength or more when the end
// is reached, which a duration of 0 or less means at once.
int GetRoutePosition(int nElapsed, int nRouteLength, int nDuration);
