#include "game/app/shell/Application.h"

#include "engine/framework/FrameworkContext.h"
#include "engine/framework/RunLoop.h"
#include "engine/framework/ObjectCreation.h"
#include "engine/framework/ObjectRecord.h"
#include "engine/framework/ParameterValues.h"
#include "engine/framework/TypeInfo.h"
#include "engine/framework/RenderGraph.h"
#include "engine/framework/ResourceTable.h"
#include "engine/framework/SceneDatabases.h"
#include "engine/framework/TaskGraphBuild.h"
#include "engine/framework/TaskGraphObject.h"
#include "engine/framework/TypeRegistration.h"
#include "engine/framework/TypeRegistry.h"
#include "engine/gfx/device/GraphicsDevice.h"
#include "engine/objects/ObjectTypeRegistrars.h"
#include "engine/objects/sound/PendingSoundWorld.h"
#include "engine/platform/context/DebugLog.h"
#include "engine/platform/context/EngineContext.h"
#include "game/ai/bt/FrameworkBehaviorTypes.h"
#include "game/app/shell/AppServices.h"
#include "game/app/shell/SceneRequest.h"
#include "game/app/shell/TextTags.h"
#include "game/app/window/WindowManager.h"
#include "game/map/StrategyMapView.h"
#include "game/services/baselib/BaseLibLog.h"
#include "game/services/scene/GameSceneObjects.h"
#include "game/services/scene/SceneRenderSettings.h"
#include "game/services/states/GameStates.h"
#include "game/ui/PendingControlManager.h"
#include "game/ui/PendingUiSingletons.h"
#include "host/Steam.h"
#include "host/Thread.h"
#include "game/services/scene/PendingRendererOutput.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <optional>

namespace {

std::atomic<CApp*> g_pApp{nullptr};

// The collision visualiser's colours by shape type; other types are
// translucent black.
constexpr std::array<std::uint32_t, 8> kCollisionShapeColours = {
    0x800000FFu, 0x80FF0000u, 0x8000FF00u, 0x808080FFu, 0x80FFFFFFu, 0x80FFFF00u, 0x80FF00FFu, 0x8000FFFFu,
};
constexpr std::uint32_t kOtherShapeColour = 0x80000000u;

} // namespace

CApp::CApp()
{
    m_frameTimes.Reset("FPS", static_cast<std::uint64_t>(vexa::GetTimeCounterFrequency()));
    g_pApp.store(this, std::memory_order_release);
}

CApp::~CApp()
{
    // Left by an Init that failed after the scene's objects were made.
    DestroyGameSceneObjects(m_pSceneObjects);
    DestroySceneRenderSettings(m_pSceneSettings);
    CApp* pExpected = this;
    g_pApp.compare_exchange_strong(pExpected, nullptr, std::memory_order_acq_rel);
}

std::uint32_t CApp::SetExitRequestBit()
{
    std::uint32_t nWord = m_nStateWord.load(std::memory_order_relaxed);
    while (!m_nStateWord.compare_exchange_weak(nWord, nWord | kAppStateExitRequest, std::memory_order_acq_rel)) {
    }
    return nWord;
}

void CApp::SetCameraResetBit()
{
    std::uint32_t nWord = m_nStateWord.load(std::memory_order_relaxed);
    while (!m_nStateWord.compare_exchange_weak(nWord, nWord | kAppStateCameraReset, std::memory_order_acq_rel)) {
    }
}

bool CApp::TakeCameraResetRequest()
{
    std::uint32_t nWord = m_nStateWord.load(std::memory_order_relaxed);
    while (!m_nStateWord.compare_exchange_weak(nWord, nWord & ~kAppStateCameraReset, std::memory_order_acq_rel)) {
    }
    return (nWord & kAppStateCameraReset) != 0;
}

void CApp::OnFrameEnd(CWindowManager& windows, std::uint64_t nCounter)
{
    PumpApplicationMessages(windows);
    RecordFrameEnd(nCounter);
}

void CApp::OnFrameEnd()
{
    PumpApplicationMessages(GetWindowManager());
    RecordFrameEnd(static_cast<std::uint64_t>(vexa::GetTimeCounter()));
}

void CApp::RecordFrameEnd(std::uint64_t nCounter)
{
    m_frameTimes.AddSample(m_nLastFrameEnd, nCounter);
    m_nLastFrameEnd = nCounter;
}

