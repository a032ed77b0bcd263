#pragma once
// The two answers every screen waits for: "skip" (go on: pad button A, the
// key of command 13, a click of pointer button 0) and "cancel" (go back:
// pad button B, the key of command 23, a click of pointer button 1). A
// click is a release that did not end a drag.

bool IsSkipInputTriggered();
bool IsCancelInputTriggered();
// Either, with the cancel side taken loosely: pad button B, the Return key,
// or any release of pointer button 1.
bool IsSkipOrCancelInputTriggered();
