#pragma once
// engine/framework: the object framework above the engine platform layer.
//
//   FrameworkContext.h  the framework context (for now: its file service and
//                       named threads over the engine context, the object
//                       database, flags and the clock frequency)
//   ObjectDatabase.h    objects under name hashes, scene databases, the
//                       resource table, list containers (stand-in)
