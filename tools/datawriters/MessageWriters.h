#pragma once
// Writers of the two message files.
//
// CMessageAssembler builds one message program of "msggame.bin" token by
// token: text bytes, commands (0x01 letter ...), parameter references
// (0x02 code [attribute]), operators (0x03 op), comparisons (0x04 op), flow
// tokens (0x05 0x05 c), connectives (0x06 & or |) and escapes (0x1B x).
//
// CMessageFileWriter lays messages out by id into "msggame.bin": a package
// (layout 0) of sections, each section a message count, the offsets of its
// messages from the section's start, then the messages. Message id n lives in
// section n / 10000 at index n % 10000 (section 0: index n).
//
// CDataMessageFileWriter builds "msgdata.bin": an outer package with one
// entry, an inner package with four "XL" tables of one text column each.

#include "tools/datawriters/PackageWriter.h"

#include <array>
#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace datawriters {

class CMessageAssembler {
public:
    // Raw bytes (text in CP932, or any byte the test wants).
    CMessageAssembler& Text(std::string_view bytes);
    CMessageAssembler& Byte(std::uint8_t nByte);

    // Commands.
    CMessageAssembler& Call(std::uint32_t nId);   // 0x01 "C" id32
    CMessageAssembler& Jump(std::uint32_t nId);   // 0x01 "J" id32
    CMessageAssembler& Result();                  // 0x01 "R", an expression follows
    CMessageAssembler& Select();                  // 0x01 "S", an expression follows
    CMessageAssembler& Select(std::uint32_t nCount); // 0x01 "S" "%" count, an expression follows
    CMessageAssembler& SetParameter();            // 0x01 "M", a reference and an expression follow
    CMessageAssembler& CommandF();                // 0x01 "F"

    // Operands and operators.
    CMessageAssembler& Param(std::uint8_t nCode, std::uint8_t nAttribute); // 0x02 code attribute
    CMessageAssembler& Param(std::uint8_t nCode);  // 0x02 code (a bare reference)
    CMessageAssembler& Number(std::uint32_t nValue); // decimal digits
    CMessageAssembler& Op(char op);                // 0x03 op
    CMessageAssembler& Compare(char op);           // 0x04 op
    CMessageAssembler& And();                      // 0x06 "&"
    CMessageAssembler& Or();                       // 0x06 "|"

    // Flow tokens.
    CMessageAssembler& If();    // 0x05 0x05 4
    CMessageAssembler& End();   // 0x05 0x05 5
    CMessageAssembler& Open();  // 0x05 0x05 6
    CMessageAssembler& Close(); // 0x05 0x05 7
    CMessageAssembler& Else();  // 0x05 0x05 8

    // Escapes.
    CMessageAssembler& Escape(char letter);              // 0x1B letter
    CMessageAssembler& Escape(char letter, char argument); // 0x1B letter argument

    const Bytes& Data() const { return m_bytes; }
    Bytes Take() { return std::move(m_bytes); }
    operator Bytes() const { return m_bytes; }

private:
    CMessageAssembler& Flow(std::uint8_t c);

    Bytes m_bytes;
};

class CMessageFileWriter {
public:
    // Sets message nId (0..1999999) to a program.
    CMessageFileWriter& Set(std::uint32_t nId, Bytes program);
    // Makes sure section nSection exists (empty when nothing is set in it).
    CMessageFileWriter& AddSection(std::uint32_t nSection);

    // Sections 0 up to the highest used. A section's message count is its
    // highest index + 1; indexes without a program get a lone END.
    Bytes Build() const;

private:
    std::map<std::uint32_t, std::map<std::uint32_t, Bytes>> m_sections;
};

class CDataMessageFileWriter {
public:
    static constexpr std::size_t kTableCount = 4;

    // Sets row nRow of table nTable; rows in between hold the empty text.
    CDataMessageFileWriter& Set(std::size_t nTable, std::uint32_t nRow, std::string_view text);
    Bytes Build() const;

private:
    std::array<std::vector<std::string>, kTableCount> m_tables;
};

} // namespace datawriters
