// The failure of a save-file operation, carried up to the screen loop, which
// shows it with the console's error stop and ends the program.
#pragma once

#include <stdexcept>
#include <string>
#include <utility>

#include "console/common/error_place.h"

namespace save {

class FileError : public std::runtime_error {
 public:
  FileError(const std::string& message, console::ErrorPlace place, std::string file = std::string())
      : std::runtime_error(message), place_(place), file_(std::move(file)) {}
  console::ErrorPlace place() const { return place_; }
  // The name of the game file the operation was on ("" when not known).
  const std::string& file() const { return file_; }

 private:
  console::ErrorPlace place_;
  std::string file_;
};

inline const char* const kFileNotFound = "File not found";
inline const char* const kInputPastEnd = "Input past end of file";

}  // namespace save
