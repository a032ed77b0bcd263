// Shader options: the option hash and option blocks, the six best-match
// searches (score, ties, stop rule and flag of each), the program entry
// index, and a shader applying a selection: its binding block, parameters
// and texture-slot names.

#include "engine/gfx/device/ShaderOptions.h"

#include "engine/gfx/shaders/StandardShader.h"
#include "engine/platform/streams/MemoryStream.h"
#include "tests/support/CountingAllocator.h"
#include "tools/datawriters/ShaderArchiveWriter.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

using namespace testsupport;
using namespace datawriters;
using vexa::ShaderArchive;

template <class T> std::vector<std::uint8_t> Bytes(const T& value)
{
    std::vector<std::uint8_t> bytes(sizeof(T));
    std::memcpy(bytes.data(), &value, sizeof(T));
    return bytes;
}

// An archive read from the writer, released with the object.
class CLoadedArchive {
public:
    explicit CLoadedArchive(CShaderArchiveWriter& w) : m_bytes(w.Build())
    {
        vexa::CMemoryInputStream stream;
        stream.Open(m_bytes.data(), 0, m_bytes.size());
        m_pArchive = vexa::ReadShaderArchive(&stream, &m_allocator);
        EXPECT_NE(m_pArchive, nullptr);
    }
    ~CLoadedArchive()
    {
        if (m_pArchive) m_pArchive->Release();
        EXPECT_EQ(m_allocator.GetLiveBlocks(), 0);
    }
    CLoadedArchive(const CLoadedArchive&) = delete;
    CLoadedArchive& operator=(const CLoadedArchive&) = delete;
    ShaderArchive* Get() const { return m_pArchive; }

private:
    CCountingAllocator m_allocator;
    std::vector<std::uint8_t> m_bytes;
    ShaderArchive* m_pArchive = nullptr;
};

// An archive with only the option table of dimension d (1-6). Every archive
// needs one entry per combination; a single block serves them all.
template <class T> CShaderArchiveWriter OptionArchive(std::uint32_t d, const std::vector<T>& records)
{
    CShaderArchiveWriter w;
    w.m_nEntriesPerCombination = 1;
    for (const T& record : records) w.m_optionRecords[d - 1].push_back(Bytes(record));
    w.m_blocks.push_back({});
    w.m_entries.assign(records.empty() ? 1 : records.size(), ArchiveEntry{});
    return w;
}

struct Expected {
    std::int32_t index;
    bool flag;
};

template <class TRequest, class TRecord, class TMatch>
void CheckSearch(std::uint32_t d, const char* label, const std::vector<TRecord>& records, const TRequest& request,
                 Expected expected, TMatch match)
{
    SCOPED_TRACE(label);
    CShaderArchiveWriter w = OptionArchive(d, records);
    CLoadedArchive archive(w);
    ASSERT_NE(archive.Get(), nullptr);
    bool bFlag = !expected.flag;
    EXPECT_EQ(match(archive.Get(), request, &bFlag), expected.index);
    EXPECT_EQ(bFlag, expected.flag);
    EXPECT_EQ(match(archive.Get(), request, nullptr), expected.index) << "the flag is optional";
}

TEST(ShaderOptionHash, SignedBytesTimes27)
{
    struct Case {
        const char* name;
        std::uint32_t hash;
    };
    const Case cases[] = {
        {"", 0}, {"a", 97}, {"Type", 1744706}, {"Count", 37879739},
        {"\xFF", 0xFFFFFFFFu},              // a byte above 127 counts as negative
        {"\x80" "a", (0u - 128u) * 27u + 97u},
        {"ABCDEFG", 0x17A2EBA4u},            // 65 x 27^6 alone passes 2^32: wraps
    };
    for (const Case& c : cases) EXPECT_EQ(vexa::ShaderOptionHash(c.name), c.hash) << c.name;
}

