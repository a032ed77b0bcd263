#pragma once
// A material's texture list as a shader receives it: a header with the
// number of records whose texture index is offset when the list is handed
// over, the number of texture slots and the main record's index (-1 after
// set-up), then 16 records naming a texture of the material's texture set,
// a slot value, two binding ids (for slot records a binding id and the
// texture kind) and the two blend modes of the slot.

#include <cstdint>

namespace vexa {

struct MaterialTextureRecord {
    std::uint16_t m_nTextureIndex;
    std::uint16_t m_nSlotValue;
    std::uint16_t m_anBindingIds[2];
    std::uint16_t m_anBlendModes[2]; // first, second
};
static_assert(sizeof(MaterialTextureRecord) == 12);

struct MaterialTextureList {
    static constexpr std::uint32_t kRecordCount = 16;

    std::uint16_t m_nRecordCount;
    std::uint16_t m_nSlotCount;
    std::int16_t m_nMainRecord;
    std::uint16_t m_nUnused;
    MaterialTextureRecord m_aRecords[kRecordCount];
};
static_assert(sizeof(MaterialTextureList) == 8 + 16 * 12);

} // namespace vexa
