#include "tests/support/AreaHexCompare.h"

#include "game/data/world/GorvData.h"
#include "game/data/world/RelationIterators.h"

#include <sstream>

namespace testsupport {
namespace {

// Hex ids, for a readable difference.
std::string Ids(const std::vector<CHexData*>& hexes)
{
    std::ostringstream text;
    text << "[";
    for (std::size_t i = 0; i < hexes.size(); ++i)
        text << (i ? " " : "") << (hexes[i] ? hexes[i]->GetId() : -1);
    text << "]";
    return text.str();
}

} // namespace

std::vector<CHexData*> PoolHexesOfArea(const CGorvData& root, int nAreaId)
{
    std::vector<CHexData*> hexes;
    if (nAreaId < 1 || nAreaId > record_ids::kMaxArea) return hexes;
    for (CHexData* const pHex : root.GetPoolTable<CHexData>()) {
        if (pHex && pHex->GetAreaId() == nAreaId) hexes.push_back(pHex);
    }
    return hexes;
}

std::vector<CHexData*> WalkHexesOfArea(int nAreaId)
{
    std::vector<CHexData*> hexes;
    for (CHexData* const pHex : CAreaHexIterator::RangeOfKey(nAreaId)) hexes.push_back(pHex);
    return hexes;
}

std::string DescribeAreaHexWalkDifferences(const CGorvData& root, int nMaxLines)
{
    std::ostringstream text;
    int nLines = 0;
    const auto note = [&](const std::string& line) {
        if (nLines++ < nMaxLines) text << line << "\n";
    };
    // The plain filter of the pool for every area at once: one pass over
    // the pool, each hex appended to its area's list in pool order, which is
    // what PoolHexesOfArea gives area by area.
    std::vector<std::vector<CHexData*>> poolHexes(record_ids::kMaxArea + 2);
    for (CHexData* const pHex : root.GetPoolTable<CHexData>()) {
        if (!pHex) continue;
        const int nAreaId = pHex->GetAreaId();
        if (nAreaId >= 1 && nAreaId <= record_ids::kMaxArea) poolHexes[nAreaId].push_back(pHex);
    }
    int nIndexed = 0;
    for (int nArea = 0; nArea <= record_ids::kMaxArea + 1; ++nArea) {
        const std::vector<CHexData*>& expected = poolHexes[nArea];
        nIndexed += static_cast<int>(expected.size());
        const std::vector<CHexData*> byIndex = WalkHexesOfArea(nArea);
        CAreaHexIterator::SetPoolWalkForReference(true);
        const std::vector<CHexData*> byPool = WalkHexesOfArea(nArea);
        CAreaHexIterator::SetPoolWalkForReference(false);
        if (byIndex != expected)
            note("area " + std::to_string(nArea) + ": index walk " + Ids(byIndex) + ", pool " +
                 Ids(expected));
        if (byPool != expected)
            note("area " + std::to_string(nArea) + ": reference walk " + Ids(byPool) + ", pool " +
                 Ids(expected));
    }
    if (root.GetAreaHexIndex().CountIndexedHexes() != nIndexed)
        note("the index holds " + std::to_string(root.GetAreaHexIndex().CountIndexedHexes()) +
             " hexes, the areas 1..500 " + std::to_string(nIndexed));
    return text.str();
}

} // namespace testsupport
