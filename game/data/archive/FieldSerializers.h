#pragma once
// The routines the record serializers are made of, beyond the stream's own
// element, array, byte-block and text operations: the two shared lists, the
// record reference, the troops' behaviour-tree state, the indexed tables of
// the data files and the composite arrays of the force record. Each reads in
// a reading stream and writes otherwise, and reports trouble only through
// the stream's error count.
//
// Counts and sizes read from an archive are checked against the bytes left
// before anything is allocated or looped: a count that cannot be there
// counts one error and reads nothing more.

#include "engine/platform/memory/ValueList.h"
#include "game/data/archive/UnionData.h"

#include <array>
#include <cstdint>
#include <span>

class ArchiveStream;
namespace vexa {
class BehaviorTreeInstance;
} // namespace vexa
class CGorvData;
class IGameData;

// qlib::list<int>: int32 count, then the values head to tail. Reading
// replaces the list's content; values beyond the pool's free nodes are
// dropped.
ArchiveStream& SerializeIntList(qlib::list<int>& list, ArchiveStream& stream);

// qlib::list<CUnionData>: int32 count, then each reference's stored form.
ArchiveStream& SerializeUnionList(qlib::list<CUnionData>& list, ArchiveStream& stream);

// One reference: int32 kind, then its payload: two zero bytes for an empty
// reference, else the int32 id of the record (a person's pool position, a
// force's id, the pool position of the others). Ids outside a kind's pool
// read as record 0; a kind above 7 counts an error and clears the reference.
// True when the stream counts no error.
bool SerializeUnionData(CUnionData& reference, ArchiveStream& stream);
// The record a stored reference of a kind (1..7) names by its pool
// position; a position above the pool's last record names its record 0.
IGameData* FindStoredRecord(const CGorvData& root, std::int32_t nKind, std::int32_t nId);

// The runtime state of a troops record's behaviour tree: int32 size, then
// that many bytes in the tree's own format (size 0 without a tree). A size
// beyond the bytes left, or state bytes with no tree or no scratch block to
// take them, are skipped and count an error. True when the stream counts no
// error and the tree took its state.
bool SerializeEmbeddedObject(vexa::BehaviorTreeInstance* pObject, ArchiveStream& stream);

// An indexed table: int32 count, then per entry its int32 index and its
// stored form. Reading skips a pair whose index lies outside the count or
// the table; a count that cannot fit in the bytes left counts an error.
// Writing stores every entry under its own index. TEntry has
// bool Serialize(ArchiveStream&).
template <class TEntry, std::size_t nExtent>
void SerializeIndexedTable(std::span<TEntry, nExtent> entries, ArchiveStream& stream);

// The five officer groups of a force: 7 member person ids, 7 member values
// and the group points; 29 stored bytes each, 145 in all.
struct SForceGroup {
    std::array<std::uint16_t, 7> m_members{};
    std::array<std::uint16_t, 7> m_values{};
    std::uint8_t m_nPoints = 0;
};
inline constexpr int kForceGroupCount = 5;
ArchiveStream& SerializeForceGroups(std::array<SForceGroup, kForceGroupCount>& groups, ArchiveStream& stream);

// The other composite array: 2 entries of one byte and two more bytes, 3
// stored bytes each.
struct SBytePairEntry {
    std::uint8_t m_nValue = 0;
    std::array<std::uint8_t, 2> m_pair{};
};
ArchiveStream& SerializeBytePairEntries(std::array<SBytePairEntry, 2>& entries, ArchiveStream& stream);

// The 52-entry table of four int32 values each read through the indexed
// framing from the camera data file.
struct SIndexedQuad {
    std::array<std::int32_t, 4> m_values{};
    bool Serialize(ArchiveStream& stream);
};
struct SIndexedTable52 {
    static constexpr int kCount = 52;
    std::array<SIndexedQuad, kCount> m_entries{};
};
// Every entry zero.
void ConstructIndexedTable52(SIndexedTable52& table);
void DestroyIndexedTable52(SIndexedTable52& table);

namespace field_serializers_detail {
// Reads the count of a list or table and checks that nCount elements of at
// least nMinElementBytes each can follow; false (one error counted when the
// count is impossible) when nothing is to be read.
bool ReadCheckedCount(ArchiveStream& stream, std::int32_t& nCount, std::uint32_t nMinElementBytes);
bool IsReading(const ArchiveStream& stream);
bool HasError(const ArchiveStream& stream);
void SerializeInt32(ArchiveStream& stream, std::int32_t& nValue);
} // namespace field_serializers_detail

template <class TEntry, std::size_t nExtent>
void SerializeIndexedTable(std::span<TEntry, nExtent> entries, ArchiveStream& stream)
{
    namespace detail = field_serializers_detail;
    const auto nCapacity = static_cast<std::int32_t>(entries.size());
    if (!detail::IsReading(stream)) {
        std::int32_t nCount = nCapacity;
        detail::SerializeInt32(stream, nCount);
        for (std::int32_t i = 0; i < nCapacity; ++i) {
            std::int32_t nIndex = i;
            detail::SerializeInt32(stream, nIndex);
            entries[static_cast<std::size_t>(i)].Serialize(stream);
        }
        return;
    }
    std::int32_t nCount = 0;
    if (!detail::ReadCheckedCount(stream, nCount, sizeof(std::int32_t))) return;
    for (std::int32_t i = 0; i < nCount && !detail::HasError(stream); ++i) {
        std::int32_t nIndex = 0;
        detail::SerializeInt32(stream, nIndex);
        if (nIndex >= 0 && nIndex < nCount && nIndex < nCapacity)
            entries[static_cast<std::size_t>(nIndex)].Serialize(stream);
    }
}
