#pragma once
// Shared parts of the message tests: a parameter source with number and
// string slots that counts its live evaluations, and a manager loaded from
// messages laid out by the message file writer.

#include "game/services/messages/MessageManager.h"
#include "tools/datawriters/MessageWriters.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <cstdio>
#include <string>
#include <utility>
#include <vector>

namespace messagetests {

using datawriters::Bytes;
using datawriters::CMessageAssembler;
using datawriters::CMessageFileWriter;

// Codes "2".."9", ":", ";" name number slots 0..9, "<".."E" string slots;
// "n".."w" are number slots read without touching the operand text, so an
// insertion prints the expression's value. Attribute "2" shows the value (or
// the string); "3" shows nothing; a bare reference (next byte below 0x20)
// shows the value. Command M stores into number slots.
class CTestParams : public IMessageParamSource {
public:
    std::int32_t EvaluateParameter(CBaseMsgMgr& manager, SOperandText& text, bool bDryRun) override
    {
        const std::uint8_t code = manager.ReadByte();
        if (code >= 'n' && code <= 'w') {
            if (!bDryRun) ++m_nLiveReads;
            return m_numbers[code - 'n'];
        }
        const bool bNumber = code >= '2' && code <= ';';
        const bool bString = code >= '<' && code <= 'E';
        if (!bNumber && !bString) return 0;
        const std::size_t nSlot = bNumber ? code - '2' : code - '<';
        const std::uint8_t attribute = manager.ReadByte();
        text.Clear();
        const std::string shown = bNumber ? std::to_string(m_numbers[nSlot]) : m_strings[nSlot];
        const std::int32_t nValue = bNumber ? m_numbers[nSlot] : static_cast<std::int32_t>(shown.size());
        if (attribute < 0x20) {
            manager.StepBack(1);
            text.Set(shown);
            return nValue;
        }
        if (bDryRun) return 0;
        ++m_nLiveReads;
        if (attribute == '2') text.Set(shown);
        return nValue;
    }

    void SetParameterFromMessage(CBaseMsgMgr& manager) override
    {
        if (manager.ReadByte() != 0x02) return;
        const std::uint8_t code = manager.ReadByte();
        SOperandText text;
        text.MarkNoText();
        const std::int32_t nValue = manager.EvaluateExpression(text, false);
        if (code >= '2' && code <= ';') m_numbers[code - '2'] = nValue;
    }

    std::array<std::int32_t, 10> m_numbers{};
    std::array<std::string, 10> m_strings{};
    int m_nLiveReads = 0;
};

inline bool LoadMessages(CBaseMsgMgr& manager, const CMessageFileWriter& writer)
{
    const Bytes image = writer.Build();
    return manager.LoadFromImage(image.data(), image.size());
}

} // namespace messagetests
