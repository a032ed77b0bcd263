#pragma once
// A force's enmity record: a force that asked this force to take a foothold
// (the enmity force and foothold), the months it runs, and the enmity
// points this force earns by acting against that foothold's owner, 0..60000.
// CForceData::AddEnmity (declared with the force record) adds them; during
// a coalition it also marks a member that acted against the coalition's
// target force.
//
// The addition is made of tuning amounts of the game's rule parameter
// table: by the damage of the act (per unit of damage to an army unit, or
// to a city, gate or map object, counted in tenths), by the kind of a
// direct act, a base amount when a location is given and a terrain amount
// when that location lies on a city or gate terrain (15..18).

namespace enmity {
inline constexpr int kMaxPoints = 60000;
// The terrains of cities and gates.
inline constexpr int kFirstFootholdTerrain = 15;
inline constexpr int kLastFootholdTerrain = 18;
} // namespace enmity

// The enmity amounts of the rule parameter table.
struct SEnmityAmounts {
    int m_nArmyUnitDamageFactor = 0; // x damage / 10 against an army unit
    int m_nBuildingDamageFactor = 0; // x damage / 10 against a city, gate or object
    int m_nFootholdAct = 0;          // a direct act against a city or gate
    int m_nObjectAct = 0;            // a direct act against a map object
    int m_nArmyUnitAct = 0;          // a direct act against an army unit
    int m_nLocationBase = 0;         // a location is given
    int m_nFootholdTerrain = 0;      // that location lies on terrain 15..18
};

// pending: the rule parameter table of the game data holds these amounts
// (loaded with the game's data files); until its reader is built they are 0,
// so an act records the coalition mark and the match but adds no points.
// Tests set them through the reference.
SEnmityAmounts& GetEnmityAmounts();
