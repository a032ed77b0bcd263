#pragma once
// game/services: what the game code stands on besides the engine.
//
//   baselib/GlobalHeap.h      the 128 MiB global heap, its out-of-memory
//                             handler and the game memory manager accessor
//   baselib/GameAllocation.h  GameNew / GameDelete on the global heap
//   baselib/GameFile.h        baselib::CFile over the file service, file
//                             times, delete and rename
//   baselib/DateTime.h        calendar records and their conversions
//   baselib/CriticalSection.h critical sections made on the global heap
//   baselib/BaseLibLog.h      the base library log
//   baselib/PathString.h      in-place path string helpers (CP932-aware)
//   baselib/TextConversion.h  wide text to multi-byte text
//   baselib/SystemError.h     texts of error numbers
//   baselib/RegistryKey.h     registry key holder with 32-bit values
//   baselib/WindowRect.h      window rectangles
//   random/Random.h           the game's random numbers, integer square root
//   random/TempStringPool.h   the 20 rotating temporary text buffers
//   data/DataFiles.h          data files by index or name, read into the
//                             shared scratch buffer
//   data/TableRecord.h        package views of data files
//   data/XLSBinary.h          "XL" binary data tables
//   messages/MessageManager.h message programs of "msggame.bin"
//   messages/DataMessages.h   data texts of "msgdata.bin"
//   text/TextUtil.h           text width and extent, number texts, names
//                             with suffixes, katakana reading order
//   environment/GameSettings.h   the player's settings and game options by
//                                number (GetEnvironmentValue)
//   environment/Environment.h    the environment: current and stored settings,
//                                the registry configuration, the options file,
//                                the environment block of saves
//   environment/UserFolder.h     the user folder, the options file's path, the
//                                save writer's temporary files
//   environment/ShellHooks.h     what the services ask of the application:
//                                its window and the tutorial state (hooks)
//   environment/GameSystemData.h the achievement book and progress flags, and
//                                the checks that unlock achievements
//   archive/ArchiveStream.h   the byte stream of every archive, the options
//                             file and the save-slot scan
//   scene/GameSceneObjects.h  the 3D scene's objects, loaded on the loading
//                             thread through per-frame polls
//   scene/SceneRenderSettings.h  the scene's render switches and values
//   scene/WaitState.h         the game flow's wait states (stand-in)
//   scene/WaitStates.h        pushing a wait state for the game flow
//   scene/AppRenderer.h       the application renderer and its frame profiler
//   scene/DisplayListNames.h  display-list command name tables
//   scene/MapSoundObjects.h   the strategy map's sound objects, music tracks,
//                             effect list order
//   startup/StartupGlobals.h  the program's globals, built in a fixed order
//   archive/ArchiveFile.h     the file an archive image is read from or
//                             written to
//   input/KeyConfig.h         the key configuration and key command tests
//   input/FrameInputState.h   the frame's keyboard and pad state, repeat pulses
//   input/InputState.h        the pointer's buttons, position and drags
//   input/SkipCancel.h        the skip and cancel answers of every screen
//   states/GameStates.h       game states, their stack and request queue
//   states/StateThreads.h     the four state worker threads, blocking a state
//   states/StateAnimation.h   the dialog animator hook of the game states
//   input/ViewUtilities.h     viewport and look-rotation matrices, headings
