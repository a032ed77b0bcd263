#pragma once
// What the achievement book asks of the world: the achievement gate and the
// player's force with what it holds. The world root installs these answers
// in the game services while it exists.

#include "game/services/environment/GameSystemData.h"

class CWorldAchievementQueries final : public IAchievementWorld {
public:
    bool AreAchievementsAllowed() const override;
    bool IsPlayerForceValid() const override;
    // Items of the held-item list whose holder person serves the player's
    // force.
    std::int32_t CountPlayerForceItems() const override;
    // Areas whose force is the player's.
    std::int32_t CountPlayerForceAreas() const override;
    std::int32_t CountPlayerForcePersons() const override;
    // The doctrine of the ruler of the player's force; 0 for none.
    std::int32_t GetPlayerForceDoctrine() const override;
    // Bit i set when an area of the player's force has level 5 of its
    // development value i + 1.
    std::uint32_t GetPlayerAreaTopLevels() const override;
};

// The answers the world root installs.
CWorldAchievementQueries& GetWorldAchievementQueries();
