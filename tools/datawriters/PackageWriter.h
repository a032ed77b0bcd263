#pragma once
// Writers of the game's data files in their stored forms, for the demo data
// set and for test fixtures. Each writer builds the exact bytes the game
// reads; nothing is padded.
//
// CPackageWriter: a package, the offset table that holds several blocks in
// one file. Layouts 0..2 are little-endian, 3..5 the same big-endian:
//   0, 3  count, then offset and size of each entry
//   1, 4  count, then the offset of each entry
//   2, 5  no count: offset and size of each entry
// The entries' bytes follow the table in the order they were added.

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>
#include <utility>
#include <vector>

namespace datawriters {

using Bytes = std::vector<std::uint8_t>;

// Stores a 32-bit word in either byte order at the end of `out`.
void PutU32(Bytes& out, std::uint32_t nValue, bool bBigEndian = false);
void PutU16(Bytes& out, std::uint16_t nValue);

// Appends little-endian fields one after another, for the formats built
// field by field:
//   CFieldWriter out;
//   out.Bytes("TB1V").Fill(0, 12).U32(nCount);
class CFieldWriter {
public:
    CFieldWriter& U8(std::uint8_t nValue);
    CFieldWriter& U16(std::uint16_t nValue);
    CFieldWriter& U64(std::uint64_t nValue);
    CFieldWriter& I8(std::int8_t nValue) { return U8(static_cast<std::uint8_t>(nValue)); }
    CFieldWriter& U32(std::uint32_t nValue);
    CFieldWriter& I32(std::int32_t nValue) { return U32(static_cast<std::uint32_t>(nValue)); }
    CFieldWriter& Bytes(std::span<const std::uint8_t> bytes);
    CFieldWriter& Bytes(std::string_view bytes);
    CFieldWriter& Fill(std::uint8_t nValue, std::size_t nCount);

    // Overwrites four bytes already written (a count or size known only
    // once the data behind it is built).
    CFieldWriter& PatchU32(std::size_t nOffset, std::uint32_t nValue);
    std::size_t Size() const { return m_bytes.size(); }
    const datawriters::Bytes& Data() const { return m_bytes; }
    datawriters::Bytes Take() { return std::move(m_bytes); }

private:
    datawriters::Bytes m_bytes;
};

class CPackageWriter {
public:
    // nLayout 0..5.
    explicit CPackageWriter(std::uint32_t nLayout = 0);

    // Adds an entry and gives its index.
    std::size_t Add(std::span<const std::uint8_t> bytes);
    std::size_t Add(std::string_view bytes);

    std::size_t GetEntryCount() const { return m_entries.size(); }
    // The size of the table in front of the entries.
    std::size_t GetTableSize() const;
    Bytes Build() const;

private:
    std::uint32_t m_nLayout;
    std::vector<Bytes> m_entries;
};

} // namespace datawriters
