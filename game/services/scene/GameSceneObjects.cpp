#include "game/services/scene/GameSceneObjects.h"

#include "engine/objects/model/ModelAction.h"
#include "engine/objects/scene/SceneObjects.h"
#include "engine/objects/settings/SettingObjects.h"
#include "game/services/baselib/GameAllocation.h"
#include "game/services/scene/SceneRenderSettings.h"
#include "host/Sync.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

namespace {

constexpr const char* kLoadingThreadName = "TivorLoadingThread";
constexpr std::uint32_t kLoadingThreadStackBytes = 128 * 1024;
constexpr int kLoadingThreadPriorityIndex = 2;
constexpr std::uint32_t kExitSuccess = 0;
constexpr std::uint32_t kExitFailure = 1;

// The rate the effect object is advanced at, frames per second.
constexpr std::uint32_t kEffectFrameRate = 60;
// The numerator of the camera-fit angle.
constexpr float kCameraFitFactor = 8.654f;

// Fixed objects acquired into the object table, in acquisition order.
struct STableObject {
    std::size_t m_nEntry;
    std::uint32_t m_nHash;
};
constexpr STableObject kTableObjectsFirst[] = {
    {5, scenehash::kUserInterfaceManager},
    {6, scenehash::kCamera},
    {7, scenehash::kCameraId1},
    {8, 0x43035CAD},
    {9, 0x3F1332C4},
    {12, 0x07A37D0F},
    {10, 0xE65D70AE},
    {11, 0xF0792D7D},
    {13, 0x0DF449AE},
};
constexpr STableObject kTableObjectsSecond[] = {
    {14, scenehash::kOcclusionCullingManager},
    {15, 0x3E3E42CD},
    {16, 0x012AAC2C},
    {18, scenehash::kDebugFigureObject},
};

// The default view of the scene cameras.
constexpr vexa::SVector4 kDefaultCameraPosition{0.0f, 100.0f, 1000.0f, 1.0f};
constexpr float kDefaultFieldOfView = 0.2618f; // pi / 12
constexpr float kDefaultNear = 8.0f;
constexpr float kDefaultFar = 10000.0f;

float Dot3(const vexa::SVector4& a, const vexa::SVector4& b)
{
    return a.x * b.x + a.y * b.y + a.z * b.z;
}

// Runs step until it reports done, yielding between attempts.
template <class TStep> void RetryUntilDone(TStep step)
{
    while (!step()) host::YieldThread();
}

vexa::CPELKCamera* GetSceneCamera(pelk::CFrameworkContext& context, bool bSecond)
{
    pelk::CObjectDatabase& database = context.GetObjectDatabase();
    pelk::CFrameworkObject* const pObject = database.AcquireObject(scenehash::kSceneCameras);
    if (!pObject) return nullptr;
    auto* const pCameras = pObject->GetInstanceAs<vexa::CCameraObject>();
    database.ReleaseObject(pObject);
    if (!pCameras) return nullptr;
    return bSecond ? &pCameras->m_cameraB : &pCameras->m_cameraA;
}

void ResetCamera(pelk::CFrameworkContext& context, vexa::CPELKCamera* pCamera)
{
    if (!pCamera) return;
    pCamera->SetPosition(kDefaultCameraPosition);
    pCamera->SetFieldOfView(kDefaultFieldOfView);
    pCamera->SetNear(kDefaultNear);
    pCamera->SetFar(kDefaultFar);
    pCamera->Reinitialize(context);
}

} // namespace

std::uint32_t SceneNameHash(const char* pszName)
{
    std::uint32_t nHash = 0;
    std::uint32_t nFactor = 1;
    for (const char* p = pszName; p && *p; ++p) {
        nFactor *= 31;
        nHash += static_cast<std::uint32_t>(static_cast<unsigned char>(*p)) * nFactor;
    }
    return nHash;
}

