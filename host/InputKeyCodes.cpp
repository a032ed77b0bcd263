// USB HID keyboard usages back to set-1 scan codes, and the product
// identifiers of input devices. SDL names keys by their HID usage; the
// engine's keyboard converts set-1 codes to usages itself, with the
// Japanese-layout variants of its own table, so every key event is handed
// to it as the code a PC keyboard sends for that physical key.

#include "host/InputDevices.h"

#include <array>
#include <utility>

namespace host {
namespace {

// clang-format off
constexpr std::pair<std::uint8_t, std::uint8_t> kUsageToCode[] = {
    // Letters a..z.
    {0x04, 30}, {0x05, 48}, {0x06, 46}, {0x07, 32}, {0x08, 18}, {0x09, 33}, {0x0A, 34},
    {0x0B, 35}, {0x0C, 23}, {0x0D, 36}, {0x0E, 37}, {0x0F, 38}, {0x10, 50}, {0x11, 49},
    {0x12, 24}, {0x13, 25}, {0x14, 16}, {0x15, 19}, {0x16, 31}, {0x17, 20}, {0x18, 22},
    {0x19, 47}, {0x1A, 17}, {0x1B, 45}, {0x1C, 21}, {0x1D, 44},
    // Digits 1..9, 0.
    {0x1E, 2}, {0x1F, 3}, {0x20, 4}, {0x21, 5}, {0x22, 6}, {0x23, 7}, {0x24, 8}, {0x25, 9},
    {0x26, 10}, {0x27, 11},
    // Return, Escape, Backspace, Tab, Space and the punctuation keys; the
    // non-US '#' key sits where the US backslash key does.
    {0x28, 28}, {0x29, 1}, {0x2A, 14}, {0x2B, 15}, {0x2C, 57}, {0x2D, 12}, {0x2E, 13},
    {0x2F, 26}, {0x30, 27}, {0x31, 43}, {0x32, 43}, {0x33, 39}, {0x34, 40}, {0x35, 41},
    {0x36, 51}, {0x37, 52}, {0x38, 53},
    // Caps lock, F1..F12.
    {0x39, 58}, {0x3A, 59}, {0x3B, 60}, {0x3C, 61}, {0x3D, 62}, {0x3E, 63}, {0x3F, 64},
    {0x40, 65}, {0x41, 66}, {0x42, 67}, {0x43, 68}, {0x44, 87}, {0x45, 88},
    // Print screen, scroll lock, pause and the navigation block (extended).
    {0x46, 183}, {0x47, 70}, {0x48, 197}, {0x49, 210}, {0x4A, 199}, {0x4B, 201}, {0x4C, 211},
    {0x4D, 207}, {0x4E, 209}, {0x4F, 205}, {0x50, 203}, {0x51, 208}, {0x52, 200},
    // Num lock and the keypad.
    {0x53, 69}, {0x54, 181}, {0x55, 55}, {0x56, 74}, {0x57, 78}, {0x58, 156}, {0x59, 79},
    {0x5A, 80}, {0x5B, 81}, {0x5C, 75}, {0x5D, 76}, {0x5E, 77}, {0x5F, 71}, {0x60, 72},
    {0x61, 73}, {0x62, 82}, {0x63, 83},
    // The 102nd key, the menu key, keypad '=', F13..F15, keypad ','.
    {0x64, 86}, {0x65, 221}, {0x67, 141}, {0x68, 100}, {0x69, 101}, {0x6A, 102}, {0x85, 179},
    // Japanese keys: ro, kana, yen, henkan, muhenkan.
    {0x87, 115}, {0x88, 112}, {0x89, 125}, {0x8A, 121}, {0x8B, 123},
    // Modifiers: left control, shift, alt, Windows; then the right ones.
    {0xE0, 29}, {0xE1, 42}, {0xE2, 56}, {0xE3, 219}, {0xE4, 157}, {0xE5, 54}, {0xE6, 184},
    {0xE7, 220},
};
// clang-format on

constexpr std::array<std::uint8_t, 256> BuildUsageTable()
{
    std::array<std::uint8_t, 256> table{};
    for (const auto& [nUsage, nCode] : kUsageToCode) table[nUsage] = nCode;
    return table;
}

constexpr std::array<std::uint8_t, 256> kUsageTable = BuildUsageTable();

} // namespace

std::uint8_t DirectInputCodeFromUsage(std::uint32_t nUsage)
{
    return nUsage < kUsageTable.size() ? kUsageTable[nUsage] : 0;
}

SInputDeviceGuid MakeProductGuid(std::uint16_t nVendor, std::uint16_t nProduct)
{
    // The first word is product x 65536 + vendor; the tail spells "PIDVID"
    // as product identifiers of USB devices do.
    SInputDeviceGuid guid;
    guid.m_abBytes = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 'P', 'I', 'D', 'V', 'I', 'D'};
    StoreU16Le(guid.m_abBytes.data(), nVendor);
    StoreU16Le(guid.m_abBytes.data() + 2, nProduct);
    return guid;
}

} // namespace host
