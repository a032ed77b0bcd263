#pragma once
// A Steam client that does nothing. The game and the launcher start the
// Steam API, run its callbacks every frame, hand it the crash-dump comment
// and dump, and shut it down; this build runs without Steam, so each call
// is answered here and the first start says so on the debug output.
//
// SteamInit returns false, as the real API does when no Steam client runs:
// neither the game nor the launcher looks at the result (both carry on
// without Steam), so the honest answer costs nothing. The crash-dump calls
// go to the crash handler's text reports.

#include <cstdint>
#include <string_view>

namespace host {

// Logs "Steam is not available" once per start (again only after
// SteamShutdown); returns false.
bool SteamInit();
// Nothing to deliver.
void SteamRunCallbacks();
void SteamShutdown();

// The comment of the next crash report (SetCrashComment).
void SteamSetMiniDumpComment(std::string_view text);
// Writes a crash report for the exception code now (WriteCrashReport with
// the comment set before); the exception record and build id have no use
// in a text report.
void SteamWriteMiniDump(std::uint32_t exceptionCode, const void* exceptionInfo, std::uint32_t buildId);

// The client interface ("SteamClient018" is the version both programs ask
// for). The launcher gives it a warning-message hook; there are no warnings.
using SteamWarningHook = void (*)(int severity, const char* text);

class ISteamClient {
public:
    virtual void SetWarningMessageHook(SteamWarningHook hook) = 0;

protected:
    ~ISteamClient() = default;
};

// The do-nothing client for "SteamClient018"; null for any other version,
// as the real API answers a version it does not know.
ISteamClient* SteamCreateInterface(std::string_view version);

} // namespace host
