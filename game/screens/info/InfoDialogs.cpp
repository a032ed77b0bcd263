#include "game/screens/info/InfoDialogs.h"

namespace {

int g_nRefreshCount = 0;
int g_nCloseCount = 0;

} // namespace

AreaHoldingArray& AreaHoldingTable()
{
    static AreaHoldingArray s_table{};
    return s_table;
}

void RefreshInfoSummaries()
{
    ++g_nRefreshCount;
}

int GetInfoSummaryRefreshCount()
{
    return g_nRefreshCount;
}

void CloseLayoutStack()
{
    ++g_nCloseCount;
}

int GetCloseLayoutStackCount()
{
    return g_nCloseCount;
}
