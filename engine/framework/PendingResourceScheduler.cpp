// pending: see PendingResourceScheduler.h.
#include "engine/framework/PendingResourceScheduler.h"

namespace pelk {

void SignalResourceScheduler(ResourceSchedulerThread* pScheduler)
{
    if (pScheduler) pScheduler->m_nWakeSignals.fetch_add(1);
}

} // namespace pelk