TEST(ShaderOptionBlock, FindsTheFirstPairOfTheNamesHash)
{
    const auto block = [](std::uint32_t count, std::vector<std::pair<const char*, std::uint32_t>> pairs) {
        std::vector<std::uint32_t> words = {0xAAAAAAAA, 0xBBBBBBBB, count};
        for (const auto& [name, value] : pairs) {
            words.push_back(vexa::ShaderOptionHash(name));
            words.push_back(value);
        }
        return words;
    };
    const std::vector<std::uint32_t> twice = block(3, {{"Type", 1}, {"Count", 2}, {"Type", 3}});
    const auto* const pTwice = reinterpret_cast<const std::uint8_t*>(twice.data());
    const std::uint8_t* const pType = vexa::FindShaderOption(pTwice, twice.size() * 4, "Type");
    ASSERT_NE(pType, nullptr);
    EXPECT_EQ(pType, pTwice + 12) << "duplicate hashes: the first pair";
    std::uint32_t nValue;
    std::memcpy(&nValue, pType + 4, 4);
    EXPECT_EQ(nValue, 1u);
    EXPECT_EQ(vexa::FindShaderOption(pTwice, twice.size() * 4, "Count"), pTwice + 20);
    EXPECT_EQ(vexa::FindShaderOption(pTwice, twice.size() * 4, "Other"), nullptr);

    // A count beyond the block's bytes reads only the pairs it holds.
    const std::vector<std::uint32_t> overstated = block(1000, {{"a", 5}});
    const auto* const pOver = reinterpret_cast<const std::uint8_t*>(overstated.data());
    EXPECT_EQ(vexa::FindShaderOption(pOver, overstated.size() * 4, "a"), pOver + 12);
    EXPECT_EQ(vexa::FindShaderOption(pOver, overstated.size() * 4, "b"), nullptr);
    EXPECT_EQ(vexa::FindShaderOption(pOver, 11, "a"), nullptr);
    EXPECT_EQ(vexa::FindShaderOption(nullptr, 100, "a"), nullptr);
}

vexa::ShaderOption1 O1(std::initializer_list<std::pair<int, std::uint32_t>> words)
{
    vexa::ShaderOption1 o;
    for (const auto& [k, v] : words) o.m_anWords[k] = v;
    return o;
}

TEST(ShaderOptionSearch, Dimension1MismatchThenSurplus)
{
    struct Case {
        const char* label;
        std::vector<vexa::ShaderOption1> records;
        vexa::ShaderOption1 request;
        Expected expected;
    };
    const Case cases[] = {
        {"empty table", {}, O1({}), {-1, false}},
        {"S = 0 and T = 0 stops", {O1({{0, 1}}), O1({}), O1({})}, O1({}), {1, true}},
        {"lowest S when none matches", {O1({{5, 3}}), O1({{5, 1}}), O1({{5, 2}})}, O1({}), {1, false}},
        {"S = 0 beats an earlier positive S", {O1({{5, 1}}), O1({{0, 1}})}, O1({}), {1, true}},
        {"after an S = 0, a positive S is never chosen", {O1({{0, 1}}), O1({{0, 1}, {5, 1}})}, O1({}), {0, true}},
        {"T ties keep the first", {O1({{0, 1}}), O1({{0, 2}})}, O1({}), {0, true}},
        {"missing bit 7 weighs 0x80", {O1({{5, 1}}), O1({})}, O1({{0, 0x80}}), {1, false}},
        {"missing bit 0 weighs 1 << 16", {O1({}), O1({{0, 1}, {5, 1}})}, O1({{0, 1}}), {1, false}},
        {"missing bits 16-19 drop out", {O1({})}, O1({{0, 0x10000}}), {0, true}},
        {"request bits outside 0xF77FF are ignored", {O1({})}, O1({{0, 0x800}}), {0, true}},
        {"a value short of the request weighs << 8", {O1({{1, 3}}), O1({{1, 7}})}, O1({{1, 5}}), {1, false}},
        {"a flagged surplus value is T", {O1({{1, 7}}), O1({{0, 1}, {1, 7}})}, O1({{0, 1}, {1, 5}}), {1, true}},
        {"q6 = 0 counts |e6| as surplus", {O1({{6, 3}}), O1({{6, 1}})}, O1({}), {1, true}},
        {"e6 = 5 serves q6 = 2", {O1({{6, 4}}), O1({{6, 5}})}, O1({{6, 2}}), {1, true}},
        {"e6 = 5 does not serve q6 = 4", {O1({{6, 5}}), O1({{6, 4}})}, O1({{6, 4}}), {1, true}},
        {"e7 counts with q6 set", {O1({{6, 2}, {7, 1}}), O1({{6, 2}})}, O1({{6, 2}}), {1, true}},
        {"q5 difference weighs << 12", {O1({{5, 2}}), O1({{5, 1}, {1, 20}})}, O1({}), {1, false}},
        {"word 8 without record bit 8 is a mismatch", {O1({{8, 2}}), O1({{8, 3}})}, O1({{8, 3}}), {1, true}},
        {"word 8 below the request is a mismatch", {O1({{0, 0x100}, {8, 2}})}, O1({{8, 5}}), {0, false}},
        {"word 8 over 7 against a request with bit 2 scores negative",
         {O1({{5, 1}}), O1({{0, 0x100}, {8, 9}})}, O1({{8, 4}}), {1, false}},
        {"word 8 surplus of a flagged record is T", {O1({{0, 0x100}, {8, 3}})}, O1({{8, 1}}), {0, true}},
        {"q8 set weighs word 9 << 12", {O1({{8, 1}, {9, 1}}), O1({{8, 1}, {9, 0}, {10, 3}})},
         O1({{8, 1}}), {1, false}},
        {"e10 = 5 serves any q10 but 2", {O1({{8, 1}, {10, 5}})}, O1({{8, 1}, {10, 3}}), {0, true}},
    };
    for (const Case& c : cases) CheckSearch(1, c.label, c.records, c.request, c.expected, vexa::MatchOptionDimension1);
}

