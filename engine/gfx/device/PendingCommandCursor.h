#pragma once
// pending: display-list command cursor. The real display-list device owns
// the cursor of its open segment, and its recording calls write there and
// flush a full segment to the render thread. Until the command stream and
// its segments exist, a device's cursor is whatever word cursor its owner
// attached here (none by default), so that code which records at the
// device's cursor can already be driven and checked word by word.

namespace vexa {

class CGraphicsDevice;
struct ParameterCommandCursor;

// The cursor attached to the device, or null (no device, none attached).
ParameterCommandCursor* GetDeviceCommandCursor(CGraphicsDevice* pDevice);
// Attaches a cursor to the device (null detaches); the caller keeps it
// alive while attached. Main thread only.
void AttachDeviceCommandCursor(CGraphicsDevice* pDevice, ParameterCommandCursor* pCursor);

} // namespace vexa
