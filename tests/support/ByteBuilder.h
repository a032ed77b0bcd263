#pragma once
// Builds byte images in the exact little-endian stored forms of the game's
// files, field by field, for test fixtures. Nothing is padded or aligned.

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace testsupport {

class CByteBuilder {
public:
    CByteBuilder& U8(std::uint8_t value);
    CByteBuilder& U16(std::uint16_t value);
    CByteBuilder& U32(std::uint32_t value);
    CByteBuilder& U64(std::uint64_t value);
    CByteBuilder& I8(std::int8_t value) { return U8(static_cast<std::uint8_t>(value)); }
    CByteBuilder& I16(std::int16_t value) { return U16(static_cast<std::uint16_t>(value)); }
    CByteBuilder& I32(std::int32_t value) { return U32(static_cast<std::uint32_t>(value)); }
    CByteBuilder& I64(std::int64_t value) { return U64(static_cast<std::uint64_t>(value)); }
    CByteBuilder& F32(float value);
    CByteBuilder& Bytes(std::span<const std::uint8_t> bytes);
    CByteBuilder& Bytes(std::string_view bytes);
    CByteBuilder& Fill(std::uint8_t value, std::size_t count);

    // Raw bytes followed by one zero byte.
    CByteBuilder& CString(std::string_view bytes);
    // A UTF-8 text converted to CP932 (Shift-JIS), without a terminator.
    CByteBuilder& Cp932(std::string_view utf8);
    // A UTF-8 text in CP932 in a fixed-width field: zero-padded, cut to the
    // width, and without a terminator when it fills the field.
    CByteBuilder& Cp932Fixed(std::string_view utf8, std::size_t width);

    // Overwrites four bytes already written, for counts and offsets that are
    // known only once the data behind them is built.
    CByteBuilder& PatchU32(std::size_t offset, std::uint32_t value);

    std::size_t Size() const { return m_bytes.size(); }
    const std::vector<std::uint8_t>& Data() const { return m_bytes; }
    std::vector<std::uint8_t> Take() { return std::move(m_bytes); }

private:
    std::vector<std::uint8_t> m_bytes;
};

// Converts UTF-8 to CP932 bytes; fails the calling test on a character that
// CP932 cannot hold.
std::string Utf8ToCp932(std::string_view utf8);

} // namespace testsupport
