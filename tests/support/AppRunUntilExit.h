#pragma once
// Runs the application's main loop while another thread waits for a number
// of frame ends and then asks for the exit twice (two requests must act as
// one). Run's result is returned once the requester has finished.

#include "game/app/shell/Application.h"

#include <cstdint>
#include <thread>

namespace testsupport {

inline std::int32_t RunAppUntilExitRequested(CApp& app, std::uint64_t nFrames)
{
    std::thread requester([&app, nFrames] {
        while (app.GetFrameTimes().Read().m_nCount < nFrames) std::this_thread::yield();
        app.SetExitRequestBit();
        app.SetExitRequestBit();
    });
    const std::int32_t nResult = app.Run();
    requester.join();
    return nResult;
}

} // namespace testsupport
