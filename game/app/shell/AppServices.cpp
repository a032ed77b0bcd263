#include "game/app/shell/AppServices.h"

#include "engine/framework/ObjectNameTree.h"
#include "engine/framework/ObjectRecord.h"
#include "engine/objects/sound/PendingSoundWorld.h"
#include "game/app/shell/Application.h"
#include "game/services/scene/GameSceneObjects.h"
#include "game/services/scene/SceneRenderSettings.h"
#include "host/Steam.h"
#include "host/Sync.h"

namespace {

vexa::CPELKCamera* GetAppCamera(const CApp* pApp, bool bSecond)
{
    if (!pApp || !pApp->GetSceneObjects() || !pApp->GetFrameworkContext()) return nullptr;
    pelk::CFrameworkContext& context = *pApp->GetFrameworkContext();
    return bSecond ? GetSceneCameraB(context) : GetSceneCameraA(context);
}

} // namespace

vexa::CPELKCamera* GetAppMainCamera(const CApp* pApp)
{
    return GetAppCamera(pApp, false);
}

vexa::CPELKCamera* GetAppSecondCamera(const CApp* pApp)
{
    return GetAppCamera(pApp, true);
}

pelk::ObjectRecord* AcquireSlotObjectByNameHash(pelk::CFrameworkContext* pContext, pelk::CTask* pTask,
                                                std::uint32_t nNameHash, const char*)
{
    if (!pContext) return nullptr;
    pelk::ObjectSlot* const pSlot = pelk::AcquireObjectByNameHash(pContext, pTask, nNameHash);
    if (!pSlot) return nullptr;
    pelk::ObjectRecord* const pObject = pelk::GetSlotObject(pSlot);
    if (pObject) pelk::AddObjectReference(pObject);
    pelk::ReleaseAcquiredObject(pSlot, pTask, pContext);
    return pObject;
}

bool ConfigureSoundWorld(vexa::CSoundWorld* pWorld, pelk::ObjectRecord* pObject, pelk::CFrameworkContext* pContext)
{
    if (!pObject || !pContext) return false;
    while (!pelk::StepObjectBuild(pObject, nullptr, pContext)) host::SleepMs(0);
    const auto* const pConfiguration = static_cast<const vexa::SAudioConfiguration*>(pObject->m_pInstance);
    const bool bConfigured =
        pWorld && pConfiguration && pWorld->Configure(pConfiguration->m_pData, pConfiguration->m_nBytes);
    pelk::ReleaseObjectThroughSlot(pObject, pContext);
    return bConfigured;
}

SStartupParameters GetStartupParameters(void* pMainWindow)
{
    SStartupParameters parameters;
    parameters.m_folders = GetStartupFolders();
    parameters.m_pMainWindow = pMainWindow;
    return parameters;
}

void ApplySceneSettingsToObjects(const CApp* pApp, pelk::CTask* pTask, pelk::CFrameworkContext* pContext)
{
    if (!pApp || !pContext) return;
    const SceneRenderSettings* const pSettings = pApp->GetSceneSettings();
    const GameSceneObjects* const pScene = pApp->GetSceneObjects();
    if (pSettings && pScene) pSettings->ApplyToObjects(pTask, *pContext, *pScene);
}

host::ISteamClient* GetSteamClientInterface(host::ISteamClient** ppOut)
{
    host::ISteamClient* const pClient = host::SteamCreateInterface("SteamClient018");
    if (ppOut) *ppOut = pClient;
    return pClient;
}
