#include "tools/datawriters/MessageWriters.h"

#include "tools/datawriters/XLTableWriter.h"

#include <string>

namespace datawriters {

CMessageAssembler& CMessageAssembler::Text(std::string_view bytes)
{
    m_bytes.insert(m_bytes.end(), bytes.begin(), bytes.end());
    return *this;
}

CMessageAssembler& CMessageAssembler::Byte(std::uint8_t nByte)
{
    m_bytes.push_back(nByte);
    return *this;
}

CMessageAssembler& CMessageAssembler::Call(std::uint32_t nId)
{
    Byte(0x01).Byte('C');
    PutU32(m_bytes, nId);
    return *this;
}

CMessageAssembler& CMessageAssembler::Jump(std::uint32_t nId)
{
    Byte(0x01).Byte('J');
    PutU32(m_bytes, nId);
    return *this;
}

CMessageAssembler& CMessageAssembler::Result()
{
    return Byte(0x01).Byte('R');
}

CMessageAssembler& CMessageAssembler::Select()
{
    return Byte(0x01).Byte('S');
}

CMessageAssembler& CMessageAssembler::Select(std::uint32_t nCount)
{
    return Select().Byte('%').Number(nCount);
}

CMessageAssembler& CMessageAssembler::SetParameter()
{
    return Byte(0x01).Byte('M');
}

CMessageAssembler& CMessageAssembler::CommandF()
{
    return Byte(0x01).Byte('F');
}

CMessageAssembler& CMessageAssembler::Param(std::uint8_t nCode, std::uint8_t nAttribute)
{
    return Byte(0x02).Byte(nCode).Byte(nAttribute);
}

CMessageAssembler& CMessageAssembler::Param(std::uint8_t nCode)
{
    return Byte(0x02).Byte(nCode);
}

CMessageAssembler& CMessageAssembler::Number(std::uint32_t nValue)
{
    return Text(std::to_string(nValue));
}

CMessageAssembler& CMessageAssembler::Op(char op)
{
    return Byte(0x03).Byte(static_cast<std::uint8_t>(op));
}

CMessageAssembler& CMessageAssembler::Compare(char op)
{
    return Byte(0x04).Byte(static_cast<std::uint8_t>(op));
}

CMessageAssembler& CMessageAssembler::And()
{
    return Byte(0x06).Byte('&');
}

CMessageAssembler& CMessageAssembler::Or()
{
    return Byte(0x06).Byte('|');
}

CMessageAssembler& CMessageAssembler::Flow(std::uint8_t c)
{
    return Byte(0x05).Byte(0x05).Byte(c);
}

CMessageAssembler& CMessageAssembler::If() { return Flow(4); }
CMessageAssembler& CMessageAssembler::End() { return Flow(5); }
CMessageAssembler& CMessageAssembler::Open() { return Flow(6); }
CMessageAssembler& CMessageAssembler::Close() { return Flow(7); }
CMessageAssembler& CMessageAssembler::Else() { return Flow(8); }

CMessageAssembler& CMessageAssembler::Escape(char letter)
{
    return Byte(0x1B).Byte(static_cast<std::uint8_t>(letter));
}

CMessageAssembler& CMessageAssembler::Escape(char letter, char argument)
{
    return Escape(letter).Byte(static_cast<std::uint8_t>(argument));
}

CMessageFileWriter& CMessageFileWriter::Set(std::uint32_t nId, Bytes program)
{
    const std::uint32_t nSection = nId / 10000;
    const std::uint32_t nIndex = nSection > 0 ? nId % 10000 : nId;
    m_sections[nSection][nIndex] = std::move(program);
    return *this;
}

CMessageFileWriter& CMessageFileWriter::AddSection(std::uint32_t nSection)
{
    m_sections[nSection];
    return *this;
}

Bytes CMessageFileWriter::Build() const
{
    static const Bytes kLoneEnd = CMessageAssembler().End();
    const std::uint32_t nSections = m_sections.empty() ? 1 : m_sections.rbegin()->first + 1;
    CPackageWriter package(0);
    for (std::uint32_t s = 0; s < nSections; ++s) {
        const auto found = m_sections.find(s);
        const std::uint32_t nMessages =
            found == m_sections.end() || found->second.empty() ? 0 : found->second.rbegin()->first + 1;
        Bytes section;
        PutU32(section, nMessages);
        Bytes programs;
        const std::uint32_t nTableSize = 4 + 4 * nMessages;
        for (std::uint32_t i = 0; i < nMessages; ++i) {
            const auto message = found->second.find(i);
            const Bytes& program = message != found->second.end() ? message->second : kLoneEnd;
            PutU32(section, nTableSize + static_cast<std::uint32_t>(programs.size()));
            programs.insert(programs.end(), program.begin(), program.end());
        }
        section.insert(section.end(), programs.begin(), programs.end());
        package.Add(section);
    }
    return package.Build();
}

CDataMessageFileWriter& CDataMessageFileWriter::Set(std::size_t nTable, std::uint32_t nRow, std::string_view text)
{
    std::vector<std::string>& rows = m_tables.at(nTable);
    if (rows.size() <= nRow) rows.resize(static_cast<std::size_t>(nRow) + 1);
    rows[nRow] = std::string(text);
    return *this;
}

Bytes CDataMessageFileWriter::Build() const
{
    CPackageWriter inner(0);
    for (const std::vector<std::string>& rows : m_tables) inner.Add(BuildTextTable(rows));
    CPackageWriter outer(0);
    outer.Add(inner.Build());
    return outer.Build();
}

} // namespace datawriters
