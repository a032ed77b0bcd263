#pragma once
// Recorders of what stand-ins are asked to do while they live: each
// installs itself as its stand-ins' observer when made and puts the
// previous observer back when it goes.
//   CStandInRecorder    counts the map rules' and information dialogs' calls
//   CSoundCallRecorder  lists the sound calls and answers the person sounds
//   CPersonServiceRecorder  lists the person services' calls and can answer
//                           the person tests

#include "game/map/GameSoundPlayer.h"
#include "game/rules/map/MapRules.h"
#include "game/rules/persons/PersonServices.h"
#include "game/screens/info/InfoDialogs.h"

#include <optional>
#include <vector>

namespace worldtest {

class CStandInRecorder final : public IMapRuleObserver, public IInfoDialogObserver {
public:
    CStandInRecorder()
        : m_pPreviousMapRules(SetMapRuleObserver(this)), m_pPreviousInfoDialogs(SetInfoDialogObserver(this))
    {
    }
    ~CStandInRecorder()
    {
        SetInfoDialogObserver(m_pPreviousInfoDialogs);
        SetMapRuleObserver(m_pPreviousMapRules);
    }
    CStandInRecorder(const CStandInRecorder&) = delete;
    CStandInRecorder& operator=(const CStandInRecorder&) = delete;

    void OnAreaCountCheck() override { ++m_nAreaCountChecks; }
    void OnTroopsDissolved(int nTroopsId) override { m_dissolvedTroops.push_back(nTroopsId); }
    void OnArmyUnitMovementEvaluated() override { ++m_nMovementEvaluations; }
    void OnInfoSummariesRefreshed() override { ++m_nSummaryRefreshes; }
    void OnLayoutStackClosed() override { ++m_nLayoutStackCloses; }

    int m_nAreaCountChecks = 0;
    std::vector<int> m_dissolvedTroops; // troops ids, in the order released
    int m_nMovementEvaluations = 0;
    int m_nSummaryRefreshes = 0;
    int m_nLayoutStackCloses = 0;

private:
    IMapRuleObserver* m_pPreviousMapRules;
    IInfoDialogObserver* m_pPreviousInfoDialogs;
};

class CSoundCallRecorder final : public ISoundCallObserver {
public:
    CSoundCallRecorder() : m_pPrevious(SetSoundCallObserver(this)) {}
    ~CSoundCallRecorder() { SetSoundCallObserver(m_pPrevious); }
    CSoundCallRecorder(const CSoundCallRecorder&) = delete;
    CSoundCallRecorder& operator=(const CSoundCallRecorder&) = delete;

    int OnSoundCall(const SSoundCall& call) override
    {
        m_calls.push_back(call);
        return m_nPersonSoundAnswer;
    }

    std::vector<SSoundCall> m_calls; // oldest first
    // What a person voice or person sound call answers.
    int m_nPersonSoundAnswer = 0;

private:
    ISoundCallObserver* m_pPrevious;
};

class CPersonServiceRecorder final : public IPersonServiceObserver {
public:
    CPersonServiceRecorder() : m_pPrevious(SetPersonServiceObserver(this)) {}
    ~CPersonServiceRecorder() { SetPersonServiceObserver(m_pPrevious); }
    CPersonServiceRecorder(const CPersonServiceRecorder&) = delete;
    CPersonServiceRecorder& operator=(const CPersonServiceRecorder&) = delete;

    std::optional<bool> OnPersonServiceCall(const SPersonServiceCall& call) override
    {
        m_calls.push_back(call);
        return m_testAnswer;
    }

    std::vector<SPersonServiceCall> m_calls; // oldest first
    // What the person tests answer; std::nullopt lets them judge.
    std::optional<bool> m_testAnswer;

private:
    IPersonServiceObserver* m_pPrevious;
};

} // namespace worldtest
