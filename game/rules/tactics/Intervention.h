#pragma once
// The player's intervention: during the progress phase the player may
// order one of his army units to use a chosen tactics against a chosen hex
// at once, instead of waiting for the automatic tactics of the daily
// battle. The command bar asks whether it is allowed (and why not, as a
// message id) and files the request; the progress state carries it out at
// its next two-hour slot (sub-step 5, Process) through the tactics manager,
// and waits while a destruction it caused is shown.
//
// The request is written and read on the game-state thread only; the
// manager's mutex exists with it but no operation here takes it.

#include <cstdint>
#include <mutex>

class CArmyUnitData;
class CHexData;
class CTacticsData;

// The refusals the command bar explains.
namespace intervention_refusal {
inline constexpr int kNoAttack = 24363;
inline constexpr int kOutOfReach = 24366;
inline constexpr int kWaiting = 24367;
inline constexpr int kRefusedByLeader = 24368;
} // namespace intervention_refusal

class CInterveneManager {
public:
    CInterveneManager() = default;
    virtual ~CInterveneManager() = default;
    CInterveneManager(const CInterveneManager&) = delete;
    CInterveneManager& operator=(const CInterveneManager&) = delete;

    static CInterveneManager& GetInstance();

    // Whether the unit may use the tactics now. A refusal with a reason
    // stores its message id in nMessageId; the rest period after the
    // leader's listing refuses silently (nMessageId untouched).
    bool CheckIntervention(const CArmyUnitData* pUnit, const CTacticsData* pTactics, int& nMessageId) const;
    // Whether the tactics reaches a target from the unit's position; stores
    // 24366 when the unit and tactics are usable but nothing is reached.
    bool CanReachTarget(const CArmyUnitData* pUnit, const CTacticsData* pTactics, int& nMessageId) const;
    // Files the request; false when one is pending (and the progress state
    // is not held) or the check refuses.
    bool RequestIntervention(CArmyUnitData* pUnit, CTacticsData* pTactics, CHexData* pTargetHex);
    // Both the unit and the tactics of the request are valid.
    bool HasRequest() const;
    void ClearRequest();
    // Sub-step 5 of the progress tick: 1 while the progress state must wait
    // for a destruction's presentation, else 0.
    int Process();
    // Carries out the pending request (when it still passes the check) and
    // forgets it.
    void Execute();

private:
    CArmyUnitData* m_pUnit = nullptr;
    CTacticsData* m_pTactics = nullptr;
    CHexData* m_pTargetHex = nullptr;
    std::mutex m_mutex;
};
