#include "tests/support/WorldCompare.h"

#include "game/data/world/GorvData.h"
#include "game/rules/orders/CmdActionRegistry.h"
#include "game/services/archive/ArchiveStream.h"

#include <cstdio>
#include <sstream>

namespace testsupport {
namespace {

using Bytes = SWorldSnapshot::Bytes;

// Large enough for the stored form of any single record or of the orders.
constexpr std::uint32_t kScratchBytes = 1 << 22;

// What serialize writes on a fresh save stream (version 26, not a
// scenario); a stream error is kept as a marker so it shows as a difference.
template <class TSerialize> Bytes StoredBytes(Bytes& scratch, TSerialize&& serialize)
{
    ArchiveStream stream(26);
    if (!stream.OpenMemory(static_cast<void*>(scratch.data()), kScratchBytes, kArchiveModeWrite, false))
        return Bytes{'?'};
    serialize(stream);
    Bytes bytes(scratch.begin(), scratch.begin() + stream.GetPosition());
    if (stream.GetErrorCount() != 0) bytes.push_back('!');
    return bytes;
}

template <class TList> std::vector<int> ListPositions(CGorvData& root, TList& list)
{
    std::vector<int> positions;
    for (auto* const pRecord : list) positions.push_back(pRecord ? root.GetRecordPosition(pRecord) : -1);
    return positions;
}

std::string PoolName(int nPool, IGameData& record)
{
    char szName[48];
    std::snprintf(szName, sizeof(szName), "pool %02d (type %d)", nPool, static_cast<int>(record.GetDataType()));
    return szName;
}

void DescribeBytes(std::ostringstream& out, const std::string& what, const Bytes& expected, const Bytes& actual)
{
    std::size_t nOffset = 0;
    while (nOffset < expected.size() && nOffset < actual.size() && expected[nOffset] == actual[nOffset]) ++nOffset;
    out << what << ": first difference at byte " << nOffset << " of " << expected.size() << "/" << actual.size();
    if (nOffset < expected.size() && nOffset < actual.size())
        out << " (" << int{expected[nOffset]} << " != " << int{actual[nOffset]} << ")";
    out << "\n";
}

} // namespace

SWorldSnapshot TakeWorldSnapshot(CGorvData& root)
{
    SWorldSnapshot snapshot;
    Bytes scratch(kScratchBytes);
    int nPool = 0;
    root.ForEachPool([&](const auto& pool) {
        ++nPool;
        std::vector<Bytes>* pRecords = nullptr;
        for (auto* const pRecord : pool) {
            if (!pRecord) continue;
            // The caution army-unit entries are the AI's working state and
            // are not stored with a game.
            if (dynamic_cast<CCautionArmyUnitData*>(static_cast<IGameData*>(pRecord))) return;
            if (!pRecords) pRecords = &snapshot.m_records[PoolName(nPool, *pRecord)];
            Bytes bytes = StoredBytes(scratch, [&](ArchiveStream& stream) { pRecord->SerializeFixed(stream); });
            const Bytes state = StoredBytes(scratch, [&](ArchiveStream& stream) { pRecord->SerializeState(stream); });
            bytes.insert(bytes.end(), state.begin(), state.end());
            pRecords->push_back(std::move(bytes));
        }
    });
    if (CWorldData* const pWorld = root.GetWorldState())
        snapshot.m_worldState = StoredBytes(scratch, [&](ArchiveStream& stream) { pWorld->SerializeState(stream); });
    if (CCmdActionRegistry* const pOrders = root.GetOrderRegistry())
        snapshot.m_records["orders"].push_back(
            StoredBytes(scratch, [&](ArchiveStream& stream) { SerializeCmdActions(*pOrders, stream); }));

    snapshot.m_lists["army units"] = ListPositions(root, root.GetArmyUnitList());
    // Footholds by kind: city n is n, gate n is 100 + n.
    std::vector<int>& footholds = snapshot.m_lists["footholds"];
    for (CFootholdData* const pFoothold : root.GetFootholdList()) {
        if (auto* const pCity = dynamic_cast<CCityData*>(pFoothold))
            footholds.push_back(root.GetRecordPosition(pCity));
        else if (auto* const pGate = dynamic_cast<CGateData*>(pFoothold))
            footholds.push_back(100 + root.GetRecordPosition(pGate));
        else
            footholds.push_back(-1);
    }
    snapshot.m_lists["cities"] = ListPositions(root, root.GetCityList());
    snapshot.m_lists["gates"] = ListPositions(root, root.GetGateList());
    snapshot.m_lists["areas"] = ListPositions(root, root.GetAreaList());
    snapshot.m_lists["forces"] = ListPositions(root, root.GetForceList());
    snapshot.m_lists["districts"] = ListPositions(root, root.GetDistrictList());
    snapshot.m_lists["map objects"] = ListPositions(root, root.GetMapObjectList());
    snapshot.m_lists["persons"] = ListPositions(root, root.GetPersonList());
    snapshot.m_lists["held items"] = ListPositions(root, root.GetHeldItemList());
    snapshot.m_lists["caution troops"] = ListPositions(root, root.GetCautionTroopsList());
    return snapshot;
}

std::string DescribeWorldDifferences(const SWorldSnapshot& expected, const SWorldSnapshot& actual, int nMaxLines)
{
    std::ostringstream out;
    int nLines = 0;
    const auto full = [&] { return nLines >= nMaxLines; };
    for (const auto& [name, records] : expected.m_records) {
        const auto it = actual.m_records.find(name);
        if (it == actual.m_records.end()) {
            if (!full()) out << name << ": missing\n", ++nLines;
            continue;
        }
        if (records.size() != it->second.size() && !full())
            out << name << ": " << records.size() << " records != " << it->second.size() << "\n", ++nLines;
        for (std::size_t i = 0; i < records.size() && i < it->second.size() && !full(); ++i) {
            if (records[i] == it->second[i]) continue;
            DescribeBytes(out, name + " record " + std::to_string(i), records[i], it->second[i]);
            ++nLines;
        }
    }
    if (expected.m_worldState != actual.m_worldState && !full()) {
        DescribeBytes(out, "world state", expected.m_worldState, actual.m_worldState);
        ++nLines;
    }
    for (const auto& [name, members] : expected.m_lists) {
        const auto it = actual.m_lists.find(name);
        if (it != actual.m_lists.end() && it->second == members) continue;
        if (full()) break;
        out << "list " << name << ": " << members.size() << " members != "
            << (it == actual.m_lists.end() ? 0 : it->second.size()) << " (or a different order)\n";
        ++nLines;
    }
    return out.str();
}

} // namespace testsupport
