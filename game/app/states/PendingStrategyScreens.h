#pragma once
// pending: the screens the player's strategy turn opens: the command
// states of the command bar, the unit target state and its entries, the
// turn's report states and the data select dialog; and the turn-end body
// of the strategy phase (the AI of the player's delegated districts). The
// screens' own states will be made by their class names with these
// parameters; until they exist a pushed screen keeps its parameter, does
// nothing and closes itself at its first turn (its completion callback
// runs as it leaves), and the data select dialog answers at once.

#include "game/services/states/GameStates.h"

#include <cstdint>
#include <functional>
#include <vector>

class CArmyUnitData;
class CDistrictData;
class CForceData;
class CPersonData;

// What a command screen is opened with: the force or the district it acts
// for, the kind of a strategic or diplomatic command, and for the unit
// target screen its entries and units.
struct SStrategyCommandParam {
    std::int32_t m_nKind = 0;
    CForceData* m_pForce = nullptr;
    CDistrictData* m_pDistrict = nullptr;
    std::vector<struct SUnitTargetEntry*>* m_pEntries = nullptr;
    std::vector<CArmyUnitData*>* m_pUnits = nullptr;
};

class CPendingStrategyScreenState final : public IGameState {
public:
    explicit CPendingStrategyScreenState(const SStrategyCommandParam& param) : m_param(param) {}
    const SStrategyCommandParam& GetParam() const { return m_param; }

    bool OnEnter(pelk::CFrameworkContext*, CApp*) override { return true; }
    void OnLeave(pelk::CFrameworkContext*, CApp*) override;
    bool OnActivate(pelk::CFrameworkContext*, CApp*) override { return true; }
    void OnDeactivate(pelk::CFrameworkContext*, CApp*) override {}
    void Update(pelk::CTask*, pelk::CFrameworkContext*, CApp*) override;

private:
    SStrategyCommandParam m_param;
};

// Queues the push of the screen named pszName; false when it cannot be made.
bool PushStrategyScreen(const char* pszName, const SStrategyCommandParam& param,
                        std::function<void(IGameState*)> callback = {});

// The order a unit can be given on the unit target screen.
struct SUnitTargetEntry {
    CArmyUnitData* m_pUnit = nullptr;
};
// An entry of the unit, or null for a unit that takes no target.
SUnitTargetEntry* CreateUnitTargetEntry(CArmyUnitData* pUnit);

// The data select dialog (persons): candidates, at most nMaxCount chosen,
// the preselected ones ticked; the chosen ones go to the output list.
struct SDataSelectParam {
    std::vector<CPersonData*> m_candidates;
    std::int32_t m_nMode = 2;
    std::int32_t m_nMaxCount = 0;
    const char* m_pszTitle = nullptr;
    std::vector<CPersonData*> m_preselected;
    std::vector<CPersonData*>* m_pOutput = nullptr;
    std::int32_t m_nFlags = 1;
};
// Opens the dialog and returns when it closes. Until the dialog is built
// the player keeps the preselected persons, unless an answer is installed.
void PushDataSelectState(const SDataSelectParam& param);
using DataSelectAnswer = std::function<void(const SDataSelectParam&, std::vector<CPersonData*>&)>;
// Installs the answer (empty: keep the preselection); the one it replaces.
DataSelectAnswer SetDataSelectAnswer(DataSelectAnswer answer);

// The body of the player's turn-end job: the AI of the player's delegated
// districts; the player's force (or null). The strategy phase builds it as
// RunPlayerDelegatedAI; until then this one runs no AI and answers the
// player's force.
CForceData* RunDelegatedDistrictsAI();
