#pragma once
// pending: the control layer's global input object and its enable word.
// The real control framework sets the object up once per process (its
// focus, its key and pointer routes) and lets it take input while the word
// is 1. Until the control framework exists there is no object: the set-up
// only records that it ran, and the word is kept and answered.

void InitControlLayerGlobalsOnce();
bool IsControlLayerInitialized();
void SetControlLayerEnabled(int nEnabled);
int GetControlLayerEnabled();

// pending: the control manager's decided control, the control the player
// clicked (or pressed enter on) in this frame. The real manager finds it
// among its registered controls each frame; until it exists a control is
// any object, the value is set by whoever stands in for the player and is
// read until it is set again.
void SetDecidedControl(const void* pControl);
const void* GetDecidedControl();

// pending: the control under the pointer (the control manager's focus),
// which the hint balloons follow. Until the manager exists it is set by
// whoever stands in for the player, like the decided control.
void SetHoveredControl(const void* pControl);
const void* GetHoveredControl();
