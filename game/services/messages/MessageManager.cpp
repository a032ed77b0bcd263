#include "game/services/messages/MessageManager.h"

#include "engine/platform/streams/MemoryStream.h"
#include "game/services/baselib/GameAllocation.h"
#include "game/services/data/DataFiles.h"
#include "game/services/data/DataWords.h"

#include <cstdio>
#include <cstring>

namespace {

constexpr std::uint32_t kStackMarker = 0xFFFFFFFF; // -1: the bottom of a run's call stack

constexpr std::uint8_t kCodeCommand = 0x01;
constexpr std::uint8_t kCodeParameter = 0x02;
constexpr std::uint8_t kCodeOperator = 0x03;
constexpr std::uint8_t kCodeComparison = 0x04;
constexpr std::uint8_t kCodeFlow = 0x05;
constexpr std::uint8_t kCodeConnective = 0x06;
constexpr std::uint8_t kCodeEscape = 0x1B;

// Lead bytes of two-byte characters in message texts. 0xFD..0xFF are single
// bytes here.
bool IsLeadByte(std::uint8_t c)
{
    return (c >= 0x81 && c <= 0x9F) || (c >= 0xE0 && c <= 0xFC);
}

bool IsDigit(std::uint8_t c)
{
    return c >= '0' && c <= '9';
}

// Message table of a section: its count and the offsets behind it. A section
// of fewer than 4 bytes holds no messages.
std::uint32_t MessageCount(const std::uint8_t* pSection, std::uint32_t nSize)
{
    return nSize >= 4 ? datafiles::LoadU32Le(pSection) : 0;
}

// Checks a "msggame.bin" image: the section table and each section inside
// the image, each message table inside its section, every message offset
// below its section's size. Positions are 32-bit, so the image must be too.
bool IsValidMessageImage(const std::uint8_t* pImage, std::size_t nSize)
{
    if (pImage == nullptr || nSize < 4 || nSize > UINT32_MAX) return false;
    TableRecord sections;
    sections.Attach(0, pImage, nSize);
    const std::uint32_t nSections = sections.GetCount();
    if (nSections == 0 || 4 + 8 * static_cast<std::uint64_t>(nSections) > nSize) return false;
    for (std::uint32_t k = 0; k < nSections; ++k) {
        const std::uint8_t* const pSection = sections.GetEntry(k);
        if (pSection == nullptr) return false;
        const std::uint32_t nSectionSize = sections.GetEntrySize(k);
        const std::uint32_t nMessages = MessageCount(pSection, nSectionSize);
        if (nMessages > 0 && 4 + 4 * static_cast<std::uint64_t>(nMessages) > nSectionSize) return false;
        for (std::uint32_t i = 0; i < nMessages; ++i) {
            if (datafiles::LoadU32Le(pSection + 4 + 4 * static_cast<std::size_t>(i)) >= nSectionSize) return false;
        }
    }
    return true;
}

// Colour escapes 0x1B "C" x and the caret codes the text renderer reads.
struct SEscapeCode {
    std::uint8_t m_key[3];
    const char* m_pszCode;
};

constexpr SEscapeCode kEscapeCodes[] = {
    {{0x1B, 'C', '0'}, "^00"}, {{0x1B, 'C', '1'}, "^02"}, {{0x1B, 'C', '2'}, "^03"}, {{0x1B, 'C', '3'}, "^00"},
    {{0x1B, 'C', '4'}, "^05"}, {{0x1B, 'C', '5'}, "^00"}, {{0x1B, 'C', '6'}, "^00"}, {{0x1B, 'C', '7'}, "^00"},
    {{0x1B, 'C', '8'}, "^00"}, {{0x1B, 'C', '9'}, "^00"}, {{0x1B, 'C', 'A'}, "^00"}, {{0x1B, 'C', 'B'}, "^00"},
    {{0x1B, 'C', 'C'}, "^00"}, {{0x1B, 'C', 'D'}, "^03"}, {{0x1B, 'C', 'J'}, "^02"}, {{0x1B, 'C', 'L'}, "^05"},
    {{0x1B, 'C', 'Z'}, "^00"},
};

// Katakana trail bytes of the half-width kana 0xA6..0xDD (JIS X 0201 to JIS
// X 0208). 0xB0, the long vowel mark, has no katakana of its own (0 here).
constexpr std::uint8_t kKanaTrail[0xDD - 0xA6 + 1] = {
    0x92,                                                                   // A6 wo
    0x40, 0x42, 0x44, 0x46, 0x48,                                           // A7..AB small a..o
    0x83, 0x85, 0x87,                                                       // AC..AE small ya yu yo
    0x62,                                                                   // AF small tsu
    0x00,                                                                   // B0 long vowel mark
    0x41, 0x43, 0x45, 0x47, 0x49,                                           // B1..B5 a..o
    0x4A, 0x4C, 0x4E, 0x50, 0x52, 0x54, 0x56, 0x58, 0x5A, 0x5C, 0x5E, 0x60, // B6..C1 ka..chi
    0x63, 0x65, 0x67,                                                       // C2..C4 tsu te to
    0x69, 0x6A, 0x6B, 0x6C, 0x6D, 0x6E,                                     // C5..CA na..ha
    0x71, 0x74, 0x77, 0x7A,                                                 // CB..CE hi fu he ho
    0x7D, 0x7E,                                                             // CF D0 ma mi
    0x80, 0x81, 0x82,                                                       // D1..D3 mu me mo
    0x84, 0x86, 0x88,                                                       // D4..D6 ya yu yo
    0x89, 0x8A, 0x8B, 0x8C, 0x8D,                                           // D7..DB ra..ro
    0x8F,                                                                   // DC wa
    0x93,                                                                   // DD n
};

} // namespace

