// Set-1 key codes to HID usages, and the characters the usages type on a
// standard or a Japanese 106-key keyboard.

#include "engine/platform/input/Keyboard.h"

#include <array>
#include <span>
#include <utility>

namespace vexa {
namespace {

constexpr std::uint8_t kSubtypeJapanese = host::kKeyboardSubtypeJapanese106;
constexpr std::uint32_t kHighestCode = 221;

// Standard layout, code -> usage (bit 15: no character).
constexpr std::pair<std::uint8_t, std::uint16_t> kCodeToUsage[] = {
    {1, 0x8029},   {2, 0x1E},     {3, 0x1F},     {4, 0x20},     {5, 0x21},     {6, 0x22},     {7, 0x23},
    {8, 0x24},     {9, 0x25},     {10, 0x26},    {11, 0x27},    {12, 0x2D},    {13, 0x2E},    {14, 0x2A},
    {15, 0x2B},    {16, 0x14},    {17, 0x1A},    {18, 0x08},    {19, 0x15},    {20, 0x17},    {21, 0x1C},
    {22, 0x18},    {23, 0x0C},    {24, 0x12},    {25, 0x13},    {26, 0x2F},    {27, 0x30},    {28, 0x28},
    {30, 0x04},    {31, 0x16},    {32, 0x07},    {33, 0x09},    {34, 0x0A},    {35, 0x0B},    {36, 0x0D},
    {37, 0x0E},    {38, 0x0F},    {39, 0x33},    {40, 0x34},    {41, 0x35},    {43, 0x31},    {44, 0x1D},
    {45, 0x1B},    {46, 0x06},    {47, 0x19},    {48, 0x05},    {49, 0x11},    {50, 0x10},    {51, 0x36},
    {52, 0x37},    {53, 0x38},    {55, 0x55},    {57, 0x2C},    {58, 0x8039},  {59, 0x803A},  {60, 0x803B},
    {61, 0x803C},  {62, 0x803D},  {63, 0x803E},  {64, 0x803F},  {65, 0x8040},  {66, 0x8041},  {67, 0x8042},
    {68, 0x8043},  {69, 0x8053},  {70, 0x8047},  {71, 0x5F},    {72, 0x60},    {73, 0x61},    {74, 0x56},
    {75, 0x5C},    {76, 0x5D},    {77, 0x5E},    {78, 0x57},    {79, 0x59},    {80, 0x5A},    {81, 0x5B},
    {82, 0x62},    {83, 0x63},    {87, 0x8044},  {88, 0x8045},  {112, 0x8088}, {121, 0x808A}, {123, 0x808B},
    {125, 0x89},   {144, 0x2E},   {145, 0x2F},   {146, 0x34},   {148, 0x8035}, {156, 0x58},   {181, 0x54},
    {183, 0x8046}, {197, 0x8048}, {199, 0x804A}, {200, 0x8052}, {201, 0x804B}, {203, 0x8050}, {205, 0x804F},
    {207, 0x804D}, {208, 0x8051}, {209, 0x804E}, {210, 0x8049}, {211, 0x804C}, {221, 0x8065},
};

// Where the Japanese 106-key layout differs.
constexpr std::pair<std::uint8_t, std::uint16_t> kJapaneseCodeToUsage[] = {
    {11, 0x8027},
    {26, 0x30},
    {27, 0x32},
    {43, 0x87},
};

// The keypad keys that give no character while the keypad lock bit is set.
constexpr std::uint8_t kKeypadCodes[] = {71, 72, 73, 75, 76, 77, 79, 80, 81, 82, 83};

constexpr std::pair<std::uint8_t, std::uint8_t> kModifierCodes[] = {
    {29, kModifierLeftControl},  {42, kModifierLeftShift},     {54, kModifierRightShift},
    {56, kModifierLeftAlt},      {157, kModifierRightControl}, {184, kModifierRightAlt},
    {219, kModifierLeftWindows}, {220, kModifierRightWindows},
};

// The standard table with a layout's changes over it.
constexpr std::array<std::uint16_t, kHighestCode + 1>
BuildTable(std::span<const std::pair<std::uint8_t, std::uint16_t>> changes)
{
    std::array<std::uint16_t, kHighestCode + 1> table{};
    for (const auto& [nCode, nUsage] : kCodeToUsage) table[nCode] = nUsage;
    for (const auto& [nCode, nUsage] : changes) table[nCode] = nUsage;
    return table;
}

constexpr auto kStandardTable = BuildTable({});
constexpr auto kJapaneseTable = BuildTable(kJapaneseCodeToUsage);

// Unshifted and shifted characters of a punctuation usage.
struct SPunctuation {
    std::uint8_t m_nUsage;
    char m_cPlain;
    char m_cShifted;
};

constexpr SPunctuation kStandardPunctuation[] = {
    {0x2D, '-', '_'},  {0x2E, '=', '+'}, {0x2F, '[', '{'},  {0x30, ']', '}'},
    {0x31, '\\', '|'}, {0x33, ';', ':'}, {0x34, '\'', '"'}, {0x35, '`', '~'},
    {0x36, ',', '<'},  {0x37, '.', '>'}, {0x38, '/', '?'},
};

constexpr SPunctuation kJapanesePunctuation[] = {
    {0x2D, '-', '='}, {0x2E, '^', '~'}, {0x2F, '@', '`'},  {0x30, '[', '{'},
    {0x32, ']', '}'}, {0x33, ';', '+'}, {0x34, ':', '*'},  {0x36, ',', '<'},
    {0x37, '.', '>'}, {0x38, '/', '?'}, {0x87, '\\', '|'}, {0x89, '\\', '_'},
};

// Shifted digits 1..9, 0; a space stands for none.
constexpr char kStandardShiftedDigits[] = "!@#$%^&*()";
constexpr char kJapaneseShiftedDigits[] = "!\"#$%&'() ";

// Keypad usages 0x54..0x63.
constexpr char kKeypadCharacters[] = "/*-+\n1234567890.";

} // namespace

std::uint16_t ConvertKeyCode(std::uint32_t nCode, std::uint8_t nSubtype, std::uint32_t nLockState)
{
    if (nCode == 0 || nCode > kHighestCode) return 0;
    std::uint16_t nUsage = (nSubtype == kSubtypeJapanese ? kJapaneseTable : kStandardTable)[nCode];
    if (nLockState & kKeyLockKeypadNoCharacters) {
        for (const std::uint8_t nKeypadCode : kKeypadCodes)
            if (nKeypadCode == nCode) nUsage |= kKeyNoCharacter;
    }
    return nUsage;
}

std::uint8_t GetModifierBit(std::uint32_t nCode)
{
    for (const auto& [nModifierCode, nBit] : kModifierCodes)
        if (nModifierCode == nCode) return nBit;
    return 0;
}

std::uint16_t GetKeyCharacter(std::uint16_t nKeyCode, std::uint8_t nSubtype, std::uint8_t nModifiers,
                              std::uint32_t nLockState)
{
    if (nKeyCode & kKeyNoCharacter) return 0;
    const bool bShifted = (nModifiers & (kModifierLeftShift | kModifierRightShift)) != 0;
    const bool bJapanese = nSubtype == kSubtypeJapanese;
    const std::uint8_t nUsage = static_cast<std::uint8_t>(nKeyCode);

    if (nUsage >= 0x04 && nUsage <= 0x1D) {
        const bool bUpper = bShifted != ((nLockState & kKeyLockCaps) != 0);
        return static_cast<std::uint16_t>((bUpper ? 'A' : 'a') + (nUsage - 0x04));
    }
    if (nUsage >= 0x1E && nUsage <= 0x27) {
        const int nIndex = nUsage - 0x1E;
        if (!bShifted) return static_cast<std::uint16_t>(nUsage == 0x27 ? '0' : '1' + nIndex);
        const char c = (bJapanese ? kJapaneseShiftedDigits : kStandardShiftedDigits)[nIndex];
        return c == ' ' ? 0 : static_cast<std::uint16_t>(c);
    }
    switch (nUsage) {
    case 0x28:
        return '\n';
    case 0x2A:
        return '\b';
    case 0x2B:
        return '\t';
    case 0x2C:
        return ' ';
    default:
        break;
    }
    if (nUsage >= 0x54 && nUsage <= 0x63) return static_cast<std::uint16_t>(kKeypadCharacters[nUsage - 0x54]);
    for (const SPunctuation& entry : bJapanese ? std::span<const SPunctuation>(kJapanesePunctuation)
                                               : std::span<const SPunctuation>(kStandardPunctuation)) {
        if (entry.m_nUsage == nUsage)
            return static_cast<std::uint16_t>(
                static_cast<unsigned char>(bShifted ? entry.m_cShifted : entry.m_cPlain));
    }
    return 0;
}

} // namespace vexa