TEST(ShaderOptionSearch, Dimension2MaskedXor)
{
    struct Case {
        const char* label;
        std::vector<std::uint32_t> records;
        std::uint32_t request;
        Expected expected;
    };
    const Case cases[] = {
        {"empty table", {}, 0x10, {-1, false}},
        {"nearest: 0x20 against 0x21", {0x10, 0x11}, 0x31, {1, false}},
        {"bits outside 0xF1FF1 are masked off", {0x10, 0x11}, 0x12, {0, true}},
        {"exact stops at the first", {0x11, 0x11}, 0x11, {0, true}},
        {"masked-off request bits leave a plain nearest", {0x5, 0x1}, 0x5, {1, true}},
        {"record bits outside the mask count", {0x12, 0x10}, 0x12, {1, true}},
    };
    for (const Case& c : cases) CheckSearch(2, c.label, c.records, c.request, c.expected, vexa::MatchOptionDimension2);
}

vexa::ShaderOption3 O3(std::uint32_t e0, std::uint32_t e1, std::uint32_t e2, std::uint32_t e3)
{
    return vexa::ShaderOption3{{e0, e1, e2, e3}};
}

TEST(ShaderOptionSearch, Dimension3)
{
    struct Case {
        const char* label;
        std::vector<vexa::ShaderOption3> records;
        vexa::ShaderOption3 request;
        Expected expected;
    };
    const Case cases[] = {
        {"empty table", {}, O3(0, 0, 0, 0), {-1, false}},
        {"exact stops", {O3(0, 1, 0, 0), O3(0, 0, 0, 0), O3(0, 0, 0, 0)}, O3(0, 0, 0, 0), {1, true}},
        {"missing flag bits weigh << 16", {O3(0, 0, 0, 0), O3(1, 0, 0, 0)}, O3(0x1, 0, 0, 0), {1, true}},
        {"flag bit 1 is not requested", {O3(0, 0, 0, 0)}, O3(0x2, 0, 0, 0), {0, true}},
        {"e2 against q2 on one side only, e2 + q2 = 1", {O3(0, 0, 2, 0), O3(0, 0, 1, 0)}, O3(0, 0, 0, 0),
         {1, false}},
        {"record bit 2 forgives e2", {O3(4, 0, 1, 0)}, O3(0, 0, 0, 0), {0, true}},
        {"bit 5 unrequested", {O3(0x20, 0, 0, 0), O3(0, 5, 0, 0)}, O3(0, 5, 0, 0), {1, true}},
        {"bits 6-7 differ weighs 1 << 24", {O3(0x40, 0, 0, 0), O3(0, 2, 0, 0)}, O3(0, 0, 0, 0), {1, false}},
        {"larger need than held weighs << 12", {O3(1, 1, 0, 0), O3(1, 3, 0, 0)}, O3(0, 3, 0, 0), {1, true}},
        {"e1 difference without bit 0", {O3(0, 4, 0, 0), O3(0, 6, 0, 0)}, O3(0, 3, 0, 0), {0, false}},
        {"e3 of 0 under q3", {O3(0, 0, 0, 0), O3(0, 0, 0, 1)}, O3(0, 0, 0, 3), {1, false}},
        {"q3 of 0 against e3", {O3(0, 0, 0, 2), O3(0, 0, 0, 0)}, O3(0, 0, 0, 0), {1, true}},
        {"ties keep the first", {O3(0, 3, 0, 0), O3(2, 3, 0, 0)}, O3(0, 2, 0, 0), {0, false}},
    };
    for (const Case& c : cases) CheckSearch(3, c.label, c.records, c.request, c.expected, vexa::MatchOptionDimension3);
}

