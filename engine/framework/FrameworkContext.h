#pragma once
// The framework context: the process-wide object through which the game
// reaches the engine's file service and creates named threads.

#include "engine/platform/context/EngineContext.h"
#include "engine/platform/context/EngineThread.h"

#include <cstdint>

namespace pelk {

// pending: framework context (type registry, object and scene databases,
// schedulers). For now it only fronts the engine context: the file-service
// pointer and named-thread creation that the game's files, environment and
// loading thread use.
class CFrameworkContext {
public:
    explicit CFrameworkContext(vexa::EngineContext* pEngineContext) : m_pEngineContext(pEngineContext) {}

    vexa::EngineContext* GetEngineContext() const { return m_pEngineContext; }
    // The engine's file service; null until it exists.
    vexa::FileService* GetFileService() const;
    // CreateNamedThread on the engine context; null without one.
    vexa::EngineThread* CreateNamedThread(vexa::EngineThreadProc pEntry, void* pUserData,
                                          std::uint32_t nStackBytes, int nPriorityIndex,
                                          const char* pszName) const;

private:
    vexa::EngineContext* m_pEngineContext;
};

// The process's framework context, null until the application sets it; the
// application keeps the object alive while it is set.
CFrameworkContext* GetFrameworkContext();
void SetFrameworkContext(CFrameworkContext* pContext);

} // namespace pelk