void SOperandText::Set(std::string_view text)
{
    const std::size_t nLength = text.size() < kSize - 1 ? text.size() : kSize - 1;
    std::memcpy(m_szText, text.data(), nLength);
    m_szText[nLength] = 0;
    if (nLength == 0) m_szText[1] = 0;
}

std::string_view SOperandText::Get() const
{
    return std::string_view(m_szText, strnlen(m_szText, kSize));
}

std::uint16_t HalfWidthKanaToFullWidth(std::uint8_t c, std::uint8_t m, bool bKatakana)
{
    if (c < 0xA6 || c > 0xDD) return 0x8197;
    // The long vowel mark is the same character in both scripts; left to the
    // table it would become 0x8300, whose zero byte ends the text.
    if (c == 0xB0) return 0x815B;
    unsigned t = kKanaTrail[c - 0xA6];
    if (m == 0xDE) {
        t = c == 0xB3 ? 0x94 : t + 1;
    } else if (m == 0xDF) {
        t += 2;
    }
    if (bKatakana) return static_cast<std::uint16_t>(0x8300 + t);
    return static_cast<std::uint16_t>(0x8200 + (t >= 0x80 ? t - 1 : t) + 0x5F);
}

bool LookupEscapeCode(const std::uint8_t (&sequence)[3], SOperandText& out)
{
    for (const SEscapeCode& entry : kEscapeCodes) {
        if (std::memcmp(entry.m_key, sequence, 3) == 0) {
            out.Set(entry.m_pszCode);
            return true;
        }
    }
    return false;
}

// ---------------------------------------------------------------------------
// Loading

CBaseMsgMgr::CBaseMsgMgr()
{
    InitTableRecord(m_sections);
}

CBaseMsgMgr::~CBaseMsgMgr()
{
    Unload();
}

void CBaseMsgMgr::ResetInterpreter()
{
    m_callStack.fill(0);
    m_output.fill(0);
    m_nOutputLength = 0;
    m_nStackDepth = 0;
    m_nReadPosition = 0;
    m_nOutputCapacity = 0;
    m_bKatakana = false;
    m_bKeepHalfWidth = false;
    m_bError = false;
    m_bInCloseLookahead = false;
    m_nCallCount = 0;
    m_nJumpCount = 0;
    m_nResult = 0;
}

