#include "engine/platform/input/Keyboard.h"
#include "tests/engine/platform/input/InputTestSupport.h"

#include <gtest/gtest.h>

#include <vector>

using namespace vexa;
using inputtest::CInputDeviceTest;
using inputtest::DeviceRef;
using testsupport::CFakeInputDevice;

namespace {

constexpr std::uint8_t kStandard = host::kKeyboardSubtypeStandard;
constexpr std::uint8_t kJapanese = host::kKeyboardSubtypeJapanese106;

// ---- Key codes and characters ------------------------------------------------------

TEST(KeyCodes, CodesBecomeUsages)
{
    struct Case {
        std::uint32_t code;
        std::uint8_t subtype;
        std::uint32_t lock;
        std::uint16_t usage;
    };
    // clang-format off
    const Case cases[] = {
        {1, kStandard, 0, 0x8029},    {2, kStandard, 0, 0x1E},      {11, kStandard, 0, 0x27},
        {11, kJapanese, 0, 0x8027},   {26, kStandard, 0, 0x2F},     {26, kJapanese, 0, 0x30},
        {27, kJapanese, 0, 0x32},     {43, kStandard, 0, 0x31},     {43, kJapanese, 0, 0x87},
        {30, kStandard, 0, 0x04},     {58, kStandard, 0, 0x8039},   {71, kStandard, 0, 0x5F},
        {71, kStandard, 1, 0x805F},   {83, kStandard, 1, 0x8063},   {74, kStandard, 1, 0x56},
        {156, kStandard, 1, 0x58},    {125, kStandard, 0, 0x89},    {144, kJapanese, 0, 0x2E},
        {200, kStandard, 0, 0x8052},  {221, kStandard, 0, 0x8065},
        // Modifier keys and codes outside the table give none.
        {29, kStandard, 0, 0},        {42, kStandard, 0, 0},        {220, kStandard, 0, 0},
        {84, kStandard, 0, 0},        {0, kStandard, 0, 0},         {222, kStandard, 0, 0},
        {0xFFFFFFFF, kStandard, 0, 0},
    };
    // clang-format on
    for (const Case& c : cases)
        EXPECT_EQ(ConvertKeyCode(c.code, c.subtype, c.lock), c.usage)
            << c.code << " subtype " << int(c.subtype);
}

TEST(KeyCodes, HostKeyCodesComeBackToTheSameUsage)
{
    // The host hands SDL's usages over as set-1 codes; every key of the
    // standard table must survive the trip. 144, 145, 146 and 148 are
    // codes of Japanese keyboards whose usages other keys share.
    for (std::uint32_t nCode = 1; nCode <= 221; ++nCode) {
        const std::uint16_t nUsage = ConvertKeyCode(nCode, kStandard, 0);
        if (nUsage == 0 || nCode == 144 || nCode == 145 || nCode == 146 || nCode == 148) continue;
        EXPECT_EQ(host::DirectInputCodeFromUsage(nUsage & 0xFF), nCode) << std::hex << nUsage;
    }
    // The modifier usages 0xE0..0xE7 come back as the keys of the modifier
    // bits 0x01..0x80, in the same order.
    for (std::uint32_t nUsage = 0xE0; nUsage <= 0xE7; ++nUsage)
        EXPECT_EQ(GetModifierBit(host::DirectInputCodeFromUsage(nUsage)), 1u << (nUsage - 0xE0))
            << std::hex << nUsage;
}

TEST(KeyCodes, UsagesTypeCharacters)
{
    constexpr std::uint8_t kShift = kModifierLeftShift;
    constexpr std::uint8_t kRightShift = kModifierRightShift;
    struct Case {
        std::uint16_t usage;
        std::uint8_t subtype;
        std::uint8_t modifiers;
        std::uint32_t lock;
        char16_t character;
    };
    // clang-format off
    const Case cases[] = {
        {0x04, kStandard, 0, 0, u'a'},          {0x04, kStandard, kShift, 0, u'A'},
        {0x1D, kStandard, 0, kKeyLockCaps, u'Z'}, {0x1D, kStandard, kRightShift, kKeyLockCaps, u'z'},
        {0x1E, kStandard, 0, 0, u'1'},          {0x27, kStandard, 0, 0, u'0'},
        {0x1F, kStandard, kShift, 0, u'@'},     {0x1F, kJapanese, kShift, 0, u'"'},
        {0x23, kStandard, kShift, 0, u'^'},     {0x23, kJapanese, kShift, 0, u'&'},
        {0x27, kStandard, kShift, 0, u')'},     {0x27, kJapanese, kShift, 0, 0},
        {0x28, kStandard, 0, 0, u'\n'},         {0x2A, kStandard, 0, 0, u'\b'},
        {0x2B, kStandard, 0, 0, u'\t'},         {0x2C, kJapanese, kShift, 0, u' '},
        {0x2D, kStandard, kShift, 0, u'_'},     {0x2D, kJapanese, kShift, 0, u'='},
        {0x2E, kJapanese, 0, 0, u'^'},          {0x2F, kStandard, 0, 0, u'['},
        {0x2F, kJapanese, kShift, 0, u'`'},     {0x31, kStandard, kShift, 0, u'|'},
        {0x31, kJapanese, 0, 0, 0},             {0x32, kJapanese, 0, 0, u']'},
        {0x34, kStandard, kShift, 0, u'"'},     {0x34, kJapanese, 0, 0, u':'},
        {0x35, kStandard, kShift, 0, u'~'},     {0x87, kJapanese, 0, 0, u'\\'},
        {0x87, kStandard, 0, 0, 0},             {0x89, kJapanese, kShift, 0, u'_'},
        {0x54, kStandard, kShift, 0, u'/'},     {0x58, kStandard, 0, 0, u'\n'},
        {0x59, kStandard, 0, 0, u'1'},          {0x62, kStandard, 0, 0, u'0'},
        {0x63, kStandard, 0, 0, u'.'},          {0x8029, kStandard, 0, 0, 0},
        {0x805F, kStandard, 0, 0, 0},           {0x3A, kStandard, 0, 0, 0},
    };
    // clang-format on
    for (const Case& c : cases)
        EXPECT_EQ(GetKeyCharacter(c.usage, c.subtype, c.modifiers, c.lock), c.character)
            << std::hex << c.usage << " subtype " << std::dec << int(c.subtype) << " modifiers "
            << int(c.modifiers);
}

// ---- Keyboards ------------------------------------------------------------------------

class KeyboardTest : public CInputDeviceTest {
protected:
    CFakeInputDevice& Attach(std::uint8_t nSubtype = kStandard) { return m_system.AddKeyboard(nSubtype); }
};

TEST_F(KeyboardTest, CreationSetsTheDeviceUp)
{
    CFakeInputDevice& device = Attach(kJapanese);
    m_system.Add(host::EInputDeviceClass::kKeyboard, host::kInputDeviceTypeMouse, 0, {}); // wrong type
    DeviceRef<Keyboard> keyboard = CreateKeyboard(kKeyLockInsert);
    ASSERT_NE(keyboard, nullptr);
    EXPECT_EQ(keyboard->GetPlatformDevice(), &device);
    EXPECT_EQ(keyboard->GetSubtype(), kJapanese);
    EXPECT_EQ(keyboard->GetLockState(), kKeyLockInsert);
    EXPECT_EQ(device.m_format, host::EInputDataFormat::kKeyboard);
    EXPECT_EQ(device.m_nBufferSize, 62u);
    EXPECT_EQ(device.m_pWindow, &m_nWindow);
    EXPECT_TRUE(device.m_bAcquired);
    EXPECT_EQ(CreateKeyboard(), nullptr) << "the other keyboard is not of the keyboard type";
}

TEST_F(KeyboardTest, FailedSetUpClosesTheDevice)
{
    CFakeInputDevice& device = Attach();
    device.SetResult(CFakeInputDevice::ECall::kBufferSize, host::kInputErrorUnsupported);
    EXPECT_EQ(CreateKeyboard(), nullptr);
    EXPECT_FALSE(device.m_bOpen);
}

TEST_F(KeyboardTest, JapaneseBackslashKey)
{
    CFakeInputDevice& device = Attach(kJapanese);
    DeviceRef<Keyboard> keyboard = CreateKeyboard();
    ASSERT_NE(keyboard, nullptr);
    device.Press(43);
    ASSERT_TRUE(keyboard->Poll());
    ASSERT_EQ(keyboard->GetKeyCount(), 1);
    EXPECT_EQ(keyboard->GetKeyCode(0), 0x87);
    EXPECT_EQ(keyboard->GetCharacter(0), u'\\');
    EXPECT_EQ(keyboard->GetPressCounter(0x87), 1);
}

TEST_F(KeyboardTest, HeldKeyRepeatsOnTheTenthFrameThenEverySecondFrame)
{
    CFakeInputDevice& device = Attach();
    DeviceRef<Keyboard> keyboard = CreateKeyboard();
    ASSERT_NE(keyboard, nullptr);
    device.Press(30); // A
    ASSERT_TRUE(keyboard->Poll());
    std::vector<int> repeats;
    for (int nFrame = 1; nFrame <= 20; ++nFrame) {
        if (keyboard->Poll()) {
            repeats.push_back(nFrame);
            EXPECT_EQ(keyboard->GetKeyCount(), 1);
            EXPECT_EQ(keyboard->GetKeyCode(0), 0x04);
            EXPECT_EQ(keyboard->GetCharacter(0), u'a');
        } else {
            EXPECT_EQ(keyboard->GetKeyCount(), 0);
        }
        EXPECT_GE(keyboard->GetPressCounter(0x04), 2) << "held, not newly pressed, at frame " << nFrame;
    }
    EXPECT_EQ(repeats, (std::vector<int>{10, 12, 14, 16, 18, 20}));

    device.Release(30);
    EXPECT_TRUE(keyboard->Poll());
    EXPECT_EQ(keyboard->GetPressCounter(0x04), 0);
    EXPECT_EQ(keyboard->GetLastKey(), 0);
    for (int nFrame = 0; nFrame < 12; ++nFrame) EXPECT_FALSE(keyboard->Poll());
}

TEST_F(KeyboardTest, OnlyTheLastKeyRepeatsAndEarlierKeysStayHeld)
{
    CFakeInputDevice& device = Attach();
    DeviceRef<Keyboard> keyboard = CreateKeyboard();
    ASSERT_NE(keyboard, nullptr);
    device.Press(30); // A
    device.Press(48); // B, the last key
    ASSERT_TRUE(keyboard->Poll());
    EXPECT_EQ(keyboard->GetPressCounter(0x04), 1);
    EXPECT_EQ(keyboard->GetLastKey(), 0x05);
    EXPECT_FALSE(keyboard->Poll());
    EXPECT_EQ(keyboard->GetPressCounter(0x04), 2);
    EXPECT_EQ(keyboard->GetPressCounter(0x05), 2);
    for (int nFrame = 2; nFrame < 10; ++nFrame) EXPECT_FALSE(keyboard->Poll());
    ASSERT_TRUE(keyboard->Poll());
    EXPECT_EQ(keyboard->GetKeyCode(0), 0x05);
    EXPECT_EQ(keyboard->GetPressCounter(0x04), 2);
}

TEST_F(KeyboardTest, SixtySecondPressInAFrameIsDropped)
{
    CFakeInputDevice& device = Attach();
    DeviceRef<Keyboard> keyboard = CreateKeyboard();
    ASSERT_NE(keyboard, nullptr);
    // 62 keys with distinct usages: letters, digits, punctuation, F-keys,
    // the keypad.
    std::vector<std::uint8_t> codes;
    for (std::uint8_t c = 2; c <= 13; ++c) codes.push_back(c);  // 1..0, -, =
    for (std::uint8_t c = 16; c <= 27; ++c) codes.push_back(c); // Q..]
    for (std::uint8_t c = 30; c <= 41; ++c) codes.push_back(c); // A..`
    for (std::uint8_t c = 43; c <= 53; ++c) codes.push_back(c); // \..//
    for (std::uint8_t c = 59; c <= 68; ++c) codes.push_back(c); // F1..F10
    for (std::uint8_t c = 71; c <= 75; ++c) codes.push_back(c); // keypad
    ASSERT_EQ(codes.size(), 62u);
    for (const std::uint8_t c : codes) device.Press(c);
    ASSERT_TRUE(keyboard->Poll());
    EXPECT_EQ(keyboard->GetKeyCount(), 61);
    const std::uint16_t nLastKept = ConvertKeyCode(codes[60], kStandard, 0);
    const std::uint16_t nDropped = ConvertKeyCode(codes[61], kStandard, 0);
    EXPECT_EQ(keyboard->GetKeyCode(60), nLastKept);
    EXPECT_EQ(keyboard->GetPressCounter(nLastKept & 0xFF), 1);
    EXPECT_EQ(keyboard->GetPressCounter(nDropped & 0xFF), 0);
    EXPECT_EQ(keyboard->GetLastKey(), nLastKept);
}

TEST_F(KeyboardTest, ModifiersAndLocks)
{
    CFakeInputDevice& device = Attach();
    DeviceRef<Keyboard> keyboard = CreateKeyboard();
    ASSERT_NE(keyboard, nullptr);
    device.Press(42);  // left shift
    device.Press(184); // right alt
    device.Press(30);  // A
    ASSERT_TRUE(keyboard->Poll());
    EXPECT_EQ(keyboard->GetModifiers(), kModifierLeftShift | kModifierRightAlt);
    ASSERT_EQ(keyboard->GetKeyCount(), 1) << "modifiers are not keys of the frame";
    EXPECT_EQ(keyboard->GetCharacter(0), u'A');

    device.Release(42);
    device.Release(30);
    device.Press(58); // caps lock: toggles and is a key without a character
    device.Press(30);
    ASSERT_TRUE(keyboard->Poll());
    EXPECT_EQ(keyboard->GetModifiers(), kModifierRightAlt);
    EXPECT_EQ(keyboard->GetLockState(), kKeyLockCaps);
    ASSERT_EQ(keyboard->GetKeyCount(), 2);
    EXPECT_EQ(keyboard->GetKeyCode(0), 0x8039);
    EXPECT_EQ(keyboard->GetCharacter(0), 0);
    EXPECT_EQ(keyboard->GetCharacter(1), u'A');

    device.Release(58);
    device.Press(58);
    device.Press(69); // num lock: the keypad stops typing
    device.Press(71);
    ASSERT_TRUE(keyboard->Poll());
    EXPECT_EQ(keyboard->GetLockState(), kKeyLockKeypadNoCharacters);
    EXPECT_EQ(keyboard->GetKeyCode(2), 0x805F);
    EXPECT_EQ(keyboard->GetCharacter(2), 0);
}

TEST_F(KeyboardTest, KeyPressedAndReleasedInOneFrameDoesNotStayHeld)
{
    CFakeInputDevice& device = Attach();
    DeviceRef<Keyboard> keyboard = CreateKeyboard();
    ASSERT_NE(keyboard, nullptr);
    device.Press(30);
    device.Release(30);
    device.Press(48);
    ASSERT_TRUE(keyboard->Poll());
    EXPECT_EQ(keyboard->GetKeyCount(), 2);
    EXPECT_EQ(keyboard->GetPressCounter(0x04), 0);
    EXPECT_FALSE(keyboard->Poll());
    EXPECT_EQ(keyboard->GetPressCounter(0x04), 0);
    device.Release(48);
    device.Press(16);
    ASSERT_TRUE(keyboard->Poll());
    EXPECT_EQ(keyboard->GetPressCounter(0x04), 0);
    EXPECT_EQ(keyboard->GetPressCounter(0x05), 0);
}

TEST_F(KeyboardTest, FailureReacquiresAndClearingForgetsHeldKeys)
{
    CFakeInputDevice& device = Attach();
    DeviceRef<Keyboard> keyboard = CreateKeyboard();
    ASSERT_NE(keyboard, nullptr);
    device.Press(30);
    ASSERT_TRUE(keyboard->Poll());

    const int nAcquires = device.m_nAcquireCalls;
    device.SetResult(CFakeInputDevice::ECall::kRead, host::kInputErrorInputLost);
    EXPECT_FALSE(keyboard->Poll());
    device.SetResult(CFakeInputDevice::ECall::kRead, host::kInputOk);
    device.SetResult(CFakeInputDevice::ECall::kPoll, host::kInputErrorNotAcquired);
    EXPECT_FALSE(keyboard->Poll());
    EXPECT_EQ(device.m_nAcquireCalls, nAcquires + 2);
    EXPECT_EQ(keyboard->GetKeyCount(), 0);

    keyboard->ClearPressCounters();
    EXPECT_EQ(keyboard->GetPressCounter(0x04), 0);
    EXPECT_EQ(keyboard->GetLastKey(), 0);
    EXPECT_EQ(keyboard->GetPressCounter(-1), 0);
    EXPECT_EQ(keyboard->GetPressCounter(256), 0);
    EXPECT_EQ(keyboard->GetKeyCode(0), 0);
    EXPECT_EQ(keyboard->GetKeyCode(-1), 0);
}

} // namespace
