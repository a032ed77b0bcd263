#pragma once
// The framework's run loop: the main thread's life once the application has
// set the framework up. It creates the root task graph and the root render
// graph, starts the task-graph runner on the worker threads, and then spins
// on the main thread (servicing the renderer, rendering the committed
// frame, waking the resource scheduler, sleeping when idle) until the task
// graph stops; then it drains outstanding resource work and tears the
// render side down.
//
// The graph stops at a frame boundary when a requested graph has no
// instance, when it sees the stop-request bit (20) of the context's state
// word, or after RequestFrameworkStop, which the application calls at exit.
// Each pass begins with the renderer's BeginRunLoopPass: the application's
// renderer runs the application's update from there, on the main thread.

#include <cstdint>

namespace pelk {

class CFrameworkContext;

inline constexpr std::uint32_t kRootTaskGraphHash = 0xbd13a52eu;
inline constexpr std::uint32_t kRootRenderGraphHash = 0x024496eeu;

// Runs the loop with scheduler priority level 1; returns when the task
// graph has stopped or did not start.
void RunFramework(CFrameworkContext* pContext, std::uint32_t nTaskGraphHash, std::uint32_t nRenderGraphHash,
                  std::uint32_t nWorkerCount, std::uint32_t nStackBytes, bool bProfileTaskGraph,
                  bool bProfileRenderGraph);
// The worker count the application runs with: 1 below 3 processors, else
// the processor count minus 1.
std::uint32_t GetApplicationWorkerCount(std::uint32_t nProcessors);
// Asks the running task graph to stop at its next frame boundary; the run
// loop then drains and returns. False when no loop runs.
bool RequestFrameworkStop(CFrameworkContext* pContext);

} // namespace pelk
