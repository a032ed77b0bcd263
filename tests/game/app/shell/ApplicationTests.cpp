#include "game/app/shell/Application.h"

#include "engine/framework/FrameworkContext.h"
#include "engine/framework/NameHash.h"
#include "engine/framework/ObjectRecord.h"
#include "engine/framework/ResourceTable.h"
#include "engine/framework/TypeRegistration.h"
#include "engine/objects/sound/PendingSoundWorld.h"
#include "engine/platform/context/DebugLog.h"
#include "game/ai/bt/FrameworkBehaviorTypes.h"
#include "game/app/window/WindowManager.h"
#include "game/services/scene/PendingRendererOutput.h"
#include "game/ui/PendingControlManager.h"
#include "tests/support/CountingAllocator.h"
#include "tests/support/TestGraphicsDevice.h"
#include "tests/support/TypeRegistryContext.h"

#include <gtest/gtest.h>

#include <optional>
#include <thread>
#include <vector>

namespace {

TEST(Application, TheObjectIsTheGlobalApplicationForItsLifeOnly)
{
    EXPECT_EQ(GetApp(), nullptr);
    EXPECT_EQ(SetExitRequestBit(), 0u) << "no application, nothing to end";
    EXPECT_FALSE(IsExitRequested());
    {
        CApp first;
        EXPECT_EQ(GetApp(), &first);
        EXPECT_EQ(first.GetStateWord(), kAppStateCameraReset) << "the first update resets the cameras";
        EXPECT_EQ(first.IsFinished(), 0);
        std::optional<CApp> second;
        second.emplace();
        EXPECT_EQ(GetApp(), &*second);
        second.reset();
        EXPECT_EQ(GetApp(), nullptr) << "a destroyed application stays reachable";
    }
    EXPECT_EQ(GetApp(), nullptr);
}

TEST(Application, ExitAndCameraRequestsAreBitsSetOnceFromAnyThread)
{
    CApp app;
    EXPECT_EQ(app.SetExitRequestBit(), kAppStateCameraReset);
    EXPECT_EQ(SetExitRequestBit(), kAppStateCameraReset | kAppStateExitRequest) << "a second request acts as one";
    EXPECT_TRUE(IsExitRequested());
    EXPECT_TRUE(app.TakeCameraResetRequest());
    EXPECT_FALSE(app.TakeCameraResetRequest());
    EXPECT_EQ(app.GetStateWord(), kAppStateExitRequest);

    // Camera resets and exit requests racing with the update's clearing
    // never lose the exit bit.
    CApp racing;
    std::vector<std::thread> threads;
    for (int n = 0; n < 4; ++n) {
        threads.emplace_back([&racing, n] {
            for (int i = 0; i < 2000; ++i) {
                if (n == 0) racing.TakeCameraResetRequest();
                else racing.SetCameraResetBit();
                if (n == 3 && i == 1000) racing.SetExitRequestBit();
            }
        });
    }
    for (std::thread& thread : threads) thread.join();
    EXPECT_TRUE(racing.IsExitRequested());
    EXPECT_EQ(racing.GetStateWord() & ~(kAppStateCameraReset | kAppStateExitRequest), 0u);
}

TEST(Application, TheFrameAverageIsRecomputedAfterSamplesOneElevenAndTwentyOne)
{
    CApp app;
    EXPECT_STREQ(app.GetFrameTimes().Read().m_pszName, "FPS");
    EXPECT_EQ(app.GetFrameTimes().Read().m_nClockValue, 1000u) << "no engine: the millisecond clock";
    std::uint64_t nCounter = 0;
    // Frame n (from 1) takes 10 * n ticks; the first frame counts from 0.
    std::vector<double> averages;
    for (std::uint64_t n = 1; n <= 22; ++n) {
        nCounter += 10 * n;
        app.RecordFrameEnd(nCounter);
        averages.push_back(app.GetFrameTimes().Read().m_dAverage);
    }
    const TimingStats::SSnapshot stats = app.GetFrameTimes().Read();
    EXPECT_EQ(stats.m_nCount, 22u);
    EXPECT_EQ(stats.m_nMinimum, 10u);
    EXPECT_EQ(stats.m_nMaximum, 220u);
    EXPECT_DOUBLE_EQ(averages[0], 10.0);
    EXPECT_DOUBLE_EQ(averages[9], 10.0) << "not recomputed before the ring wraps";
    // After sample 11 the ring holds frames 11, 2..10.
    EXPECT_DOUBLE_EQ(averages[10], (110.0 + 20 + 30 + 40 + 50 + 60 + 70 + 80 + 90 + 100) / 10);
    EXPECT_DOUBLE_EQ(averages[19], averages[10]);
    // After sample 21: frames 21, 12..20.
    EXPECT_DOUBLE_EQ(averages[20], (210.0 + 120 + 130 + 140 + 150 + 160 + 170 + 180 + 190 + 200) / 10);
    EXPECT_DOUBLE_EQ(averages[21], averages[20]);
}

TEST(Application, TheFrameEndPumpsTheWindowAndAQuitAsksForTheExit)
{
    CApp app;
    CWindowManager windows;
    app.OnFrameEnd(windows, 100);
    EXPECT_FALSE(app.IsExitRequested());
    EXPECT_EQ(app.GetFrameTimes().Read().m_nCount, 1u);

    windows.PostWindowMessage(host::kMsgPaint, 0, 0);
    windows.PostWindowMessage(host::kMsgQuit, 0, 0);
    windows.PostWindowMessage(host::kMsgPaint, 0, 0);
    EXPECT_EQ(PumpApplicationMessages(windows), kAppStateCameraReset) << "the word before the exit bit";
    EXPECT_TRUE(app.IsExitRequested());
    EXPECT_EQ(windows.GetPostedMessages().size(), 1u) << "pumping stops at the quit";
    EXPECT_EQ(PumpApplicationMessages(windows), 0u) << "an emptied queue";
}

TEST(Application, WorkerCountAndCollisionColours)
{
    const std::pair<std::uint32_t, std::uint32_t> workers[] = {{0, 1}, {1, 1}, {2, 1}, {3, 2}, {8, 7}, {64, 63}};
    for (const auto& [processors, count] : workers)
        EXPECT_EQ(GetWorkerThreadCount(processors), count) << processors << " processors";
    EXPECT_GE(GetWorkerThreadCount(), 1u);

    const std::pair<std::uint32_t, std::uint32_t> colours[] = {
        {0, 0x800000FF}, {1, 0x80FF0000}, {2, 0x8000FF00}, {3, 0x808080FF}, {4, 0x80FFFFFF},
        {5, 0x80FFFF00}, {6, 0x80FF00FF}, {7, 0x8000FFFF}, {8, 0x80000000}, {0xFFFFFFFF, 0x80000000}};
    for (const auto& [type, colour] : colours) EXPECT_EQ(GetCollisionShapeColour(type), colour) << "type " << type;
}


// The display output reset: the renderer follows the description the device
// took, and keeps its size when the reset cannot happen; in exclusive full
// screen the device's back buffer is 1920 x 1080 whatever the mode.
TEST(Application, DisplayOutputResetSizesTheRendererOnlyWhenTheDeviceTakesIt)
{
    struct Case {
        const char* pszName;
        bool bContext;
        bool bDevice;
        bool bDeviceFails;
        std::optional<vexa::SGraphicsOutputDesc> desc;
        std::int32_t nResult;
        std::uint32_t nWidth;
        std::uint32_t nHeight;
        std::uint32_t nBackWidth; // of the swap chain
    };
    const Case aCases[] = {
        {"default window", true, true, false, std::nullopt, 1, 1920, 1080, 1920},
        {"given window", true, true, false, vexa::MakeGraphicsOutputDesc(1280, 720, true), 1, 1280, 720, 1280},
        {"full screen", true, true, false, vexa::MakeGraphicsOutputDesc(1600, 900, false), 1, 1600, 900, 1920},
        {"device refuses", true, true, true, vexa::MakeGraphicsOutputDesc(1600, 900, true), 0, 1000, 500, 0},
        {"no device", true, false, false, vexa::MakeGraphicsOutputDesc(1600, 900, true), 0, 1000, 500, 0},
        {"no context", false, true, false, vexa::MakeGraphicsOutputDesc(1600, 900, true), 0, 1000, 500, 0},
    };
    pelk::CFrameworkContext context(nullptr);
    for (const Case& c : aCases) {
        SCOPED_TRACE(c.pszName);
        std::optional<testsupport::CTestGraphicsDevice> device;
        if (c.bDevice) {
            testsupport::CTestGraphicsDevice::SOptions options;
            options.m_bGpuFails = c.bDeviceFails;
            device.emplace(options);
            ASSERT_NE(device->Get(), nullptr);
        }
        CApp app;
        SetRendererOutputSize(1000, 500);
        EXPECT_EQ(app.ResetDisplayOutput(c.bContext ? &context : nullptr, c.desc ? &*c.desc : nullptr, nullptr),
                  c.nResult);
        EXPECT_EQ(GetRendererOutputSize().m_nWidth, c.nWidth);
        EXPECT_EQ(GetRendererOutputSize().m_nHeight, c.nHeight);
        if (c.nResult == 1) {
            const vexa::SGraphicsOutputDesc expected = c.desc ? *c.desc : vexa::MakeGraphicsOutputDesc(1920, 1080, true);
            EXPECT_EQ(vexa::GetGraphicsOutput(device->Get()), expected);
            ASSERT_NE(device->Get()->GetSwapChain(), nullptr);
            EXPECT_EQ(device->Get()->GetSwapChain()->Desc().width, c.nBackWidth);
        } else if (device) {
            EXPECT_EQ(vexa::GetGraphicsOutput(device->Get()), vexa::SGraphicsOutputDesc{}) << "not initialised";
        }
    }
    SetRendererOutputSize(1920, 1080);
}

// The engine's type registration at start-up: the application's log-writer
// type with the installed writer and every framework type, closed in the
// end; a failed registration still closes it.
TEST(Application, TypeRegistrationCarriesTheLogWriterAndClosesEvenWhenItFails)
{
    struct Writer final : vexa::IDebugLogWriter {
        void WriteMessage(int, bool, const char*, int, const char*, const char*) override {}
    };
    static Writer s_writer;
    vexa::IDebugLogWriter* const pOld = vexa::GetDebugLogWriter();
    vexa::SetDebugLogWriter(&s_writer);
    CApp app;
    {
        testsupport::CTypeRegistryContext registry;
        ASSERT_EQ(app.RegisterTypes(&registry.m_context), 1);
        EXPECT_EQ(registry.m_context.StateWord() & pelk::kContextStateTypeRegistrationOpen, 0u);
        auto* const pInfo =
            static_cast<pelk::CUserDataNullTypeInfo<kDebugLogWriterTypeHash, kDebugLogWriterBaseHash, 0, 0>*>(
                pelk::FindTypeInfoByHash(&registry.m_context, kDebugLogWriterTypeHash));
        ASSERT_NE(pInfo, nullptr);
        EXPECT_EQ(pInfo->GetUserData(), &s_writer);
        std::string name;
        EXPECT_EQ(pInfo->GetTypeName(name), "IDebugLogWriter");
        EXPECT_NE(pelk::FindTypeInfoByHash(&registry.m_context, pelk::kRootTypeHash), nullptr);
        // Every type but the material-shader types, whose registrars are not
        // built yet: the log writer, 106 categories, 390 object types (the
        // behaviour tree's two among them), 51 resource, 55 render-node, 27
        // task-node, 34 script and 564 host-function types.
        EXPECT_EQ(registry.RegisteredCount(), 1u + 106u + 390u + 51u + 55u + 27u + 34u + 564u);
        EXPECT_NE(pelk::FindTypeInfoByHash(&registry.m_context, vexa::kRootNodeTypeHash), nullptr);
    }
    {
        // Without allocators registration cannot open.
        pelk::CFrameworkContext bare(nullptr);
        EXPECT_EQ(app.RegisterTypes(&bare), 0);
        EXPECT_EQ(app.RegisterTypes(nullptr), 0);
    }
    {
        // A layer's registrar that fails, in the first category that has
        // concrete types.
        std::uint32_t nCategory = 0;
        for (const pelk::TypeCategory& category : pelk::GetTypeCategories()) {
            if (category.m_nConcreteCount == 0) continue;
            nCategory = category.m_nHash;
            break;
        }
        const pelk::TypeRegistrar failing[] = {
            {nCategory, 0, [](pelk::CFrameworkContext*, const char*, void*) { return false; }, nullptr}};
        ASSERT_TRUE(pelk::InstallTypeRegistrars(failing));
        testsupport::CTypeRegistryContext registry;
        EXPECT_EQ(app.RegisterTypes(&registry.m_context), 0);
        EXPECT_EQ(registry.m_context.StateWord() & pelk::kContextStateTypeRegistrationOpen, 0u);
        pelk::RemoveTypeRegistrars(failing);
    }
    vexa::SetDebugLogWriter(pOld);
}

// The preloaded resources: one use per listing (a hash listed twice holds
// two), a first use requests the load, an unknown hash keeps an empty
// handle; the release drops every use and the slots are no longer requested.
TEST(Application, PreloadHoldsOneUsePerListingUntilReleased)
{
    testsupport::CCountingAllocator allocator;
    pelk::CFrameworkContext context(nullptr);
    context.SetAllocators(&allocator, &allocator, nullptr, nullptr);
    const std::uint32_t keys[] = {0x100, 0x200, 0x300};
    ASSERT_TRUE(pelk::BuildResourceTableSlots(context.Resources(), &context, keys, nullptr, nullptr, 3));
    pelk::ResourceTable& table = context.Resources();
    pelk::ResourceSlot* const pFirst = pelk::FindResourceSlot(table, 0x100);
    pelk::ResourceSlot* const pSecond = pelk::FindResourceSlot(table, 0x200);
    const std::uint32_t nFirst = pelk::GetResourceSlotIndex(table, pFirst);
    const std::uint32_t nSecond = pelk::GetResourceSlotIndex(table, pSecond);
    const std::uint32_t hashes[] = {0x200, 0x999, 0x100, 0x200};
    {
        CApp app;
        app.PreloadResources(&context, hashes);
        ASSERT_EQ(app.GetPreloadedCount(), 4u);
        EXPECT_EQ(app.GetPreloaded(0), pSecond);
        EXPECT_EQ(app.GetPreloaded(1), nullptr);
        EXPECT_EQ(app.GetPreloaded(2), pFirst);
        EXPECT_EQ(pFirst->GetUseCount(), 1u);
        EXPECT_EQ(pSecond->GetUseCount(), 2u);
        EXPECT_NE(table.m_pUsage->Requested(nFirst).load() & (1u << (nFirst % 32)), 0u);
        EXPECT_NE(table.m_pUsage->Requested(nSecond).load() & (1u << (nSecond % 32)), 0u);
        // A second preload while the first is held takes nothing more.
        app.PreloadResources(&context, hashes);
        EXPECT_EQ(pSecond->GetUseCount(), 2u);

        app.ReleasePreloadedResources(&context);
        EXPECT_EQ(app.GetPreloadedCount(), 0u);
        EXPECT_EQ(pFirst->GetUseCount(), 0u);
        EXPECT_EQ(pSecond->GetUseCount(), 0u);
        EXPECT_EQ(table.m_pUsage->Requested(nFirst).load() & (1u << (nFirst % 32)), 0u);
        EXPECT_EQ(table.m_pUsage->Requested(nSecond).load() & (1u << (nSecond % 32)), 0u);
    }
    {
        // Without the context's allocator nothing is held.
        pelk::CFrameworkContext bare(nullptr);
        CApp app;
        app.PreloadResources(&bare, hashes);
        EXPECT_EQ(app.GetPreloadedCount(), 0u);
        app.ReleasePreloadedResources(&bare);
    }
    pelk::ReleaseResourceTableSlots(table, &context);
}

} // namespace

