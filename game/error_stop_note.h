// The line the program writes on standard error after the error stop, once
// the terminal is the shell's again, when the stop's message names no file
// ("File not found", "Input past end of file"): which file of which folder,
// and for a missing PSAV.DAT or TIME.DAT how a new game folder starts.
//
// Offered to: main, and anything else that tells how a new game folder starts.
#pragma once

#include <filesystem>
#include <string>

#include "save/file_error.h"

namespace game {

// How a new game folder starts, in one place for every message that says it.
extern const char* const kNewGameFolderHint;

// The line (ending in '\n'), or "" when the stop's message names its file
// already or the file is not known. The folder and the file are shown with
// their control bytes made visible.
std::string errorStopNote(const save::FileError& error, const std::filesystem::path& folder);

}  // namespace game
