#include "game/screens/lists/PendingDataSelectDialog.h"

#include <utility>

namespace {

DataSelectAnswer g_answer;

} // namespace

void PushDataSelectState(const DataSelectParam& param)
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
