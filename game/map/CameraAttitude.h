#pragma once
// Where a map camera controller stands and looks: seven 4-float vectors,
// nine 64-bit values and a mode, after the controller's interface pointer
// and a 64-bit value of its own. The movie states save the map camera's
// attitude before a flight and fly back to it (CopyFrom); the controller's
// own value and interface stay with the record they belong to.
//
// pending: which vector and which value mean what is the camera
// controllers' business; until they are built the record is only kept and
// copied.

#include "engine/platform/math/EngineMath.h"

#include <array>
#include <cstdint>

class CCameraAttitude {
public:
    static constexpr int kVectorCount = 7;
    static constexpr int kValueCount = 9;
    static constexpr std::int32_t kResetMode = 2;

    CCameraAttitude() { Reset(); }

    // Zero vectors and values, mode 2.
    void Reset();
    // The vectors, values and mode of the source, in member order; the
    // interface pointer and the leading value are kept. The destination.
    CCameraAttitude& CopyFrom(const CCameraAttitude& source);

    void* m_pInterface = nullptr;
    std::int64_t m_nOwnValue = 0;
    std::array<vexa::SVector4, kVectorCount> m_vectors{};
    std::array<std::int64_t, kValueCount> m_values{};
    std::int32_t m_nMode = kResetMode;
};