namespace {

// An object whose instance holds a count and an array of eight 32-bit
// flags, both reached through the object's property table (keys in
// ascending order).
struct SFlagObject {
    struct SInstance {
        std::uint32_t m_nCount = 0;
        std::uint32_t m_anFlags[8] = {};
        std::uint32_t m_nAfter = 0xabcdu; // the word past the array
    } m_instance;
    pelk::ParameterDescriptor m_count{kCountFlags, kSceneObjectFlagsCountHash, nullptr,
                                      offsetof(SInstance, m_nCount)};
    pelk::ParameterDescriptor m_array{0x05000008u, kSceneObjectFlagsArrayHash, nullptr,
                                      offsetof(SInstance, m_anFlags)};
    pelk::ParameterDescriptor* m_apDescriptors[2] = {&m_array, &m_count};
    std::uint32_t m_anKeys[2] = {kSceneObjectFlagsArrayHash, kSceneObjectFlagsCountHash};
    pelk::PropertyTable m_table{m_apDescriptors, m_anKeys, 2};
    pelk::ObjectRecord m_record;

    static constexpr std::uint32_t kCountFlags = 0x05000001u;
    explicit SFlagObject(std::uint32_t nCount, std::uint32_t nCountFlags = kCountFlags)
    {
        m_instance.m_nCount = nCount;
        m_count.m_nFlags = nCountFlags;
        m_record.m_pInstance = &m_instance;
        m_record.m_pPropertyTable = &m_table;
    }
    int CountSet() const
    {
        int n = 0;
        for (const std::uint32_t nFlag : m_instance.m_anFlags) n += nFlag == 1 ? 1 : 0;
        return n;
    }
};

TEST(Application, SceneObjectFlagsFollowTheCountAndStayInsideTheArray)
{
    struct Case {
        const char* m_pszWhat;
        std::uint32_t m_nCount;
        std::uint32_t m_nCountFlags;
        std::uint32_t m_nWritten;
    };
    const Case cases[] = {
        {"three of eight", 3, SFlagObject::kCountFlags, 3},
        {"a count of 0 writes nothing", 0, SFlagObject::kCountFlags, 0},
        {"a count past the array is held to it", 1000, SFlagObject::kCountFlags, 8},
        {"a signed count below 0 writes nothing", 0xffffffffu, 0x04000001u, 0},
        {"a count of another value type", 3, 0x08000001u, 0},
        {"a count without elements", 3, 0x05000000u, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.m_pszWhat);
        SFlagObject object(c.m_nCount, c.m_nCountFlags);
        EXPECT_EQ(WriteSceneObjectFlags(object.m_record, true), c.m_nWritten);
        EXPECT_EQ(object.CountSet(), static_cast<int>(c.m_nWritten));
        EXPECT_EQ(object.m_instance.m_nAfter, 0xabcdu) << "nothing past the array";
    }

    // Clearing writes 0 over the same elements.
    SFlagObject object(5);
    WriteSceneObjectFlags(object.m_record, true);
    EXPECT_EQ(WriteSceneObjectFlags(object.m_record, false), 5u);
    EXPECT_EQ(object.CountSet(), 0);

    // Without a property table or without its instance nothing is written.
    SFlagObject noTable(3);
    noTable.m_record.m_pPropertyTable = nullptr;
    EXPECT_EQ(WriteSceneObjectFlags(noTable.m_record, true), 0u);
    SFlagObject noInstance(3);
    noInstance.m_record.m_pInstance = nullptr;
    EXPECT_EQ(WriteSceneObjectFlags(noInstance.m_record, true), 0u);
    EXPECT_EQ(noInstance.CountSet(), 0);
}

} // namespace

