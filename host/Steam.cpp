#include "host/Steam.h"

#include "host/CrashHandler.h"
#include "host/DebugOutput.h"

#include <atomic>

namespace host {
namespace {

std::atomic<bool> g_bStarted{false};

class CSteamClient final : public ISteamClient {
public:
    void SetWarningMessageHook(SteamWarningHook) override {}
};

} // namespace

bool SteamInit()
{
    if (!g_bStarted.exchange(true)) {
        DebugOutput("Steam: not available in this build; running without it\n");
    }
    return false;
}

void SteamRunCallbacks() {}

void SteamShutdown()
{
    g_bStarted.store(false);
}

void SteamSetMiniDumpComment(std::string_view text)
{
    SetCrashComment(text);
}

void SteamWriteMiniDump(std::uint32_t exceptionCode, const void*, std::uint32_t)
{
    WriteCrashReport(exceptionCode);
}

ISteamClient* SteamCreateInterface(std::string_view version)
{
    static CSteamClient client;
    return version == "SteamClient018" ? &client : nullptr;
}

} // namespace host
