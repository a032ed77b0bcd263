#pragma once
// pending: the application's main scene camera (the camera of the camera
// object the application sets up with the scene). Until the application
// object sets up its scenes there is none unless one is installed; callers
// treat a null camera as "nothing to move" (the game runs headless).

namespace vexa {
class CSceneCamera;
} // namespace vexa

vexa::CSceneCamera* GetAppMainCamera();
// Installs the camera (null: none); yields the one it replaces.
vexa::CSceneCamera* SetAppMainCamera(vexa::CSceneCamera* pCamera);