bool ComputeCameraFitPosition(const vexa::CPELKCamera& appCamera, const vexa::SVector4& eye,
                              const vexa::SVector4& lookAt, vexa::SVector4& out)
{
    const vexa::SVector4& axis = appCamera.GetViewAxis();
    const float fDepth = std::max(std::fabs(Dot3(axis, eye)), std::fabs(Dot3(axis, lookAt)));
    const float F = appCamera.GetLensF();
    const float S = appCamera.GetLensS();
    const float k = appCamera.GetLensK();
    const float fShifted = F - 2.0f * S;
    const float fDenominator = (F * F - fShifted * fShifted) * std::sqrt(k * k + 1.0f);
    // A lens with S = 0 or S = F, or F = 0, gives no angle: keep the position.
    if (fDenominator == 0.0f || !std::isfinite(fDenominator)) return false;
    const float fTan = std::tan(std::atan(kCameraFitFactor * F / fDenominator));
    if (fTan == 0.0f || !std::isfinite(fTan)) return false;
    float fDistance = fDepth / fTan;
    if (appCamera.GetFar() > appCamera.GetNear())
        fDistance = std::clamp(fDistance, appCamera.GetNear(), appCamera.GetFar());

    const float dx = eye.x - lookAt.x;
    const float dy = eye.y - lookAt.y;
    const float dz = eye.z - lookAt.z;
    const float fLength = std::sqrt(dx * dx + dy * dy + dz * dz);
    if (fLength == 0.0f || !std::isfinite(fLength) || !std::isfinite(fDistance)) return false;
    out = {lookAt.x + fDistance * dx / fLength, lookAt.y + fDistance * dy / fLength,
           lookAt.z + fDistance * dz / fLength, 1.0f};
    return true;
}

vexa::CPELKCamera* GetSceneCameraA(pelk::CFrameworkContext& context)
{
    return GetSceneCamera(context, false);
}

vexa::CPELKCamera* GetSceneCameraB(pelk::CFrameworkContext& context)
{
    return GetSceneCamera(context, true);
}

// ---------------------------------------------------------------------------
// Creation, acquisition, release

GameSceneObjects::GameSceneObjects(std::atomic<std::int32_t>& requestWord,
                                   SceneRenderSettings* pRenderSettings)
    : m_requestWord(requestWord), m_pRenderSettings(pRenderSettings)
{
}

GameSceneObjects::~GameSceneObjects()
{
    // A worker still running uses the record: wait for it first.
    if (m_pThread) FinishWorker();
}

GameSceneObjects* CreateGameSceneObjects(std::atomic<std::int32_t>& requestWord,
                                         SceneRenderSettings* pRenderSettings)
{
    return GameNew<GameSceneObjects>(requestWord, pRenderSettings);
}

void DestroyGameSceneObjects(GameSceneObjects* pObjects)
{
    GameDelete(pObjects);
}

pelk::CFrameworkObject* GameSceneObjects::GetObject(std::size_t nEntry) const
{
    return nEntry < kObjectCount ? m_aObjects[nEntry].m_pObject : nullptr;
}

vexa::CStageObject* GameSceneObjects::GetStage() const
{
    pelk::CFrameworkObject* const pStage = m_aObjects[kEntryStage].m_pObject;
    return pStage ? pStage->GetInstanceAs<vexa::CStageObject>() : nullptr;
}

vexa::CommonSettingObject* GameSceneObjects::GetCommonSettingInstance() const
{
    return m_pCommonSetting ? m_pCommonSetting->GetInstanceAs<vexa::CommonSettingObject>() : nullptr;
}

bool GameSceneObjects::PushDatabaseOfName(std::uint32_t nNameHash)
{
    const vexa::CommonSettingObject* const pSetting = GetCommonSettingInstance();
    const std::uint32_t nHash = pSetting ? pSetting->GetObjectHash(nNameHash) : 0;
    return m_pContext->GetObjectDatabase().PushDatabase(nHash);
}

void GameSceneObjects::WaitForBuilds()
{
    pelk::CObjectDatabase& database = m_pContext->GetObjectDatabase();
    while (database.IsBuildPending()) {
        database.StepPendingBuild();
        host::YieldThread();
    }
}

void GameSceneObjects::Release(pelk::CObjectDatabase& database, SHeldObject& held)
{
    if (!held.m_pObject) return;
    if (held.m_bThroughSlot)
        database.ReleaseSlotReference(held.m_pObject);
    else
        database.ReleaseObject(held.m_pObject);
    held = {};
}

