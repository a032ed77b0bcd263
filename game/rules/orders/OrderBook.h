#pragma once
// pending: the command-action registry of the command actions and officer
// proposals, in the form the world data needs until that subsystem is
// built: it takes orders under free action numbers, keeps them in an active
// and an ended list, owns them, repairs them after a load, and stores its
// block in saves in the registry's layout. The order kinds are here as
// classes of their own, so the block's reader makes the class of every
// stored kind; what each kind does and stores of its own comes with the
// command subsystem.

#include "engine/platform/memory/PtrList.h"
#include "game/data/records/CmdAction.h"

#include <array>
#include <cstdint>

class ArchiveStream;
class CPersonData;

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

// The order kinds. pending: their own fields (and the stored forms that
// follow their base's in SerializeState), their daily step and their end
// belong to the command subsystem.
template <class TBase, int nKind> class CCmdActionKindT : public TBase {
public:
    int GetKind() const override { return nKind; }
    bool IsKind(int nAsked) const override { return nAsked == 0 || nAsked == nKind; }
};

// Kinds whose code is a stored value of the order (diplomacy 4..9,
// strategy 10..14).
template <class TBase> class CCmdActionCodedKindT : public TBase {
public:
    explicit CCmdActionCodedKindT(int nKind) : m_nKind(nKind) {}
    int GetKind() const override { return m_nKind; }
    bool IsKind(int nAsked) const override { return nAsked == 0 || nAsked == m_nKind; }

private:
    std::int32_t m_nKind;
};

class CCmdActionMovePerson final : public CCmdActionKindT<CCmdActionMove, 1> {};
class CCmdActionEmploy final : public CCmdActionKindT<CCmdActionStay, 2> {};
class CCmdActionSearch final : public CCmdActionKindT<CCmdActionStay, 3> {};
class CCmdActionDisappear final : public CCmdActionKindT<CCmdActionStay, 16> {};
class CCmdActionDiplomacy final : public CCmdActionCodedKindT<CCmdActionStay> {
public:
    using CCmdActionCodedKindT::CCmdActionCodedKindT;
};
class CCmdActionStrategic final : public CCmdActionCodedKindT<CCmdActionStay> {
public:
    using CCmdActionCodedKindT::CCmdActionCodedKindT;
};

// The order that brings persons home.
class CCmdActionReturn final : public CCmdActionKindT<CCmdActionMove, CCmdAction::kReturnKind> {
public:
    // Fills the order from the persons going home: district and foothold
    // from the first person's home foothold, hex from where he stands; every
    // person becomes a member (life flag bit 0 set) and is placed in the
    // area of his hex; the home foothold is the target. Nothing for an
    // empty list.
    void SetUp(const qlib::ptr_list<CPersonData*>& persons);
};

// The command factory: a new order of the kind (1..16), not in the book;
// null for another kind or when the global heap is exhausted.
CCmdAction* CreateCmdAction(int nKind);
// An order of the kind accepted by the world's order book; null (nothing
// kept) when the kind is unknown or the book is missing or full.
CCmdAction* CreateRegisteredCmdAction(int nKind);
// The world's order book; null without a world or before its first reset.
OrderBook* GetOrderRegistry();
