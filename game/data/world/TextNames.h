#pragma once
// Names of small records by id for texts: a force's name from its ruler's
// person id, and the names of kingdoms, personalities, posts and ranks.
// Results are temporary texts (the rotating temporary pool); ids outside a
// kind's range, or no world, give the empty text.

#include <cstdint>

// The force name made from the ruler's full name (data message 847); the
// empty text when no valid person carries the id (ids above 6000 read as
// person 0).
const char* GetForceNameOfRuler(std::int32_t nPersonId, bool bColoured);
const char* GetKingdomName(std::int32_t nId);     // 1..100
const char* GetPersonalityName(std::int32_t nId); // 1..200
const char* GetPostName(std::int32_t nId);        // 1..145
const char* GetRankName(std::int32_t nId);        // 1..10
