#pragma once
// The strategy map camera's seven zoom levels (0 nearest, 6 the whole map):
// the camera's distance from the point it looks at and its pitch above the
// ground at each level. Levels outside 0..6 are clamped to the nearest one.

float GetCameraDistanceForZoomLevel(int nLevel);
// In radians: 11, 20, 40 and 60 degrees for levels 0 to 3, straight down
// from level 4 on.
float GetCameraPitchForZoomLevel(int nLevel);
