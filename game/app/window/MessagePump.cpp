#include "game/app/window/MessagePump.h"

// pending: the application window; see the header.
void PumpPaintMessages()
{
}
