#pragma once
// pending: the event camera of the announcements on the map. The real one
// saves the strategy map view's camera, moves it to the hex and runs the
// timed wait; the restore puts the saved camera back. Stand-in: the timed
// wait only (headless has no camera).

// The camera's state before the event, kept by the caller.
struct SEventCamera {
    int m_nWait = 0;
    bool m_bSaved = false;
};

void FocusCameraForEvent(int nHexId, int nWait, SEventCamera& saved);
void RestoreEventCamera(const SEventCamera& saved);
