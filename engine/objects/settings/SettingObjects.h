#pragma once
// pending: renderer objects and application settings. The setting objects of
// a stage, holding what the game's scene code reads of them.

#include "engine/framework/ObjectDatabase.h"

#include <array>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace vexa {

// The common setting: two lists of names (the databases to push at start),
// the object or database hash the setting gives for a name hash, and the
// resource entry of each event scene name.
class CommonSettingObject final : public pelk::IObjectInstance {
public:
    static constexpr std::uint32_t kNameListCount = 2;

    std::uint32_t GetNameCount(std::uint32_t nList) const;
    // The name, or null when the list or index is out of range.
    const char* GetName(std::uint32_t nList, std::uint32_t nIndex) const;
    // The hash the setting gives for a name hash; 0 when it gives none.
    std::uint32_t GetObjectHash(std::uint32_t nNameHash) const;
    // The resource entry of an event scene; 0 when the name has none.
    std::uint32_t GetEventSceneEntry(const char* pszName) const;

    void AddName(std::uint32_t nList, std::string name);
    void SetObjectHash(std::uint32_t nNameHash, std::uint32_t nObjectHash);
    void SetEventSceneEntry(std::string name, std::uint32_t nEntry);

private:
    std::array<std::vector<std::string>, kNameListCount> m_nameLists;
    std::map<std::uint32_t, std::uint32_t> m_objectHashes;
    std::map<std::string, std::uint32_t> m_eventSceneEntries;
};

// The stage's camera setting: six reals and two words that the scene's
// render settings copy.
class CameraSettingObject final : public pelk::IObjectInstance {
public:
    std::array<float, 6> m_afValues{};
    std::array<std::int32_t, 2> m_anValues{};
};

// The render-setting object a stage names: its render flag word.
class CRenderSettingObject final : public pelk::IObjectInstance {
public:
    std::uint32_t m_nRenderFlags = 0;
};

} // namespace vexa