void GameSceneObjects::AcquireEntry(std::size_t nEntry, std::uint32_t nHash)
{
    pelk::CObjectDatabase& database = m_pContext->GetObjectDatabase();
    Release(database, m_aObjects[nEntry]);
    m_aObjects[nEntry] = {database.AcquireObject(nHash), false};
}

void GameSceneObjects::AddToScriptList(pelk::CFrameworkObject* pObject)
{
    if (!m_pScriptList || !pObject) return;
    if (auto* const pList = m_pScriptList->GetInstanceAs<pelk::CListContainer>()) pList->Add(pObject);
}

bool GameSceneObjects::Acquire(pelk::CFrameworkContext& context)
{
    m_pContext = &context;
    pelk::CObjectDatabase& database = context.GetObjectDatabase();
    if (!m_pCommonSetting) m_pCommonSetting = database.AcquireObject(scenehash::kCommonSetting);
    if (const vexa::CommonSettingObject* const pSetting = GetCommonSettingInstance()) {
        for (std::uint32_t nList = 0; nList < vexa::CommonSettingObject::kNameListCount; ++nList) {
            for (std::uint32_t i = 0; i < pSetting->GetNameCount(nList); ++i) {
                if (!PushDatabaseOfName(SceneNameHash(pSetting->GetName(nList, i)))) return false;
            }
        }
    }
    for (const STableObject& object : kTableObjectsFirst) AcquireEntry(object.m_nEntry, object.m_nHash);
    if (!m_pScriptList) m_pScriptList = database.AcquireObject(scenehash::kScriptList);
    for (std::size_t i = 0; i < m_apScriptFolders.size(); ++i) {
        if (!m_apScriptFolders[i])
            m_apScriptFolders[i] = database.AcquireObject(scenehash::kScriptFolders[i]);
    }
    AddToScriptList(m_apScriptFolders[1]);
    AddToScriptList(m_apScriptFolders[2]);
    for (const STableObject& object : kTableObjectsSecond) AcquireEntry(object.m_nEntry, object.m_nHash);
    return true;
}

void GameSceneObjects::ReleaseAll(pelk::CFrameworkContext& context)
{
    // A worker still running writes the table: let it finish first.
    if (m_pThread) FinishWorker();
    m_pContext = &context;
    pelk::CObjectDatabase& database = context.GetObjectDatabase();
    database.ReleaseObject(m_pScriptList);
    m_pScriptList = nullptr;
    for (pelk::CFrameworkObject*& pFolder : m_apScriptFolders) {
        database.ReleaseObject(pFolder);
        pFolder = nullptr;
    }
    database.ReleaseObject(m_pCommonSetting);
    m_pCommonSetting = nullptr;
    for (std::size_t i = 1; i < kObjectCount; ++i) Release(database, m_aObjects[i]);
    Release(database, m_aObjects[kEntryStage]);
}

// ---------------------------------------------------------------------------
// Requests

void GameSceneObjects::RequestStageLoad(std::uint32_t nStageHash, std::uint32_t nMapStageHash)
{
    m_nStageHash = nStageHash;
    m_nMapStageHash = nMapStageHash;
    m_nStageLoadState.store(0);
    m_requestWord.exchange(kSceneRequestStageLoad);
}

void GameSceneObjects::RequestMapStage(std::uint32_t nMapStageHash)
{
    m_nMapStageHash = nMapStageHash;
    m_nMapStageState.store(0);
    m_requestWord.exchange(kSceneRequestMapStage);
}

void GameSceneObjects::RequestUnload()
{
    m_nStageHash = 0;
    m_nMapStageHash = 0;
    m_requestWord.exchange(kSceneRequestUnload);
}

