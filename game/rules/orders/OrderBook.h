#pragma once
// pending: the command-action registry of the command actions and officer
// proposals, in the form the world data needs until that subsystem is
// built: it takes orders under free action numbers, keeps them in an active
// and an ended list, owns them, repairs them after a load, and stores its
// block in saves in the registry's layout. The order kinds are not built
// yet, so a save that holds orders cannot be read back (counted as an
// error).

#include "engine/platform/memory/PtrList.h"

#include <array>
#include <cstdint>

class ArchiveStream;
class CCmdAction;

class OrderBook {
public:
    // Action numbers 0..1301; the free chain ends at 1302.
    static constexpr int kCapacity = 1302;
    static constexpr std::uint16_t kEndOfChain = 1302;
    static constexpr std::int32_t kEndMarker = 13243424; // 0xCA1420

    // Every number free: the first taken is 1301, then 1300 and down.
    OrderBook();
    // Deletes every order it holds.
    ~OrderBook();
    OrderBook(const OrderBook&) = delete;
    OrderBook& operator=(const OrderBook&) = delete;

    // Gives the order the next free number, appends it to the active list
    // and takes it over. False, with nothing changed, when no number is free
    // or the order is null.
    bool Accept(CCmdAction* pAction);
    // Moves an order from the active to the ended list.
    void MoveToEnded(CCmdAction* pAction);
    // The after-load repair of every order.
    void AfterLoad();

    const qlib::ptr_list<CCmdAction*>& GetActiveList() const { return m_active; }
    const qlib::ptr_list<CCmdAction*>& GetEndedList() const { return m_ended; }
    int GetFreeHead() const { return m_nFreeHead; }

    // The registry block (see SerializeCmdActions).
    bool SerializeState(ArchiveStream& stream);

private:
    bool SerializeSection(qlib::ptr_list<CCmdAction*>& list, ArchiveStream& stream);

    std::array<std::uint16_t, kCapacity> m_freeLinks{};
    std::uint16_t m_nFreeHead = 0;
    qlib::ptr_list<CCmdAction*> m_active;
    qlib::ptr_list<CCmdAction*> m_ended;
};

// The block of the save body: 1302 u16 free links, the u16 free head, the
// active orders (u32 count, then per order its int32 kind and its state), the
// ended orders in the same form, and the int32 end marker. True when the
// marker matched and the stream counts no error.
bool SerializeCmdActions(OrderBook& book, ArchiveStream& stream);

// pending: the command factory. Makes an order of a kind; no kind is built
// yet, so every kind gives null.
CCmdAction* CreateCmdAction(int nKind);
