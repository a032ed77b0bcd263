#pragma once
// engine/framework: the object framework above the engine platform layer.
//
//   FrameworkContext.h  the framework context (for now: its file service and
//                       named threads over the engine context, the object
//                       database, flags and the clock frequency)
//   EngineStart.h       the engine as a program starts it: engine context,
//                       file service and framework context, and back down
//   LockWords.h         spin, reader/writer and scoped spin locks in 32-bit words
//   ObjectRecord.h      object records, slots, references, bit locks and the
//                       staged build
//   TypeInfo.h          the type-info interfaces and property descriptors
//   TypeRegistry.h      type registration, look-up by hash, the template table
//   HashPagedTable.h    the paged 16-ary search table of 32-bit keys
//   NameHash.h          ComputeNameHash, the hash of every framework name
//   FrameworkMemory.h   the shared-memory and script-memory helpers
//   SegregatedFitAllocator.h  the framework's region allocator with size-class lists
//   FrameworkAllocators.h  the locked allocator and the heap-0 view
//   ParameterValues.h   value types, creation parameter lists, property reads
//   ObjectDatabase.h    objects under name hashes, scene databases, the
//                       resource table, list containers (stand-in)
