#pragma once
// TableRecord: a view over a "package", the offset table that lets one data
// file hold several blocks. The block starts with an entry count (in most
// layouts) followed by each entry's offset (and size), counted in bytes from
// the block's start, little- or big-endian by layout:
//
//   layout  first word     entry k                              byte order
//   0       entry count    offset at word 1 + 2k, size after it  little
//   1       entry count    offset at word 1 + k (no sizes)       little
//   2       (no count)     offset at word 2k, size after it      little
//   3, 4, 5                as 0, 1, 2                            big
//
// A layout above 5 keeps the previous first index and stride and reads
// little-endian. The view knows the size of its block and never reads
// outside it: a word that does not lie in the block reads as 0, and an entry
// whose index or bytes fall outside gives no address.

#include <cstddef>
#include <cstdint>

// Frees a block that an owning view was given, in place of the general heap.
class ITableBlockReleaser {
public:
    virtual ~ITableBlockReleaser() = default;
    virtual void ReleaseBlock(void* pBlock) = 0;
};

class TableRecord {
public:
    TableRecord() = default;
    ~TableRecord() { Release(); }
    TableRecord(const TableRecord&) = delete;
    TableRecord& operator=(const TableRecord&) = delete;

    // Views over the block of nSize bytes at pData. A null block detaches.
    void Attach(std::uint32_t nLayout, const void* pData, std::size_t nSize);
    // Hands the view a block to free on Release (through pReleaser, or the
    // data heap when null). The views of the game never own their blocks.
    void AttachOwned(std::uint32_t nLayout, void* pData, std::size_t nSize, ITableBlockReleaser* pReleaser);

    // The first word of the block (swapped when big-endian), whatever the
    // layout; 0 when the block is shorter than a word.
    std::uint32_t GetCount() const;
    // The address of entry k: the block's start plus its offset word. Null
    // when no block is attached, when k is not below the count (layouts with
    // a count), when the entry's words or its bytes (offset + size, in the
    // layouts with sizes) do not lie inside the block.
    const std::uint8_t* GetEntry(std::uint32_t k) const;
    // The word after entry k's offset word (its size in layouts 0, 2, 3, 5);
    // 0 when that word is not in the block or k is not below the count.
    std::uint32_t GetEntrySize(std::uint32_t k) const;
    // The offset word of entry k, unchecked against the block's size beyond
    // the word itself (0 when the word is missing or k is out of range).
    std::uint32_t GetEntryOffset(std::uint32_t k) const;

    bool IsAttached() const { return m_pData != nullptr; }
    const std::uint8_t* GetData() const { return m_pData; }
    std::size_t GetSize() const { return m_nSize; }
    // The view's index word: -1 once cleared or released.
    std::int32_t GetIndexWord() const { return m_nIndex; }

    // Frees an owned block (through its releaser, else the data heap), then
    // detaches: no data, index word -1, no releaser, not owning, not swapped.
    void Release();

private:
    friend TableRecord& InitTableRecord(TableRecord& record);

    bool HasCount() const { return m_nFirstIndex != 0; }
    bool HasSizes() const { return m_nStride >= 2; }
    // Word n of the block; false when it does not lie inside.
    bool ReadWord(std::uint64_t nWord, std::uint32_t& nValue) const;
    // Word index of entry k's offset; false when k is out of range.
    bool EntryWord(std::uint32_t k, std::uint64_t& nWord) const;

    const std::uint8_t* m_pData = nullptr;
    std::size_t m_nSize = 0;
    std::uint32_t m_nFirstIndex = 0;
    std::uint32_t m_nStride = 0;
    std::int32_t m_nIndex = -1;
    ITableBlockReleaser* m_pReleaser = nullptr;
    bool m_bOwned = false;
    bool m_bSwap = false;
};

// Clears a view without freeing anything: no data, first index and stride 0,
// index word -1, no releaser, not owning. Gives the view back.
TableRecord& InitTableRecord(TableRecord& record);
