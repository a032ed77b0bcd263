#pragma once
// A test stand-in for the game-state manager as the layers below the
// application ask it for states (game/services/environment/
// GameStateRequests.h): every request is recorded with its class name and
// parameter words and accepted; the mode-one answer is what the test sets.
// Installs itself for its lifetime.

#include "game/services/environment/GameStateRequests.h"

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace worldbuild {

struct SStateRequest {
    std::string m_name;
    std::array<std::int32_t, 4> m_params{};
    bool operator==(const SStateRequest&) const = default;
};

class CRecordingGameStateRequests final : public IGameStateRequests {
public:
    CRecordingGameStateRequests() : m_pPrevious(SetGameStateRequests(this)) {}
    ~CRecordingGameStateRequests() { SetGameStateRequests(m_pPrevious); }
    CRecordingGameStateRequests(const CRecordingGameStateRequests&) = delete;
    CRecordingGameStateRequests& operator=(const CRecordingGameStateRequests&) = delete;

    bool RequestGameState(const SGameStateRequest& request) override
    {
        m_requests.push_back({request.m_pszClassName, request.m_params});
        return true;
    }
    bool IsGameStateModeOne() const override { return m_bModeOne; }

    // The class names asked for, in order.
    std::vector<std::string> Names() const
    {
        std::vector<std::string> names;
        for (const SStateRequest& request : m_requests) names.push_back(request.m_name);
        return names;
    }

    std::vector<SStateRequest> m_requests;
    bool m_bModeOne = false;

private:
    IGameStateRequests* const m_pPrevious;
};

} // namespace worldbuild
