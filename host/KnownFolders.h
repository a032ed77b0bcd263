#pragma once
// The user's folders the game asks the shell for, found the XDG way: the
// documents folder (saves and the options file live below it), the
// configuration folder (the registry file), and the folder of the running
// program (the game sets it as its current folder and finds its data there).
// Nothing here creates a folder. Every function returns an empty path when
// the folder cannot be found (no HOME, no /proc); none throws.

#include <filesystem>

namespace host {

// $XDG_DOCUMENTS_DIR when set to an absolute path; else the
// XDG_DOCUMENTS_DIR line of ConfigFolder()/user-dirs.dirs; else
// $HOME/Documents.
std::filesystem::path DocumentsFolder();

// $XDG_CONFIG_HOME when set to an absolute path, else $HOME/.config.
std::filesystem::path ConfigFolder();

// The running program's file, from /proc/self/exe, and its folder.
std::filesystem::path ProgramPath();
std::filesystem::path ProgramFolder();

} // namespace host
