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
// were recomputed. The stand-in tells the observer.
void RefreshInfoSummaries();

// Closes the stacked layouts from the top down to the first. The stand-in
// has no layouts and tells the observer.
void CloseLayoutStack();

// What the stand-ins above were asked to do, for a caller that checks it:
// the game installs none; a test installs a recorder of its own and puts
// the previous observer back when it is done.
class IInfoDialogObserver {
public:
    virtual void OnInfoSummariesRefreshed() = 0;
    virtual void OnLayoutStackClosed() = 0;

protected:
    ~IInfoDialogObserver() = default;
};
// Installs the observer (null: none); yields the one it replaces.
IInfoDialogObserver* SetInfoDialogObserver(IInfoDialogObserver* pObserver);