bool CBaseMsgMgr::LoadFromImage(const void* pImage, std::size_t nSize)
{
    Unload();
    ResetInterpreter();
    const auto* const pBytes = static_cast<const std::uint8_t*>(pImage);
    if (!IsValidMessageImage(pBytes, nSize)) return false;

    auto* const pData = static_cast<std::uint8_t*>(GameAllocate(nSize + kSpareBytes));
    if (pData == nullptr) return false;
    vexa::CMemoryInputStream stream;
    stream.Open(pBytes, 0, nSize);
    stream.Read(pData, 0, nSize);
    stream.Close();
    std::memset(pData + nSize, 0, kSpareBytes);

    m_pData = pData;
    m_nDataSize = nSize + kSpareBytes;
    m_sections.Attach(0, m_pData, nSize);
    m_nSectionCount = m_sections.GetCount();
    m_pSection0 = m_sections.GetEntry(0);
    m_nSection0Size = m_sections.GetEntrySize(0);
    SetCurrentSection(0);
    return true;
}

void CBaseMsgMgr::Unload()
{
    if (m_sections.IsAttached()) m_sections.Release();
    GameFree(m_pData);
    m_pData = nullptr;
    m_nDataSize = 0;
    m_pSection0 = nullptr;
    m_nSection0Size = 0;
    m_nSectionCount = 0;
    m_pCurrentData = nullptr;
    m_nCurrentSize = 0;
    m_nCurrentSection = 0;
}

// ---------------------------------------------------------------------------
// Positions

void CBaseMsgMgr::SetCurrentSection(std::uint32_t nSection)
{
    m_nCurrentSection = nSection;
    m_pCurrentData = nSection < m_nSectionCount ? m_sections.GetEntry(nSection) : nullptr;
    m_nCurrentSize = m_pCurrentData != nullptr ? m_sections.GetEntrySize(nSection) : 0;
}

bool CBaseMsgMgr::Seek(std::uint32_t nId)
{
    if (nId >= 60000 && nId <= 69999) nId += 30000;
    const std::uint32_t nSection = nId / 10000;
    if (nId > kMaxMessageId || nSection >= m_nSectionCount) {
        m_bError = true;
        return false;
    }
    const std::uint32_t nIndex = nSection > 0 ? nId % 10000 : nId;
    const std::uint8_t* const pSection = m_sections.GetEntry(nSection);
    const std::uint32_t nSectionSize = m_sections.GetEntrySize(nSection);
    if (pSection == nullptr || nIndex >= MessageCount(pSection, nSectionSize)) {
        m_bError = true;
        return false;
    }
    // The image was checked on load: the offset lies inside the section.
    const std::uint32_t nOffset = datafiles::LoadU32Le(pSection + 4 + 4 * static_cast<std::size_t>(nIndex));
    if (nSection > 0) {
        SetCurrentSection(nSection);
        m_nReadPosition = nOffset + m_nSection0Size;
    } else {
        m_nReadPosition = nOffset;
    }
    return true;
}

std::uint8_t CBaseMsgMgr::ReadByte()
{
    const std::uint32_t nPosition = m_nReadPosition;
    if (m_nReadPosition != UINT32_MAX) ++m_nReadPosition;
    if (nPosition < m_nSection0Size) return m_pSection0[nPosition];
    const std::uint32_t nOffset = nPosition - m_nSection0Size;
    if (nOffset < m_nCurrentSize) return m_pCurrentData[nOffset];
    // A message that runs off its section, or a position a bad return left.
    m_bError = true;
    return 0;
}

void CBaseMsgMgr::StepBack(std::uint32_t n)
{
    if (m_nReadPosition >= n) m_nReadPosition -= n;
}

std::uint32_t CBaseMsgMgr::ReadId32()
{
    std::uint32_t nId = ReadByte();
    nId |= static_cast<std::uint32_t>(ReadByte()) << 8;
    nId |= static_cast<std::uint32_t>(ReadByte()) << 16;
    nId |= static_cast<std::uint32_t>(ReadByte()) << 24;
    return nId;
}

