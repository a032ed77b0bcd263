#pragma once
// engine/objects: renderer objects, application settings and the input
// manager, as they are built.
//
//   input/InputManager.h  the devices the engine polls once per frame
