#pragma once
// The small services the application shell offers the rest of the game:
// the scene cameras through the application, object lookup by name hash
// with a reference for the caller, and the start-up parameter record the
// application hands the sound world and the database loading.

#include "game/app/startup/StartupDatabases.h"

#include <array>
#include <cstdint>

class CApp;
namespace host {
class ISteamClient;
}
namespace pelk {
class CFrameworkContext;
class CTask;
struct ObjectRecord;
} // namespace pelk
namespace vexa {
class CPELKCamera;
class CSoundWorld;
} // namespace vexa

// The main or second scene camera of the application's scene objects; null
// before Init has made the framework context, without scene objects, or
// while the scene has no camera object.
vexa::CPELKCamera* GetAppMainCamera(const CApp* pApp);
vexa::CPELKCamera* GetAppSecondCamera(const CApp* pApp);

// The object named by the hash in the framework's object database, with one
// reference added for the caller (released with ReleaseObjectThroughSlot);
// null when the name is unknown or has no object. The display name is for
// the reader of the code only.
pelk::ObjectRecord* AcquireSlotObjectByNameHash(pelk::CFrameworkContext* pContext, pelk::CTask* pTask,
                                                std::uint32_t nNameHash, const char* pszDisplayName);

// The sound world's start parameters, passed through unchanged.
struct SSoundWorldStartParameters {
    std::uint64_t m_nFirst = 0;
    std::uint32_t m_nVoices = 103;
    std::uint32_t m_nSecond = 1;
    std::uint32_t m_nMemoryBytes = 0x1000000;
    std::uint32_t m_nStreamBytes = 0x100000;
    std::uint32_t m_nBankBytes = 0x10A00000;
    std::uint32_t m_nWorkBytes = 0x100000;
    std::uint32_t m_nThird = 0;
    std::uint32_t m_nFourth = 0;
    std::uint64_t m_nFifth = 0;
    std::uint32_t m_nSixth = 0;
    std::uint32_t m_nChannels = 2;
    std::uint64_t m_nSeventh = 0;
    std::array<std::uint8_t, 48> m_abyRest{};
};

// The name hash of the audio global configuration object.
inline constexpr std::uint32_t kAudioConfigurationHash = 0xE45F0020;

// Configures the sound world from the audio configuration object: its build
// is stepped until done, and when it has an instance the instance's data
// block goes to the world. The caller's reference to the object is
// released (with a context). False when nothing was configured (no object
// or context, no instance, no world or an empty block).
bool ConfigureSoundWorld(vexa::CSoundWorld* pWorld, pelk::ObjectRecord* pObject, pelk::CFrameworkContext* pContext);

// What the application starts with: the data folders of the first system
// database and of the others, the main window and the sound world's start
// parameters.
struct SStartupParameters {
    SStartupFolders m_folders;
    void* m_pMainWindow = nullptr;
    SSoundWorldStartParameters m_sound;
};
SStartupParameters GetStartupParameters(void* pMainWindow);

// The application's scene settings applied to the scene's objects
// (SceneRenderSettings::ApplyToObjects); nothing without an application,
// a context, its settings record or its scene objects.
void ApplySceneSettingsToObjects(const CApp* pApp, pelk::CTask* pTask, pelk::CFrameworkContext* pContext);

// The store client's interface of the version the game asks for
// ("SteamClient018"), also written to *ppOut when ppOut is not null.
host::ISteamClient* GetSteamClientInterface(host::ISteamClient** ppOut);
