#include "game/app/states/TutorialState.h"

STutorialState& GetTutorialState()
{
    static STutorialState s_state;
    return s_state;
}
