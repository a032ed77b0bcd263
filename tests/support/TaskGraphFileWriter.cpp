#include "tests/support/TaskGraphFileWriter.h"

#include <cstring>

namespace testsupport {

std::vector<pelk::TaskGraphNodeItem> IndexTaskGraphFile(const std::vector<std::uint8_t>& file)
{
    std::vector<pelk::TaskGraphNodeItem> items;
    if (file.size() < datawriters::kTaskGraphFileHeaderBytes) return items;
    auto u32 = [&](std::size_t at) {
        return static_cast<std::uint32_t>(file[at]) | (static_cast<std::uint32_t>(file[at + 1]) << 8) |
               (static_cast<std::uint32_t>(file[at + 2]) << 16) |
               (static_cast<std::uint32_t>(file[at + 3]) << 24);
    };
    const std::uint32_t nCount = u32(16);
    std::size_t at = datawriters::kTaskGraphFileHeaderBytes;
    for (std::uint32_t i = 0; i < nCount; ++i) {
        if (at + 12 > file.size()) return {};
        const std::uint32_t nSize = u32(at + 8);
        if (nSize < 12 || at + nSize > file.size()) return {};
        items.push_back({file.data() + at, file.size() - at});
        at += (nSize + 3u) & ~3u;
    }
    return items;
}

SLoadedTaskGraphFile::SLoadedTaskGraphFile(std::vector<std::uint8_t> file) : m_file(std::move(file))
{
    std::memcpy(m_index.m_anHeader, m_file.data(), sizeof m_index.m_anHeader);
    std::uint32_t nNumber = 0;
    for (const pelk::TaskGraphNodeItem& item : IndexTaskGraphFile(m_file))
        m_items.push_back({item.m_pRecord, nNumber++});
    m_index.m_pItems = m_items.data();
}

} // namespace testsupport