CApp* GetApp()
{
    return g_pApp.load(std::memory_order_acquire);
}

std::uint32_t SetExitRequestBit()
{
    CApp* const pApp = GetApp();
    return pApp ? pApp->SetExitRequestBit() : 0;
}

bool IsExitRequested()
{
    const CApp* const pApp = GetApp();
    return pApp && pApp->IsExitRequested();
}

std::uint32_t PumpApplicationMessages(CWindowManager& windows)
{
    if (windows.PumpMessages()) return 0;
    return SetExitRequestBit();
}

std::uint32_t GetWorkerThreadCount(std::uint32_t nProcessors)
{
    return pelk::GetApplicationWorkerCount(nProcessors);
}

std::uint32_t GetWorkerThreadCount()
{
    return GetWorkerThreadCount(host::GetAvailableProcessorCount());
}

std::uint32_t GetCollisionShapeColour(std::uint32_t nShapeType)
{
    return nShapeType < kCollisionShapeColours.size() ? kCollisionShapeColours[nShapeType] : kOtherShapeColour;
}

std::int32_t CApp::ResetDisplayOutput(pelk::CFrameworkContext* pContext, const vexa::SGraphicsOutputDesc* pDesc,
                                      const vexa::SGraphicsDeviceParameters* pParameters)
{
    if (!pContext) return 0;
    const vexa::SGraphicsOutputDesc desc = pDesc ? *pDesc : vexa::MakeGraphicsOutputDesc(1920, 1080, true);
    // In exclusive full screen the device's back buffer is 1920 x 1080
    // whatever the mode (the reset sets it; the image is letterboxed).
    if (!vexa::ResetGraphicsOutput(vexa::GetGraphicsDevice(), &desc, pParameters)) return 0;
    SetRendererOutputSize(desc.GetWidth(), desc.GetHeight());
    return 1;
}

std::int32_t CApp::RegisterTypes(pelk::CFrameworkContext* pContext)
{
    if (!pContext || !pelk::BeginTypeRegistration(pContext, kAppTypeCapacity)) return 0;
    // One type info for the process, at one address for every context that
    // registered it, carrying the writer installed at the latest
    // registration (the game's writer for the whole run).
    using DebugLogWriterType = pelk::CUserDataNullTypeInfo<kDebugLogWriterTypeHash, kDebugLogWriterBaseHash, 0, 0>;
    static std::optional<DebugLogWriterType> s_debugLogWriter;
    s_debugLogWriter.emplace("IDebugLogWriter", vexa::GetDebugLogWriter());
    // The layers above the framework hand it their types' registrars (a
    // second installation keeps one of each table).
    const bool bInstalled = pelk::InstallEngineTypeRegistrars() &&
                            pelk::InstallTypeRegistrars(vexa::GetFrameworkBehaviorTypeRegistrars());
    const bool bRegistered = bInstalled &&
                             pelk::RegisterTypeInfo(pContext, kDebugLogWriterTypeHash, &*s_debugLogWriter) &&
                             pelk::RegisterAllTypeInfos(pContext, this);
    // Registration is closed even after a failure, so the context is left
    // in a state its teardown knows.
    const bool bClosed = pelk::EndTypeRegistration(pContext);
    return bRegistered && bClosed ? 1 : 0;
}

namespace {

// pending: the preload list names 69 system resources of the data files
// (two of them twice); the demo data's system database holds the first
// four, the rest join the list as the data set gains their resources.
constexpr std::uint32_t kPreloadResourceHashes[] = {0x1E5544DDu, 0x9D8E811Fu, 0xA2798D9Du, 0xC6565593u};

} // namespace

std::span<const std::uint32_t> GetPreloadResourceHashes()
{
    return kPreloadResourceHashes;
}

