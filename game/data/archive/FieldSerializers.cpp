#include "game/data/archive/FieldSerializers.h"

#include "engine/platform/streams/MemoryStream.h"
#include "game/services/memory/GameMemoryManager.h"
#include "game/data/records/ArmyUnitData.h"
#include "game/data/records/FootholdData.h"
#include "game/data/records/ForceData.h"
#include "game/data/records/MapData.h"
#include "game/data/records/PersonData.h"
#include "game/data/world/GorvData.h"
#include "game/data/world/WorldHooks.h"
#include "game/services/archive/ArchiveStream.h"
#include "game/services/baselib/GlobalHeap.h"

#include <algorithm>
#include <cstring>

namespace field_serializers_detail {

bool IsReading(const ArchiveStream& stream)
{
    return stream.IsReading();
}

bool HasError(const ArchiveStream& stream)
{
    return stream.GetErrorCount() != 0;
}

void SerializeInt32(ArchiveStream& stream, std::int32_t& nValue)
{
    stream.Serialize(nValue);
}

bool ReadCheckedCount(ArchiveStream& stream, std::int32_t& nCount, std::uint32_t nMinElementBytes)
{
    nCount = 0;
    stream.Serialize(nCount);
    if (HasError(stream) || nCount == 0) return false;
    // A count that the bytes left cannot hold would loop on zero reads and
    // drain the shared node pools; the archive is damaged.
    if (nCount < 0 || static_cast<std::uint32_t>(nCount) > stream.GetRemaining() / nMinElementBytes) {
        stream.CountError();
        nCount = 0;
        return false;
    }
    return true;
}

} // namespace field_serializers_detail

namespace {

namespace detail = field_serializers_detail;

// The smallest stored reference: an int32 kind and a two-byte payload.
constexpr std::uint32_t kMinUnionDataBytes = 6;

// Consumes n bytes of a reading stream without keeping them.
void SkipBytes(ArchiveStream& stream, std::uint32_t n)
{
    std::array<std::uint8_t, 256> scratch{};
    while (n > 0 && !detail::HasError(stream)) {
        const std::uint32_t nChunk = std::min<std::uint32_t>(n, scratch.size());
        stream.SerializeBytes(scratch.data(), nChunk);
        n -= nChunk;
    }
}

// The id a reference stores for its record.
std::int32_t GetStoredId(const CUnionData& reference)
{
    if (reference.GetKind() == CUnionData::kPerson) {
        const CPersonData* const pPerson = reference.GetPerson();
        return pPerson ? pPerson->GetId() : 0;
    }
    return reference.GetId();
}


// The scratch block the behaviour-tree state passes through: the AI's
// memory, which is the game memory manager's current data allocator.
void* TakeStateBlock(std::uint32_t nSize)
{
    vexa::IMemoryAllocator* const pAllocator = GetGameMemoryManager().GetDataAllocator();
    return pAllocator ? pAllocator->Allocate(nSize, &vexa::kAllocationTagGameHeap) : nullptr;
}

void ReturnStateBlock(void* pBlock)
{
    if (!pBlock) return;
    if (vexa::IMemoryAllocator* const pAllocator = GetGameMemoryManager().GetDataAllocator())
        pAllocator->Free(pBlock);
}

} // namespace

IGameData* FindStoredRecord(const CGorvData& root, std::int32_t nKind, std::int32_t nId)
{
    switch (nKind) {
    case CUnionData::kPerson:
        return root.GetPersonAt(nId);
    case CUnionData::kArmyUnit:
        return root.GetArmyUnit(nId);
    case CUnionData::kCity:
        return root.GetCity(nId);
    case CUnionData::kGate:
        return root.GetGate(nId);
    case CUnionData::kHex:
        return root.GetHex(nId);
    case CUnionData::kForce:
        return root.GetForce(nId);
    case CUnionData::kArea:
        return root.GetArea(nId);
    default:
        return nullptr;
    }
}

ArchiveStream& SerializeIntList(qlib::list<int>& list, ArchiveStream& stream)
{
    if (!stream.IsReading()) {
        std::int32_t nCount = static_cast<std::int32_t>(list.Size());
        stream.Serialize(nCount);
        for (int& nValue : list) stream.Serialize(nValue);
        return stream;
    }
    list.Clear();
    std::int32_t nCount = 0;
    if (!detail::ReadCheckedCount(stream, nCount, sizeof(std::int32_t))) return stream;
    for (std::int32_t i = 0; i < nCount && !detail::HasError(stream); ++i) {
        std::int32_t nValue = 0;
        stream.Serialize(nValue);
        if (!detail::HasError(stream)) list.Append(nValue); // dropped when the pool has no free node
    }
    return stream;
}

