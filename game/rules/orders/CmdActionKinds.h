#pragma once
// The sixteen kinds of command action: their classes, their own stored
// fields (appended after their base's state record) and the return fill.
// What each kind does on its daily step and at its end: CmdActionSteps.cpp
// (move persons, return, disappear, employ and the staying step they
// share), CmdActionSearch.cpp and CmdActionMissions.cpp (diplomacy and
// strategy).
//
// The daily step runs at hours 8 and 22. A staying kind acts at hour 8
// only: it checks that it may go on (CheckContinue mode 0), waits while more
// than one day remains, checks again (mode 1) and carries out its arrival
// effect. A move-persons action checks at hour 8 and arrives at hour 22; a
// return action checks and arrives at hour 22 only. CheckContinue answers
// non-zero when the action must stop; it has then shown its notice (when
// asked to) and aborted, which sends the members home.

#include "engine/platform/memory/PtrList.h"
#include "game/data/records/CmdAction.h"

#include <cstdint>

class ArchiveStream;
class CAreaData;
class CForceData;
class CPersonData;

// A kind with a fixed code.
template <class TBase, int nKind> class CCmdActionKindT : public TBase {
public:
    static constexpr int kKind = nKind;
    int GetKind() const override { return nKind; }
    bool IsKind(int nAsked) const override { return nAsked == 0 || nAsked == nKind; }
};

// Kind 1: officers move to another foothold of their force. Its word is not
// saved and stays 0.
class CCmdActionMovePerson final : public CCmdActionKindT<CCmdActionMove, 1> {
public:
    int Execute() override;
    // Stops (no notice) without members or target, when the target foothold
    // is not valid, has no force or another force than the leader's, or is
    // threatened, and when the abort flag is set.
    std::int32_t CheckContinue(int nMode, int nNotice) override;

private:
    [[maybe_unused]] std::int32_t m_nUnsavedWord = 0;
};

// Kind 2: an officer travels to a person and tries to recruit him.
class CCmdActionEmploy final : public CCmdActionKindT<CCmdActionStay, 2> {
public:
    int Execute() override;
    std::int32_t CheckContinue(int nMode, int nNotice) override;
    // The stay state, then u8 target force id and u8 home force id.
    bool SerializeState(ArchiveStream& stream) override;
    int GetTargetForceId() const { return m_nTargetForceId; }
    void SetTargetForceId(int nForceId) { m_nTargetForceId = static_cast<std::uint8_t>(nForceId); }
    int GetHomeForceId() const { return m_nHomeForceId; }
    void SetHomeForceId(int nForceId) { m_nHomeForceId = static_cast<std::uint8_t>(nForceId); }

private:
    void Arrive();
    void NotifyTargetLost(const CPersonData& leader, const CPersonData* pTarget) const;
    void NotifyExecutorLost(const CPersonData* pLeader, const CPersonData* pTarget) const;

    std::uint8_t m_nTargetForceId = 0;
    std::uint8_t m_nHomeForceId = 0;
};

// Kind 3: an officer searches an area (its single target is the area's hex).
class CCmdActionSearch final : public CCmdActionKindT<CCmdActionStay, 3> {
public:
    int Execute() override;
    std::int32_t CheckContinue(int nMode, int nNotice) override;
    // The searched area: the area of the target hex (area 0 without one).
    CAreaData* GetSearchedArea() const;
    // The stay state, then u8 home force id.
    bool SerializeState(ArchiveStream& stream) override;
    int GetHomeForceId() const { return m_nHomeForceId; }
    void SetHomeForceId(int nForceId) { m_nHomeForceId = static_cast<std::uint8_t>(nForceId); }

private:
    void Arrive();
    int FindPerson(CPersonData& leader, CAreaData& area);
    bool FindTreasure(CPersonData& leader, CAreaData& area);
    bool FindMoney(CPersonData& leader, CAreaData& area);
    bool FindSpecialPerson(CPersonData& leader, CAreaData& area);

    std::uint8_t m_nHomeForceId = 0;
};

// The kinds whose code is stored with them: an envoy or an agent sent to
// another force, with the target force and the home force at issue time.
class CCmdActionForceMission : public CCmdActionStay {
public:
    explicit CCmdActionForceMission(int nKind) : m_nKind(nKind) {}
    int GetKind() const override { return m_nKind; }
    bool IsKind(int nAsked) const override { return nAsked == 0 || nAsked == m_nKind; }
    // The stay state, then u8 target force id, u8 home force id and i32
    // kind code (a record that names another kind than the one it was
    // built for is damaged).
    bool SerializeState(ArchiveStream& stream) override;

    int GetTargetForceId() const { return m_nTargetForceId; }
    void SetTargetForceId(int nForceId) { m_nTargetForceId = static_cast<std::uint8_t>(nForceId); }
    int GetHomeForceId() const { return m_nHomeForceId; }
    void SetHomeForceId(int nForceId) { m_nHomeForceId = static_cast<std::uint8_t>(nForceId); }

private:
    std::int32_t m_nKind;
    std::uint8_t m_nTargetForceId = 0;
    std::uint8_t m_nHomeForceId = 0;
};

