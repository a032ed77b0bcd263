#include "tools/datawriters/BehaviorTreeFileWriter.h"

#include "tools/datawriters/PackageWriter.h"

#include <string_view>

namespace datawriters {

CBtFileWriter& CBtFileWriter::Slot(std::size_t nSlot, BtBytes container, std::uint32_t nStamp)
{
    m_slots.at(nSlot).m_container = std::move(container);
    m_slots.at(nSlot).m_nStamp = nStamp;
    return *this;
}

CBtFileWriter& CBtFileWriter::Version(std::uint32_t nVersion)
{
    m_nVersion = nVersion;
    return *this;
}

CBtFileWriter& CBtFileWriter::Magic(const char* pszMagic)
{
    m_magic = pszMagic;
    return *this;
}

CBtFileWriter& CBtFileWriter::OffsetField(std::size_t nSlot, std::uint32_t nOffset)
{
    m_slots.at(nSlot).m_nOffsetField = nOffset;
    return *this;
}

CBtFileWriter& CBtFileWriter::SizeField(std::size_t nSlot, std::uint32_t nSize)
{
    m_slots.at(nSlot).m_nSizeField = nSize;
    return *this;
}

std::size_t CBtFileWriter::DirectoryEnd(std::uint32_t nVersion)
{
    return 16 + kBtFileSlotCount * (nVersion < 2 ? 8 : 12);
}

BtBytes CBtFileWriter::Build() const
{
    std::string magic = m_magic;
    magic.resize(4, '\0');
    CFieldWriter out;
    out.Bytes(std::string_view(magic)).U32(m_nVersion).U32(0).U32(0);
    std::size_t nOffset = DirectoryEnd(m_nVersion);
    for (const SSlot& slot : m_slots) {
        const bool bEmpty = slot.m_container.empty();
        out.U32(slot.m_nOffsetField.value_or(bEmpty ? 0 : static_cast<std::uint32_t>(nOffset)));
        out.U32(slot.m_nSizeField.value_or(static_cast<std::uint32_t>(slot.m_container.size())));
        if (m_nVersion >= 2) out.U32(slot.m_nStamp);
        nOffset += slot.m_container.size();
    }
    for (const SSlot& slot : m_slots) out.Bytes(slot.m_container);
    return out.Take();
}

} // namespace datawriters