TEST(ShaderOptionSearch, Dimension4NibblesServedByFlags)
{
    struct Case {
        const char* label;
        std::vector<vexa::ShaderOption4> records;
        vexa::ShaderOption4 request;
        Expected expected;
    };
    const Case cases[] = {
        {"empty table", {}, {0, 0}, {-1, false}},
        {"exact stops", {{0, 1}, {0, 2}, {0, 2}}, {0, 2}, {1, true}},
        {"a flagged nibble of 0xF serves another value: K = 1", {{1, 0x2F}}, {0, 0x23}, {0, true}},
        {"score 4 S + K: K = 1 beats a plain difference of 1", {{0, 0x20}, {1, 0x2F}}, {0, 0x21}, {1, true}},
        {"a flag partly serving a nibble", {{1, 0x1}, {0, 0x8}}, {0, 0x6}, {0, false}},
        {"missing flag bits weigh << 16", {{0, 0}, {1, 0x7}}, {1, 0x5}, {1, true}},
        {"ties keep the first", {{0, 0x10}, {0x10, 0x10}}, {0, 0}, {0, false}},
    };
    for (const Case& c : cases) CheckSearch(4, c.label, c.records, c.request, c.expected, vexa::MatchOptionDimension4);
}

vexa::ShaderOption5 O5(std::uint32_t flags, std::uint32_t count, std::uint16_t tag = 0,
                       std::initializer_list<std::pair<std::int16_t, std::int16_t>> pairs = {})
{
    vexa::ShaderOption5 o;
    o.m_nFlags = flags;
    o.m_nCount = count;
    o.m_nTag = tag;
    int i = 0;
    for (const auto& [x, y] : pairs) {
        o.m_anPairs[i][0] = x;
        o.m_anPairs[i][1] = y;
        ++i;
    }
    return o;
}

