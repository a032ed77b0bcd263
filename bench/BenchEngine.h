#pragma once
// A running engine for the benchmarks of game code that reads or writes
// files: the game's engine start-up with the application's file service,
// for the life of the benchmark program.

#include "engine/framework/EngineStart.h"

#include <cstdlib>

namespace benchsupport {

// The program's engine, started on first use and stopped at exit.
inline void StartBenchEngine()
{
    static pelk::CEngineStart engine;
    if (!engine.Start(vexa::MakeApplicationFileServiceConfig())) std::abort();
}

} // namespace benchsupport