void GameSceneObjects::RequestFirstStage(pelk::CFrameworkContext& context)
{
    m_pContext = &context;
    const vexa::CommonSettingObject* const pSetting = GetCommonSettingInstance();
    const char* const pszName = pSetting ? pSetting->GetName(0, 0) : nullptr;
    if (!pszName) {
        RequestStageLoad(0, 0);
        return;
    }
    pelk::CObjectDatabase& database = context.GetObjectDatabase();
    pelk::CFrameworkObject* const pObject =
        database.AcquireObject(pSetting->GetObjectHash(SceneNameHash(pszName)));
    const vexa::CStageObject* const pStage = pObject ? pObject->GetInstanceAs<vexa::CStageObject>() : nullptr;
    std::uint32_t nStageHash = 0;
    std::uint32_t nMapStageHash = 0;
    if (pStage && !pStage->m_mapStageHashes.empty()) {
        char szName[64] = {};
        std::strncpy(szName, pszName, sizeof szName - 1);
        nStageHash = SceneNameHash(szName);
        nMapStageHash = pStage->m_mapStageHashes.front();
    }
    database.ReleaseObject(pObject);
    RequestStageLoad(nStageHash, nMapStageHash);
}

void GameSceneObjects::RequestEventScene(const char* pszName)
{
    std::memset(m_szEventSceneName, 0, sizeof m_szEventSceneName);
    if (pszName) std::strncpy(m_szEventSceneName, pszName, kEventSceneNameSize - 1);
    m_requestWord.exchange(kSceneRequestEventScene);
}

void GameSceneObjects::RequestEffectObject(std::uint32_t nEntry)
{
    m_nEffectEntry = nEntry;
    m_requestWord.exchange(kSceneRequestEffectObject);
}

// ---------------------------------------------------------------------------
// The worker

bool GameSceneObjects::StartWorker(EWorker eWorker)
{
    m_bWorkerEnded.store(false);
    vexa::EngineThread* const pThread = m_pContext->CreateNamedThread(
        eWorker == EWorker::kStage ? &StageLoadEntry : &MapStageLoadEntry, this, kLoadingThreadStackBytes,
        kLoadingThreadPriorityIndex, kLoadingThreadName);
    if (!pThread) return false;
    m_pThread = pThread;
    m_eWorker = eWorker;
    pThread->SignalStart();
    return true;
}

std::uint32_t GameSceneObjects::FinishWorker()
{
    const std::uint32_t nExitCode = vexa::WaitThreadExit(m_pThread);
    vexa::ReleaseLocked(m_pThread);
    m_pThread = nullptr;
    m_eWorker = EWorker::kNone;
    return nExitCode;
}

std::uint32_t GameSceneObjects::StageLoadEntry(vexa::EngineThread* /*pThread*/, void* pUserData)
{
    auto* const pSelf = static_cast<GameSceneObjects*>(pUserData);
    const std::uint32_t nExitCode = pSelf->RunStageLoad();
    pSelf->m_bWorkerEnded.store(true, std::memory_order_release);
    return nExitCode;
}

std::uint32_t GameSceneObjects::MapStageLoadEntry(vexa::EngineThread* /*pThread*/, void* pUserData)
{
    auto* const pSelf = static_cast<GameSceneObjects*>(pUserData);
    const std::uint32_t nExitCode = pSelf->RunMapStageLoad();
    pSelf->m_bWorkerEnded.store(true, std::memory_order_release);
    return nExitCode;
}

bool GameSceneObjects::RunMapStageSteps()
{
    pelk::CFrameworkContext& context = *m_pContext;
    pelk::CObjectDatabase& database = context.GetObjectDatabase();
    for (;;) {
        switch (m_nMapStageState.load()) {
        case 0:
            m_nMapStageState.exchange((m_nLoadFlags.load() & kLoadFlagPopMapStageFirst) ? 1 : 2);
            break;
        case 1:
            RetryUntilDone([&] { return PopMapStage(context); });
            m_nMapStageState.exchange(2);
            break;
        case 2:
            if (!PushDatabaseOfName(m_nMapStageHash)) return false;
            m_nMapStageReady.fetch_or(1);
            m_nMapStageState.exchange(3);
            break;
        case 3:
            WaitForBuilds();
            m_nMapStageState.exchange(4);
            break;
        case 4: {
            pelk::CFrameworkObject* const pSetting = database.AcquireObject(scenehash::kCameraSetting);
            pelk::CFrameworkObject* const pSlot = pSetting ? database.GetSlotObject(pSetting) : nullptr;
            if (m_pRenderSettings)
                m_pRenderSettings->LoadFrom(pSlot ? pSlot->GetInstanceAs<vexa::CameraSettingObject>()
                                                  : nullptr);
            database.ReleaseObject(pSetting);
            database.ReleaseObject(database.AcquireObject(scenehash::kCameraId1));
            m_nMapStageState.exchange(kMapStageFinished);
            return true;
        }
        case kMapStageFinished:
            return true;
        default:
            return false;
        }
    }
}