// Kinds 4..9: an envoy carries a proposal (and a gift) to another force.
class CCmdActionDiplomacy final : public CCmdActionForceMission {
public:
    using CCmdActionForceMission::CCmdActionForceMission;
    int Execute() override;
    // Also the diplomacy screens' test of a mission, with notices off.
    std::int32_t CheckContinue(int nMode, int nNotice) override;
    // Gives the gifts back, then sends the members home.
    void Abort() override;
    // The prisoners offered (kind 8): the person targets, in order; the
    // count.
    int GetPrisoners(qlib::ptr_list<CPersonData*>& list) const;
    // The mission's state, then u16 gift item id, i32 gift gold, i32 gift
    // food, u8 extra byte.
    bool SerializeState(ArchiveStream& stream) override;

    int GetGiftItemId() const { return m_nGiftItemId; }
    void SetGiftItemId(int nItemId) { m_nGiftItemId = static_cast<std::uint16_t>(nItemId); }
    std::int32_t GetGiftGold() const { return m_nGiftGold; }
    void SetGiftGold(std::int32_t nGold) { m_nGiftGold = nGold; }
    std::int32_t GetGiftFood() const { return m_nGiftFood; }
    void SetGiftFood(std::int32_t nFood) { m_nGiftFood = nFood; }
    int GetExtraByte() const { return m_nExtra; }
    void SetExtraByte(int nValue) { m_nExtra = static_cast<std::uint8_t>(nValue); }

private:
    void Arrive();
    void NotifyFailure() const;
    // Kind 8 keeps only the prisoners still held by the target force.
    void SweepPrisoners(const CForceData& target);

    std::uint16_t m_nGiftItemId = 0;
    std::int32_t m_nGiftGold = 0;
    std::int32_t m_nGiftFood = 0;
    std::uint8_t m_nExtra = 0;
};

// Kinds 10..14: an agent carries out a strategy against another force.
class CCmdActionStrategic final : public CCmdActionForceMission {
public:
    using CCmdActionForceMission::CCmdActionForceMission;
    int Execute() override;
    std::int32_t CheckContinue(int nMode, int nNotice) override;

private:
    void Arrive();
    // Whether the kind's target has failed (the strategy-failed cases).
    bool HasTargetFailed(int nMode, const CForceData& ownForce) const;
    void NotifyFailure() const;
};

// The step every staying kind shares (see the top of this file): the
// arrival effect runs at hour 8 of the first day with at most one day left.
template <class TArrive> int RunStayingStep(CCmdAction& action, int nHour, TArrive&& arrive)
{
    if (nHour != 8) return CCmdAction::kExecuteGoOn;
    action.SetStartedFlag(1);
    if (action.CheckContinue(0, 1) != 0) return CCmdAction::kExecuteEnd;
    if (action.GetRemaining() > 1) return CCmdAction::kExecuteGoOn;
    if (action.CheckContinue(1, 1) != 0) return CCmdAction::kExecuteEnd;
    arrive();
    return CCmdAction::kExecuteEnd;
}

// Kind 16: a person leaves the map for a number of days.
class CCmdActionDisappear final : public CCmdActionKindT<CCmdActionStay, 16> {
public:
    int Execute() override;
    // Stops (no notice) without members, when the leader is out of play
    // (status 9) and when the abort flag is set.
    std::int32_t CheckContinue(int nMode, int nNotice) override;
    // The stay state, then u16 return location.
    bool SerializeState(ArchiveStream& stream) override;
    int GetReturnLocation() const { return m_nReturnLocation; }
    void SetReturnLocation(int nLocation) { m_nReturnLocation = static_cast<std::uint16_t>(nLocation); }

private:
    std::uint16_t m_nReturnLocation = 0;
};

// Kind 15: the action that brings persons home. Its two saved words are
// read by no rule; they are kept for the stored form. The third is not
// saved.
class CCmdActionReturn final : public CCmdActionKindT<CCmdActionMove, CCmdAction::kReturnKind> {
public:
    // The move state, then the two i32 saved words.
    bool SerializeState(ArchiveStream& stream) override;
    int Execute() override;
    // Stops (no notice) without members or target, or when the leader is
    // no longer serving; a leader whose home changed on the way is sent to
    // the new home instead. The abort flag is not read.
    std::int32_t CheckContinue(int nMode, int nNotice) override;
    // Fills the action from the persons going home: district and foothold
    // from the first person's home foothold, start hex from where he
    // stands; every person becomes a member (person flag bit 0 set) and is
    // placed in the area of his hex; the home foothold is the target, and
    // the route to it is stored. Nothing for an empty list.
    void SetUp(const qlib::ptr_list<CPersonData*>& persons);

    std::int32_t GetSavedWord(int n) const { return n == 0 ? m_nSavedWord0 : m_nSavedWord1; }
    void SetSavedWord(int n, std::int32_t nValue) { (n == 0 ? m_nSavedWord0 : m_nSavedWord1) = nValue; }

private:
    std::int32_t m_nSavedWord0 = 0;
    std::int32_t m_nSavedWord1 = 0;
    [[maybe_unused]] std::int32_t m_nUnsavedWord = 0;
};
