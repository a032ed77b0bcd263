#include "game/rules/orders/PendingCommandScreens.h"

#include "game/data/records/FootholdData.h"

#include <map>
#include <mutex>
#include <utility>

// pending: see the header; the answers come from a table, empty by default.
namespace {

constexpr int kTransferNoFreePerson = 4;
constexpr int kTransferInvalid = 1;

struct SCommandScreenTable {
    std::mutex m_lock;
    std::map<std::pair<ECommandScreenTest, const IGameData*>, bool> m_available;
    std::map<std::pair<ECommandScreenList, const IGameData*>, std::vector<IGameData*>> m_candidates;
    std::map<const CFootholdData*, int> m_transfer;
};

SCommandScreenTable& Table()
{
    static SCommandScreenTable table;
    return table;
}

} // namespace

bool CanIssueScreenCommand(ECommandScreenTest eTest, const IGameData* pAsked, const IGameData*,
                           int& nMessageId, int)
{
    nMessageId = 0;
    SCommandScreenTable& table = Table();
    const std::lock_guard<std::mutex> guard(table.m_lock);
    const auto found = table.m_available.find({eTest, pAsked});
    return found != table.m_available.end() && found->second;
}

int CollectScreenCandidates(ECommandScreenList eList, const IGameData* pAsked, const IGameData*,
                            qlib::ptr_list<IGameData*>& list, int)
{
    list.ClearSharedList();
    SCommandScreenTable& table = Table();
    const std::lock_guard<std::mutex> guard(table.m_lock);
    const auto found = table.m_candidates.find({eList, pAsked});
    if (found == table.m_candidates.end()) return 0;
    for (IGameData* const pCandidate : found->second) list.AppendToSharedList(pCandidate);
    return static_cast<int>(found->second.size());
}

int CheckTransferAvailability(const CFootholdData* pFoothold)
{
    if (!IsValidRecord(pFoothold)) return kTransferInvalid;
    SCommandScreenTable& table = Table();
    const std::lock_guard<std::mutex> guard(table.m_lock);
    const auto found = table.m_transfer.find(pFoothold);
    return found != table.m_transfer.end() ? found->second : kTransferNoFreePerson;
}

void SetScreenCommandAvailable(ECommandScreenTest eTest, const IGameData* pAsked, bool bAvailable)
{
    SCommandScreenTable& table = Table();
    const std::lock_guard<std::mutex> guard(table.m_lock);
    table.m_available[{eTest, pAsked}] = bAvailable;
}

void SetScreenCandidates(ECommandScreenList eList, const IGameData* pAsked,
                         std::vector<IGameData*> candidates)
{
    SCommandScreenTable& table = Table();
    const std::lock_guard<std::mutex> guard(table.m_lock);
    table.m_candidates[{eList, pAsked}] = std::move(candidates);
}

void SetTransferStatus(const CFootholdData* pFoothold, int nStatus)
{
    SCommandScreenTable& table = Table();
    const std::lock_guard<std::mutex> guard(table.m_lock);
    table.m_transfer[pFoothold] = nStatus;
}

void ClearCommandScreenTable()
{
    SCommandScreenTable& table = Table();
    const std::lock_guard<std::mutex> guard(table.m_lock);
    table.m_available.clear();
    table.m_candidates.clear();
    table.m_transfer.clear();
}