std::uint32_t GameSceneObjects::RunMapStageLoad()
{
    return RunMapStageSteps() ? kExitSuccess : kExitFailure;
}

std::uint32_t GameSceneObjects::RunStageLoad()
{
    pelk::CFrameworkContext& context = *m_pContext;
    pelk::CObjectDatabase& database = context.GetObjectDatabase();
    for (;;) {
        switch (m_nStageLoadState.load()) {
        case 0:
            m_nMapStageState.exchange(0);
            m_nStageIndex = 0;
            m_nStageLoadState.exchange((m_nLoadFlags.load() & kLoadFlagUnloadFirst) ? 1 : 2);
            break;
        case 1:
            RetryUntilDone([&] { return PopMapStage(context); });
            RetryUntilDone([&] { return UnloadStage(context); });
            m_nStageLoadState.exchange(2);
            break;
        case 2: {
            const vexa::CommonSettingObject* const pSetting = GetCommonSettingInstance();
            pelk::CFrameworkObject* const pObject =
                database.AcquireObject(pSetting ? pSetting->GetObjectHash(m_nStageHash) : 0);
            pelk::CFrameworkObject* const pSlot = pObject ? database.GetSlotObject(pObject) : nullptr;
            // A stage still held (loaded without unloading first) is let go.
            Release(database, m_aObjects[kEntryStage]);
            if (pSlot) {
                database.AddSlotReference(pSlot);
                m_aObjects[kEntryStage] = {pSlot, true};
            }
            database.ReleaseObject(pObject);
            m_nPartCounter = 0;
            m_nPartCount = 0;
            m_nStageLoadState.exchange(3);
            break;
        }
        case 3: {
            const vexa::CStageObject* const pStage = GetStage();
            m_nPartCount = pStage ? static_cast<std::uint32_t>(pStage->m_partHashes.size()) : 0;
            if (m_nPartCounter >= m_nPartCount) {
                // A stage without parts: no ready flag, no map stage.
                m_nStageLoadState.exchange(kStageLoadWorkerDone);
                return kExitSuccess;
            }
            if (!database.PushDatabase(pStage->m_partHashes[m_nPartCounter])) return kExitFailure;
            ++m_nStagePushes;
            m_nStageLoadState.exchange(4);
            break;
        }
        case 4: {
            WaitForBuilds();
            if (++m_nPartCounter < m_nPartCount) {
                m_nStageLoadState.exchange(3);
                break;
            }
            const vexa::CStageObject* const pStage = GetStage();
            pelk::CFrameworkObject* const pCulling =
                database.AcquireObject(pStage ? pStage->m_nCullingObjectHash : 0);
            pelk::CFrameworkObject* const pManager = m_aObjects[kEntryOcclusionCulling].m_pObject;
            if (auto* const pInstance =
                    pManager ? pManager->GetInstanceAs<vexa::COcclusionCullingManager>() : nullptr)
                pInstance->Register(pCulling);
            database.ReleaseObject(pCulling);
            ++m_nStageIndex;
            m_nStageReady.fetch_or(1);
            m_nStageLoadState.exchange(5);
            break;
        }
        case 5: {
            const vexa::CStageObject* const pStage = GetStage();
            if ((m_nLoadFlags.load() & kLoadFlagFollowWithMapStage) && pStage &&
                !pStage->m_mapStageHashes.empty())
                m_nMapStageHash = pStage->m_mapStageHashes.front();
            m_nStageLoadState.exchange(6);
            break;
        }
        case 6:
            m_nLoadFlags.fetch_or(kLoadFlagPopMapStageFirst);
            if (!RunMapStageSteps()) return kExitFailure;
            AddToScriptList(m_apScriptFolders[0]);
            m_nStageLoadState.exchange(kStageLoadWorkerDone);
            return kExitSuccess;
        default:
            return kExitFailure;
        }
    }
}