void CApp::PreloadResources(pelk::CFrameworkContext* pContext, std::span<const std::uint32_t> hashes)
{
    if (!pContext || m_ppPreloaded || hashes.empty()) return;
    vexa::IMemoryAllocator* const pAllocator = pContext->GetAllocatorA();
    if (!pAllocator) return;
    auto** const ppHandles =
        static_cast<pelk::ResourceSlot**>(pAllocator->AllocateZeroed(hashes.size() * sizeof(void*), &vexa::kAllocationTagEngineSystem));
    if (!ppHandles) return;
    m_ppPreloaded = ppHandles;
    m_nPreloadedCount = static_cast<std::uint32_t>(hashes.size());
    for (std::size_t n = 0; n < hashes.size(); ++n) {
        pelk::ResourceSlot* const pSlot = pelk::FindResourceSlot(pContext->Resources(), hashes[n]);
        ppHandles[n] = pSlot;
        if (!pSlot) {
            // The run goes on without it; whatever needs it finds it absent.
            char szLine[80];
            std::snprintf(szLine, sizeof(szLine), "preload: resource %08x is not in the system databases\n",
                          hashes[n]);
            baselib::GetBaseLibLog().AddLine(szLine);
            continue;
        }
        pelk::AddResourceReference(pSlot, pContext);
        // Asking for the data requests the load when it is not there yet.
        pelk::GetResourceData(pSlot, pContext);
    }
}

void CApp::ReleasePreloadedResources(pelk::CFrameworkContext* pContext)
{
    if (!m_ppPreloaded || !pContext) return;
    for (std::uint32_t n = 0; n < m_nPreloadedCount; ++n)
        if (m_ppPreloaded[n]) pelk::ReleaseResourceReference(m_ppPreloaded[n], pContext);
    pContext->GetAllocatorA()->Free(m_ppPreloaded);
    m_ppPreloaded = nullptr;
    m_nPreloadedCount = 0;
}

void CApp::Update(pelk::CTask* pTask, pelk::CFrameworkContext* pContext)
{
    const std::uint32_t nState = GetStateWord();
    const std::int32_t nRequest = GetSceneRequestWord().load(std::memory_order_acquire);

    if (nState & kAppStateCameraReset) {
        if (m_pSceneObjects && pContext) {
            m_pSceneObjects->ResetFirstCameraDefaults(*pContext);
            m_pSceneObjects->ResetCameraDefaults(*pContext);
        }
        TakeCameraResetRequest();
    }
    // The task graph stops at its next frame boundary; the run loop then
    // drains and returns. Further requests change nothing.
    if ((nState & kAppStateExitRequest) && !m_bStopAsked && pContext)
        m_bStopAsked = pelk::RequestFrameworkStop(pContext);

    m_pacer.Wait();

    if (ProcessSceneRequest(pTask, pContext, nRequest) == 0) {
        // pending: with the scene ready, the strategy map view's pre- and
        // post-update, the effect manager's two updates with the main scene
        // camera and the map overlays' update run around the states; after
        // them the strategy map scene's update and the sound players'
        // per-frame work, once the map presentation and the sound world
        // exist.
        GetGameStateManager().Update(pTask, pContext, this);
        if (m_pUpdateObserver) m_pUpdateObserver->OnGameStatesUpdated(*this);
        host::SteamRunCallbacks();
    }
    // The UI's per-frame work, on every pass. pending: the cursor layout's
    // two per-frame steps follow once the cursor layout holder exists.
    CControlManager& controls = GetControlManager();
    controls.Housekeeping();
    controls.Housekeeping2();
    UpdateMaskList();
    controls.Update(pContext);
    controls.UpdateLayers();
    controls.PostUpdate();
}

std::int32_t CApp::ProcessSceneRequest(pelk::CTask*, pelk::CFrameworkContext* pContext, std::int32_t nRequest)
{
    if (nRequest == kSceneRequestNone) return 0;
    // Without a scene to step it on, the request stays posted; the game
    // side waits for it as it waits for an unfinished one.
    if (!m_pSceneObjects || !pContext) return 1;
    bool bSuccess = false;
    if (!PollSceneRequest(*m_pSceneObjects, *pContext, GetSceneRequestWord(), &bSuccess)) return 1;
    if (nRequest == kSceneRequestStageLoad) {
        // The load reports whether it made the scene's objects.
        if (bSuccess) SetSceneObjectFlags(true);
        m_nSceneReady = 1;
    } else if (nRequest == kSceneRequestUnload) {
        SetSceneObjectFlags(false);
    }
    return 1;
}

