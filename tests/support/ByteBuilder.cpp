#include "tests/support/ByteBuilder.h"

#include <gtest/gtest.h>
#include <iconv.h>

#include <bit>
#include <cstring>

namespace testsupport {

CByteBuilder& CByteBuilder::U8(std::uint8_t value)
{
    m_bytes.push_back(value);
    return *this;
}

CByteBuilder& CByteBuilder::U16(std::uint16_t value)
{
    for (int i = 0; i < 2; ++i) m_bytes.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
    return *this;
}

CByteBuilder& CByteBuilder::U32(std::uint32_t value)
{
    for (int i = 0; i < 4; ++i) m_bytes.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
    return *this;
}

CByteBuilder& CByteBuilder::U64(std::uint64_t value)
{
    for (int i = 0; i < 8; ++i) m_bytes.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
    return *this;
}

CByteBuilder& CByteBuilder::F32(float value)
{
    return U32(std::bit_cast<std::uint32_t>(value));
}

CByteBuilder& CByteBuilder::Bytes(std::span<const std::uint8_t> bytes)
{
    m_bytes.insert(m_bytes.end(), bytes.begin(), bytes.end());
    return *this;
}

CByteBuilder& CByteBuilder::Bytes(std::string_view bytes)
{
    for (const char c : bytes) m_bytes.push_back(static_cast<std::uint8_t>(c));
    return *this;
}

CByteBuilder& CByteBuilder::Fill(std::uint8_t value, std::size_t count)
{
    m_bytes.insert(m_bytes.end(), count, value);
    return *this;
}

CByteBuilder& CByteBuilder::CString(std::string_view bytes)
{
    return Bytes(bytes).U8(0);
}

CByteBuilder& CByteBuilder::Cp932(std::string_view utf8)
{
    return Bytes(Utf8ToCp932(utf8));
}

CByteBuilder& CByteBuilder::Cp932Fixed(std::string_view utf8, std::size_t width)
{
    std::string encoded = Utf8ToCp932(utf8);
    if (encoded.size() > width) encoded.resize(width);
    Bytes(encoded);
    return Fill(0, width - encoded.size());
}

CByteBuilder& CByteBuilder::PatchU32(std::size_t offset, std::uint32_t value)
{
    if (offset + 4 > m_bytes.size()) {
        ADD_FAILURE() << "PatchU32 at " << offset << " is past the " << m_bytes.size() << " bytes built";
        return *this;
    }
    for (int i = 0; i < 4; ++i) m_bytes[offset + i] = static_cast<std::uint8_t>(value >> (8 * i));
    return *this;
}

std::string Utf8ToCp932(std::string_view utf8)
{
    iconv_t cd = iconv_open("CP932", "UTF-8");
    if (cd == reinterpret_cast<iconv_t>(-1)) {
        ADD_FAILURE() << "iconv has no CP932 converter";
        return {};
    }
    std::string input(utf8);
    std::string output(input.size() * 2 + 4, '\0');
    char* in = input.data();
    std::size_t inLeft = input.size();
    char* out = output.data();
    std::size_t outLeft = output.size();
    const std::size_t rc = iconv(cd, &in, &inLeft, &out, &outLeft);
    iconv_close(cd);
    if (rc == static_cast<std::size_t>(-1)) {
        ADD_FAILURE() << "text has no CP932 form: " << utf8;
        return {};
    }
    output.resize(output.size() - outLeft);
    return output;
}

} // namespace testsupport
