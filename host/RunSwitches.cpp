#include "host/RunSwitches.h"

#include <cstdlib>
#include <cstring>

namespace host {

bool IsFramePacingOff()
{
    static const bool s_bOff = [] {
        const char* const pszValue = std::getenv("GORV_NO_FRAME_PACING");
        return pszValue && *pszValue && std::strcmp(pszValue, "0") != 0;
    }();
    return s_bOff;
}

int GetDemoTurnCount(int nDefault)
{
    const char* const pszValue = std::getenv("GORV_DEMO_TURNS");
    if (!pszValue || !*pszValue) return nDefault;
    char* pEnd = nullptr;
    const long nValue = std::strtol(pszValue, &pEnd, 10);
    if (*pEnd != '\0' || nValue < 1 || nValue > 10000) return nDefault;
    return static_cast<int>(nValue);
}

} // namespace host
