#pragma once
// A command action: an order in progress, a group of persons sent from a
// foothold to do something over a number of days. Orders are the only
// records outside the pools: one is made when an order is issued, handed to
// the world's order book, saved and loaded with the world, and deleted when
// it has ended.
//
// Three classes are built here: the base, orders that travel a route to a
// target (CCmdActionMove) and orders that travel to a place and stay there
// (CCmdActionStay). The order kinds derive from the last two; a kind's own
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

class CCmdAction : public IGameDataPt {
public:
    // What a kind's daily Step answers; Advance acts on the first two.
    static constexpr int kStepEnded = 0;  // the order is over: it is handed back to the book
    static constexpr int kStepGoesOn = 1; // the order goes on: value B := 1
    static constexpr int kStepIdle = -1;  // anything else changes nothing
    // The action number of an order the book has not accepted.
    static constexpr std::int32_t kNoActionNumber = -1;
    // The kind of the order that brings members home.
    static constexpr int kReturnKind = 15;

    CCmdAction();
    ~CCmdAction() override = default;
    CCmdAction(const CCmdAction&) = delete;
    CCmdAction& operator=(const CCmdAction&) = delete;

    DataTypeCode GetDataType() const override { return DataTypeCode::CmdAction; }
    // An order counts while the order book has given it a number.
    bool IsValid() const override { return m_nActionNumber != kNoActionNumber; }
    void Clear() override {}
    // The same in every archive: see the .cpp for the layout.
    bool SerializeState(ArchiveStream& stream) override;
    // Stores nothing.
    bool SerializeFixed(ArchiveStream& stream) override;
    void AfterLoad() override {}

    // True for kind 0 in the move and stay orders, and for 0 or the order's
    // own kind in the kinds; the base answers false.
    virtual bool IsKind(int nKind) const;
    // The order's phase; 0 in every order.
    virtual int GetState() const { return 0; }
    bool IsInState(int nState) const { return GetState() == nState; }
    // Ends the order at once (End).
    virtual void Finish() { End(); }
    // 1 move persons, 2 employ, 3 search, 4..9 diplomacy, 10..14 strategy,
    // 15 return, 16 disappear; 0 for the three classes built here.
    virtual int GetKind() const { return 0; }
    // The kind's daily step (kStepEnded, kStepGoesOn or another value); an
    // order without a kind does nothing.
    virtual int Step() { return kStepIdle; }
    // Whole days from setting out to the end, and since setting out.
    virtual int GetDuration() const { return 0; }
    virtual int GetElapsed() const { return 0; }
    // Whether the order must stop; the classes here answer value C.
    virtual std::int32_t CheckContinue(int nMode, int nNotice);
    // Where the order goes: the hex of the first target (null without one);
    // for a stay order the stay hex.
    virtual CHexData* GetTargetHex() const;
    // Where the members are now on the map. An order of no route keeps them
    // on its own hex.
    virtual CHexData* GetCurrentHex() const;
    // Ends the order: the members still in service are sent home (see
    // SendMembersHome); the new return order or null.
    virtual CCmdAction* End();
    // The target list. A move order restarts its start date at the current
    // date when the first target arrives, when one is put first and when
    // the first is removed.
    virtual void AppendTarget(const CUnionData& target);
    virtual void PrependTarget(const CUnionData& target);
    virtual void RemoveFirstTarget();
    // Once: sets the registered flag and hands the order to the order book,
    // which moves it to its ended orders.
    virtual void Register();
    // The order's own hex (above 48399: hex 0).
    virtual CHexData* GetHex() const;
    // Hex id := id clamped to 0..48399.
    virtual void SetHex(int nHexId);
    virtual std::int32_t GetValue() const { return m_nOrderValue; }
    virtual void SetValue(std::int32_t nValue) { m_nOrderValue = nValue; }
    // Hexes on the order's route; 0 for orders without one.
    virtual int GetRouteLength() const { return 0; }

    // Runs the kind's step: kStepEnded registers the order as ended,
    // kStepGoesOn sets value B to 1. The step's result.
    int Advance();

    void AddMember(int nPersonId) { m_members.Append(nPersonId); }
    // Removes every occurrence of a person id 1..6000; other ids are ignored.
    void RemoveMember(int nPersonId);
    bool HasMember(int nPersonId) const;
    const qlib::list<int>& GetMembers() const { return m_members; }

