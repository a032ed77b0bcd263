#pragma once
// The main game state with its layout and event catalogue, standing still
// below the states a test drives: its updates push no phases.

#include "game/app/states/GameStateManager.h"

namespace testsupport {

class CStillMainGameState final : public CGameState {
public:
    void Update(pelk::CTask*, pelk::CFrameworkContext*, CApp*) override {}
};

} // namespace testsupport
