#pragma once
// game/app: the application shell and game flow.
//
//   memory/GlobalHeapRegion.h   the system block behind the global heap
//   memory/GameMemoryManager.h  the game memory manager (pools, data
//                               allocators, scratch buffer, archive heap)
//   startup/ProgramEntry.h      the game program's entry and start-up steps
//   startup/DebugLogOutput.h    the base library log's output to the debug output
//   states/GameStateManager.h   game states by class name, the main state's
//                               log display hook (stand-in)
