#pragma once
// The main window's message pump as the game's waiting file operations use
// it: a long open or read keeps the window painted.

// Takes the main window's pending messages (its own posts and SDL's):
// paint messages are handled, every other one is dropped; stops when none is
// left or at a quit message. Nothing happens before the window exists.
void PumpPaintMessages();
