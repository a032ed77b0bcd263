#include "game/rules/orders/OrderBook.h"

#include "game/data/records/CmdAction.h"
#include "game/services/archive/ArchiveStream.h"
#include "game/services/baselib/GameAllocation.h"

namespace {

// The smallest stored order: its int32 kind.
constexpr std::uint32_t kMinOrderBytes = 4;

} // namespace

OrderBook::OrderBook()
{
    m_freeLinks[0] = kEndOfChain;
    for (int i = 1; i < kCapacity; ++i)
        m_freeLinks[static_cast<std::size_t>(i)] = static_cast<std::uint16_t>(i - 1);
    m_nFreeHead = kCapacity - 1;
}

OrderBook::~OrderBook()
{
    for (qlib::ptr_list<CCmdAction*>* const pList : {&m_active, &m_ended}) {
        for (CCmdAction* const pAction : *pList) GameDelete(pAction);
        pList->ClearSharedList();
    }
}

bool OrderBook::Accept(CCmdAction* pAction)
{
    if (!pAction || m_nFreeHead >= kCapacity) return false;
    if (!m_active.AppendToSharedList(pAction)) return false;
    const std::uint16_t nNumber = m_nFreeHead;
    m_nFreeHead = m_freeLinks[nNumber];
    pAction->SetActionNumber(nNumber);
    return true;
}

void OrderBook::MoveToEnded(CCmdAction* pAction)
{
    if (!pAction) return;
    m_ended.AppendToSharedList(pAction);
    m_active.Remove(pAction);
}

void OrderBook::AfterLoad()
{
    for (CCmdAction* const pAction : m_active) pAction->AfterLoad();
    for (CCmdAction* const pAction : m_ended) pAction->AfterLoad();
}

bool OrderBook::SerializeSection(qlib::ptr_list<CCmdAction*>& list, ArchiveStream& stream)
{
    if (!stream.IsReading()) {
        std::uint32_t nCount = static_cast<std::uint32_t>(list.Size());
        stream.Serialize(nCount);
        for (CCmdAction* const pAction : list) {
            std::int32_t nKind = pAction->GetKind();
            stream.Serialize(nKind);
            pAction->SerializeState(stream);
        }
        return true;
    }
    std::uint32_t nCount = 0;
    stream.Serialize(nCount);
    if (nCount > stream.GetRemaining() / kMinOrderBytes) {
        stream.CountError();
        return false;
    }
    for (std::uint32_t i = 0; i < nCount && stream.GetErrorCount() == 0; ++i) {
        std::int32_t nKind = 0;
        stream.Serialize(nKind);
        CCmdAction* const pAction = CreateCmdAction(nKind);
        if (!pAction) {
            // An order that cannot be rebuilt leaves its state unread, and
            // nothing after it can be found.
            stream.CountError();
            return false;
        }
        pAction->SerializeState(stream);
        if (!list.AppendToSharedList(pAction)) GameDelete(pAction);
    }
    return true;
}

bool OrderBook::SerializeState(ArchiveStream& stream)
{
    stream.SerializeArray(m_freeLinks); // 1302 x u16
    stream.Serialize(m_nFreeHead);      // u16
    if (!SerializeSection(m_active, stream) || !SerializeSection(m_ended, stream)) return false;
    std::int32_t nMarker = kEndMarker;
    stream.Serialize(nMarker);
    return nMarker == kEndMarker && stream.GetErrorCount() == 0;
}

bool SerializeCmdActions(OrderBook& book, ArchiveStream& stream)
{
    return book.SerializeState(stream);
}

CCmdAction* CreateCmdAction(int /*nKind*/)
{
    // pending: the order kinds of the command subsystem.
    return nullptr;
}
