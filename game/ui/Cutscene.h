#pragma once
// The cut-scene movies: a movie is played by the "CCutsceneState" game
// state, which the UI asks the game-state manager for with the movie and
// a value in its parameter record (words 0 and 1).

#include <cstdint>

// Plays movie n: nothing while the main game state is in mode one (leaving
// for the title screen), when the movie is unavailable, or while the event
// catalogue's suppression flag is set (an event action runs a rule
// operation that must stay silent); otherwise the cut-scene state is
// requested. True when it was.
bool PlayCutscene(std::int32_t nMovie, std::int32_t nValue);

// pending: the movie table of the video playback, which knows the movie
// files there are. Until it is built a movie is available when its number
// is not negative and the player's movie setting ("MOVIE_PLAY") is on.
bool IsCutsceneAvailable(std::int32_t nMovie);