namespace {

class CReadySoundWorld final : public vexa::CSoundWorld {
public:
    bool IsSoundOutputReady() const override { return m_bReady; }
    bool m_bReady = true;
};

// The listener follows the camera: the eye, the direction to the target
// normalised over x, y and z (its fourth component the plain difference),
// the up vector and the fixed parameters; only a ready world gets it, and
// the answer is false either way.
TEST(Application, TheSoundListenerFollowsTheCameraOnceTheOutputIsReady)
{
    const SListenerCamera camera{{1, 2, 3, 1}, {4, 6, 3, 5}, {0, 0, 1, 0}};
    const vexa::SSoundListener listener = MakeSoundListener(camera);
    const float expected[][4] = {{1, 2, 3, 1}, {0.6f, 0.8f, 0, 4}, {0, 0, 1, 0}};
    const float* const actual[] = {listener.m_afPosition, listener.m_afForward, listener.m_afUp};
    for (int v = 0; v < 3; ++v)
        for (int i = 0; i < 4; ++i) EXPECT_FLOAT_EQ(actual[v][i], expected[v][i]) << v << "," << i;
    const float parameters[6] = {0.01f, 1.0f, 1.0f, 3.3265e-07f, -1.0f, 1.0f};
    for (int i = 0; i < 6; ++i) EXPECT_FLOAT_EQ(listener.m_afParameters[i], parameters[i]) << i;
    for (const std::uint8_t nByte : listener.m_aReserved) EXPECT_EQ(nByte, 0);

    // A target on the eye gives no direction rather than a division by 0.
    const vexa::SSoundListener still = MakeSoundListener({{1, 2, 3, 1}, {1, 2, 3, 1}, {0, 1, 0, 0}});
    for (const float f : still.m_afForward) EXPECT_EQ(f, 0.0f);

    CApp app;
    CReadySoundWorld world;
    world.m_bReady = false;
    EXPECT_FALSE(app.UpdateSoundListener(&world, camera));
    EXPECT_EQ(world.GetListenerCount(), 0) << "not ready";
    world.m_bReady = true;
    EXPECT_FALSE(app.UpdateSoundListener(&world, camera));
    ASSERT_EQ(world.GetListenerCount(), 1);
    EXPECT_FLOAT_EQ(world.GetLastListener().m_afForward[1], 0.8f);
    EXPECT_FALSE(app.UpdateSoundListener(nullptr, camera));
    vexa::CSoundWorld pending;
    EXPECT_FALSE(app.UpdateSoundListener(&pending, camera));
    EXPECT_EQ(pending.GetListenerCount(), 0) << "the pending world is never ready";
}

} // namespace