// ---------------------------------------------------------------------------
// Polls

bool GameSceneObjects::PollStageLoad(pelk::CFrameworkContext& context, bool bUnloadFirst, bool& bSuccess)
{
    if (!m_pThread) {
        const std::int32_t nState = m_nStageLoadState.load();
        if (nState == kStageLoadFinished) {
            bSuccess = true;
            return true;
        }
        if (nState != 0) return false;
        m_pContext = &context;
        if (bUnloadFirst) m_nLoadFlags.fetch_or(kLoadFlagUnloadFirst);
        if (!StartWorker(EWorker::kStage)) {
            // No thread could be had: the load is over, and it failed.
            bSuccess = false;
            return true;
        }
        return false;
    }
    if (m_eWorker != EWorker::kStage) return false;
    if (m_nStageLoadState.load() != kStageLoadWorkerDone) {
        if (!WorkerEnded()) return false;
        // The worker ended; unless it got to state 7 just now, it failed.
        if (m_nStageLoadState.load() != kStageLoadWorkerDone) {
            FinishWorker();
            bSuccess = false;
            return true;
        }
    }
    bSuccess = FinishWorker() == kExitSuccess;
    pelk::CObjectDatabase& database = context.GetObjectDatabase();
    if (!database.PushDatabase(scenehash::kStageFinishDatabase)) return true;
    ++m_nStagePushes;
    while (database.IsBuildPending()) {
        database.StepPendingBuild();
        host::YieldThread();
    }
    m_nStageLoadState.exchange(kStageLoadFinished);
    return false;
}

bool GameSceneObjects::PollMapStage(pelk::CFrameworkContext& context, bool bPopFirst, bool& bSuccess)
{
    if (!m_pThread) {
        const std::int32_t nState = m_nMapStageState.load();
        if (nState == kMapStageFinished) {
            // Only a worker that succeeded leaves state 5 behind.
            bSuccess = true;
            return true;
        }
        if (nState != 0) return false;
        m_pContext = &context;
        if (bPopFirst) m_nLoadFlags.fetch_or(kLoadFlagPopMapStageFirst);
        if (!StartWorker(EWorker::kMapStage)) {
            bSuccess = false;
            return true;
        }
        return false;
    }
    if (m_eWorker != EWorker::kMapStage) return false;
    if (m_nMapStageState.load() != kMapStageFinished) {
        if (!WorkerEnded()) return false;
        // A worker that ended before state 5 failed (its push was refused):
        // without this the poll would wait for state 5 for good.
        if (m_nMapStageState.load() != kMapStageFinished) {
            FinishWorker();
            bSuccess = false;
            return true;
        }
    }
    bSuccess = FinishWorker() == kExitSuccess;
    AddToScriptList(m_apScriptFolders[0]);
    return true;
}

bool GameSceneObjects::PopMapStage(pelk::CFrameworkContext& context)
{
    if ((m_nMapStageReady.load() & 1) == 0) return true;
    if (m_pScriptList && m_apScriptFolders[0]) {
        if (auto* const pList = m_pScriptList->GetInstanceAs<pelk::CListContainer>())
            pList->Remove(m_apScriptFolders[0]);
    }
    if (!context.GetObjectDatabase().PopSceneDatabase()) return false;
    context.SetFlags(pelk::kContextFlagMapStagePopped);
    m_nMapStageReady.fetch_and(~1u);
    return true;
}

