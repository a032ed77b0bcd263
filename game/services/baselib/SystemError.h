#pragma once
// The text of an operating-system error number, for the game's log lines.

#include <cstdint>
#include <string>

// Replaces out with a short message for an error number of the original
// platform (no line end). For a number without a message, out is emptied and
// the result is false.
bool FormatSystemError(std::uint32_t nCode, std::string& out);
