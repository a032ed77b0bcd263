#pragma once
// game/ui: the common UI control framework, as far as it is built.
//
//   TextureTable.h  the texture ids of UI kinds (stand-in)
//   Cutscene.h      the cut-scene movies
//   PendingMovieState.h  the common movie state (stand-in)
