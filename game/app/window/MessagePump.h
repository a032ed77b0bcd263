#pragma once
// The main window's message pump as the game's waiting file operations use
// it: a long open or read keeps the window painted.

// pending: the application window (window set-up and its message loop).
// Until a window exists there are no messages to pump and this does nothing.
// The real pump removes every pending message of the main window, translates
// and dispatches only paint messages, drops the others, and stops early at a
// quit message.
void PumpPaintMessages();