TEST(ShaderOptionSearch, Dimension5FlagsCountsTagsAndPairs)
{
    struct Case {
        const char* label;
        std::vector<vexa::ShaderOption5> records;
        vexa::ShaderOption5 request;
        Expected expected;
    };
    const Case cases[] = {
        {"empty table", {}, O5(0, 0), {-1, false}},
        {"exact stops", {O5(1, 2), O5(0, 1), O5(0, 1)}, O5(0, 1), {1, true}},
        {"bit 7 is dropped without bit 5", {O5(0, 0)}, O5(0x80, 0), {0, true}},
        {"bit 4 is dropped without bits 5 and 6", {O5(0x10, 0)}, O5(0x10, 0), {0, true}},
        {"bit 9 adds bit 3", {O5(0x200, 0), O5(0x208, 0)}, O5(0x200, 0), {1, true}},
        {"bit 6 served through bit 8 scores 1", {O5(0x101, 0)}, O5(0x41, 0), {0, true}},
        {"a counted record short of the request", {O5(1, 1), O5(1, 3)}, O5(0, 2), {1, true}},
        {"an uncounted record weighs |n - e1| << 4: no near match", {O5(0, 3)}, O5(0, 2), {0, false}},
        {"the flag goes with the chosen record", {O5(0, 3), O5(1, 3)}, O5(0, 2), {1, true}},
        {"a later worse record keeps the flag", {O5(1, 3), O5(0, 4)}, O5(0, 2), {0, true}},
        {"a record tag of 0 against a tagged request", {O5(0, 1, 0), O5(0, 1, 5)}, O5(0, 1, 5), {1, true}},
        {"differing tags weigh 4", {O5(0, 1, 6)}, O5(0, 1, 5), {0, true}},
        {"record bit 1 forgives tags", {O5(2, 1, 6)}, O5(0, 1, 5), {0, true}},
        {"pairs weigh their distance << 4", {O5(0, 2, 0, {{1, 2}}), O5(0, 2, 0, {{0, 1}})}, O5(0, 2, 0, {{0, 0}}),
         {1, false}},
        {"bit 11 unrequested", {O5(0x800, 0), O5(0, 0)}, O5(0, 0), {1, true}},
    };
    for (const Case& c : cases) CheckSearch(5, c.label, c.records, c.request, c.expected, vexa::MatchOptionDimension5);
}

vexa::ShaderOption6 O6(std::int8_t b0, std::int8_t b1, std::int8_t b2)
{
    return vexa::ShaderOption6{{b0, b1, b2, 0}};
}

TEST(ShaderOptionSearch, Dimension6WeightedByteDistances)
{
    struct Case {
        const char* label;
        std::vector<vexa::ShaderOption6> records;
        vexa::ShaderOption6 request;
        Expected expected;
    };
    const Case cases[] = {
        {"empty table", {}, O6(0, 0, 0), {-1, false}},
        {"exact stops", {O6(1, 0, 0), O6(0, 0, 1), O6(0, 0, 1)}, O6(0, 0, 1), {1, true}},
        {"ties keep the first", {O6(0, 0, 2), O6(0, 0, 4)}, O6(0, 0, 3), {0, false}},
        {"b0 outweighs b1 outweighs b2", {O6(1, 0, 0), O6(0, 1, 0), O6(0, 0, 100)}, O6(0, 0, 0), {2, false}},
        {"bytes are signed", {O6(-1, 0, 0), O6(2, 0, 0)}, O6(1, 0, 0), {1, false}},
        {"the fourth byte is not read", {vexa::ShaderOption6{{0, 0, 0, 9}}}, O6(0, 0, 0), {0, true}},
    };
    for (const Case& c : cases) CheckSearch(6, c.label, c.records, c.request, c.expected, vexa::MatchOptionDimension6);
}

// An archive with value counts (3, 2, 1, 1, 1, 1, 4) and P = 2: 48 entries,
// each with a block of its own index in its first record's value.
CShaderArchiveWriter IndexedArchive()
{
    CShaderArchiveWriter w;
    w.m_nEntriesPerCombination = 2;
    w.m_optionRecords[0].assign(3, Bytes(vexa::ShaderOption1{}));
    w.m_optionRecords[1].assign(2, Bytes(std::uint32_t{0}));
    w.m_nOption7Count = 4;
    for (std::int16_t i = 0; i < 48; ++i) {
        w.m_blocks.push_back({0, {{1, 0, 0, i, "cIndex"}}});
        w.m_entries.push_back({-1, -1, i});
    }
    return w;
}