std::uint32_t CBaseMsgMgr::ReadDecimal(std::uint8_t first)
{
    std::uint32_t nValue = IsDigit(first) ? static_cast<std::uint32_t>(first - '0') : 0;
    for (int i = 0; i < 10; ++i) {
        const std::uint8_t c = ReadByte();
        if (!IsDigit(c)) {
            StepBack(1);
            break;
        }
        nValue = nValue * 10 + static_cast<std::uint32_t>(c - '0');
    }
    return nValue;
}

std::uint32_t CBaseMsgMgr::ReadSelectCount()
{
    if (ReadByte() == '%') return ReadDecimal(ReadByte());
    StepBack(1);
    return 0;
}

// ---------------------------------------------------------------------------
// Runs

const char* CBaseMsgMgr::FormatMessage(std::uint32_t nId)
{
    m_nStackDepth = 0;
    m_nCallCount = 0;
    m_nJumpCount = 0;
    m_bError = false;
    if (!Seek(nId)) {
        m_output.fill(0);
        m_nOutputLength = 0;
        return m_output.data();
    }
    Run();
    return m_output.data();
}

std::int32_t CBaseMsgMgr::EvaluateMessage(std::uint32_t nId)
{
    m_bError = false;
    if (!Seek(nId)) return m_nResult;
    m_nStackDepth = 0;
    Run();
    return m_nResult;
}

bool CBaseMsgMgr::Push(std::uint32_t nValue)
{
    if (m_nStackDepth >= kCallStackSize) return false;
    m_callStack[m_nStackDepth++] = nValue;
    return true;
}

void CBaseMsgMgr::Run()
{
    m_nOutputLength = 0;
    m_output.fill(0);
    m_nOutputCapacity = kOutputCapacity;
    m_bKatakana = false;
    m_bKeepHalfWidth = false;
    Push(kStackMarker);

    for (int nStep = 0; nStep < kMaxSteps && !m_bError; ++nStep) {
        const std::uint8_t c = ReadByte();
        if (m_bError) break;
        if (c < 0x20) {
            if (HandleControlCode(c)) break;
        } else if (c >= 0xA6 && c <= 0xDF) {
            if (m_bKeepHalfWidth) {
                AppendByte(c);
            } else {
                AppendHalfWidthKana(c);
            }
        } else if (IsLeadByte(c)) {
            // The trail byte is copied as it is, even below 0x20.
            const std::uint8_t trail = ReadByte();
            if (m_bError) break;
            AppendByte(c);
            AppendByte(trail);
        } else {
            AppendByte(c);
        }
    }
    // The area was cleared before the run and the capacity keeps its last
    // byte free, so the text is terminated.
}

void CBaseMsgMgr::AppendByte(std::uint8_t nByte)
{
    if (m_nOutputLength + 1 < m_nOutputCapacity) {
        m_output[m_nOutputLength++] = static_cast<char>(nByte);
    } else {
        m_bError = true;
    }
}

void CBaseMsgMgr::AppendText(const char* pszText, std::size_t nMax)
{
    for (std::size_t i = 0; i < nMax && pszText[i] != 0; ++i) AppendByte(static_cast<std::uint8_t>(pszText[i]));
}

bool CBaseMsgMgr::HandleControlCode(std::uint8_t c)
{
    m_bKatakana = false;
    switch (c) {
    case kCodeCommand: return HandleCommand();
    case kCodeParameter: InsertParameter(); return false;
    case kCodeFlow: return HandleFlowCode();
    case 0x08:
    case 0x09:
    case 0x0A: AppendByte(c); return false;
    case kCodeEscape: HandleEscape(); return false;
    default: return false;
    }
}

