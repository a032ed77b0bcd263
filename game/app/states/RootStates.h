#pragma once
// The two states at the bottom of the stack. "CRootState", pushed at
// start-up, stays there for the whole run and pushes "CTivorGameState"
// whenever it is on top, so the game flow starts again whenever everything
// above it has closed; it also feeds the input devices' readings into the
// frame's input state. "CTivorGameState" asks for the title first, keeps
// the game's memory pool 3 and the save/load manager, and ends the in-game
// managers when it leaves after a game was started.

#include "game/services/states/GameStates.h"

namespace vexa {
class IMemoryAllocator;
}

class CRootState final : public IGameState {
public:
    bool OnEnter(pelk::CFrameworkContext* pContext, CApp* pApp) override;
    void OnLeave(pelk::CFrameworkContext* pContext, CApp* pApp) override;
    bool OnActivate(pelk::CFrameworkContext*, CApp*) override { return true; }
    void OnDeactivate(pelk::CFrameworkContext*, CApp*) override {}
    void Update(pelk::CTask* pTask, pelk::CFrameworkContext* pContext, CApp* pApp) override;
};

class CTivorGameState final : public IGameState {
public:
    // The memory pool whose allocator the state keeps.
    static constexpr int kGamePool = 3;

    bool OnEnter(pelk::CFrameworkContext* pContext, CApp* pApp) override;
    void OnLeave(pelk::CFrameworkContext* pContext, CApp* pApp) override;
    bool OnActivate(pelk::CFrameworkContext*, CApp*) override { return true; }
    void OnDeactivate(pelk::CFrameworkContext*, CApp*) override {}
    void Update(pelk::CTask* pTask, pelk::CFrameworkContext* pContext, CApp* pApp) override;

    vexa::IMemoryAllocator* GetPoolAllocator() const { return m_pPoolAllocator; }

private:
    vexa::IMemoryAllocator* m_pPoolAllocator = nullptr;
};
