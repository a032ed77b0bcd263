#include "game/screens/info/InfoDialogs.h"

#include <utility>

namespace {

IInfoDialogObserver* g_pObserver = nullptr;

} // namespace

AreaHoldingArray& AreaHoldingTable()
{
    static AreaHoldingArray s_table{};
    return s_table;
}

IInfoDialogObserver* SetInfoDialogObserver(IInfoDialogObserver* pObserver)
{
    return std::exchange(g_pObserver, pObserver);
}

void RefreshInfoSummaries()
{
    if (g_pObserver) g_pObserver->OnInfoSummariesRefreshed();
}

void CloseLayoutStack()
{
    if (g_pObserver) g_pObserver->OnLayoutStackClosed();
}
