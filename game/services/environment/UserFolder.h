#pragma once
// The game's user folder, <documents>/Ardenwork/GORV_DEMO, and what lives in
// its "savedata" folder: the options file "configS.grv", the saves and the
// temporary files a save is written to before it replaces its slot file.
// Game paths use forward slashes.

#include <cstdint>
#include <string>
#include <string_view>

inline constexpr std::string_view kUserFolderCompany = "Ardenwork";
inline constexpr std::string_view kUserFolderProduct = "GORV_DEMO";
inline constexpr std::string_view kSaveDataFolder = "savedata";
inline constexpr std::string_view kOptionsFileName = "configS.grv";

// The caption of the game's message boxes: the product title with the
// edition words, as in the main window's title.
inline constexpr std::string_view kProgramTitleText = "GORVANE (trial edition)";

// How many names MakeTemporaryFilePath tries before it gives up.
inline constexpr std::int32_t kTemporaryFileAttempts = 100;

namespace PathString {

// Appends the user's documents folder. When it cannot be found, shows a
// warning box ("ERROR_FILE_NOT_FOUND\n", caption kProgramTitleText) and
// appends nothing; the caller goes on with the string as it was.
void AppendDocumentsFolder(std::string& path);

} // namespace PathString

// Empties the string and builds the user folder in it, creating each of its
// three levels (documents folder, "Ardenwork", "GORV_DEMO") when missing. No
// trailing slash. Without a documents folder the path is the relative
// "Ardenwork/GORV_DEMO", below the current folder.
void GetUserFolder(std::string& path);

// A temporary text buffer with <user folder>/savedata/configS.grv; the
// folders up to the user folder are created. Empty when the path does not
// fit the buffer.
const char* GetOptionsFilePath();

// Makes the "savedata" folder and in it a new, empty file "temppk%02d.tmp"
// whose number is drawn from 0..32767 and counted up past names that are
// taken; returns a temporary text buffer with its path. The file is created
// exclusively, so two writers never get the same name; the caller writes
// it, renames it or deletes it. Null when the folder cannot be made, a file
// cannot be created there, or kTemporaryFileAttempts names are all taken (the
// save writer reports that as its "failed to create file" result).
const char* MakeTemporaryFilePath();
// The same, starting at a given number instead of a drawn one.
const char* MakeTemporaryFilePathFrom(std::int32_t nFirst);

// True when the framework context exists and holds its file service.
bool IsFileServiceReady();
