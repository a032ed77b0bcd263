#pragma once
// engine/platform: the ground floor of the engine. Every engine and game
// subsystem takes its memory, lists, threads and files from here.
//
//   memory/MemoryAllocator.h        allocator interface, tag records, failure handler
//   memory/SharedMemoryAllocator.h  the framework's composite allocator interface
//   memory/RegionMemoryAllocator.h  boundary-tag heap over one fixed block
//   memory/MallocMemoryAllocator.h  budgeted per-block malloc (sanitizer builds)
//   memory/LockedAllocators.h       allocators guarded by the context allocator lock
//   memory/TrivialOperations.h      shared trivial slot bodies
//   memory/SharedLinkedList.h       fixed node pools (qlib::shared_linked_list)
//   memory/PtrList.h                pointer lists over the shared pool, SharedListLock
//   memory/ValueList.h              value lists, one pool per element type
//   context/Resource.h              counted engine objects, the reference lock
//   context/EngineContext.h         the process engine context, the time counter
//   context/ContextFileService.h    how the context creates its file service
//   context/EngineThread.h          named threads behind a start gate
//   context/EngineLock.h            counted critical sections
//   context/DebugLog.h              debug prints and the debug log writer
//   context/TimingStats.h           spin-locked duration records, the profiler's records
//   jobs/JobQueue.h                 worker threads fed from a bounded ring of jobs
//   jobs/ParallelInflateStream.h    block-compressed streams inflated ahead of the reader
//   files/Files.h                   the file service, mounts, directory search
//   streams/Stream.h                input and output stream interfaces
//   streams/MemoryStream.h          streams over a caller's memory block
//   streams/FileInputStream.h       an input stream over a file-service file
//   meshes/PrimitiveMesh.h          cone, sphere, quad and custom meshes
//   input/InputDevice.h             the set-up record and head shared by input devices
//   input/GamePad.h                 game pads: model mappings, dead zones, listeners
//   input/Keyboard.h                keyboards: key codes, characters, key repeat
//   input/Mouse.h                   mice with a clipped cursor