bool CBaseMsgMgr::HandleCommand()
{
    switch (ReadByte()) {
    case 'C':
        if (++m_nCallCount > kMaxCalls) return false;
        // A call pushes its return position and section as a pair; a pair
        // that does not fit would make a later return restore a wrong place.
        if (m_nStackDepth + 2 > kCallStackSize) {
            m_bError = true;
            return false;
        }
        Push(m_nReadPosition + 4);
        Push(m_nCurrentSection);
        Seek(ReadId32());
        return false;
    case 'J':
        if (++m_nJumpCount > kMaxCalls) return false;
        Seek(ReadId32());
        return false;
    case 'R': {
        SOperandText text;
        text.MarkNoText();
        m_nResult = EvaluateExpression(text, false);
        return Return();
    }
    case 'S': {
        const std::uint32_t nCount = ReadSelectCount();
        SOperandText text;
        text.MarkNoText();
        std::uint32_t nItem = static_cast<std::uint32_t>(EvaluateExpression(text, false));
        if (nCount != 0 && nItem >= nCount) nItem = nCount - 1;
        SkipItems(nItem, 0);
        return false;
    }
    case 'M': SetParameterFromMessage(); return false;
    case 'F': OnCommandF(); return false;
    default: return false;
    }
}

bool CBaseMsgMgr::Return()
{
    if (m_nStackDepth == 0) {
        SetCurrentSection(0);
        m_nReadPosition = 0;
        return false;
    }
    const std::uint32_t nValue = m_callStack[--m_nStackDepth];
    if (nValue == kStackMarker) return true;
    SetCurrentSection(nValue);
    m_nReadPosition = m_nStackDepth > 0 ? m_callStack[--m_nStackDepth] : 0;
    return false;
}

void CBaseMsgMgr::InsertParameter()
{
    StepBack(1);
    SOperandText text;
    text.MarkNoText();
    const std::uint32_t nValue = static_cast<std::uint32_t>(EvaluateExpression(text, false));
    if (text.HasNoTextMark()) {
        char szNumber[16];
        std::snprintf(szNumber, sizeof szNumber, "%u", nValue);
        AppendText(szNumber, sizeof szNumber);
    } else {
        AppendText(text.m_szText, SOperandText::kSize - 1);
    }
}

// ---------------------------------------------------------------------------
// Flow

CBaseMsgMgr::EFlowToken CBaseMsgMgr::ReadFlowToken(int nLookaheadDepth)
{
    if (ReadByte() != kCodeFlow) {
        StepBack(1);
        return EFlowToken::None;
    }
    if (ReadByte() != kCodeFlow) {
        StepBack(2);
        return EFlowToken::None;
    }
    switch (ReadByte()) {
    case 4:
    case 9: return EFlowToken::If;
    case 5: return EFlowToken::End;
    case 6: return EFlowToken::Open;
    case 7: {
        // CLOSE followed by ELSE reads as ELSE.
        if (m_bInCloseLookahead) return EFlowToken::Close;
        m_bInCloseLookahead = true;
        const EFlowToken next = ReadFlowToken(nLookaheadDepth + 1);
        m_bInCloseLookahead = false;
        if (next == EFlowToken::Else) return EFlowToken::Else;
        if (next != EFlowToken::None) StepBack(3);
        return EFlowToken::Close;
    }
    case 8: {
        // ELSE followed by IF reads as IF (else-if); ELSE followed by OPEN as
        // ELSE. Each ELSE looks ahead, so a run of them nests; a message with
        // that many in a row is malformed.
        if (nLookaheadDepth >= kMaxNesting) {
            m_bError = true;
            return EFlowToken::Else;
        }
        const EFlowToken next = ReadFlowToken(nLookaheadDepth + 1);
        if (next == EFlowToken::If) return EFlowToken::If;
        if (next == EFlowToken::Open || next == EFlowToken::None) return EFlowToken::Else;
        StepBack(3);
        return EFlowToken::Else;
    }
    default: StepBack(3); return EFlowToken::None;
    }
}

bool CBaseMsgMgr::HandleFlowCode()
{
    StepBack(1);
    switch (ReadFlowToken(0)) {
    case EFlowToken::End: return Return();
    case EFlowToken::If: BeginIf(); return false;
    case EFlowToken::Open:
    case EFlowToken::Close:
    case EFlowToken::Else: return false;
    case EFlowToken::None: m_bError = true; return false;
    }
    return false;
}

