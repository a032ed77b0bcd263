#pragma once
// The base library log: diagnostic lines of the game's start-up, file and
// environment code.

#include <string_view>

namespace baselib {

// pending: base library log (line list, 500-line flush threshold, attached
// output). Until it is built, lines go straight to the debug output.
class CBaseLibLog {
public:
    void AddLine(std::string_view text);
};

CBaseLibLog& GetBaseLibLog();

} // namespace baselib
