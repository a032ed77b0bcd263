#pragma once
// The device's display-list command cursor: the cursor of its open segment
// (DisplayListSegments.h), where the parameter upload writes its commands.
// A cursor attached here takes its place, so that code which records at the
// device's cursor can be driven and checked word by word without a render
// thread.
//
// pending: the parameter upload writes through the cursor without
// reserving first; once the recording side reserves every command, an
// upload that reaches the cursor's end flushes the segment instead of
// marking the cursor overflowed.

namespace vexa {

class CGraphicsDevice;
struct ParameterCommandCursor;

// The attached cursor, else the device's open-segment cursor; null without
// a device or before the device's segments exist.
ParameterCommandCursor* GetDeviceCommandCursor(CGraphicsDevice* pDevice);
// Attaches a cursor to the device (null detaches); the caller keeps it
// alive while attached. Main thread only.
void AttachDeviceCommandCursor(CGraphicsDevice* pDevice, ParameterCommandCursor* pCursor);

} // namespace vexa
