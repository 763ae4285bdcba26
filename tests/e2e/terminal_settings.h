// The pane's terminal as the shell sees it around the game: its settings
// (`stty -g`) read just before the game starts and just after it ends, and
// whether the game left the cursor shown and the alternate screen off.
//
// Offered to: the end-to-end tests of signals, hang-ups and unusable
// terminals.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "tmux_session.h"

namespace e2e {

class TerminalSettings {
 public:
  TerminalSettings();
  ~TerminalSettings();
  TerminalSettings(const TerminalSettings&) = delete;
  TerminalSettings& operator=(const TerminalSettings&) = delete;

  // A command line that reads the settings, runs `command`, reads them again
  // and ends with the command's exit status.
  std::string around(const std::string& command) const;

  // The settings read before and after ("" until read).
  std::string before() const;
  std::string after() const;

 private:
  std::filesystem::path before_;
  std::filesystem::path after_;
};

// After the program in `session` ended: the settings are as before, the
// cursor is shown and the alternate screen is off.
::testing::AssertionResult terminalRestored(const TmuxSession& session, const TerminalSettings& settings);

}  // namespace e2e
