#pragma once
// The rank of a force (0..10, 1 the highest, the rank that founds a
// kingdom) and its kingdom. The changes themselves are CForceData members
// (ChangeRank, ChooseKingdom, TryRankUp); this header holds what they share
// with the screens and the turn steps.

// A force of the world's force list already holds the kingdom.
bool IsKingdomTaken(int nKingdomId);

// The land of the map (valid hexes whose terrain can be entered) and how
// much of it a force owns.
struct STerritoryCount {
    int m_nLand = 0;
    int m_nOwned = 0;
    // The owned share in per cent, single precision; 0 without land.
    float Share() const;
};
STerritoryCount CountTerritory(int nForceId);

// Whether a force of the rank passes the periodic promotion test with its
// territory share, owned states and cities. Ranks other than 2..9 never
// pass.
bool PassesRankPromotion(int nRank, float fTerritoryPercent, int nOwnedStates, int nCities);