bool GameSceneObjects::UnloadStage(pelk::CFrameworkContext& context)
{
    if ((m_nStageReady.load() & 1) == 0 && m_nStagePushes == 0 && !m_aObjects[kEntryStage].m_pObject)
        return true;
    pelk::CFrameworkObject* const pManager = m_aObjects[kEntryOcclusionCulling].m_pObject;
    if (auto* const pInstance =
            pManager ? pManager->GetInstanceAs<vexa::COcclusionCullingManager>() : nullptr)
        pInstance->ForgetAll();
    // Pops exactly what the stage pushed (its parts and the finishing
    // database); a refused pop is resumed by the next call, not repeated.
    pelk::CObjectDatabase& database = context.GetObjectDatabase();
    while (m_nStagePushes > 0) {
        if (!database.PopSceneDatabase()) return false;
        --m_nStagePushes;
    }
    Release(database, m_aObjects[kEntryStage]);
    m_nStageReady.fetch_and(~1u);
    return true;
}

bool GameSceneObjects::PollEventScene(pelk::CFrameworkContext& context, bool& bSuccess)
{
    pelk::CObjectDatabase& database = context.GetObjectDatabase();
    bSuccess = true;
    if (m_nEventSceneState == 2) Release(database, m_aObjects[kEntryEventScene]);
    if (m_szEventSceneName[0] == '\0') {
        Release(database, m_aObjects[kEntryEventScene]);
        m_nEventSceneState = 0;
        return true;
    }
    m_nEventSceneState = 1;
    const vexa::CommonSettingObject* const pSetting = GetCommonSettingInstance();
    const std::uint32_t nEntry = pSetting ? pSetting->GetEventSceneEntry(m_szEventSceneName) : 0;
    if (nEntry == 0) return true;

    if (!m_aObjects[kEntryEventScene].m_pObject) {
        pelk::CResourceEntry* const pResource = database.FindResource(scenehash::kEventSceneResource);
        if (!pResource) {
            bSuccess = false;
            return true;
        }
        database.AddUseReference(pResource);
        if (!database.IsDataLoaded(pResource)) {
            database.ReleaseUseReference(pResource);
            return false;
        }
        pelk::CFrameworkObject* const pObject = database.CreateObjectFromResource(pResource, nEntry);
        database.ReleaseUseReference(pResource);
        if (!pObject) {
            bSuccess = false;
            return true;
        }
        m_aObjects[kEntryEventScene] = {pObject, false};
    }
    pelk::CFrameworkObject* const pObject = m_aObjects[kEntryEventScene].m_pObject;
    if (!pObject->StepBuild()) return false;
    if (auto* const pScene = pObject->GetInstanceAs<vexa::CSceneObject>()) FitSceneCamera(context, *pScene);
    m_nEventSceneState = 2;
    return true;
}

bool GameSceneObjects::PollEffectObject(pelk::CFrameworkContext& context, bool& bSuccess)
{
    pelk::CObjectDatabase& database = context.GetObjectDatabase();
    bSuccess = true;
    Release(database, m_aObjects[kEntryEffect]);
    if (m_nEffectEntry == 0) return true;
    pelk::CResourceEntry* const pResource = database.FindResource(scenehash::kEffectResource);
    if (!pResource) {
        bSuccess = false;
        return true;
    }
    database.AddUseReference(pResource);
    RetryUntilDone([&] { return database.IsDataLoaded(pResource); });
    pelk::CFrameworkObject* const pObject = database.CreateObjectFromResource(pResource, m_nEffectEntry);
    database.ReleaseUseReference(pResource);
    if (!pObject) {
        bSuccess = false;
        return true;
    }
    RetryUntilDone([&] { return pObject->StepBuild(); });
    m_aObjects[kEntryEffect] = {pObject, false};
    if (auto* const pScene = pObject->GetInstanceAs<vexa::CSceneObject>()) FitSceneCamera(context, *pScene);
    return true;
}

void GameSceneObjects::FitSceneCamera(pelk::CFrameworkContext& context, vexa::CSceneObject& scene)
{
    // The application's camera is the scene's first camera.
    const vexa::CPELKCamera* const pAppCamera = GetSceneCameraA(context);
    if (!pAppCamera) return;
    const vexa::CPELKCamera temporary = *pAppCamera;
    vexa::CPELKCamera& camera = scene.GetCamera();
    vexa::SVector4 position = temporary.GetPosition();
    vexa::SVector4 eye{};
    vexa::SVector4 lookAt{};
    if (camera.GetEyeAndLookAt(eye, lookAt)) ComputeCameraFitPosition(temporary, eye, lookAt, position);
    camera.SetPosition(position);
}

