#pragma once
// pending: the save state of the game flow and the request it performs, in
// the form the automatic save needs until the save screens are built: a
// request is copied into the globals the save state reads, and the state is
// appended to the game-state manager's pending states under its name.

#include "game/app/states/GameStateManager.h"

#include <cstdint>
#include <string>

// A save asked for: slot number, the save file's path and the comment.
struct SSaveRequest {
    std::int32_t m_nSlot = 0;
    std::string m_szPath;
    std::string m_szComment;
};

// Copies the request into the globals the save state reads, then frees the
// request's strings.
void SetPendingSaveRequest(SSaveRequest& request);
// The globals as the last request left them.
const SSaveRequest& GetPendingSaveRequest();

// Called when the save state has finished, with the save's result.
using SaveCompletion = void (*)(int nResult);

// The save state: built with an argument, named, and given the completion
// callback. Performing the save belongs to the save screens.
class CSaveState : public CGameState {
public:
    explicit CSaveState(std::int32_t nArgument) : m_nArgument(nArgument) {}

    const std::string& GetName() const { return m_szName; }
    void SetName(const char* pszName) { m_szName = pszName ? pszName : ""; }
    std::int32_t GetArgument() const { return m_nArgument; }
    SaveCompletion GetCompletion() const { return m_pfnCompletion; }
    void SetCompletion(SaveCompletion pfnCompletion) { m_pfnCompletion = pfnCompletion; }

private:
    std::int32_t m_nArgument = 0;
    std::string m_szName;
    SaveCompletion m_pfnCompletion = nullptr;
};

// Makes the save state, names it, gives it the callback and appends it to
// the manager's pending states; the state, or null when it cannot be made.
CSaveState* PushSaveState(const char* pszName, std::int32_t nArgument, SaveCompletion pfnCompletion);
