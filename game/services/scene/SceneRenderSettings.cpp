#include "game/services/scene/SceneRenderSettings.h"

#include "engine/objects/scene/SceneObjects.h"
#include "engine/objects/settings/SettingObjects.h"
#include "game/services/baselib/GameAllocation.h"
#include "game/services/scene/GameSceneObjects.h"

#include <algorithm>

void SceneRenderSettings::LoadFrom(const vexa::CameraSettingObject* pCameraSetting)
{
    if (pCameraSetting) {
        m_afValues = pCameraSetting->m_afValues;
        m_anValues = pCameraSetting->m_anValues;
        return;
    }
    m_afValues = kDefaultValues;
    m_anValues = {0, 0};
}

std::uint32_t SceneRenderSettings::ComputeRenderFlags() const
{
    std::uint32_t nFlags = kRenderFlagBase;
    if (m_anSwitches[0] != 0) nFlags |= kRenderFlagSwitch1;
    if (m_anSwitches[1] != 0) nFlags |= kRenderFlagSwitch2;
    if (m_anSwitches[2] != 0) nFlags |= kRenderFlagSwitch3;
    if (m_anSwitches[4] != 0) nFlags |= kRenderFlagSwitch5;
    if (m_anSwitches[5] != 0) nFlags |= kRenderFlagSwitch6;
    return nFlags;
}

void SceneRenderSettings::ApplyToObjects(pelk::CTask* /*pTask*/, pelk::CFrameworkContext& context,
                                         const GameSceneObjects& scene) const
{
    const vexa::CStageObject* const pStage = scene.GetStage();
    if (!pStage) return;
    pelk::CObjectDatabase& database = context.GetObjectDatabase();
    pelk::CFrameworkObject* const pRenderSetting = database.AcquireObject(pStage->m_nRenderSettingHash);
    if (!pRenderSetting) return;
    if (auto* const pInstance = pRenderSetting->GetInstanceAs<vexa::CRenderSettingObject>())
        pInstance->m_nRenderFlags = ComputeRenderFlags();
    database.ReleaseObject(pRenderSetting);

    pelk::CFrameworkObject* const pTargets = database.AcquireObject(scenehash::kSwitchTargets);
    if (!pTargets) return;
    std::uint32_t nCount = 0;
    pTargets->GetProperty(scenehash::kSwitchTargetCount, nCount);
    const std::vector<std::uint32_t> hashes = pTargets->GetHashListProperty(scenehash::kSwitchTargetHashes);
    // The count property may claim more entries than the list holds.
    const std::size_t nTargets = std::min<std::size_t>(nCount, hashes.size());
    const std::uint32_t nSwitch4 = m_anSwitches[3] != 0 ? 1 : 0;
    for (std::size_t i = 0; i < nTargets; ++i) {
        pelk::CFrameworkObject* const pTarget = database.AcquireObject(hashes[i]);
        if (!pTarget) continue;
        pTarget->SetProperty(scenehash::kSwitchTargetProperty, nSwitch4);
        database.ReleaseObject(pTarget);
    }
    database.ReleaseObject(pTargets);
}

SceneRenderSettings* CreateSceneRenderSettings()
{
    return GameNew<SceneRenderSettings>();
}

void DestroySceneRenderSettings(SceneRenderSettings* pSettings)
{
    GameDelete(pSettings);
}

void CopySceneSwitches(SceneRenderSettings& to, const SceneRenderSettings& from)
{
    to.m_anSwitches = from.m_anSwitches;
}
