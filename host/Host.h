#pragma once
// host: the project's own small layer over the operating system, in place of
// the Windows services the game was written against. Only this folder calls
// POSIX and SDL2 (and, later, FFmpeg) directly; engine and game code reach
// the system through these headers.
//
//   Clock.h         monotonic time counter at 1e9 Hz
//   DebugOutput.h   debug-output sink (stderr, capturable in tests)
//   Thread.h        named threads created suspended behind a start gate
//   Sync.h          events, recursive critical sections, reader/writer
//                   locks, semaphores, yielding
//   Error.h         the original platform's error numbers, errno mapping
//   File.h          files with emulated share modes, positional I/O, times
//   Directory.h     directory search with Windows wildcard rules
//   Drives.h        drive table mapping Windows-style paths to POSIX
//   Registry.h      typed key/value store in place of the registry
//   KnownFolders.h  documents, configuration and program folders
//   MessageBox.h    message boxes (stderr until a window exists)
//   CrashHandler.h  crash reports written from a signal handler
//   FileFaults.h    fault injection into file operations, for tests
//   TextConversion.h  UTF-8 / CP932 texts to and from UTF-16
//   Debugger.h      whether a debugger is attached
//   Steam.h         a Steam client that does nothing
//   InputDevices.h  game pads, keyboards and mice (SDL2), key code tables
//   Displays.h      adapters, outputs, display modes and monitors (SDL2)
//   MainWindow.h    the game's top-level window: rectangles, styles, placement
//   WindowMessages.h  SDL events as the window's messages
