#include "tools/datawriters/BehaviorTreeContainerWriter.h"

#include "tools/datawriters/PackageWriter.h"

#include <cstring>
#include <string_view>

namespace datawriters {

namespace {

constexpr std::uint32_t kRootHash = 0xf3836309;

void PutMagic(CFieldWriter& out, const std::string& magic)
{
    std::string bytes = magic;
    bytes.resize(4, '\0');
    out.Bytes(bytes);
}

} // namespace

std::int32_t CBtTreeWriter::Add(SBtNodeRecord record)
{
    m_records.push_back(std::move(record));
    return static_cast<std::int32_t>(m_records.size() - 1);
}

std::int32_t CBtTreeWriter::Root(std::int32_t nChildren)
{
    SBtNodeRecord record;
    record.m_nTypeHash = kRootHash;
    record.m_nChildCount = nChildren;
    return Add(std::move(record));
}

std::int32_t CBtTreeWriter::Engine(std::uint32_t nTypeHash, std::int32_t nParent, std::int32_t nChildren,
                                   std::vector<std::int32_t> words)
{
    SBtNodeRecord record;
    record.m_nTypeHash = nTypeHash;
    record.m_nParent = nParent;
    record.m_nChildCount = nChildren;
    record.m_words = std::move(words);
    return Add(std::move(record));
}

std::int32_t CBtTreeWriter::Game(std::uint32_t nTypeHash, std::int32_t nParent, std::vector<std::int32_t> words,
                                 std::optional<std::string> label)
{
    SBtNodeRecord record;
    record.m_nFlags = kBtNodeGame;
    record.m_nTypeHash = nTypeHash;
    record.m_nParent = nParent;
    record.m_words = std::move(words);
    record.m_label = std::move(label);
    return Add(std::move(record));
}

BtBytes CBtTreeWriter::Body() const
{
    CFieldWriter out;
    out.Bytes(std::string_view(m_magic).substr(0, 4)).U32(0).U32(m_nTreeId).U32(0);
    out.I32(m_nNodeCountField.value_or(static_cast<std::int32_t>(m_records.size())));
    for (const SBtNodeRecord& record : m_records) {
        const bool bLabelled = record.m_label.has_value();
        out.U32(record.m_nFlags | (bLabelled ? kBtNodeLabelled : 0));
        out.U32(record.m_nTypeHash);
        out.I32(record.m_nParent);
        out.I32(record.m_nChildCount);
        out.I32(record.m_nWordCountField.value_or(static_cast<std::int32_t>(record.m_words.size())));
        for (const std::int32_t nWord : record.m_words) out.I32(nWord);
        if (bLabelled) {
            out.U32(record.m_nLabelLengthField.value_or(static_cast<std::uint32_t>(record.m_label->size())));
            out.Bytes(*record.m_label);
        }
    }
    return out.Take();
}

SBtBlackboardEntry SBtBlackboardEntry::Int(std::uint32_t nKey, std::int32_t nValue)
{
    SBtBlackboardEntry entry;
    entry.m_nKey = nKey;
    entry.m_nType = 2;
    const auto nBits = static_cast<std::uint32_t>(nValue);
    for (int i = 0; i < 4; ++i) entry.m_value[i] = static_cast<std::uint8_t>(nBits >> (8 * i));
    return entry;
}

CBtContainerWriter& CBtContainerWriter::Blackboard(const SBtBlackboard& blackboard)
{
    CFieldWriter out;
    out.Bytes(std::string_view("IBBG", 4)).Fill(0, 12);
    out.Fill(0, 48).U32(blackboard.m_nVersion).Fill(0, 16);
    out.U8(blackboard.m_nUniqueKeys).I8(blackboard.m_nInitialCapacity).I8(blackboard.m_nGrowthMode).U8(0);
    out.U32(static_cast<std::uint32_t>(blackboard.m_entries.size()));
    for (const SBtBlackboardEntry& entry : blackboard.m_entries) {
        out.Bytes(std::span<const std::uint8_t>(entry.m_value, 16));
        out.U32(entry.m_nKey).U32(entry.m_nType).I32(entry.m_nReserved).U32(0);
    }
    m_sections.push_back(out.Take());
    return *this;
}

CBtContainerWriter& CBtContainerWriter::Tree(const CBtTreeWriter& tree)
{
    CFieldWriter out;
    out.Bytes(std::string_view("ITBG", 4)).Fill(0, 12);
    out.Bytes(tree.Body());
    m_sections.push_back(out.Take());
    return *this;
}

CBtContainerWriter& CBtContainerWriter::Other(const char* pszKind)
{
    CFieldWriter out;
    PutMagic(out, pszKind);
    out.Fill(0, 12);
    m_sections.push_back(out.Take());
    return *this;
}

CBtContainerWriter& CBtContainerWriter::Magic(const char* pszMagic)
{
    m_magic = pszMagic;
    return *this;
}

CBtContainerWriter& CBtContainerWriter::FormatMagic(const char* pszMagic)
{
    m_formatMagic = pszMagic;
    return *this;
}

CBtContainerWriter& CBtContainerWriter::Version(const char* pszDigits)
{
    m_version = pszDigits;
    return *this;
}

CBtContainerWriter& CBtContainerWriter::SectionCountField(std::uint32_t nCount)
{
    m_nSectionCountField = nCount;
    return *this;
}

BtBytes CBtContainerWriter::Build() const
{
    CFieldWriter out;
    PutMagic(out, m_magic);
    out.Fill(0, 12);
    out.U32(m_nSectionCountField.value_or(static_cast<std::uint32_t>(m_sections.size() + 1)));
    out.Fill(0, 12);
    PutMagic(out, m_formatMagic);
    PutMagic(out, m_version);
    out.Fill(0, 16);
    for (const BtBytes& section : m_sections) out.Bytes(section);
    return out.Take();
}

BtBytes AiScriptWords(const std::vector<SAiScriptRecord>& records, bool bEndOfData)
{
    CFieldWriter out;
    for (const SAiScriptRecord& record : records) {
        out.I32(record.m_nId);
        for (const std::int32_t nWord : record.m_words) out.I32(nWord);
        if (record.m_bEndWord) out.U32(0x40000014);
    }
    if (bEndOfData) out.U32(0x7FFFFFFF);
    return out.Take();
}

BtBytes BuildAiScriptDataFile(const BtBytes& words)
{
    datawriters::CPackageWriter writer(0);
    writer.Add(words);
    return writer.Build();
}

} // namespace datawriters
