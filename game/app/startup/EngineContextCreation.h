#pragma once
// The engine as the application makes it at start-up: the parameter record
// the application fills, the creation of the framework context from it in a
// fixed order, and the teardown that takes a whole or partly made set down
// again. Everything here runs on the main thread, before the workers start
// and after they have stopped.

#include "engine/framework/EngineStart.h"
#include "engine/framework/FrameworkContext.h"
#include "engine/framework/RendererInterface.h"
#include "engine/platform/context/TimingStats.h"
#include "game/app/startup/EngineLogWriter.h"

#include <array>
#include <cstdint>
#include <memory>

class CApp;

// The sizes of the engine's share of the game memory block.
inline constexpr std::uint64_t kEngineMemoryBytes = 0x7D600000;
inline constexpr std::uint64_t kEngineRootContextBytes = 0xA00000;
inline constexpr std::uint64_t kEngineFirstRegionBytes = 0x76C00000;
inline constexpr std::uint64_t kEngineSecondRegionBytes = 0x6000000;

// What the graphics device is created with. The constructor sets the
// defaults; the application then names the main window, sets the flag at
// word 12, raises the two counts to 64 and sets one byte flag.
struct GraphicsDeviceParameters {
    // The constructor's values in their order; passed through to the device.
    std::array<std::uint32_t, 17> m_anDefaults{32,       100,     100, 100, 100, 1,       4, 1024, 16,
                                               0x400000, 0x40000, 32,  128, 3,   0x10000, 8, 1024};
    std::array<std::uint16_t, 3> m_anHalfWords{0, 0, 1};
    // The flag at word 12, set by the application.
    std::uint32_t m_nWord12 = 0;
    // Raised from 16 and 8 to 64 by the application.
    std::uint32_t m_nCountA = 16;
    std::uint32_t m_nCountB = 8;
    std::uint8_t m_bByteFlag = 0;
    void* m_pWindow = nullptr;
    // The allocator of the device's second heap; the second shared
    // allocator when none is named.
    vexa::IMemoryAllocator* m_pSecondAllocator = nullptr;
};

// Creates the graphics device instead of the standard creation.
using GraphicsDeviceCreationHook = void* (*)(const GraphicsDeviceParameters& parameters);

// Makes the application's renderer for the engine's creation.
class IRendererCreator {
public:
    virtual ~IRendererCreator() = default;
    // The renderer, owned by the caller; null when it cannot be had.
    virtual std::unique_ptr<pelk::IRenderer> Create() = 0;
};

// The creator of a renderer of type T made with its default constructor.
// pending: the application's drawing renderer is constructed with the
// device, the shader system, the render resource manager, the render
// parameters and the application once those exist; until then the headless
// renderer needs none of them.
template <class T> class CRendererCreator final : public IRendererCreator {
public:
    std::unique_ptr<pelk::IRenderer> Create() override { return std::make_unique<T>(); }
};

struct EngineContextParameters {
    // The renderer creator (the application's renderer); null: no renderer.
    IRendererCreator* m_pRendererCreator = nullptr;
    LogSink m_pLogSink = nullptr;
    // The engine's block of kEngineMemoryBytes from the game memory manager.
    void* m_pMemoryBase = nullptr;
    std::uint64_t m_nRootContextBytes = kEngineRootContextBytes;
    std::uint64_t m_nFirstRegionBytes = kEngineFirstRegionBytes;
    std::uint64_t m_nSecondRegionBytes = kEngineSecondRegionBytes;
    std::uint64_t m_nThirdRegionBytes = 0;
    // Passed to the renderer (count, value) and to the framework context.
    std::uint32_t m_nRendererCount = 0x2800;
    std::uint32_t m_nRendererValue = 1;
    std::uint32_t m_nFrameworkValue = 0x20000;
    std::array<std::uint32_t, 5> m_anThreadParameters{0x60007, 36, 3, 0, 0};
    GraphicsDeviceParameters m_device;
    GraphicsDeviceCreationHook m_pDeviceCreationHook = nullptr;
    CApp* m_pApp = nullptr;
    // The first two go to the renderer, the third and fourth to the
    // framework context, the fifth to the framework context with the
    // profiler records.
    std::array<std::uint8_t, 5> m_abFlags{1, 0, 0, 1, 0};
    // Collision: enabled, object pool 512, flag 0.
    std::uint32_t m_nCollisionEnabled = 1;
    std::uint32_t m_nCollisionObjectPool = 512;
    std::uint32_t m_nCollisionFlag = 0;
    std::array<std::int32_t, 5> m_anRenderParameters{-1, 400, 800, -1, -1};
    std::array<std::uint32_t, 2> m_anRenderSecond{0, 256};
    std::int64_t m_nRenderValue64 = -1;
    std::array<std::uint8_t, 16> m_abRenderBytes{};
    std::array<std::int32_t, 4> m_anRenderRecord{-1, 0, 0, 0};
    // First byte 1: the behaviour trees are started by the AI start-up,
    // not here.
    std::uint8_t m_bBehaviourTreesElsewhere = 1;
    void* m_pLast = nullptr;

    // The engine in order (log writer, root context, allocators, builtin
    // table, device, shaders, collision, renderer, sound, profiler records,
    // framework context), which becomes the process's framework context.
    // Null when a step fails; what was made is then handed back through the
    // outputs for TeardownEngineContext (the log writer stays installed).
    pelk::CFrameworkContext* CreateFrameworkContext(vexa::IMemoryAllocator** ppFirstShared,
                                                    vexa::IMemoryAllocator** ppSecondShared,
                                                    vexa::IMemoryAllocator** ppInterface,
                                                    vexa::IMemoryAllocator** ppThirdShared,
                                                    void** ppBuiltinTable);
};

// The record as the application fills it: the device on the main window,
// the engine block given.
EngineContextParameters MakeAppEngineContextParameters(CApp* pApp, void* pMainWindow, void* pMemoryBase);

// Takes down what CreateFrameworkContext made, in the reverse order; every
// argument may be null. The engine log writer is uninstalled last.
void TeardownEngineContext(pelk::CFrameworkContext* pContext, vexa::IMemoryAllocator* pFirstShared,
                           vexa::IMemoryAllocator* pSecondShared, vexa::IMemoryAllocator* pInterface,
                           vexa::IMemoryAllocator* pThirdShared, void* pBuiltinTable);

// The application's part: the engine block from the game memory manager,
// the parameters, the creation (torn down again when it fails). Null when
// the block or a step is missing.
pelk::CFrameworkContext* CreateEngineContext(CApp* pApp, void* pMainWindow);
// Tears down the context CreateEngineContext made; null does nothing but
// uninstall the log writer.
void DestroyEngineContext(pelk::CFrameworkContext* pContext);
