#pragma once
// game/events: the event scripts, as far as they are built.
//
//   EventScriptHolder.h  the holder's running flag (stand-in)
