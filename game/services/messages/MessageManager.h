#pragma once
// game/services/messages: the game's sentences. "msggame.bin" holds messages
// as small programs (text mixed with control codes that insert parameters,
// test conditions, call other messages and pick alternatives), run by
// CMessageManager into one output text; "msgdata.bin" holds plain texts in
// four "XL" tables (DataMessages.h). Texts are CP932 bytes throughout.
//
// "msggame.bin" is a package (layout 0) of sections; each section starts
// with a message count M and M offsets from the section's start. Message id
// n names section n / 10000, index n % 10000 (section 0: index n); ids
// 60000..69999 read as id + 30000.
//
// The reader keeps one 32-bit position over two sections: positions below
// the size of section 0 read section 0, the others read the current section
// at (position - size of section 0). So section-0 messages can be called
// from every section, and a call's return position is one number.
//
// Message language (one byte per step of the run):
//   0x20..0x80, 0xA0..0xA5, 0xFD..0xFF   text; 0x81..0x9F and 0xE0..0xFC
//                                         lead a two-byte character
//   0xA6..0xDF                            half-width kana, written in full
//                                         width unless kept
//   0x01 letter ...                       command C/J id32, R expr,
//                                         S ["%" count] expr, M ref expr, F
//   0x02 code [attribute]                 parameter insertion, possibly
//                                         followed by 0x03 operator operand
//   0x05 0x05 c                           flow token: 4/9 IF condition,
//                                         5 END, 6 OPEN, 7 CLOSE, 8 ELSE
//   0x08, 0x09, 0x0A                      copied
//   0x1B letter [argument]                escape
//   other bytes below 0x20                ignored
//   expression  operand {0x03 op operand}, op + - * / % (unsigned, left to right)
//   comparison  expression [0x04 op expression], op ! < = > { } (signed)
//   condition   comparison {0x06 & or | comparison}
//
// One manager is used by one thread at a time; a formatted text stays valid
// until the next message is run.

#include "game/services/data/TableRecord.h"
#include "game/services/messages/MessageParamSource.h"
#include "game/services/messages/MessageParams.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

class CBaseMsgMgr {
public:
    static constexpr std::size_t kCallStackSize = 128;
    static constexpr std::size_t kOutputAreaSize = 2048;
    // Bytes of text a run may write: the capacity less one, less the zero.
    static constexpr std::uint16_t kOutputCapacity = 2046;
    // Steps of one run, items one skip passes over, operators of one
    // expression, connectives of one condition.
    static constexpr int kMaxSteps = 9999;
    // C and J commands executed in one run beyond which they are ignored.
    static constexpr std::uint32_t kMaxCalls = 1000;
    // Items skipped inside items skipped (nested IF, selects within skipped
    // items), and lookaheads of ELSE tokens within each other, before the
    // message counts as malformed.
    static constexpr int kMaxNesting = 64;
    // The copy of "msggame.bin" is followed by this many zero bytes.
    static constexpr std::size_t kSpareBytes = 131072;
    static constexpr std::uint32_t kMaxMessageId = 1999999;

    CBaseMsgMgr();
    virtual ~CBaseMsgMgr();
    CBaseMsgMgr(const CBaseMsgMgr&) = delete;
    CBaseMsgMgr& operator=(const CBaseMsgMgr&) = delete;

    // Copies a "msggame.bin" image and views it. The image is checked first:
    // at least one section, the section table and every section inside the
    // image, each section's message table inside the section and every
    // message offset below the section's size (a section of fewer than 4
    // bytes has no messages). False, with the manager left unloaded, when a
    // check fails or no memory can be had. What was loaded before goes.
    bool LoadFromImage(const void* pImage, std::size_t nSize);
    // Frees the copy; messages then format as the empty text.
    void Unload();
    bool IsLoaded() const { return m_pData != nullptr; }

    // One run of message nId: the stack, the call and jump counts and the
    // error flag start afresh. Gives the output text, valid until the next
    // run; the empty text when the message does not exist.
    virtual const char* FormatMessage(std::uint32_t nId);
    // Runs message nId for its result: the value stored by its last R
    // command (the result register is not reset, nor are the call and jump
    // counts). A message that does not exist leaves the register as it was.
    virtual std::int32_t EvaluateMessage(std::uint32_t nId);

    // The operations the parameter readers use while a run goes on.
    // The byte at the read position; the position advances. A position
    // outside the sections' data reads 0 and sets the error flag.
    std::uint8_t ReadByte();
    // Moves the position back by n when it is at least n.
    void StepBack(std::uint32_t n);
    // An expression: operands joined by 0x03 and an operator. Text that the
    // operands produce goes to `text`. In dry-run mode operands only consume
    // their bytes.
    std::int32_t EvaluateExpression(SOperandText& text, bool bDryRun);
    // Decimal digits: `first` when it is a digit, then up to 10 more bytes
    // while they are digits (the first other byte is stepped back over).
    std::uint32_t ReadDecimal(std::uint8_t first);
    bool HasError() const { return m_bError; }
    void SetError() { m_bError = true; }

