#pragma once
// Switches of an unattended run (tests, CI, scripted demonstrations), read
// from the process environment. The game takes no options of its own: unset,
// none of them changes anything.

namespace host {

// "GORV_NO_FRAME_PACING" set to anything but "" or "0": the application's
// updates run back to back instead of at most 30 a second, so a scripted
// run takes seconds. Read once.
bool IsFramePacingOff();

// "GORV_DEMO_TURNS": how many turns the all-AI run plays before it ends;
// nDefault when unset, not a whole number, below 1 or above 10000.
int GetDemoTurnCount(int nDefault);

} // namespace host
