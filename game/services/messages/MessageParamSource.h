#pragma once
// What the message interpreter asks of the message parameters: the value and
// text of a parameter reference (the byte 0x02, a code byte and usually an
// attribute byte) and the storing of command M. The parameter block and its
// kinds (numbers, strings, persons, forces, ...) live behind this interface.

#include <cstddef>
#include <cstdint>
#include <string_view>

class CBaseMsgMgr;

// The 64-byte text buffer of one operand. It starts with the mark "no text"
// (bytes 0 and 1): a parameter insertion then prints the operand's value; an
// operand that produces text, even the empty text, clears the mark.
struct SOperandText {
    static constexpr std::size_t kSize = 64;

    char m_szText[kSize] = {};

    void MarkNoText()
    {
        m_szText[0] = 0;
        m_szText[1] = 1;
    }
    void Clear()
    {
        m_szText[0] = 0;
        m_szText[1] = 0;
    }
    bool HasNoTextMark() const { return m_szText[0] == 0 && m_szText[1] == 1; }
    // Stores a text, cut to 63 bytes, terminated.
    void Set(std::string_view text);
    std::string_view Get() const;
};

class IMessageParamSource {
public:
    // Called by the operand reader once it has read the byte 0x02. Reads the
    // rest of the reference (code byte, then an attribute or arguments)
    // through the manager's ReadByte / StepBack / EvaluateExpression and
    // gives its value; a reference that shows text writes it into `text`.
    // In dry-run mode it consumes its bytes, gives 0 and has no effect.
    virtual std::int32_t EvaluateParameter(CBaseMsgMgr& manager, SOperandText& text, bool bDryRun) = 0;
    // Command M, called once its letter is read: reads the parameter
    // reference and the expression behind it and stores the value.
    virtual void SetParameterFromMessage(CBaseMsgMgr& manager) = 0;

protected:
    ~IMessageParamSource() = default;
};
