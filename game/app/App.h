#pragma once
// game/app: the application shell and game flow.
//
//   memory/GlobalHeapRegion.h   the system block behind the global heap
//   memory/GameMemoryManager.h  the game memory manager (pools, data
//                               allocators, scratch buffer, archive heap)
//   startup/ProgramEntry.h      the game program's entry and start-up steps
//   flow/WorldFlow.h            the automatic save, the return to the strategy
//                               map and its music, the main state's mode
//   startup/EngineLogWriter.h  the engine log writer: line format, levels, severities
//   startup/StartupDatabases.h the system and scene databases of start-up, their rules and names
//   startup/WindowSystem.h     start-up preparation, single instance, main window creation
//   startup/AppHooks.h          the answers the lower layers get through their hooks
//   startup/DebugLogOutput.h    the base library log's output to the debug output
//   window/MessagePump.h        the main window's paint-message pump
//   shell/SceneRequest.h        the scene request word and its per-frame driver (stand-in)
//   shell/Application.h         the application object: state word, frame times, pump
//   shell/SequenceCallbacks.h   the sequence engine's input hold counters, the movie selection and path
//   window/Config.h             the configuration object (display size, full-screen flag), the user data folder
//   window/WindowManager.h      the main window manager: messages, close blocks, display start-up
//   window/DisplaySystem.h      the display system: adapters, outputs, modes, window placement
//   window/WindowInput.h        the window's devices and the frame's input feed
//   states/TutorialState.h      the tutorial state record
//   states/GameStateManager.h   game states by class name, the main state's
//                               log display hook, pending states (stand-in)
//   states/RootStates.h         the root state and the game's top state
//   states/SaveState.h          the save request and the save state (stand-in)
