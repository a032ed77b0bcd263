#pragma once
// The framework context: the process-wide object through which the game
// reaches the engine's file service and creates named threads.

#include "engine/framework/ObjectDatabase.h"
#include "engine/platform/context/EngineContext.h"
#include "engine/platform/context/EngineThread.h"

#include <atomic>
#include <cstdint>

namespace pelk {

// pending: framework context (type registry, object and scene databases,
// schedulers). For now it fronts the engine context (the file-service
// pointer and named-thread creation that the game's files, environment and
// loading thread use) and holds the stand-in object database, a flag word
// and the clock frequency that the game's scene code and renderer use.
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

    // The object and scene databases and the resource table.
    CObjectDatabase& GetObjectDatabase() { return m_database; }
    const CObjectDatabase& GetObjectDatabase() const { return m_database; }

    // The context's flag word; SetFlags ORs bits in.
    void SetFlags(std::uint32_t nFlags) { m_nFlags.fetch_or(nFlags); }
    void ClearFlags(std::uint32_t nFlags) { m_nFlags.fetch_and(~nFlags); }
    std::uint32_t GetFlags() const { return m_nFlags.load(); }

    // Ticks per second of the engine's time counter (vexa::GetTimeCounter):
    // the engine context's counter frequency, or 1000 (milliseconds)
    // without a context.
    std::int64_t GetClockFrequency() const;

private:
    vexa::EngineContext* m_pEngineContext;
    CObjectDatabase m_database;
    std::atomic<std::uint32_t> m_nFlags{0};
};

// A flag the scene code sets when it popped a map stage.
inline constexpr std::uint32_t kContextFlagMapStagePopped = 0x40000000;

// The process's framework context, null until the application sets it; the
// application keeps the object alive while it is set.
CFrameworkContext* GetFrameworkContext();
void SetFrameworkContext(CFrameworkContext* pContext);

} // namespace pelk