ArchiveStream& SerializeUnionList(qlib::list<CUnionData>& list, ArchiveStream& stream)
{
    if (!stream.IsReading()) {
        std::int32_t nCount = static_cast<std::int32_t>(list.Size());
        stream.Serialize(nCount);
        for (CUnionData& reference : list) SerializeUnionData(reference, stream);
        return stream;
    }
    list.Clear();
    std::int32_t nCount = 0;
    if (!detail::ReadCheckedCount(stream, nCount, kMinUnionDataBytes)) return stream;
    for (std::int32_t i = 0; i < nCount && !detail::HasError(stream); ++i) {
        CUnionData reference;
        if (SerializeUnionData(reference, stream)) list.Append(reference);
    }
    return stream;
}

bool SerializeUnionData(CUnionData& reference, ArchiveStream& stream)
{
    std::int32_t nKind = reference.GetKind();
    stream.Serialize(nKind);
    if (nKind == CUnionData::kNone) {
        std::uint16_t nPad = 0;
        stream.Serialize(nPad);
        if (stream.IsReading()) reference.Clear();
        return IsStreamClean(stream);
    }
    if (nKind < CUnionData::kNone || nKind > CUnionData::kLastKind) {
        // No payload routine belongs to this kind, so the bytes after it
        // cannot be told apart: the reference is dropped and the archive
        // counts as damaged.
        stream.CountError();
        reference.Clear();
        return false;
    }
    std::int32_t nId = stream.IsReading() ? 0 : GetStoredId(reference);
    stream.Serialize(nId);
    if (stream.IsReading()) {
        const CGorvData* const pRoot = GetGorvData();
        reference.Set(pRoot ? FindStoredRecord(*pRoot, nKind, nId) : nullptr, nKind);
    }
    return IsStreamClean(stream);
}

bool SerializeEmbeddedObject(vexa::BehaviorTreeInstance* pObject, ArchiveStream& stream)
{
    const bool bReading = stream.IsReading();
    std::int32_t nSize =
        !bReading && pObject ? static_cast<std::int32_t>(GetWorldAi().GetRuntimeStateSize(*pObject)) : 0;
    stream.Serialize(nSize);
    if (nSize == 0 || detail::HasError(stream)) return IsStreamClean(stream);

    if (bReading) {
        if (nSize < 0 || static_cast<std::uint32_t>(nSize) > stream.GetRemaining()) {
            stream.CountError();
            return false;
        }
        const auto nBytes = static_cast<std::uint32_t>(nSize);
        void* const pBlock = pObject ? TakeStateBlock(nBytes) : nullptr;
        if (!pBlock) {
            // Troops without a tree (or no memory to read the state into):
            // the state is passed over so the records behind it still read.
            SkipBytes(stream, nBytes);
            stream.CountError();
            return false;
        }
        bool bLoaded = false;
        if (stream.SerializeBytes(pBlock, nBytes)) {
            vexa::CMemoryInputStream input;
            input.Open(pBlock, 0, nBytes);
            bLoaded = GetWorldAi().LoadRuntimeState(*pObject, input);
            input.Close();
        }
        ReturnStateBlock(pBlock);
        return IsStreamClean(stream) && bLoaded;
    }

    const auto nBytes = static_cast<std::uint32_t>(nSize);
    void* const pBlock = TakeStateBlock(nBytes);
    if (!pBlock) {
        // The size is written already; an image without the state would be
        // read back out of step, so the save counts as failed.
        stream.CountError();
        return false;
    }
    std::memset(pBlock, 0, nBytes);
    vexa::CMemoryOutputStream output;
    output.Open(pBlock, 0, nBytes);
    const bool bSaved = GetWorldAi().SaveRuntimeState(*pObject, output);
    output.Close();
    stream.SerializeBytes(pBlock, nBytes);
    ReturnStateBlock(pBlock);
    return IsStreamClean(stream) && bSaved;
}

ArchiveStream& SerializeForceGroups(std::array<SForceGroup, kForceGroupCount>& groups, ArchiveStream& stream)
{
    for (SForceGroup& group : groups) {
        stream.SerializeArray(group.m_members); // 7 x u16
        stream.SerializeArray(group.m_values);  // 7 x u16
        stream.Serialize(group.m_nPoints);      // u8
    }
    return stream;
}

ArchiveStream& SerializeBytePairEntries(std::array<SBytePairEntry, 2>& entries, ArchiveStream& stream)
{
    for (SBytePairEntry& entry : entries) {
        stream.Serialize(entry.m_nValue);
        stream.SerializeArray(entry.m_pair);
    }
    return stream;
}

bool SIndexedQuad::Serialize(ArchiveStream& stream)
{
    stream.SerializeArray(m_values);
    return IsStreamClean(stream);
}

void ConstructIndexedTable52(SIndexedTable52& table)
{
    table.m_entries = {};
}

void DestroyIndexedTable52(SIndexedTable52& table)
{
    table.m_entries = {};
}