TEST(ShaderProgramEntryIndex, VariantPlusEntriesTimesTheNestedCombination)
{
    CShaderArchiveWriter w = IndexedArchive();
    CLoadedArchive archive(w);
    ASSERT_NE(archive.Get(), nullptr);
    struct Case {
        std::uint32_t options[7];
        std::uint32_t variant;
        std::uint32_t index;
    };
    const Case cases[] = {
        {{2, 1, 0, 0, 0, 0, 3}, 1, 47}, // 1 + 2 x (3 + 4 x 5)
        {{0, 0, 0, 0, 0, 0, 0}, 0, 0},
        {{0, 0, 0, 0, 0, 0, 1}, 0, 2},  // o7 varies fastest after the variant
        {{0, 1, 0, 0, 0, 0, 0}, 0, 8},
        {{1, 0, 0, 0, 0, 0, 0}, 1, 17},
        {{0, 0, 1, 0, 0, 0, 0}, 0, 8},  // a count of 0 is taken as 1
    };
    for (const Case& c : cases) EXPECT_EQ(vexa::ComputeProgramEntryIndex(archive.Get(), c.options, c.variant), c.index);

    const std::uint32_t last[7] = {2, 1, 0, 0, 0, 0, 3};
    const std::uint8_t* const pEntry = vexa::GetShaderProgramEntry(archive.Get(), last);
    EXPECT_EQ(pEntry, archive.Get()->EntryAddress(46)) << "variant 0 of the combination";
    const std::uint32_t past[7] = {3, 0, 0, 0, 0, 0, 0};
    EXPECT_EQ(vexa::GetShaderProgramEntry(archive.Get(), past), nullptr) << "o1 beyond its count";
}

TEST(ShaderProgramEntryIndex, EntriesPerCombinationIsNotRaisedToOne)
{
    CShaderArchiveWriter w = IndexedArchive();
    w.m_nEntriesPerCombination = 0;
    w.m_entries.clear();
    CLoadedArchive archive(w);
    ASSERT_NE(archive.Get(), nullptr);
    const std::uint32_t options[7] = {2, 1, 0, 0, 0, 0, 3};
    EXPECT_EQ(vexa::ComputeProgramEntryIndex(archive.Get(), options, 1), 1u);
    EXPECT_EQ(vexa::GetShaderProgramEntry(archive.Get(), options), nullptr) << "no entries at all";
}

// A shader over an archive of two combinations (dimension 2 has two
// values), two variants each, with blocks of their own.
class ShaderSelection : public ::testing::Test {
protected:
    static CShaderArchiveWriter Writer()
    {
        CShaderArchiveWriter w;
        w.m_nEntriesPerCombination = 2;
        w.m_optionRecords[1] = {Bytes(std::uint32_t{0}), Bytes(std::uint32_t{1})};
        w.m_blocks.push_back({2, {{3, 7, 1, 10, "cDiff"}, {4, 4, 64, 11, "sBase"}}});
        w.m_blocks.push_back({0, {{5, 0, 3, 12, "cSpec"}}});
        w.m_blocks.push_back({0, {{0, 6, 0, 13, "cOnlySecond"}, {1, 0, 0x7F, 0, "sFar"}}});
        w.m_entries = {{-1, -1, 0}, {-1, -1, 1}, {-1, -1, 2}, {-1, -1, 0}};
        return w;
    }
    CShaderArchiveWriter m_writer = Writer();
    CLoadedArchive m_archive{m_writer};
    vexa::CStandardShader m_shader;

    void SetUp() override
    {
        ASSERT_NE(m_archive.Get(), nullptr);
        m_shader.m_pArchive = m_archive.Get();
        m_shader.m_pArchive->AddRef(); // the shader's own reference
    }
    // The bindings the enumeration wrote: "P" for the first table, "S" for
    // the second, the entry, the name and the second value.
    std::vector<std::string> Reports() const
    {
        std::vector<std::string> out;
        const auto report = [&](const char* pszTable, const vexa::ShaderBindingEntry (&entries)[80]) {
            for (std::size_t k = 0; k < 80; ++k)
                if (entries[k].m_pData)
                    out.push_back(pszTable + std::to_string(k) + ":" +
                                  static_cast<const char*>(entries[k].m_pData) + "=" +
                                  std::to_string(entries[k].m_nSecond));
        };
        report("P", m_shader.m_bindingTables.m_aPrimary);
        report("S", m_shader.m_bindingTables.m_aSecondary);
        return out;
    }
};

