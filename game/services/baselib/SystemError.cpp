#include "game/services/baselib/SystemError.h"

#include <algorithm>
#include <iterator>
#include <string_view>

namespace {

struct SErrorText {
    std::uint32_t m_nCode;
    std::string_view m_text;
};

// The error numbers the game's file, registry and thread code meet (the
// original platform's numbers, as host/Registry.h and the file layer give
// them), worded the way strerror words its own. Sorted by number.
constexpr SErrorText kErrorTexts[] = {
    {0, "Success"},
    {1, "Function not supported"},
    {2, "No such file"},
    {3, "No such path"},
    {4, "Too many open files"},
    {5, "Access denied"},
    {6, "Invalid handle"},
    {8, "Out of memory"},
    {13, "Invalid data"},
    {14, "Out of memory"},
    {15, "No such drive"},
    {16, "Folder cannot be removed"},
    {18, "No more files"},
    {19, "Medium is write-protected"},
    {21, "Device not ready"},
    {23, "Data error"},
    {32, "File in use by another process"},
    {33, "File region locked by another process"},
    {38, "End of file"},
    {39, "Disk full"},
    {50, "Request not supported"},
    {53, "Network path not found"},
    {80, "File exists"},
    {82, "Cannot create file or folder"},
    {87, "Invalid parameter"},
    {112, "No space left on disk"},
    {122, "Buffer too small"},
    {123, "Invalid file name"},
    {145, "Folder not empty"},
    {183, "Already exists"},
    {206, "File name too long"},
    {234, "More data available"},
    {259, "No more data"},
    {267, "Not a folder"},
    {995, "Operation aborted"},
    {996, "Operation not finished"},
    {997, "Operation in progress"},
    {1009, "Registry file damaged"},
    {1010, "Invalid registry key"},
    {1011, "Registry key cannot be opened"},
    {1012, "Registry key cannot be read"},
    {1013, "Registry key cannot be written"},
};

static_assert(std::is_sorted(std::begin(kErrorTexts), std::end(kErrorTexts),
                             [](const SErrorText& a, const SErrorText& b) { return a.m_nCode < b.m_nCode; }));

} // namespace

bool FormatSystemError(std::uint32_t nCode, std::string& out)
{
    const auto* const pEnd = std::end(kErrorTexts);
    const auto* const pFound =
        std::lower_bound(std::begin(kErrorTexts), pEnd, nCode,
                         [](const SErrorText& entry, std::uint32_t n) { return entry.m_nCode < n; });
    if (pFound == pEnd || pFound->m_nCode != nCode) {
        out.clear();
        return false;
    }
    out.assign(pFound->m_text);
    return true;
}
