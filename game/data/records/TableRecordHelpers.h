#pragma once
// Small helpers of the table records' accessors: clamped stores into the
// stored widths and bounds-checked reads of the fixed arrays.

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>

namespace table_records {

inline std::uint8_t ClampByte(int nValue)
{
    return static_cast<std::uint8_t>(std::clamp(nValue, 0, 255));
}

inline std::uint16_t ClampWord(int nValue)
{
    return static_cast<std::uint16_t>(std::clamp(nValue, 0, 65535));
}

// Element n of a fixed array, or 0 when n is outside it.
template <class T, std::size_t N> int At(const std::array<T, N>& values, int n)
{
    return n >= 0 && static_cast<std::size_t>(n) < N ? static_cast<int>(values[static_cast<std::size_t>(n)]) : 0;
}

// Pointer to element n, or null when n is outside the array.
template <class T, std::size_t N> T* Slot(std::array<T, N>& values, int n)
{
    return n >= 0 && static_cast<std::size_t>(n) < N ? &values[static_cast<std::size_t>(n)] : nullptr;
}

// Puts every field of a record back to its constructed value; the AI's
// spare evaluation word is not a field of the record and stays.
template <class TRecord> void ResetFields(TRecord& record)
{
    const std::int32_t nEval = record.GetEvalValue();
    record = TRecord();
    record.SetEvalValue(nEval);
}

} // namespace table_records
