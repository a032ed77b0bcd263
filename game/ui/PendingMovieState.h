#pragma once
// pending: the common movie state "CCmnMovieState", requested with the
// index of the movie to play (its file is the movie name of that index).
// The real state plays the movie full-screen and ends when it is over or
// skipped. Until the movie player exists the state keeps the index and
// ends at its first turn (CPendingScreenState).

#include "game/services/states/PendingScreenState.h"

#include <cstdint>

class CCmnMovieState final : public CPendingScreenState {
public:
    explicit CCmnMovieState(std::int32_t nMovieIndex) : m_nMovieIndex(nMovieIndex) {}

    std::int32_t GetMovieIndex() const { return m_nMovieIndex; }

private:
    std::int32_t m_nMovieIndex = 0;
};
