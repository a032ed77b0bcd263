#include "game/app/window/DisplayConfig.h"

// pending: the window set-up creates the configuration.
CConfig& GetConfig()
{
    static CConfig s_config;
    return s_config;
}
