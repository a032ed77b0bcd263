#pragma once
// Text descriptions of function curves, as the "ByteCode" parameter of an
// FCurve object holds them: zero-terminated strings, numbers as text.

#include <cstdio>
#include <string>
#include <vector>

namespace testsupport {

class CCurveText {
public:
    CCurveText& Header(int nKeys, double dDefault, double dMinimum, double dMaximum)
    {
        return Strings({"FCurve", std::to_string(nKeys), "-", "0", Number(dDefault), Number(dMinimum),
                        Number(dMaximum), "0", "-", "\n"});
    }
    // Kind 0: one value, explicit tangents, a mode (0 keeps the current one).
    CCurveText& Key(double dTime, double dValue, int nMode, double dOutTime = 0, double dOutValue = 0,
                    double dInTime = 0, double dInValue = 0)
    {
        return Strings({"0", Number(dTime), Number(dValue), Number(dOutTime), Number(dOutValue),
                        Number(dInTime), Number(dInValue), "-", std::to_string(nMode), "\n"});
    }
    // Kind 1: one value, default tangents, the current mode.
    CCurveText& PlainKey(double dTime, double dValue)
    {
        return Strings({"1", Number(dTime), Number(dValue), "-", ""});
    }
    // Kind 2: a jump from the incoming to the outgoing value.
    CCurveText& JumpKey(double dTime, double dOut, double dIn, int nMode)
    {
        return Strings({"2", Number(dTime), Number(dOut), Number(dIn), "0", "0", "0", "0", "-",
                        std::to_string(nMode), ""});
    }
    // Kind 3: a jump with default tangents and the current mode.
    CCurveText& PlainJumpKey(double dTime, double dOut, double dIn)
    {
        return Strings({"3", Number(dTime), Number(dOut), Number(dIn), "-", ""});
    }
    CCurveText& Strings(const std::vector<std::string>& strings)
    {
        for (const std::string& text : strings) {
            m_bytes += text;
            m_bytes += '\0';
        }
        return *this;
    }
    const std::string& Bytes() const { return m_bytes; }

private:
    static std::string Number(double dValue)
    {
        char text[64];
        std::snprintf(text, sizeof text, "%.17g", dValue);
        return text;
    }
    std::string m_bytes;
};

} // namespace testsupport