void CBaseMsgMgr::BeginIf()
{
    // An IF whose condition holds and that is followed at once by another IF
    // tests that one too, and so on.
    for (int i = 0; i < kMaxSteps && !m_bError; ++i) {
        if (!EvaluateCondition()) {
            SkipItem(0);
            return;
        }
        const EFlowToken next = ReadFlowToken(0);
        if (next == EFlowToken::If) continue;
        if (next != EFlowToken::None) StepBack(3);
        return;
    }
}

void CBaseMsgMgr::SkipItem(int nDepth)
{
    if (nDepth >= kMaxNesting) {
        m_bError = true;
        return;
    }
    for (int i = 0; i < kMaxSteps && !m_bError; ++i) {
        const EFlowToken token = ReadFlowToken(0);
        if (token == EFlowToken::End) return;
        if (token == EFlowToken::If) {
            SkipItem(nDepth + 1);
            continue;
        }
        // After any other token, the byte that follows it.
        if (ReadByte() != kCodeCommand) continue;
        const std::uint8_t letter = ReadByte();
        if (letter == 'C' || letter == 'J') {
            ReadId32();
        } else if (letter == 'S') {
            // A select inside the item: its own items end with END too.
            if (ReadByte() == '%') {
                const std::uint32_t nCount = ReadDecimal(ReadByte());
                if (nCount >= 2) SkipItems(nCount - 1, nDepth + 1);
            } else {
                StepBack(1);
            }
        }
    }
}

void CBaseMsgMgr::SkipItems(std::uint32_t nCount, int nDepth)
{
    // A count from the data may be huge (a negative value read unsigned);
    // each skip ends at the end of the data at the latest.
    if (nCount > static_cast<std::uint32_t>(kMaxSteps)) nCount = kMaxSteps;
    for (std::uint32_t i = 0; i < nCount && !m_bError; ++i) SkipItem(nDepth);
}

// ---------------------------------------------------------------------------
// Expressions

std::int32_t CBaseMsgMgr::EvaluateOperand(SOperandText& /*text*/, bool /*bDryRun*/)
{
    return 0;
}

std::int32_t CBaseMsgMgr::EvaluateExpression(SOperandText& text, bool bDryRun)
{
    std::uint32_t nValue = static_cast<std::uint32_t>(EvaluateOperand(text, bDryRun));
    for (int i = 0; i < kMaxSteps && !m_bError; ++i) {
        if (ReadByte() != kCodeOperator) {
            StepBack(1);
            break;
        }
        const std::uint8_t op = ReadByte();
        const std::uint32_t nOperand = static_cast<std::uint32_t>(EvaluateOperand(text, bDryRun));
        switch (op) {
        case '+': nValue += nOperand; break;
        case '-': nValue -= nOperand; break;
        case '*': nValue *= nOperand; break;
        case '/':
            if (nOperand != 0) nValue /= nOperand;
            break;
        case '%':
            if (nOperand != 0) nValue %= nOperand;
            break;
        default: break;
        }
    }
    return static_cast<std::int32_t>(nValue);
}

bool CBaseMsgMgr::EvaluateComparison(bool bDryRun)
{
    SOperandText text;
    text.MarkNoText();
    const std::int32_t a = EvaluateExpression(text, bDryRun);
    if (ReadByte() != kCodeComparison) {
        StepBack(1);
        return a != 0;
    }
    const std::uint8_t op = ReadByte();
    const std::int32_t b = EvaluateExpression(text, bDryRun);
    switch (op) {
    case '!': return a != b;
    case '<': return a < b;
    case '=': return a == b;
    case '>': return a > b;
    case '{': return a <= b;
    case '}': return a >= b;
    default: return false;
    }
}

