#include "engine/framework/LockWords.h"

#include "host/Sync.h"

namespace pelk {

// pending: the task scheduler. The real build runs one pending task of at
// least the waiting task's depth on the task's worker thread and yields
// only when there is none; until the scheduler exists every wait yields.
void RunPendingTaskOrYield(CTask* /*pTask*/)
{
    host::YieldThread();
}

} // namespace pelk