TEST_F(ShaderSelection, ReselectionAppliesTheVariantsBlockOnce)
{
    m_shader.m_nStateFlags = vexa::kShaderStateReselect;
    m_shader.m_nSelectedVariant = -1; // taken as 0
    vexa::UpdateShaderProgramSelection(&m_shader);
    EXPECT_EQ(m_shader.m_nStateFlags & vexa::kShaderStateReselect, 0u);
    EXPECT_NE(m_shader.m_nStateFlags & vexa::kShaderStateBindMaterialTextures, 0u);
    EXPECT_EQ(m_shader.m_pProgramEntries, m_archive.Get()->EntryAddress(0));
    EXPECT_EQ(m_shader.m_pBindingList, m_archive.Get()->Image() + m_archive.Get()->ReadEntry(0).m_nBindingBlock);
    // Each record in the first table by its first id, in the second by a
    // different second id.
    EXPECT_EQ(Reports(), (std::vector<std::string>{"P3:cDiff=10", "P4:sBase=11", "S7:cDiff=10"}));
    EXPECT_STREQ(m_shader.m_apSlotNames[1], "cDiff");
    EXPECT_STREQ(m_shader.m_apSlotNames[0], "sBase") << "slot code 64 with bit 6 names slot 64 - 64";
    EXPECT_EQ(m_shader.m_nSlotCount, 2u) << "the block's extra slots";

    // Without the re-evaluation bit nothing changes.
    m_shader.m_nStateFlags = 0;
    m_shader.m_anSelectorIndices[1] = 1;
    vexa::UpdateShaderProgramSelection(&m_shader);
    EXPECT_EQ(m_shader.m_pProgramEntries, m_archive.Get()->EntryAddress(0));

    // Option 2 = 1 selects entries 2 and 3; the chosen variant stays.
    m_shader.m_nStateFlags = vexa::kShaderStateReselect;
    m_shader.m_nSelectedVariant = 1;
    vexa::UpdateShaderProgramSelection(&m_shader);
    EXPECT_EQ(m_shader.m_pProgramEntries, m_archive.Get()->EntryAddress(2));
    EXPECT_EQ(Reports(), (std::vector<std::string>{"P3:cDiff=10", "P4:sBase=11", "S7:cDiff=10"}))
        << "entry 3 shares block 0";
    EXPECT_EQ(m_shader.m_nStateFlags & vexa::kShaderStateBindMaterialTextures, 0u)
        << "the same block as before: nothing re-enumerated";

    vexa::ApplyShaderVariant(&m_shader, 0);
    EXPECT_EQ(Reports(), (std::vector<std::string>{"P1:sFar=0", "S6:cOnlySecond=13"}))
        << "the tables start again from unbound";
    EXPECT_STREQ(m_shader.m_apSlotNames[0], "cOnlySecond");
    EXPECT_EQ(m_shader.m_apSlotNames[1], nullptr) << "slot code 0x7F (64 - 127) names no slot";
}

TEST_F(ShaderSelection, VariantsOutsideTheTableOrWithoutAnArchiveChangeNothing)
{
    m_shader.m_nStateFlags = vexa::kShaderStateReselect;
    m_shader.m_anSelectorIndices[1] = 1;
    vexa::UpdateShaderProgramSelection(&m_shader);
    const std::uint8_t* const pBlock = m_shader.m_pBindingList;
    m_shader.m_nStateFlags = 0;
    vexa::ApplyShaderVariant(&m_shader, 2); // entry 4 of 4
    vexa::ApplyShaderVariant(&m_shader, -3);
    EXPECT_EQ(m_shader.m_pBindingList, pBlock);
    EXPECT_EQ(m_shader.m_nStateFlags, 0u);

    vexa::CStandardShader bare;
    vexa::ApplyShaderVariant(&bare, 0);
    bare.m_nStateFlags = vexa::kShaderStateReselect;
    vexa::UpdateShaderProgramSelection(&bare);
    EXPECT_EQ(bare.m_pBindingList, nullptr);
    EXPECT_EQ(bare.m_nStateFlags, 0u);
}

