#include "game/ui/PendingTextTagDrawer.h"

const SUiPicture* FindUiPicture(std::int32_t)
{
    return nullptr;
}
