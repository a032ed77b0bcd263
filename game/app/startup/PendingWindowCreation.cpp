#include "game/app/startup/PendingWindowCreation.h"

bool HasFittingDisplayMode(std::int32_t /*nWidth*/, std::int32_t /*nHeight*/)
{
    return true;
}
