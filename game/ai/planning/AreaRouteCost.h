#pragma once
// The number of area steps between two areas, and the last route found.
//
// FindAreaRouteCost searches the area graph (SearchAreaRoute) in one
// module-level node table and writes the route it finds into the
// module-level last-route buffer, start area first. Both are cleared
// before each search; a caller that needs the route's areas reads the
// buffer right after the call. AI thread only.

#include <cstdint>

inline constexpr std::int32_t kNoAreaRoute = 2147483647;

// The steps of the shortest area route from a to b: 0 when a equals b (the
// buffer is left as it is), kNoAreaRoute when there is none (the buffer
// then stays cleared).
std::int32_t FindAreaRouteCost(int nAreaA, int nAreaB);

// The areas of the route that the last successful FindAreaRouteCost found,
// from its start area to its goal area, and their count; 0 after a search
// that found nothing.
const std::int32_t* GetLastAreaRoute();
int GetLastAreaRouteCount();