namespace {

class CLoggingControl final : public IUiControl {
public:
    CLoggingControl(std::vector<int>& log, int nId) : m_log(log), m_nId(nId) {}
    void Draw() override { m_log.push_back(m_nId); }

private:
    std::vector<int>& m_log;
    int m_nId;
};

// The 2D draw goes through the seven layers from the first, each layer's
// controls in registration order; a removed control is not drawn and a
// registration outside the layers or a second one is refused.
TEST(Application, TheUiIsDrawnLayerByLayerInRegistrationOrder)
{
    std::vector<int> drawn;
    CLoggingControl a(drawn, 1), b(drawn, 2), c(drawn, 3), d(drawn, 4), e(drawn, 5);
    CControlManager& controls = GetControlManager();
    controls.Clear();
    EXPECT_TRUE(controls.Add(&a, 6));
    EXPECT_TRUE(controls.Add(&b, 0));
    EXPECT_TRUE(controls.Add(&c, 3));
    EXPECT_TRUE(controls.Add(&d, 0));
    EXPECT_TRUE(controls.Add(&e, 3));
    EXPECT_FALSE(controls.Add(&e, 1)) << "already registered";
    EXPECT_FALSE(controls.Add(&e, 7));
    EXPECT_FALSE(controls.Add(&e, -1));
    EXPECT_FALSE(controls.Add(nullptr, 0));

    CApp app;
    app.Draw2D();
    EXPECT_EQ(drawn, (std::vector<int>{2, 4, 3, 5, 1}));

    drawn.clear();
    EXPECT_TRUE(controls.Remove(&c));
    EXPECT_FALSE(controls.Remove(&c));
    EXPECT_FALSE(controls.Contains(&c));
    app.Draw2D();
    EXPECT_EQ(drawn, (std::vector<int>{2, 4, 5, 1}));
    controls.Clear();
}

} // namespace
