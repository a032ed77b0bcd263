#pragma once
// The save state of the game flow and the request it performs: a request is
// copied into the globals the save state reads, and the state is pushed
// under its name.
// pending: performing the save belongs to the save screens; until they are
// built the state closes itself at its first turn without saving.

#include "game/app/states/GameStateManager.h"

#include <cstdint>
#include <string>
#include <string_view>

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
class CSaveState : public CPendingClosingState {
public:
    explicit CSaveState(std::int32_t nArgument) : m_nArgument(nArgument) {}

    std::string_view GetName() const { return m_szName; }
    std::int32_t GetArgument() const { return m_nArgument; }
    SaveCompletion GetCompletion() const { return m_pfnCompletion; }
    void SetCompletion(SaveCompletion pfnCompletion) { m_pfnCompletion = pfnCompletion; }

private:
    std::int32_t m_nArgument = 0;
    SaveCompletion m_pfnCompletion = nullptr;
};

// Makes the save state, names it, gives it the callback (called with the
// state's result as it leaves) and appends its push request; the state, or
// null (nothing queued) when it cannot be made.
CSaveState* PushSaveState(const char* pszName, std::int32_t nArgument, SaveCompletion pfnCompletion);
