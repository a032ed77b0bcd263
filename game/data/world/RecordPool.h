#pragma once
// A fixed pool of records of one class: the records in one array taken from
// the game memory manager's data allocator and built in place, and a table
// whose entry i points at record i. A record's id is its position here.

#include "engine/platform/memory/MemoryAllocator.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <new>

template <class TRecord, std::size_t N> class CRecordPool {
public:
    using record_type = TRecord;
    static constexpr std::size_t kCount = N;

    CRecordPool() = default;
    ~CRecordPool() { Destroy(); }
    CRecordPool(const CRecordPool&) = delete;
    CRecordPool& operator=(const CRecordPool&) = delete;

    // Takes the array from pAllocator (tag {48, 0}), builds every record at
    // its defaults and fills the table. False, with nothing taken, when the
    // allocator cannot give the array.
    bool Build(vexa::IMemoryAllocator* pAllocator)
    {
        Destroy();
        if (!pAllocator) return false;
        void* const pBlock =
            pAllocator->AllocateAligned(sizeof(TRecord) * N, alignof(TRecord), &vexa::kAllocationTagGameHeap);
        if (!pBlock) return false;
        auto* const pRecords = static_cast<TRecord*>(pBlock);
        for (std::size_t i = 0; i < N; ++i) ::new (static_cast<void*>(pRecords + i)) TRecord();
        m_pAllocator = pAllocator;
        m_pRecords = pRecords;
        m_table.fill(nullptr);
        for (std::size_t i = 0; i < N; ++i) m_table[i] = pRecords + i;
        return true;
    }

    // Destroys the records and gives the array back; nothing when not built.
    void Destroy()
    {
        if (!m_pRecords) return;
        std::destroy_n(m_pRecords, N);
        m_pAllocator->Free(m_pRecords);
        m_pRecords = nullptr;
        m_pAllocator = nullptr;
        m_table.fill(nullptr);
    }

    bool IsBuilt() const { return m_pRecords != nullptr; }

    // Record i for i below N; null for another i or an unbuilt pool.
    TRecord* At(std::int64_t i) const
    {
        return i >= 0 && static_cast<std::uint64_t>(i) < N ? m_table[static_cast<std::size_t>(i)] : nullptr;
    }
    // The record of an id, where ids above nHighest (and below 0) name
    // record 0.
    TRecord* Lookup(std::int64_t nId, std::int64_t nHighest) const
    {
        return At(nId >= 0 && nId <= nHighest ? nId : 0);
    }
    // Position of a record of this pool; 0 for anything else.
    int IndexOf(const TRecord* pRecord) const
    {
        if (!m_pRecords || !pRecord) return 0;
        const std::less<const TRecord*> before;
        if (before(pRecord, m_pRecords) || !before(pRecord, m_pRecords + N)) return 0;
        return static_cast<int>(pRecord - m_pRecords);
    }

    const std::array<TRecord*, N>& GetTable() const { return m_table; }
    auto begin() const { return m_table.begin(); }
    auto end() const { return m_table.end(); }

private:
    TRecord* m_pRecords = nullptr;
    vexa::IMemoryAllocator* m_pAllocator = nullptr;
    std::array<TRecord*, N> m_table{};
};
