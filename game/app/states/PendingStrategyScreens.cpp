#include "game/app/states/PendingStrategyScreens.h"

#include "game/app/states/FlowStates.h"

#include "game/data/archive/WorldData.h"
#include "game/data/world/GorvData.h"

#include <new>
#include <utility>

namespace {

DataSelectAnswer g_answer;

} // namespace

void CPendingStrategyScreenState::OnLeave(pelk::CFrameworkContext*, CApp*)
{
    if (m_completion) m_completion(this);
}

void CPendingStrategyScreenState::Update(pelk::CTask*, pelk::CFrameworkContext*, CApp*)
{
    if (IsTopGameState(this)) RequestCloseTopState();
}

bool PushStrategyScreen(const char* pszName, const SStrategyCommandParam& param,
                        std::function<void(IGameState*)> callback)
{
    return PushGameStateRequest<CPendingStrategyScreenState>(pszName, param, std::move(callback)) != nullptr;
}

SUnitTargetEntry* CreateUnitTargetEntry(CArmyUnitData* pUnit)
{
    if (!pUnit) return nullptr;
    return new (std::nothrow) SUnitTargetEntry{pUnit};
}

void PushDataSelectState(const SDataSelectParam& param)
{
    if (!param.m_pOutput) return;
    param.m_pOutput->clear();
    if (g_answer) {
        g_answer(param, *param.m_pOutput);
        return;
    }
    *param.m_pOutput = param.m_preselected;
}

DataSelectAnswer SetDataSelectAnswer(DataSelectAnswer answer)
{
    return std::exchange(g_answer, std::move(answer));
}

CForceData* RunDelegatedDistrictsAI()
{
    const CGorvData* const pRoot = GetGorvData();
    const CWorldData* const pWorld = pRoot ? pRoot->GetWorldState() : nullptr;
    return pWorld ? pWorld->GetPlayerForce() : nullptr;
}
