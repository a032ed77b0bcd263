#pragma once
// pending: application object. The scene request word the application owns,
// and the per-frame driver that calls the scene poll belonging to the
// posted request and clears the word when the poll reports completion.

#include <atomic>
#include <cstdint>

class GameSceneObjects;
namespace pelk {
class CFrameworkContext;
} // namespace pelk

// The application's scene request word.
std::atomic<std::int32_t>& GetSceneRequestWord();

// One frame's step of the posted request: a stage load unloads the previous
// stage first and a map-stage switch pops the previous map stage first.
// True when the request finished this frame (the word is then cleared);
// pbSuccess, when given, receives the poll's success.
bool PollSceneRequest(GameSceneObjects& scene, pelk::CFrameworkContext& context,
                      std::atomic<std::int32_t>& requestWord, bool* pbSuccess = nullptr);