    int GetDistrictId() const { return m_nDistrictId; }
    void SetDistrictId(int nDistrictId);
    // District of the order (above 51: district 0).
    CDistrictData* GetDistrict() const;
    int GetFootholdId() const { return m_nFootholdId; }
    void SetFootholdId(int nFootholdId);
    // Foothold the order starts from (by foothold id).
    CFootholdData* GetFoothold() const;
    // Force 0 when the order's district is not valid; else the force of the
    // district's force id (above 51: force 0).
    CForceData* GetForce() const;
    // The player's force is valid and is the order's force.
    bool IsOfPlayerForce() const;

    // The first target, null when there is none.
    const CUnionData* GetFirstTarget() const;
    // The record the first target names; null when there is none.
    IGameData* GetTarget() const;
    void GetTargetsBegin(qlib::list<CUnionData>::iterator& iterator) const { iterator = m_targets.begin(); }
    const qlib::list<CUnionData>& GetTargets() const { return m_targets; }

    // GetDuration - GetElapsed, at least 0.
    int GetRemaining() const;

    // The members whose persons still serve a force (status 1..4) go home
    // with a new return order, registered with the book, which carries the
    // player flag over (as 0 or 1). Null when the order has no such member
    // or the book refuses the new order.
    CCmdAction* SendMembersHome();

    int GetHexId() const { return m_nHexId; }
    std::int32_t GetActionNumber() const { return m_nActionNumber; }
    void SetActionNumber(std::int32_t nNumber) { m_nActionNumber = nNumber; }
    // Values named by letter until a rule shows what they mean: stored in
    // the record, read by no rule yet.
    std::int32_t GetValueA() const { return m_nValueA; }
    void SetValueA(std::int32_t nValue) { m_nValueA = nValue; }
    std::int32_t GetValueB() const { return m_nValueB; }
    void SetValueB(std::int32_t nValue) { m_nValueB = nValue; }
    std::int32_t GetValueC() const { return m_nValueC; }
    void SetValueC(std::int32_t nValue) { m_nValueC = nValue; }
    std::int32_t GetPlayerFlag() const { return m_nPlayerFlag; }
    void SetPlayerFlag(std::int32_t nFlag) { m_nPlayerFlag = nFlag; }
    std::int32_t GetRegisteredFlag() const { return m_nRegistered; }

protected:
    qlib::list<CUnionData>& Targets() { return m_targets; }
    // Puts a copy first / drops the first, whatever the class.
    void PutTargetFirst(const CUnionData& target);
    void DropFirstTarget();

private:
    qlib::list<int> m_members;
    std::uint8_t m_nDistrictId = 0;
    std::uint16_t m_nFootholdId = 0;
    qlib::list<CUnionData> m_targets;
    std::int32_t m_nValueA = 0;
    std::int32_t m_nValueB = 0;
    std::int32_t m_nValueC = 0;
    std::uint16_t m_nHexId = 48400;
    std::int32_t m_nPlayerFlag = 0;
    std::int32_t m_nRegistered = 0;
    std::int32_t m_nActionNumber = kNoActionNumber;
    std::int32_t m_nOrderValue = 0;
};

// An order whose members travel a route of hexes to the first target.
class CCmdActionMove : public CCmdAction {
public:
    CCmdActionMove();

    bool SerializeState(ArchiveStream& stream) override;
    bool IsKind(int nKind) const override { return nKind == 0; }
    // The travel time from the order's hex to the target's along the route
    // (ids above 48399 read as hex 0), for no person; at least one day.
    int GetDuration() const override;
    // Days since the start date, at least 0.
    int GetElapsed() const override;
    // Null with an empty route; otherwise the route hex the elapsed share of
    // the duration has reached, or the target's hex once it lies beyond.
    CHexData* GetCurrentHex() const override;
    void AppendTarget(const CUnionData& target) override;
    void PrependTarget(const CUnionData& target) override;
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

// An order whose members travel to a place (the stay hex), act there and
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
    // The order's hex when it is the stay hex; otherwise the hex of the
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
// order's district (above 51: district 0).
bool IsActionOfPlayerMainDistrict(const CCmdAction& action);

// Position reached on a route of nRouteLength hexes after nElapsed of
// nDuration days: elapsed x length / duration, from 0 (an elapsed time
// before the start counts as the start). nRouteLength or more when the end
// is reached, which a duration of 0 or less means at once.
int GetRoutePosition(int nElapsed, int nRouteLength, int nDuration);
