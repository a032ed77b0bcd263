#include "game/app/shell/SceneRequest.h"

#include "game/services/scene/GameSceneObjects.h"

std::atomic<std::int32_t>& GetSceneRequestWord()
{
    static std::atomic<std::int32_t> s_nRequest{kSceneRequestNone};
    return s_nRequest;
}

bool PollSceneRequest(GameSceneObjects& scene, pelk::CFrameworkContext& context,
                      std::atomic<std::int32_t>& requestWord, bool* pbSuccess)
{
    bool bSuccess = true;
    bool bFinished = false;
    switch (requestWord.load()) {
    case kSceneRequestStageLoad:
        bFinished = scene.PollStageLoad(context, true, bSuccess);
        break;
    case kSceneRequestMapStage:
        bFinished = scene.PollMapStage(context, true, bSuccess);
        break;
    case kSceneRequestUnload:
        bFinished = scene.PopMapStage(context) && scene.UnloadStage(context);
        break;
    case kSceneRequestPopMapStage:
        bFinished = scene.PopMapStage(context);
        break;
    case kSceneRequestEventScene:
        bFinished = scene.PollEventScene(context, bSuccess);
        break;
    case kSceneRequestEffectObject:
        bFinished = scene.PollEffectObject(context, bSuccess);
        break;
    default:
        return false;
    }
    if (!bFinished) return false;
    if (pbSuccess) *pbSuccess = bSuccess;
    requestWord.store(kSceneRequestNone);
    return true;
}
