#pragma once
// The tutorial's events: its paragraphs play events 100 to 177 of the
// tutorial's event script.

#include <cstdint>

// Unless the main game state is in mode one (leaving for the title
// screen): marks the event played (its occurred flag and today's date)
// and requests its playback ("CEventPlaybackState") without a result
// screen. True when the playback was requested.
bool PlayTutorialEvent(std::int32_t nEventId);
