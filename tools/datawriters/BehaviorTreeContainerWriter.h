#pragma once
// Writers of the AI's two start-up data files, for the demo data set and test fixtures:
//
// CBtTreeWriter / CBtContainerWriter: behaviour-tree definition containers
// in their stored form ("TB1V" header, "IZSG" format block, then sections
// of a 16-byte header each: "IBBG" blackboard bodies, "ITBG" tree bodies
// and header-only sections of any other kind). The fields the loader does
// not read are written as zero. A tree body alone is what a "ByteCode"
// parameter holds.
//
// AiScriptWords / BuildAiScriptDataFile: the AI script file, a data-file
// container (count, then offset and size per entry) whose entry 0 is the
// word stream of script records.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace datawriters {

using BtBytes = std::vector<std::uint8_t>;

inline constexpr std::uint32_t kBtNodeGame = 1;      // made by the manager's node factory
inline constexpr std::uint32_t kBtNodeLabelled = 2;  // a label follows the words

struct SBtNodeRecord {
    std::uint32_t m_nFlags = 0; // kBtNodeLabelled is added when a label is given
    std::uint32_t m_nTypeHash = 0;
    std::int32_t m_nParent = -1;
    std::int32_t m_nChildCount = 0;
    std::vector<std::int32_t> m_words;
    std::optional<std::string> m_label;
    // Written in place of the word count when set (the words are still
    // written as given), for records that lie about their length.
    std::optional<std::int32_t> m_nWordCountField;
    // Written in place of the label's length when set.
    std::optional<std::uint32_t> m_nLabelLengthField;
};

class CBtTreeWriter {
public:
    explicit CBtTreeWriter(std::uint32_t nTreeId) : m_nTreeId(nTreeId) {}

    // Adds a record and answers its node number.
    std::int32_t Add(SBtNodeRecord record);
    // The engine root (node 0) with room for nChildren.
    std::int32_t Root(std::int32_t nChildren);
    // An engine node of the kind under nParent.
    std::int32_t Engine(std::uint32_t nTypeHash, std::int32_t nParent, std::int32_t nChildren,
                        std::vector<std::int32_t> words = {});
    // A game node made by the factory under nParent.
    std::int32_t Game(std::uint32_t nTypeHash, std::int32_t nParent, std::vector<std::int32_t> words = {},
                      std::optional<std::string> label = std::nullopt);

    SBtNodeRecord& Record(std::int32_t n) { return m_records[static_cast<std::size_t>(n)]; }
    std::size_t GetRecordCount() const { return m_records.size(); }
    // Written in place of the node count when set.
    void SetNodeCountField(std::int32_t nCount) { m_nNodeCountField = nCount; }
    // Written in place of "AWBT" when set.
    void SetMagic(std::string magic) { m_magic = std::move(magic); }

    // The tree body (what follows an "ITBG" section header).
    BtBytes Body() const;

private:
    std::uint32_t m_nTreeId;
    std::vector<SBtNodeRecord> m_records;
    std::optional<std::int32_t> m_nNodeCountField;
    std::string m_magic = "AWBT";
};

struct SBtBlackboardEntry {
    std::uint32_t m_nKey = 0;
    std::uint32_t m_nType = 2; // 0 vector, 1 pointer, 2 integer, 3 float
    std::uint8_t m_value[16] = {};
    std::int32_t m_nReserved = 0;

    static SBtBlackboardEntry Int(std::uint32_t nKey, std::int32_t nValue);
};

struct SBtBlackboard {
    std::uint32_t m_nVersion = 1;
    std::uint8_t m_nUniqueKeys = 1;
    std::int8_t m_nInitialCapacity = 8;
    std::int8_t m_nGrowthMode = 0;
    std::vector<SBtBlackboardEntry> m_entries;
};

class CBtContainerWriter {
public:
    CBtContainerWriter& Blackboard(const SBtBlackboard& blackboard);
    CBtContainerWriter& Tree(const CBtTreeWriter& tree);
    // A section of another kind: its header alone.
    CBtContainerWriter& Other(const char* pszKind);

    // Overrides of the header fields, for bad containers.
    CBtContainerWriter& Magic(const char* pszMagic);
    CBtContainerWriter& FormatMagic(const char* pszMagic);
    CBtContainerWriter& Version(const char* pszDigits);
    CBtContainerWriter& SectionCountField(std::uint32_t nCount);

    BtBytes Build() const;

private:
    std::string m_magic = "TB1V";
    std::string m_formatMagic = "IZSG";
    std::string m_version = "0001";
    std::optional<std::uint32_t> m_nSectionCountField;
    std::vector<BtBytes> m_sections;
};

// One script record of the AI script file: the id, the words and, unless
// bEndWord is false, the end word 0x40000014.
struct SAiScriptRecord {
    std::int32_t m_nId = 0;
    std::vector<std::int32_t> m_words;
    bool m_bEndWord = true;
};

// The word stream of the records, followed by the end of data 0x7FFFFFFF
// unless bEndOfData is false.
BtBytes AiScriptWords(const std::vector<SAiScriptRecord>& records, bool bEndOfData = true);
// The data-file container with the word stream as entry 0.
BtBytes BuildAiScriptDataFile(const BtBytes& words);

} // namespace datawriters
