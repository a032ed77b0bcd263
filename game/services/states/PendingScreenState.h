#pragma once
// pending: the base of the states of screens that are not built yet (the
// movie, configuration, information menu, report, help and strategy
// command screens, the unit target screen, the number-entry dialog). Each
// real screen shows itself, lets the player act and ends with an answer in
// its result word. Until a screen exists its state, requested by its class
// name exactly as the real one will be, enters and activates, closes itself
// at its first turn on top of the stack and, as it leaves, stores its
// answer in its result word and runs its completion callback with itself,
// once. So a caller that parks its worker until the screen's callback
// releases it always goes on.
//
// The answer is -1 (nothing chosen) unless a caller of the stand-ins (a
// test, a demo run) sets another one for the class name.
//
// A stand-in made from a parameter record that lacks what the screen needs
// (a null record where the screen needs one) refuses to enter; since the
// manager then never leaves it, it runs its completion callback with the
// answer -1 as it refuses, so a waiting caller is released all the same.

#include "game/services/states/GameStates.h"

#include <cstdint>

class CPendingScreenState : public IGameState {
public:
    // The answer a stand-in leaves when no other one is set.
    static constexpr std::int32_t kNoAnswer = -1;

    CPendingScreenState() = default;
    // bUsable false: the parameter record lacks what the screen needs.
    explicit CPendingScreenState(bool bUsable) : m_bUsable(bUsable) {}

    bool OnEnter(pelk::CFrameworkContext* pContext, CApp* pApp) override;
    void OnLeave(pelk::CFrameworkContext* pContext, CApp* pApp) override;
    bool OnActivate(pelk::CFrameworkContext*, CApp*) override { return true; }
    void OnDeactivate(pelk::CFrameworkContext*, CApp*) override {}
    // Asks for its own close, from the top of the stack only (a close
    // request always closes the top state).
    void Update(pelk::CTask* pTask, pelk::CFrameworkContext* pContext, CApp* pApp) override;

    bool IsUsable() const { return m_bUsable; }

protected:
    // Stores the answer in the result word and runs the completion
    // callback, the first time.
    void Finish(std::int32_t nAnswer);

private:
    bool m_bUsable = true;
};

// The answer the stand-ins requested under the class name leave in their
// result word from now on; kNoAnswer restores the default.
void SetPendingScreenAnswer(const char* pszClassName, std::int32_t nAnswer);
std::int32_t GetPendingScreenAnswer(const char* pszClassName);
// Every class name back to kNoAnswer.
void ResetPendingScreenAnswers();