// ---------------------------------------------------------------------------
// Queries and per-frame work

pelk::IObjectInstance* GameSceneObjects::GetStageInstance(pelk::CFrameworkContext& context) const
{
    const vexa::CStageObject* const pStage = GetStage();
    if (!pStage) return nullptr;
    pelk::CObjectDatabase& database = context.GetObjectDatabase();
    pelk::CFrameworkObject* const pObject = database.AcquireObject(pStage->m_nSceneObjectHash);
    if (!pObject) return nullptr;
    pelk::CFrameworkObject* const pSlot = database.GetSlotObject(pObject);
    pelk::IObjectInstance* const pInstance = pSlot ? pSlot->GetInstance() : nullptr;
    database.ReleaseObject(pObject);
    return pInstance;
}

pelk::IObjectInstance* GameSceneObjects::GetFirstObjectInstance(pelk::CFrameworkContext& /*context*/,
                                                                std::uint32_t nIndex) const
{
    pelk::CFrameworkObject* const pStage = m_aObjects[kEntryStage].m_pObject;
    return nIndex == 0 && pStage ? pStage->GetInstance() : nullptr;
}

void GameSceneObjects::ResetFirstCameraDefaults(pelk::CFrameworkContext& context)
{
    ResetCamera(context, GetSceneCameraA(context));
}

void GameSceneObjects::ResetCameraDefaults(pelk::CFrameworkContext& context)
{
    ResetCamera(context, GetSceneCameraB(context));
}

void GameSceneObjects::UpdateEventScene(pelk::CTask* /*pTask*/, pelk::CFrameworkContext& /*context*/)
{
    pelk::CFrameworkObject* const pEventObject = m_aObjects[kEntryEventScene].m_pObject;
    auto* const pScene = m_nEventSceneState == 2 && pEventObject
                             ? pEventObject->GetInstanceAs<vexa::CEventSceneObject>()
                             : nullptr;
    if (pScene) {
        vexa::SModelActionRequest request;
        vexa::InitApplyActionRequest(request, pScene->m_nActionIndex, pScene->m_fTimeScale,
                                     m_aObjects[kEntryCamera].m_pObject,
                                     vexa::kActionRequestTimeScale | vexa::kActionRequestViewer);
        float fFrame = 0.0f;
        const bool bApplied = vexa::ApplyModelActionRequest(pScene->m_model, request, fFrame);
        vexa::ApplyModelRealtimeRig(pScene->m_model);
        if (bApplied) {
            const float fScaled = std::round(fFrame * pScene->m_fTimeScale);
            if (std::isfinite(fScaled) && std::fabs(fScaled) < 2147483520.0f)
                pScene->m_nFrame = static_cast<std::int32_t>(fScaled);
            pScene->m_bPlaying = true;
        }
    }
    ++m_nFrameCounter;
    pelk::CFrameworkObject* const pEffectObject = m_aObjects[kEntryEffect].m_pObject;
    auto* const pEffect = pEffectObject ? pEffectObject->GetInstanceAs<vexa::CEffectObject>() : nullptr;
    if (pEffect && pEffect->AreInstancesRunning()) {
        if (!pEffect->Advance(kEffectFrameRate, m_nFrameCounter)) pEffect->UpdateInstances(0.0f);
    }
}

void GameSceneObjects::UpdateScene(pelk::CTask* pTask, pelk::CFrameworkContext& context)
{
    UpdateEventScene(pTask, context);
    pelk::CFrameworkObject* const pDrawList = m_aObjects[kEntryDrawList].m_pObject;
    auto* const pList = pDrawList ? pDrawList->GetInstanceAs<pelk::CListContainer>() : nullptr;
    if (!pList) return;
    pList->Add(m_aObjects[kEntryDebugFigure].m_pObject);
    if (m_aObjects[kEntryExtraFigure].m_pObject) pList->Add(m_aObjects[kEntryExtraFigure].m_pObject);
    pList->Add(m_aObjects[kEntryEffect].m_pObject);
}
