#pragma once
// Writer of the AI's tree file ("0000/bt.bin") for the demo data set and test fixtures: the "QBTP"
// header with its file version, and a directory of four entries, one per
// tree slot (force, district, troops, army unit), each naming a tree
// container laid out after the directory. Entries are 8 bytes (offset,
// size) before version 2 and 12 bytes (offset, size, revision stamp) from
// version 2 on. The bytes the loader does not read are written as zero.
//
//   CBtFileWriter file;
//   file.Slot(0, CBtContainerWriter().Tree(force).Build(), 0x1234);
//   BtBytes bytes = file.Build();

#include "tools/datawriters/BehaviorTreeContainerWriter.h"

#include <array>
#include <cstdint>
#include <optional>
#include <string>

namespace datawriters {

inline constexpr std::size_t kBtFileSlotCount = 4;

class CBtFileWriter {
public:
    // The container of a slot and its revision stamp (written only from
    // version 2 on); a slot without a container gets offset 0 and size 0.
    CBtFileWriter& Slot(std::size_t nSlot, BtBytes container, std::uint32_t nStamp = 0);
    CBtFileWriter& Version(std::uint32_t nVersion);
    CBtFileWriter& Magic(const char* pszMagic);
    // Written in place of a slot's offset or size, for bad directories.
    CBtFileWriter& OffsetField(std::size_t nSlot, std::uint32_t nOffset);
    CBtFileWriter& SizeField(std::size_t nSlot, std::uint32_t nSize);

    // The header and directory alone, then the containers in slot order.
    BtBytes Build() const;
    // Bytes of the header and directory of a file of this version.
    static std::size_t DirectoryEnd(std::uint32_t nVersion);

private:
    struct SSlot {
        BtBytes m_container;
        std::uint32_t m_nStamp = 0;
        std::optional<std::uint32_t> m_nOffsetField;
        std::optional<std::uint32_t> m_nSizeField;
    };

    std::string m_magic = "QBTP";
    std::uint32_t m_nVersion = 2;
    std::array<SSlot, kBtFileSlotCount> m_slots;
};

} // namespace datawriters
