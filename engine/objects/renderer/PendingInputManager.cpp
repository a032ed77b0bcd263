#include "engine/objects/renderer/PendingInputManager.h"

namespace pelk {

SInputManagerSettings& GetInputManagerSettings()
{
    static SInputManagerSettings s_settings;
    return s_settings;
}

} // namespace pelk
