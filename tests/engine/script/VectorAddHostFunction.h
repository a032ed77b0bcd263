#pragma once
// The tests' vector host function: destination = x + y per element, in the
// shape of the framework's vector functions (the leading operand the
// destination), with the stride distance and operand shape of the caller's
// choosing.

#include "engine/script/HostCallFrame.h"
#include "engine/script/ScriptThread.h"

#include <cstdint>
#include <string_view>

namespace scripttest {

inline std::uint16_t AddVectorOperands(pelk::script::ScriptHostCall& call, std::int32_t nStrideDistance,
                                       std::string_view shape = pelk::script::shape::vVV,
                                       std::uint16_t nReturned = 0)
{
    using namespace pelk::script;
    OperandCursor cursor;
    ScriptUserContext* const pContext = BeginOperandCall(call, cursor, nStrideDistance);
    std::uint8_t* p[3] = {};
    if (!pContext || !ReadOperands(*pContext, shape, p))
        return kHostCallFailed;
    for (std::int32_t i = 0; i < cursor.elementCount; ++i) {
        float* const d = reinterpret_cast<float*>(p[0] + 16 * i * OperandStride(cursor, 1));
        const float* const x = reinterpret_cast<const float*>(p[1] + 16 * i * OperandStride(cursor, 2));
        const float* const y = reinterpret_cast<const float*>(p[2] + 16 * i * OperandStride(cursor, 3));
        for (int l = 0; l < 4; ++l)
            d[l] = x[l] + y[l];
    }
    return nReturned;
}

} // namespace scripttest
