#pragma once
// Counts what the map rules' and the information dialogs' stand-ins are
// asked to do while it lives: it installs itself as their observer when
// made and puts the previous observers back when it goes.

#include "game/rules/map/MapRules.h"
#include "game/screens/info/InfoDialogs.h"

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

} // namespace worldtest
