#pragma once
// Checks the area-hex walks of the world against the walk of the whole hex
// pool: for every area id (0 and 501 included, which own nothing) the hexes
// CAreaHexIterator yields, read from the index and again in its pool-walk
// reference mode, must be the hexes whose area is that id, in ascending hex
// ids, as this file's own loop over the pool finds them.
//
//   EXPECT_EQ(testsupport::DescribeAreaHexWalkDifferences(root), "");

#include <string>
#include <vector>

class CGorvData;
class CHexData;

namespace testsupport {

// The hexes of area nAreaId by a plain filter over the pool table; none for
// an id outside 1..500.
std::vector<CHexData*> PoolHexesOfArea(const CGorvData& root, int nAreaId);

// What CAreaHexIterator yields for the area, in the mode set now.
std::vector<CHexData*> WalkHexesOfArea(int nAreaId);

// Empty when every area's walks match the pool filter and the index holds
// exactly the hexes of areas 1..500; else up to nMaxLines lines naming the
// areas that differ.
std::string DescribeAreaHexWalkDifferences(const CGorvData& root, int nMaxLines = 10);

} // namespace testsupport