TEST(TextureSlotNames, StagesSpecularShadowsAndJitter)
{
    struct Case {
        const char* label;
        std::uint32_t textureFlags;
        std::uint32_t stages;
        std::uint32_t shadowMode;
        std::uint32_t layout;
        std::vector<const char*> names; // slots 0.. (null: unnamed)
        std::uint32_t firstShadow;
        std::uint32_t shadows;
        std::uint32_t total;
        std::uint32_t firstExtra;
    };
    const std::uint32_t none = 0xFFFFFFFFu;
    const Case cases[] = {
        {"stages only", 0, 2, 0, 0, {"sStage0", "sStage1", nullptr}, none, 0, 2, 2},
        {"specular map after the stages", 0x20, 2, 0, 0, {"sStage0", "sStage1", "sSpMap", nullptr}, none, 0, 3, 2},
        {"specular map and one shadow", 0x20, 2, 1, 0, {"sStage0", "sStage1", "sSpMap", "sShadow", nullptr}, 3, 1,
         4, 2},
        {"layout 14: three shadows", 0, 2, 1, 14,
         {"sStage0", "sStage1", "sShadow", "sShadow2", "sShadow3", nullptr}, 2, 3, 5, 2},
        {"layout 14 with jitter", 0, 2, 5, 14,
         {"sStage0", "sStage1", "sShadow", "sShadow2", "sShadow3", "sJitter", nullptr}, 2, 3, 6, 2},
        {"layout 15: four shadows", 0, 0, 1, 15, {"sShadow", "sShadow2", "sShadow3", "sShadow4", nullptr}, 0, 4, 4, 0},
        {"layout 19: no shadow slot", 0, 1, 4, 19, {"sStage0", "sJitter", nullptr}, 1, 0, 2, 1},
        {"bits 5 and 7: first extra slot after the map", 0xA0, 1, 0, 0, {"sStage0", "sSpMap", nullptr}, none, 0, 2, 2},
        {"more than eight stages name eight", 0, 10, 0, 0,
         {"sStage0", "sStage1", "sStage2", "sStage3", "sStage4", "sStage5", "sStage6", "sStage7", nullptr}, none, 0,
         8, 8},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        vexa::CStandardShader shader;
        shader.m_textureOptions.m_nFlags = c.textureFlags;
        shader.m_textureOptions.m_nCount = c.stages;
        shader.m_lightingOptions.m_anWords[8] = c.shadowMode;
        shader.m_lightingOptions.m_anWords[9] = c.layout;
        vexa::BuildTextureSlotNames(&shader);
        for (std::size_t i = 0; i < c.names.size(); ++i) {
            if (c.names[i]) EXPECT_STREQ(shader.m_apSlotNames[i], c.names[i]) << i;
            else EXPECT_EQ(shader.m_apSlotNames[i], nullptr) << i;
        }
        EXPECT_EQ(shader.m_nFirstShadowSlot, c.firstShadow);
        EXPECT_EQ(shader.m_nShadowCount, c.shadows);
        EXPECT_EQ(shader.m_nSlotCount, c.total);
        EXPECT_EQ(shader.m_nFirstExtraSlot, c.firstExtra);
    }
}

TEST(TextureSlotNames, ShadowLayoutChangeFlag)
{
    vexa::CStandardShader shader;
    shader.m_textureOptions.m_nCount = 2;
    shader.m_lightingOptions.m_anWords[8] = 1;
    vexa::BuildTextureSlotNames(&shader);
    EXPECT_NE(shader.m_nStateFlags & vexa::kShaderStateBindShadowTextures, 0u) << "from no shadow slot to one";
    vexa::BuildTextureSlotNames(&shader);
    EXPECT_NE(shader.m_nStateFlags & vexa::kShaderStateBindShadowTextures, 0u) << "a set bit stays set";
    shader.m_nStateFlags = 0;
    vexa::BuildTextureSlotNames(&shader);
    EXPECT_EQ(shader.m_nStateFlags & vexa::kShaderStateBindShadowTextures, 0u) << "the same layout";
    shader.m_lightingOptions.m_anWords[9] = 13;
    vexa::BuildTextureSlotNames(&shader);
    EXPECT_NE(shader.m_nStateFlags & vexa::kShaderStateBindShadowTextures, 0u) << "two shadows now";
    shader.m_lightingOptions.m_anWords[8] = 0;
    vexa::BuildTextureSlotNames(&shader);
    EXPECT_EQ(shader.m_nStateFlags & vexa::kShaderStateBindShadowTextures, 0u) << "shadow mode 0 clears it";
}

} // namespace
