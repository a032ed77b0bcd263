#pragma once
// game/app: the application shell and game flow.
//
//   memory/GlobalHeapRegion.h   the system block behind the global heap
//   memory/GameMemoryManager.h  the game memory manager (pools, data
//                               allocators, scratch buffer, archive heap)