    // State left by the last run, for callers and tests.
    const char* GetOutput() const { return m_output.data(); }
    std::uint32_t GetOutputLength() const { return m_nOutputLength; }
    std::int32_t GetResult() const { return m_nResult; }
    std::uint32_t GetCallCount() const { return m_nCallCount; }
    std::uint32_t GetJumpCount() const { return m_nJumpCount; }
    std::uint32_t GetCurrentSection() const { return m_nCurrentSection; }
    std::uint32_t GetSectionCount() const { return m_nSectionCount; }

protected:
    // Command F. Does nothing.
    virtual void OnCommandF() {}
    // Escapes other than H, K and k: writes the text the escape stands for.
    virtual void TranslateEscape(std::uint8_t letter, SOperandText& out);
    // Command M. Does nothing here.
    virtual void SetParameterFromMessage() {}
    // One operand. Reads nothing and gives 0 here.
    virtual std::int32_t EvaluateOperand(SOperandText& text, bool bDryRun);

private:
    enum class EFlowToken { None, If, End, Open, Close, Else };

    void ResetInterpreter();
    bool Seek(std::uint32_t nId);
    void SetCurrentSection(std::uint32_t nSection);
    void Run();
    void AppendByte(std::uint8_t nByte);
    void AppendText(const char* pszText, std::size_t nMax);
    bool HandleControlCode(std::uint8_t c);
    bool HandleCommand();
    void InsertParameter();
    bool HandleFlowCode();
    EFlowToken ReadFlowToken(int nLookaheadDepth);
    void BeginIf();
    void SkipItem(int nDepth);
    void SkipItems(std::uint32_t nCount, int nDepth);
    bool Return();
    bool Push(std::uint32_t nValue);
    std::uint32_t ReadId32();
    std::uint32_t ReadSelectCount();
    bool EvaluateComparison(bool bDryRun);
    // A comparison whose outcome no longer matters: its operands consume
    // their bytes with no effect (no text, no random draw, no sound).
    void SkipComparison() { EvaluateComparison(true); }
    bool EvaluateCondition();
    void HandleEscape();
    void AppendHalfWidthKana(std::uint8_t c);

    // The copy of the file (its size plus the spare bytes) and its views.
    std::uint8_t* m_pData = nullptr;
    std::size_t m_nDataSize = 0;
    TableRecord m_sections;
    const std::uint8_t* m_pSection0 = nullptr;
    std::uint32_t m_nSection0Size = 0;
    std::uint32_t m_nSectionCount = 0;
    // The section that positions at or above the section-0 size read.
    const std::uint8_t* m_pCurrentData = nullptr;
    std::uint32_t m_nCurrentSize = 0;

    // The interpreter.
    std::array<std::uint32_t, kCallStackSize> m_callStack{};
    std::array<char, kOutputAreaSize> m_output{};
    std::uint32_t m_nOutputLength = 0;
    std::uint32_t m_nStackDepth = 0;
    std::uint32_t m_nCurrentSection = 0;
    std::uint32_t m_nReadPosition = 0;
    std::uint16_t m_nOutputCapacity = 0;
    bool m_bKatakana = false;
    bool m_bKeepHalfWidth = false;
    bool m_bError = false;
    // Set while a CLOSE token looks at the token after it, so that a CLOSE
    // read there does not look further.
    bool m_bInCloseLookahead = false;
    std::uint32_t m_nCallCount = 0;
    std::uint32_t m_nJumpCount = 0;
    std::int32_t m_nResult = 0;
};

// The game's manager: escapes C, E, P, W and V, and operands with parameter
// references, served by its own parameter block (MessageParams.h).
class CMessageManager : public CBaseMsgMgr {
public:
    // The parameter block that callers fill before formatting.
    CMessageParams& GetParams() { return m_params; }
    const CMessageParams& GetParams() const { return m_params; }
    // Another source of parameter values (tests, tools); null restores the
    // manager's own block. The manager does not own it.
    void SetParamSource(IMessageParamSource* pSource);
    IMessageParamSource& GetParamSource() const { return *m_pParamSource; }

protected:
    void TranslateEscape(std::uint8_t letter, SOperandText& out) override;
    void SetParameterFromMessage() override;
    std::int32_t EvaluateOperand(SOperandText& text, bool bDryRun) override;

private:
    CMessageParams m_params;
    IMessageParamSource* m_pParamSource = &m_params;
};

// Loads "0001_JP/msggame.bin" into a manager: false, with the manager left
// without data, when the file cannot be read or its image is refused.
bool LoadGameMessages(CBaseMsgMgr& manager);

// The game's one message manager and its operations.
CMessageManager& GetMessageManager();
bool LoadGlobalGameMessages();
void UnloadGameMessages();
const char* FormatGameMessage(std::uint32_t nId);
// The same as a string: empty when the message has no text.
std::string FormatGameMessageText(int nId);

// The full-width code of half-width kana c (0xA6..0xDF) with the mark m that
// follows it (0xDE voiced, 0xDF semi-voiced, anything else none): katakana
// (0x83xx) or hiragana (0x82xx). The long vowel mark 0xB0 gives 0x815B in
// both modes; codes outside 0xA6..0xDD give 0x8197.
std::uint16_t HalfWidthKanaToFullWidth(std::uint8_t c, std::uint8_t m, bool bKatakana);

// Looks up the three bytes 0x1B, "C", x of a colour escape and stores its
// caret code ("^02" and so on) in out; false, leaving out alone, when the
// table has no such key.
bool LookupEscapeCode(const std::uint8_t (&sequence)[3], SOperandText& out);