bool CBaseMsgMgr::EvaluateCondition()
{
    bool bResult = EvaluateComparison(false);
    for (int i = 0; i < kMaxSteps && !m_bError; ++i) {
        if (ReadByte() != kCodeConnective) {
            StepBack(1);
            break;
        }
        const std::uint8_t connective = ReadByte();
        if (connective == '&') {
            if (bResult) {
                bResult = EvaluateComparison(false);
            } else {
                SkipComparison();
            }
        } else if (connective == '|') {
            if (bResult) {
                SkipComparison();
            } else {
                bResult = EvaluateComparison(false);
            }
        }
    }
    return bResult;
}

// ---------------------------------------------------------------------------
// Escapes and kana

void CBaseMsgMgr::HandleEscape()
{
    const std::uint8_t letter = ReadByte();
    switch (letter) {
    case 'H':
        m_bKatakana = false;
        m_bKeepHalfWidth = false;
        break;
    case 'K': m_bKatakana = true; break;
    case 'k':
        m_bKatakana = true;
        m_bKeepHalfWidth = true;
        break;
    default: {
        SOperandText out;
        out.Clear();
        TranslateEscape(letter, out);
        AppendText(out.m_szText, SOperandText::kSize - 1);
        break;
    }
    }
}

void CBaseMsgMgr::TranslateEscape(std::uint8_t /*letter*/, SOperandText& /*out*/) {}

void CBaseMsgMgr::AppendHalfWidthKana(std::uint8_t c)
{
    const std::uint8_t m = ReadByte();
    if (m != 0xDE && m != 0xDF) StepBack(1);
    const std::uint16_t nCode = HalfWidthKanaToFullWidth(c, m, m_bKatakana);
    AppendByte(static_cast<std::uint8_t>(nCode >> 8));
    AppendByte(static_cast<std::uint8_t>(nCode & 0xFF));
}

// ---------------------------------------------------------------------------
// The game's manager

void CMessageManager::SetParamSource(IMessageParamSource* pSource)
{
    m_pParamSource = pSource != nullptr ? pSource : &m_params;
}

void CMessageManager::TranslateEscape(std::uint8_t letter, SOperandText& out)
{
    switch (letter) {
    case 'C': {
        const std::uint8_t sequence[3] = {kCodeEscape, 'C', ReadByte()};
        LookupEscapeCode(sequence, out);
        break;
    }
    case 'E': ReadByte(); break;
    case 'P':
    case 'W': {
        // Passed on to the text renderer as they stand.
        const char sequence[3] = {static_cast<char>(kCodeEscape), static_cast<char>(letter),
                                  static_cast<char>(ReadByte())};
        out.Set(std::string_view(sequence, 3));
        break;
    }
    case 'V': out.Set("\x1BV"); break;
    default: break;
    }
}

void CMessageManager::SetParameterFromMessage()
{
    m_pParamSource->SetParameterFromMessage(*this);
}

std::int32_t CMessageManager::EvaluateOperand(SOperandText& text, bool bDryRun)
{
    const std::uint8_t c = ReadByte();
    if (c == kCodeParameter) return m_pParamSource->EvaluateParameter(*this, text, bDryRun);
    if (c == '%' || IsDigit(c)) return static_cast<std::int32_t>(ReadDecimal(c));
    return 0;
}

// ---------------------------------------------------------------------------
// Loading the file and the global manager

bool LoadGameMessages(CBaseMsgMgr& manager)
{
    manager.Unload();
    const void* pFile = nullptr;
    std::uint32_t nSize = 0;
    if (!LoadDataFileByName(GetDataFileLoader(), "0001" "_JP" "/" "msggame.bin", &pFile, &nSize)) return false;
    return manager.LoadFromImage(pFile, nSize);
}

CMessageManager& GetMessageManager()
{
    static CMessageManager s_manager;
    return s_manager;
}

bool LoadGlobalGameMessages()
{
    return LoadGameMessages(GetMessageManager());
}

void UnloadGameMessages()
{
    GetMessageManager().Unload();
}

const char* FormatGameMessage(std::uint32_t nId)
{
    return GetMessageManager().FormatMessage(nId);
}

std::string FormatGameMessageText(int nId)
{
    const char* const pszText = FormatGameMessage(static_cast<std::uint32_t>(nId));
    return pszText ? pszText : "";
}