std::uint32_t WriteSceneObjectFlags(pelk::ObjectRecord& object, bool bFlag)
{
    if (!object.m_pPropertyTable) return 0;
    const auto Find = [&object](std::uint32_t nKey) -> const pelk::ParameterDescriptor* {
        pelk::ParameterDescriptor* const* const ppEntry = pelk::FindEntryByKey(*object.m_pPropertyTable, nKey);
        return ppEntry ? *ppEntry : nullptr;
    };
    const pelk::ParameterDescriptor* const pCount = Find(kSceneObjectFlagsCountHash);
    const pelk::ParameterDescriptor* const pArray = Find(kSceneObjectFlagsArrayHash);
    if (!pCount || !pArray) return 0;
    const auto Is32Bit = [](const pelk::ParameterDescriptor& descriptor) {
        const std::uint32_t nType = pelk::GetValueType(descriptor.m_nFlags);
        return nType == pelk::kValueInt32 || nType == pelk::kValueUInt32;
    };
    if (!Is32Bit(*pCount) || !Is32Bit(*pArray) || pelk::GetElementCount(pCount->m_nFlags) == 0) return 0;
    const void* const pCountValue = pelk::GetParameterValueAddress(&object, pCount);
    // The value places are the object's own: writing through them is how
    // the object's properties change.
    auto* const pFlags = static_cast<std::uint8_t*>(const_cast<void*>(pelk::GetParameterValueAddress(&object, pArray)));
    if (!pCountValue || !pFlags) return 0;
    std::uint32_t nCount = 0;
    std::memcpy(&nCount, pCountValue, sizeof nCount);
    // A signed count below zero writes nothing.
    if (pelk::GetValueType(pCount->m_nFlags) == pelk::kValueInt32 && static_cast<std::int32_t>(nCount) < 0)
        return 0;
    const std::uint32_t nWritten = std::min(nCount, pelk::GetElementCount(pArray->m_nFlags));
    const std::uint32_t nValue = bFlag ? 1u : 0u;
    for (std::uint32_t n = 0; n < nWritten; ++n) std::memcpy(pFlags + n * sizeof nValue, &nValue, sizeof nValue);
    return nWritten;
}

vexa::SSoundListener MakeSoundListener(const SListenerCamera& camera)
{
    vexa::SSoundListener listener;
    float afForward[4];
    for (int i = 0; i < 4; ++i) {
        listener.m_afPosition[i] = camera.m_afEye[i];
        listener.m_afUp[i] = camera.m_afUp[i];
        afForward[i] = camera.m_afTarget[i] - camera.m_afEye[i];
    }
    const float fLength =
        std::sqrt(afForward[0] * afForward[0] + afForward[1] * afForward[1] + afForward[2] * afForward[2]);
    for (int i = 0; i < 3; ++i) listener.m_afForward[i] = fLength > 0.0f ? afForward[i] / fLength : afForward[i];
    listener.m_afForward[3] = afForward[3];
    constexpr float kParameters[6] = {0.01f, 1.0f, 1.0f, 3.3265e-07f, -1.0f, 1.0f};
    std::copy(std::begin(kParameters), std::end(kParameters), listener.m_afParameters);
    return listener;
}

void CApp::SetupSequenceStep(std::uintptr_t, std::uintptr_t, ISequenceStepTarget& target)
{
    const CStrategyMapView* const pView = GetStrategyMapView();
    ::SetupSequenceStep(target, pView && (pView->GetFlags() & kSequenceStepViewFlag) != 0);
}

void CApp::Draw2D()
{
    const CControlManager& controls = GetControlManager();
    for (int nLayer = 0; nLayer < CControlManager::kLayerCount; ++nLayer)
        for (IUiControl* const pControl : controls.GetLayer(nLayer)) pControl->Draw();
}

void CApp::ApplyTextTag(const STextTag& tag, std::uintptr_t)
{
    ::ApplyTextTag(tag);
}

bool CApp::UpdateSoundListener(vexa::CSoundWorld* pWorld, const SListenerCamera& camera)
{
    if (pWorld && pWorld->IsSoundOutputReady()) pWorld->SetListener(MakeSoundListener(camera));
    return false;
}

void CApp::SetSceneObjectFlags(bool bFlag)
{
    pelk::ObjectRecord* const pObject =
        AcquireSlotObjectByNameHash(m_pContext, nullptr, kSceneObjectFlagsObjectHash, "scene object flags");
    if (!pObject) return;
    WriteSceneObjectFlags(*pObject, bFlag);
    pelk::ReleaseObjectThroughSlot(pObject, m_pContext);
}

std::int32_t CApp::Run()
{
    if (!m_pContext) return 0;
    pelk::RunFramework(m_pContext, pelk::kRootTaskGraphHash, pelk::kRootRenderGraphHash, GetWorkerThreadCount(),
                       kAppWorkerStackBytes, true, true);
    m_nFinished = 1;
    return 1;
}
