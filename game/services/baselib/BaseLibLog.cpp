#include "game/services/baselib/BaseLibLog.h"

#include "host/DebugOutput.h"

namespace baselib {

// pending: base library log; see the header.
void CBaseLibLog::AddLine(std::string_view text)
{
    host::DebugOutput(text);
}

CBaseLibLog& GetBaseLibLog()
{
    static CBaseLibLog log;
    return log;
}

} // namespace baselib
