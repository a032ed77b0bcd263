#pragma once
// game/services: what the game code stands on besides the engine.
//
//   baselib/GlobalHeap.h      the 128 MiB global heap, its out-of-memory
//                             handler and the game memory manager accessor
//   baselib/GameAllocation.h  GameNew / GameDelete on the global heap
//   archive/ArchiveStream.h   the byte stream of every archive, the options
//                             file and the save-slot scan
//   archive/ArchiveFile.h     the file an archive image is read from or
//                             written to
