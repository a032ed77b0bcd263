#pragma once
// pending: the information dialogs, in the form the world data needs until
// they are built: the area information summary's table of held-hex counts,
// the refresh of the information summary panels, and the layout stack that
// the return to the strategy map closes.

#include <array>
#include <cstdint>

// The area information summary's held-hex count of each of the 501 areas.
using AreaHoldingArray = std::array<std::uint16_t, 501>;
AreaHoldingArray& AreaHoldingTable();

// Refreshes the information summary panels after the world's area values
// were recomputed. The stand-in counts the calls.
void RefreshInfoSummaries();
int GetInfoSummaryRefreshCount();

// Closes the stacked layouts from the top down to the first. The stand-in
// has no layouts and counts the calls.
void CloseLayoutStack();
int GetCloseLayoutStackCount();
